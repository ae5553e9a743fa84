// The dispatch window's day statements select the day by a range on the stored
// date. They give the same rows in the same order as the earlier statements,
// which compared the start of each order's day with the chosen day (kept here
// only to compare against).
#include "TempDatabase.h"

#include "db/Query.h"
#include "dispatch/DispatchRun.h"
#include "dispatch/DispatchViews.h"

#include <gtest/gtest.h>

using namespace vt;
using namespace vt::dispatch;
using namespace vt::test;

namespace {

// Reference statement for the day's orders, set against SipListSql. It turns every stored date
// into its day before comparing. Orders with the same branch name, time and ISLENDI value tie, and
// the statement says nothing about their order.
QString daySipList(const SqlDialect& dialect)
{
    return QStringLiteral("SELECT *, (SELECT SUBE FROM SUBELER WHERE ID=SUBEID) AS SUBE, TARIH AS SAAT "
                          "FROM SIPARIS WHERE %1=:TARIH ORDER BY %2 ASC, TARIH DESC, ISLENDI ASC")
        .arg(dialect.dayOf(QStringLiteral("TARIH")),
             dialect.textOrder(QStringLiteral("(SELECT SUBE FROM SUBELER WHERE ID=SUBEID)")));
}

// Reference statement for the suppliers of a day, set against TedListSql. The left join to
// TEDARIKCI keeps lines whose supplier row is gone, with a null title. Grouping includes TED_ID,
// so two suppliers with one title stay two rows, but the ordering is by title alone and leaves
// them tied.
QString dayTedList(const SqlDialect& dialect)
{
    return QStringLiteral("SELECT TED_ID, T.UNVAN, T.GSM, T.MAIL, T.MAIL2, T.YONTEM FROM SIPHAR H LEFT "
                          "JOIN SIPARIS S ON S.ID=H.SIPARISID LEFT JOIN TEDARIKCI T ON T.ID=H.TED_ID "
                          "WHERE %1=:TARIH GROUP BY TED_ID,UNVAN,T.GSM,T.MAIL,T.MAIL2,YONTEM ORDER BY %2")
        .arg(dialect.dayOf(QStringLiteral("TARIH")), dialect.textOrder(QStringLiteral("UNVAN")));
}

// Reference statement for one supplier's lines on a day, set against TedHarSql. The marker %1
// stands in both the select list and the condition, and arg() fills every occurrence, so the day
// shown is the same expression as the day compared.
QString dayTedHar(const SqlDialect& dialect)
{
    const QString day = dialect.dayOf(QStringLiteral("TARIH"));
    return QStringLiteral("select *, (SELECT ADI FROM URUNLER WHERE ID=URUNID) AS URUNADI, (SELECT BIRIM FROM "
                          "URUNLER WHERE ID=URUNID) AS BIRIM, (SELECT DEPARTMAN FROM URUNLER WHERE ID=URUNID) AS "
                          "DEPARTMAN, (SELECT UNVAN FROM TEDARIKCI WHERE ID=TED_ID) AS TEDARIKCI, (SELECT YONTEM "
                          "FROM TEDARIKCI WHERE ID=TED_ID) AS YONTEM, (SELECT SUBE FROM SUBELER WHERE ID=(SELECT "
                          "SUBEID FROM SIPARIS WHERE SIPARIS.ID=SIPARISID)) AS SUBESI, (SELECT SIPARISNO FROM "
                          "SIPARIS WHERE ID=SIPARISID) AS SIPARISNO, (SELECT %1 FROM SIPARIS WHERE "
                          "SIPARIS.ID=SIPARISID) TARIH FROM SIPHAR WHERE (SELECT %1 FROM SIPARIS WHERE "
                          "SIPARIS.ID=SIPARISID)=:TARIH AND TED_ID=:TED_ID ORDER BY %2 ASC,%3 ASC, %4 ASC")
        .arg(day,
             dialect.textOrder(QStringLiteral(
                 "(SELECT SUBE FROM SUBELER WHERE ID=(SELECT SUBEID FROM SIPARIS WHERE SIPARIS.ID=SIPARISID))")),
             dialect.textOrder(QStringLiteral("(SELECT DEPARTMAN FROM URUNLER WHERE ID=URUNID)")),
             dialect.textOrder(QStringLiteral("(SELECT ADI FROM URUNLER WHERE ID=URUNID)")));
}

// A result copied out of its query, so that two results can be held side by side. Each row has its
// values in the order of `fields`.
struct Rows {
    QStringList fields;
    QList<QVariantList> values;
};

// Opens the query and copies all of it. Field names are put in capitals because PostgreSQL reports
// unquoted names in lower case, while the keys in the tests are written in capitals.
Rows read(db::Query& q)
{
    q.open();
    Rows rows;
    for (int f = 0; f < q.fieldCount(); ++f)
        rows.fields << q.fieldName(f).toUpper();
    for (int r = 0; r < q.recordCount(); ++r) {
        QVariantList row;
        for (int f = 0; f < q.fieldCount(); ++f)
            row << q.valueAt(r, f);
        rows.values << row;
    }
    return rows;
}

// The ordering values of row r as text. A key that is not among the fields gives an empty text
// instead of an error, on both sides alike, so keys must be spelled exactly as the capitalised
// field names.
QStringList keysOf(const Rows& rows, const QStringList& keys, qsizetype r)
{
    QStringList out;
    for (const QString& key : keys)
        out << rows.values[r].value(rows.fields.indexOf(key)).toString();
    return out;
}

// The rows as sorted text, for comparing content without regard to order. Null is written out as
// <null> so that it does not pass for an empty text.
QStringList sortedRows(const Rows& rows)
{
    QStringList out;
    for (const QVariantList& row : rows.values) {
        QStringList cells;
        for (const QVariant& v : row)
            cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        out << cells.join(QLatin1Char('|'));
    }
    out.sort();
    return out;
}

// The same columns and rows, in the same order by the old statement's ORDER BY
// terms (`keys`). On the embedded file the old statement's order of rows tied
// on those terms is that of its scan, and the new statement gives that same
// order; PostgreSQL leaves ties in any order.
void expectSame(const Rows& before, const Rows& now, const QStringList& keys, bool wholeOrder, const std::string& what)
{
    EXPECT_EQ(now.fields, before.fields) << what;
    // This one has to stop the function, since the loop below reads both results at the same
    // index. It leaves only this helper; the calling test goes on with its next comparison.
    ASSERT_EQ(now.values.size(), before.values.size()) << what;
    EXPECT_EQ(sortedRows(now), sortedRows(before)) << what;
    for (qsizetype r = 0; r < before.values.size(); ++r) {
        // The ordering values must agree row by row on either database, even where the tied rows
        // behind them may have changed places.
        EXPECT_EQ(keysOf(now, keys, r), keysOf(before, keys, r)) << what << " row " << r;
        if (wholeOrder) {
            EXPECT_EQ(now.values[r], before.values[r]) << what << " row " << r;
        }
    }
}

// Each test gets a new database filled with cases that are hard for a day range: times on both
// edges of a day, missing dates, branches and suppliers, and rows that tie. The expectSame helpers
// run the old and the new statement on it through before() and now().
class DayRange : public ::testing::Test {
protected:
    void SetUp() override
    {
        const int north = db.addBranch(QStringLiteral("Kuzey"));
        const int south = db.addBranch(QStringLiteral("Çarşı"));
        const int same = db.addBranch(QStringLiteral("Kuzey")); // same name, another branch
        const int fresh = db.addSupplier(QStringLiteral("Şen Gıda"), QStringLiteral("Sms"));
        const int dairy = db.addSupplier(QStringLiteral("Ak Süt"), QStringLiteral("Mail"));
        const int twin = db.addSupplier(QStringLiteral("Ak Süt"), QStringLiteral("Sms")); // same title
        const int unnamed = db.addSupplier(QString(), QStringLiteral("Mail"));
        // No TEDARIKCI row has this id, so its lines reach the supplier list only through the left
        // join.
        const int missing = 9999; // lines of a supplier that no longer exists
        suppliers = {fresh, dairy, twin, unnamed, missing};
        const int milk = db.addProduct(QStringLiteral("Süt"), QStringLiteral("Kahvaltı"), dairy);
        const int cheese = db.addProduct(QStringLiteral("Peynir"), QStringLiteral("Kahvaltı"), dairy);
        const int apple = db.addProduct(QStringLiteral("Elma"), QStringLiteral("Manav"), fresh);
        const int plain = db.addProduct(QStringLiteral("Un"), QString(), twin);

        struct Order {
            int branch;
            const char* when;
        };
        // The times sit on the edges of a range: the last second of the 14th, midnight starting
        // the 15th, the last second of the 15th and midnight starting the 16th. Year end and a
        // leap day follow. Positions 1 to 6 fall on 15 December.
        const Order orders[] = {
            {north, "2026-12-14 23:59:59"}, {north, "2026-12-15 00:00:00"}, {south, "2026-12-15 00:00:00"},
            {same, "2026-12-15 09:30:00"},  {north, "2026-12-15 09:30:00"}, {north, "2026-12-15 09:30:00"},
            {south, "2026-12-15 23:59:59"}, {north, "2026-12-16 00:00:00"}, {south, "2026-12-16 12:00:00"},
            {north, "2026-12-31 23:59:59"}, {south, "2027-01-01 00:00:00"}, {north, "2024-02-29 08:00:00"},
        };
        int number = 0;
        QList<int> ids;
        // The orders are numbered from 1 in this sequence. OtherTextFormsOfADate finds them again
        // by those numbers, so a new entry belongs at the end.
        for (const Order& o : orders)
            ids << db.addOrder(o.branch, QString::number(++number), QString::fromLatin1(o.when));
        // An order without a date and one without a branch on the day.
        const int undated = db.addOrder(north, QString::number(++number), QStringLiteral("2026-12-15 10:00:00"));
        // An order without a date belongs to no day, and neither statement may return it.
        db.exec(QStringLiteral("UPDATE SIPARIS SET TARIH=NULL WHERE ID=%1").arg(undated));
        const int nobranch = db.addOrder(north, QString::number(++number), QStringLiteral("2026-12-15 11:00:00"));
        // This order stays on the 15th with a null branch name, so the place of nulls in the
        // ordering is compared too.
        db.exec(QStringLiteral("UPDATE SIPARIS SET SUBEID=NULL WHERE ID=%1").arg(nobranch));
        // Positions 4 and 5 share branch and time, so this mark alone separates them, through
        // ISLENDI. Positions 3 and 4 still tie on all three terms, because their two branches have
        // the same name.
        db.exec(QStringLiteral("UPDATE SIPARIS SET ISLENDI=1 WHERE ID=%1").arg(ids[5]));
        ids << undated << nobranch;

        // Every order gets lines of several suppliers; the same product twice in
        // some, so that lines tie on branch, department and product.
        for (int i = 0; i < ids.size(); ++i) {
            // The amount grows with the position, so the milk lines of different orders can be
            // told apart even when their ordering terms are equal.
            db.addLine(ids[i], milk, 1 + i, dairy);
            db.addLine(ids[i], apple, 2, fresh, i % 2 == 0);
            if (i % 3 == 0)
                db.addLine(ids[i], milk, 3, dairy);
            if (i % 2 == 1)
                db.addLine(ids[i], cheese, 1, twin);
            if (i % 4 == 1)
                db.addLine(ids[i], plain, 5, unnamed);
            // Positions 2, 7 and 12 get a line of the missing supplier. Position 2 is on the 15th,
            // which brings that day to all five suppliers.
            if (i % 5 == 2)
                db.addLine(ids[i], apple, 1, missing);
        }
        // A line whose order is gone and one without an order.
        db.addLine(8888, milk, 1, dairy);
        db.exec(QStringLiteral("INSERT INTO SIPHAR (SIPARISID,URUNID,MIKTAR,TED_ID,DURUM) VALUES (NULL,%1,1,%2,0)")
                    .arg(milk)
                    .arg(dairy));
    }

    // Runs a reference statement with the day bound as a single value. The supplier is bound only
    // when given, because only the statement for lines has a TED_ID parameter.
    Rows before(const QString& sql, const QDate& day, const QVariant& supplier = {}) const
    {
        db::Query q(db.connection(), sql);
        q.setParam(QStringLiteral("TARIH"), day);
        if (supplier.isValid())
            q.setParam(QStringLiteral("TED_ID"), supplier);
        return read(q);
    }

    // Runs a new statement. BindDay sets its day parameters, so the limits of the range come from
    // the dispatch code and are not worked out a second time here.
    Rows now(const QString& sql, const QDate& day, const QVariant& supplier = {}) const
    {
        db::Query q(db.connection(), sql);
        BindDay(q, day);
        if (supplier.isValid())
            q.setParam(QStringLiteral("TED_ID"), supplier);
        return read(q);
    }

    // The keys are the ORDER BY terms of the reference statement, in its order. Rows tied on them
    // are compared one by one only on the embedded file.
    void expectSameOrders(const QDate& day) const
    {
        const SqlDialect& d = db.connection().dialect();
        expectSame(before(daySipList(d), day), now(SipListSql(d), day),
                   {QStringLiteral("SUBE"), QStringLiteral("TARIH"), QStringLiteral("ISLENDI")}, !db.onPostgreSql(),
                   "orders of " + day.toString(Qt::ISODate).toStdString());
    }
    // The title is the only ordering term, so the two suppliers called Ak Süt are a tie here.
    void expectSameSuppliers(const QDate& day) const
    {
        const SqlDialect& d = db.connection().dialect();
        expectSame(before(dayTedList(d), day), now(TedListSql(d), day), {QStringLiteral("UNVAN")}, !db.onPostgreSql(),
                   "suppliers of " + day.toString(Qt::ISODate).toStdString());
    }
    // Lines of one order for the same product tie on all three terms. At position 3, for example,
    // dairy has two milk lines, with amounts 4 and 3.
    void expectSameLines(const QDate& day, int supplier) const
    {
        const SqlDialect& d = db.connection().dialect();
        expectSame(before(dayTedHar(d), day, supplier), now(TedHarSql(d), day, supplier),
                   {QStringLiteral("SUBESI"), QStringLiteral("DEPARTMAN"), QStringLiteral("URUNADI")},
                   !db.onPostgreSql(),
                   "lines of " + day.toString(Qt::ISODate).toStdString() + " supplier " + std::to_string(supplier));
    }

    TempDatabase db;
    QList<int> suppliers;
};

TEST_F(DayRange, SameRowsInTheSameOrderAsTheDayOfEachOrder)
{
    const SqlDialect& d = db.connection().dialect();
    // Six of these days have orders. 17 December has none and compares two empty results.
    const QDate days[] = {QDate(2026, 12, 14), QDate(2026, 12, 15), QDate(2026, 12, 16), QDate(2026, 12, 31),
                          QDate(2027, 1, 1),   QDate(2024, 2, 29),  QDate(2026, 12, 17)};
    int nonEmpty = 0;
    for (const QDate& day : days) {
        expectSameOrders(day);
        expectSameSuppliers(day);
        for (int supplier : std::as_const(suppliers))
            expectSameLines(day, supplier);
        nonEmpty += now(SipListSql(d), day).values.isEmpty() ? 0 : 1;
    }
    // Guards against a comparison that passes because both sides are empty.
    EXPECT_EQ(nonEmpty, 6);
    // The fixture's main day has ties on every ordering term but the last.
    EXPECT_EQ(now(SipListSql(d), QDate(2026, 12, 15)).values.size(), 7);
    EXPECT_EQ(now(TedListSql(d), QDate(2026, 12, 15)).values.size(), 5);
}

// Dates stored as text by other writers (without a time, with a "T") on the
// embedded file fall on the same day as before.
TEST_F(DayRange, OtherTextFormsOfADate)
{
    if (db.onPostgreSql())
        GTEST_SKIP() << "dates are typed on PostgreSQL";
    // As text, a bare date sorts before the same date with 00:00:00, so a lower limit that carried
    // a time would lose this order.
    db.exec(QStringLiteral("UPDATE SIPARIS SET TARIH='2026-12-15' WHERE SIPARISNO='1'"));
    // The letter T sorts after a space, so this text lies beyond '2026-12-15 23:59:59' and yet
    // belongs to the 15th.
    db.exec(QStringLiteral("UPDATE SIPARIS SET TARIH='2026-12-15T23:59:59' WHERE SIPARISNO='2'"));
    db.exec(QStringLiteral("UPDATE SIPARIS SET TARIH='2026-12-16' WHERE SIPARISNO='3'"));
    // Moves an order from the 15th to the 14th, with a T and a fraction of a second, so both days
    // change their content.
    db.exec(QStringLiteral("UPDATE SIPARIS SET TARIH='2026-12-14T00:00:00.500' WHERE SIPARISNO='4'"));
    for (const QDate& day : {QDate(2026, 12, 14), QDate(2026, 12, 15), QDate(2026, 12, 16)}) {
        expectSameOrders(day);
        expectSameSuppliers(day);
        for (int supplier : std::as_const(suppliers))
            expectSameLines(day, supplier);
    }
}

} // namespace
