/*
 * Checks the basic path of db::Query: bind :S, open the SELECT, then read the single matching
 * branch by its column name.
 */
#include "TempDatabase.h"

#include "db/Query.h"

#include <gtest/gtest.h>

using namespace vt;

TEST(Query, ReadsRowsByFieldName)
{
    test::TempDatabase db;
    db.addBranch(QStringLiteral("MERKEZ"));
    db::Query q(db.connection(), QStringLiteral("SELECT * FROM SUBELER WHERE SUBE=:S"));
    q.setParam(QStringLiteral("S"), QStringLiteral("MERKEZ"));
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.text(QStringLiteral("SUBE")), QStringLiteral("MERKEZ"));
}
