// The dispatch record: its tables on an older database, and the rows a run
// writes per attempt with the lines each carried.
#include "DispatchWorld.h"

#include "db/Query.h"
#include "dispatch/DispatchRecord.h"
#include "dispatch/DispatchRun.h"
#include "schema/Schema.h"

#include <QSqlRecord>

#include <gtest/gtest.h>

using namespace vt;
using namespace vt::dispatch;
using namespace vt::test;

namespace {

QStringList rows(const db::Connection& c, const QString& sql, const QHash<QString, QVariant>& params = {})
{
    db::Query q(c, sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.setParam(it.key(), it.value());
    q.open();
    QStringList out;
    for (int r = 0; r < q.recordCount(); ++r) {
        QStringList fields;
        for (int f = 0; f < q.fieldCount(); ++f)
            fields << q.valueAt(r, f).toString();
        out << fields.join(QLatin1Char('|'));
    }
    return out;
}

// A database made before the record existed gets its tables when a run
// starts; it still counts as a set-up database, and a second call changes nothing.
TEST(RecordTables, AddedToAnOlderDatabase)
{
    TempDatabase db;
    for (const QString& t : {QStringLiteral("ILETIMHAR"), QStringLiteral("ILETIM")})
        db.exec(QStringLiteral("DROP TABLE %1").arg(t));
    EXPECT_FALSE(db.connection().isEmpty());
    EnsureRecordTables(db.connection());
    EnsureRecordTables(db.connection());
    const QStringList tables = db.connection().database().tables();
    for (const QString& t : schema::recordTableNames())
        EXPECT_TRUE(tables.contains(t, Qt::CaseInsensitive)) << t.toStdString();
    db.exec(QStringLiteral("INSERT INTO ILETIM (CALISMA,KABUL) VALUES ('x',1)"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ILETIM")).toInt(), 1);
}

class Record : public DispatchWorld {};

// One row per attempt and channel, one line row per carried line; the three
// history statements find them by supplier, by line and by day.
TEST_F(Record, RowsPerAttemptWithTheirLines)
{
    const int branch = db.addBranch(QStringLiteral("Merkez"));
    const int a = supplier(QStringLiteral("A Posta"), QStringLiteral("Mail"), QStringLiteral("a@firma.test"));
    const int b = supplier(QStringLiteral("B Her İkisi"), QStringLiteral("Tümü"), QStringLiteral("refused@firma.test"),
                           QStringLiteral("5320000002"));
    const int o = order(branch, QStringLiteral("M-1"));
    const int la1 = line(o, a, QStringLiteral("Elma"), 2);
    const int la2 = line(o, a, QStringLiteral("Ayva"), 1.5);
    const int lb = line(o, b, QStringLiteral("Nar"), 3);
    gateway.replyFor("905320000002", smsReply("05"));

    DispatchRun run(db.connection(), fixtureDay, QStringLiteral("15.12.2026"), settings());
    RunOptions options;
    options.user = QStringLiteral("AYŞE");
    const RunSummary summary = run.Batch(options);

    ASSERT_EQ(summary.suppliers.size(), 2);
    EXPECT_EQ(summary.failedTitles(), QStringList{QStringLiteral("B Her İkisi")});
    const SupplierOutcome& sa = summary.suppliers[0];
    ASSERT_EQ(sa.attempts.size(), 1);
    EXPECT_TRUE(sa.attempts[0].accepted);
    EXPECT_TRUE(sa.attempts[0].code.startsWith(QLatin1Char('<'))) << sa.attempts[0].code.toStdString();
    EXPECT_EQ(sa.linesMarked, 2);
    const SupplierOutcome& sb = summary.suppliers[1];
    ASSERT_EQ(sb.attempts.size(), 2);
    EXPECT_EQ(sb.attempts[0].kind, FailureKind::GatewayRefused);
    EXPECT_EQ(sb.attempts[0].code, QStringLiteral("05"));
    EXPECT_EQ(sb.attempts[1].kind, FailureKind::RecipientRefused);

    const db::Connection& c = db.connection();
    EXPECT_EQ(rows(c, QStringLiteral("SELECT KULLANICI, TED_ID, UNVAN, KANAL, ALICI, KABUL, NEDENKODU, KOD FROM ILETIM "
                                     "WHERE KANAL='SMS'")),
              QStringList{QStringLiteral("AYŞE|%1|B Her İkisi|SMS|905320000002|0|SMSRET|05").arg(b)});
    EXPECT_EQ(rows(c, QStringLiteral("SELECT UNVAN, ALICI, KABUL, NEDENKODU FROM ILETIM WHERE KANAL='MAIL' ORDER BY UNVAN")),
              (QStringList{QStringLiteral("A Posta|a@firma.test|1|KABUL"),
                           QStringLiteral("B Her İkisi|refused@firma.test|0|ALICIRET")}));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(DISTINCT CALISMA) FROM ILETIM")).toInt(), 1);
    EXPECT_EQ(rows(c, QStringLiteral("SELECT H.SIPHARID, H.SIPARISID, H.MIKTAR, H.ISARETLENDI FROM ILETIMHAR H INNER "
                                     "JOIN ILETIM I ON I.ID=H.ILETIMID WHERE I.TED_ID=%1 ORDER BY H.SIPHARID")
                          .arg(a)),
              (QStringList{QStringLiteral("%1|%2|2|1").arg(la1).arg(o), QStringLiteral("%1|%2|1.5|1").arg(la2).arg(o)}));
    // B's failed attempts name the line they carried, unmarked.
    EXPECT_EQ(rows(c, QStringLiteral("SELECT H.ISARETLENDI FROM ILETIMHAR H WHERE H.SIPHARID=%1").arg(lb)),
              (QStringList{QStringLiteral("0"), QStringLiteral("0")}));

    const SqlDialect& d = c.dialect();
    EXPECT_EQ(rows(c, SupplierHistorySql(d),
                   {{QStringLiteral("TED_ID"), b},
                    {QStringLiteral("BAS"), d.dayStart(QDate::currentDate())},
                    {QStringLiteral("BIT"), d.dayStart(QDate::currentDate().addDays(1))}})
                  .size(),
              2);
    EXPECT_EQ(rows(c, LineHistorySql(d), {{QStringLiteral("SIPHARID"), la1}}).size(), 1);
    EXPECT_EQ(rows(c, DayHistorySql(d), {{QStringLiteral("GUN"), d.dayStart(fixtureDay)}}).size(), 3);
    EXPECT_TRUE(rows(c, DayHistorySql(d), {{QStringLiteral("GUN"), d.dayStart(fixtureDay.addDays(-1))}}).isEmpty());
}

} // namespace
