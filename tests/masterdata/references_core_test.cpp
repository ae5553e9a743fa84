// "Delete if nothing refers to it": which stored rows keep a branch, a supplier
// or a product, on a real SQLite file.
#include "db/Connection.h"
#include "masterdata/References.h"

#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using vt::masterdata::IsReferenced;
using vt::masterdata::Referrer;

namespace {

// Returns the id of the new row for use in later statements. EXPECT is used because an ASSERT
// cannot leave a function that returns a value.
int insert(const vt::db::Connection& data, const QString& sql)
{
    QSqlQuery q(data.database());
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
    return q.lastInsertId().toInt();
}

// Seeds a used and an unused row of each kind and asks about all of them, so that each rule is
// seen both holding a row and letting one go.
TEST(References, OnlyRowsThatAreReferredToAreKept)
{
    QTemporaryDir dir;
    vt::db::Connection data =
        vt::db::Connection::openSqlite(dir.filePath(QStringLiteral("refs.sqlite")), QStringLiteral("references-test"));
    data.createSchema();
    const int usedBranch =
        insert(data, QStringLiteral("INSERT INTO SUBELER (SUBE,PASSW,BASKAGOR,BASKATEKRAR) VALUES ('KADIKÖY','',0,0)"));
    const int freeBranch =
        insert(data, QStringLiteral("INSERT INTO SUBELER (SUBE,PASSW,BASKAGOR,BASKATEKRAR) VALUES ('ÇANKAYA','',0,0)"));
    const int usedSupplier =
        insert(data,
               QStringLiteral(
                   "INSERT INTO TEDARIKCI (UNVAN,MAIL,MAIL2,GSM,ADRES,YONTEM) VALUES ('Öz Et','','','','','Mail')"));
    const int freeSupplier =
        insert(data,
               QStringLiteral(
                   "INSERT INTO TEDARIKCI (UNVAN,MAIL,MAIL2,GSM,ADRES,YONTEM) VALUES ('Şen Un','','','','','Mail')"));
    // Both products name freeSupplier, so that supplier is referred to by products and by nothing
    // else.
    const int usedProduct =
        insert(data,
               QStringLiteral("INSERT INTO URUNLER (ADI,BIRIM,TED_ID,DEPARTMAN) VALUES ('Kıyma','KG',%1,'ET')")
                   .arg(freeSupplier));
    const int freeProduct =
        insert(data,
               QStringLiteral("INSERT INTO URUNLER (ADI,BIRIM,TED_ID,DEPARTMAN) VALUES ('Un','KG',%1,'UN')")
                   .arg(freeSupplier));
    // The only order, and it belongs to usedBranch; the other branch stays without one.
    const int order =
        insert(data,
               QStringLiteral("INSERT INTO SIPARIS (SUBEID,TARIH,TEKRARSAYI,NOTLAR,ISLENDI,SIPARISNO,KAYDEDEN) "
                              "VALUES (%1,'2026-12-01 10:00:00',0,'',0,'K-1','AHMET')")
                   .arg(usedBranch));
    // The line names usedSupplier although the product's own supplier is freeSupplier. Only the
    // supplier written on the line may count, and this split shows which one is looked at.
    insert(data,
           QStringLiteral("INSERT INTO SIPHAR (SIPARISID,URUNID,MIKTAR,TED_ID,DURUM) VALUES (%1,%2,1,%3,0)")
               .arg(order)
               .arg(usedProduct)
               .arg(usedSupplier));

    // Each case pairs a kind of reference with an id. The last id exists nowhere and must simply
    // count as not referred to.
    const struct {
        const char* what;
        Referrer referrer;
        int id;
        bool kept;
    } rows[] = {
        {"branch with an order", Referrer::OrdersOfBranch, usedBranch, true},
        {"branch without orders", Referrer::OrdersOfBranch, freeBranch, false},
        {"supplier on an order line", Referrer::OrderLinesOfSupplier, usedSupplier, true},
        // Being a product's default supplier does not keep a supplier.
        {"supplier only of products", Referrer::OrderLinesOfSupplier, freeSupplier, false},
        {"product on an order line", Referrer::OrderLinesOfProduct, usedProduct, true},
        {"product never ordered", Referrer::OrderLinesOfProduct, freeProduct, false},
        {"no such row", Referrer::OrderLinesOfProduct, 9999, false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(IsReferenced(data, row.referrer, row.id), row.kept) << row.what;
    // Runs while the temporary directory still exists, since dir is destroyed only when the test
    // ends.
    data.remove();
}

} // namespace
