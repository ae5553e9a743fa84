/*
 * Runs db::Query through its working life: text and named parameters go in, open() fetches the
 * rows, and fields are then read or written by name for the current row. Tests that touch data
 * build their own TempDatabase, so ids and row counts start from a known state. Edits follow
 * append() or edit(), setValue(), then post() or cancel(), and are checked with db.scalar(), which
 * asks the database instead of the row set under test. The master and detail tests link two
 * queries, where moving one makes the other read again.
 */
#include "StatementCount.h"
#include "TempDatabase.h"

#include "db/DbError.h"
#include "db/Query.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace vt;

TEST(Query, TypedNamedParametersAndFieldsByName)
{
    test::TempDatabase db;
    const int branch = db.addBranch(QStringLiteral("ŞUBE 'A'"), true, false);
    db.addUser(branch, QStringLiteral("AYŞE"), 1, QStringLiteral("QUJD"));
    // Names two columns, so PASSW and YETKI stay null in this row. It is added after AYŞE and
    // therefore comes second under ORDER BY ID.
    db.exec(QStringLiteral("INSERT INTO KULLANICILAR (ADI,SUBEID) VALUES ('NULLS',%1)").arg(branch));

    db::Query q(db.connection(),
                QStringLiteral("SELECT * FROM KULLANICILAR WHERE SUBEID=:ID AND ADI<>:ADI ORDER BY ID"));
    // Parameter names work with or without the leading colon and in either case: ":adi" on the
    // next line fills :ADI.
    q.setParam(QStringLiteral("ID"), branch);
    // Bound as plain data, this text equals neither user's name, so the <> condition keeps both
    // rows. Its quotes and OR never become part of the SQL.
    q.setParam(QStringLiteral(":adi"), QStringLiteral("x' OR '1'='1"));
    q.open();
    ASSERT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.currentRow(), 0);
    EXPECT_EQ(q.text(QStringLiteral("adi")), QStringLiteral("AYŞE"));
    EXPECT_EQ(q.integer(QStringLiteral("YETKI")), 1);
    ASSERT_TRUE(q.next());
    // Nulls read as empty text, 0 and false.
    EXPECT_TRUE(q.isNull(QStringLiteral("PASSW")));
    EXPECT_EQ(q.text(QStringLiteral("PASSW")), QString());
    EXPECT_EQ(q.integer(QStringLiteral("YETKI")), 0);
    EXPECT_FALSE(q.boolean(QStringLiteral("YETKI")));
    EXPECT_EQ(q.number(QStringLiteral("YETKI")), 0.0);
    EXPECT_FALSE(q.next());
    EXPECT_TRUE(q.eof());

    db::Query branches(db.connection(), QStringLiteral("SELECT * FROM SUBELER WHERE SUBE=:S"));
    branches.setParam(QStringLiteral("S"), QStringLiteral("ŞUBE 'A'"));
    branches.open();
    ASSERT_EQ(branches.recordCount(), 1);
    // The true and false given to addBranch above, read back in the same order.
    EXPECT_TRUE(branches.boolean(QStringLiteral("BASKAGOR")));
    EXPECT_FALSE(branches.boolean(QStringLiteral("BASKATEKRAR")));
}

TEST(Query, PlaceholdersSkipLiteralsAndRepeats)
{
    // Colons inside single or double quotes, and the one in 'a:b', are no placeholders. :id
    // repeats :ID when case is ignored, so it is listed once, in its first spelling and position.
    EXPECT_EQ(db::Query::placeholders(
                  QStringLiteral("SELECT ':X', \":Y\" FROM T WHERE A=:ID AND B=:id OR C=:T2 AND D='a:b'")),
              (QStringList{QStringLiteral("ID"), QStringLiteral("T2")}));
    EXPECT_EQ(db::Query::placeholders(QStringLiteral("Select convert(varchar(10), GETDATE(), 108)")), QStringList());
    // The colons of the time format sit inside a literal; taking :%M for a parameter would leave
    // the query waiting for a value nobody sets.
    EXPECT_EQ(db::Query::placeholders(QStringLiteral("SELECT strftime('%H:%M:%S','now')")), QStringList());
}

TEST(Query, ErrorsAreRaisedToTheCaller)
{
    test::TempDatabase db;
    db::Query bad(db.connection(), QStringLiteral("SELECT * FROM NO_SUCH_TABLE"));
    // The constructor stands outside the expectation: a bad statement is reported by open(), not
    // when the query is created.
    EXPECT_THROW(bad.open(), db::DbError);
    db::Query ok(db.connection(), QStringLiteral("SELECT * FROM SUBELER"));
    ok.open();
    // A misspelt field name must throw, since returning empty text would make it look like a null
    // column.
    EXPECT_THROW(ok.text(QStringLiteral("NO_SUCH_FIELD")), db::DbError);
}

TEST(Query, LocateIsExactAndCaseSensitive)
{
    test::TempDatabase db;
    for (const QString& n : {QStringLiteral("Ankara"), QStringLiteral("ANKARA"), QStringLiteral("Ankara Merkez")})
        db.addBranch(n);
    db::Query q(db.connection(), QStringLiteral("SELECT * FROM SUBELER ORDER BY ID"));
    q.open();
    // Row 0 holds "Ankara", which differs only in case and must be passed over; the match is row
    // 1, counted from zero.
    EXPECT_TRUE(q.locate(QStringLiteral("SUBE"), QStringLiteral("ANKARA")));
    EXPECT_EQ(q.currentRow(), 1);
    EXPECT_FALSE(q.locate(QStringLiteral("SUBE"), QStringLiteral("ankara")));
    // A prefix of "Ankara Merkez" is not a match.
    EXPECT_FALSE(q.locate(QStringLiteral("SUBE"), QStringLiteral("Ankara Mer")));
    EXPECT_EQ(q.currentRow(), 1); // a failed locate leaves the row
    // The third branch added to a fresh table has ID 3; this also shows that locate compares
    // numbers as well as text.
    EXPECT_TRUE(q.locate(QStringLiteral("ID"), 3));
    EXPECT_EQ(q.text(QStringLiteral("SUBE")), QStringLiteral("Ankara Merkez"));
}

TEST(Query, WritesThroughToItsTableByIdAndKeepsComputedColumnsReadOnly)
{
    test::TempDatabase db;
    const int supplier = db.addSupplier(QStringLiteral("TEDARİK A.Ş."));
    db::Query q(db.connection(),
                QStringLiteral("SELECT *, (SELECT UNVAN FROM TEDARIKCI WHERE ID=TED_ID) AS UNVAN "
                               "FROM URUNLER ORDER BY ADI"));
    // Names the table that post() and remove() write to. UNVAN comes from a subquery, not from a
    // URUNLER column, so it must stay read-only, as must the key ID.
    q.setUpdateTable(QStringLiteral("URUNLER"));
    q.open();
    EXPECT_TRUE(q.isWritable(QStringLiteral("ADI")));
    EXPECT_FALSE(q.isWritable(QStringLiteral("UNVAN")));
    EXPECT_FALSE(q.isWritable(QStringLiteral("ID")));

    QSignalSpy posted(&q, &db::RowSet::afterPost);
    q.append();
    q.setValue(QStringLiteral("ADI"), QStringLiteral("ŞEKER"));
    q.setValue(QStringLiteral("TED_ID"), supplier);
    q.setValue(QStringLiteral("DEPARTMAN"), QStringLiteral("KURU GIDA"));
    q.post();
    EXPECT_EQ(posted.count(), 1);
    // The ID was never assigned: after post() the row carries the key the database gave it, which
    // later updates and the delete need to find the row.
    const int id = q.integer(QStringLiteral("ID"));
    ASSERT_GT(id, 0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT ADI FROM URUNLER WHERE ID=%1").arg(id)).toString(),
              QStringLiteral("ŞEKER"));
    // Unassigned columns stay null; nothing relies on defaults.
    EXPECT_TRUE(db.scalar(QStringLiteral("SELECT BIRIM FROM URUNLER WHERE ID=%1").arg(id)).isNull());
    EXPECT_THROW(q.setValue(QStringLiteral("UNVAN"), QStringLiteral("X")), db::DbError);
    // Leaves any edit state the refused assignment may have opened, so that edit() below starts
    // from a settled row.
    q.cancel();

    q.edit();
    q.setValue(QStringLiteral("BIRIM"), QStringLiteral("KG"));
    q.post();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT BIRIM FROM URUNLER WHERE ID=%1").arg(id)).toString(),
              QStringLiteral("KG"));
    // Changing BIRIM must leave the other stored columns as they were.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT ADI FROM URUNLER WHERE ID=%1").arg(id)).toString(),
              QStringLiteral("ŞEKER"));

    q.edit();
    q.setValue(QStringLiteral("BIRIM"), QStringLiteral("ADET"));
    q.cancel();
    // cancel() brings back the last posted value, KG, and drops the unposted ADET.
    EXPECT_EQ(q.text(QStringLiteral("BIRIM")), QStringLiteral("KG"));

    // UNVAN is worked out by the SELECT, so the supplier's name is checked after the rows are read
    // again.
    q.refresh();
    EXPECT_EQ(q.text(QStringLiteral("UNVAN")), QStringLiteral("TEDARİK A.Ş."));
    q.remove();
    EXPECT_EQ(q.recordCount(), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM URUNLER")).toInt(), 0);
}

TEST(Query, AFailedPostKeepsTheRowInItsEditState)
{
    test::TempDatabase db;
    db.addOrder(1, QStringLiteral("N-1"), QStringLiteral("2026-01-01 00:00:00"));
    db::Query q(db.connection(), QStringLiteral("SELECT * FROM SIPARIS"));
    q.setUpdateTable(QStringLiteral("SIPARIS"));
    q.open();
    q.append();
    // N-1 is already taken by the order added above, so the database refuses this insert.
    q.setValue(QStringLiteral("SIPARISNO"), QStringLiteral("N-1"));
    EXPECT_THROW(q.post(), db::DbError);
    EXPECT_EQ(q.state(), db::RowSet::State::Insert);
    // Still in Insert, the user can correct the number and post the same row again. The final
    // count of 2 is the first order plus this one.
    q.setValue(QStringLiteral("SIPARISNO"), QStringLiteral("N-2"));
    q.post();
    EXPECT_EQ(q.state(), db::RowSet::State::Browse);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SIPARIS")).toInt(), 2);
}

TEST(Query, DetailFollowsItsMastersCurrentRow)
{
    test::TempDatabase db;
    const int a = db.addSupplier(QStringLiteral("A"));
    const int b = db.addSupplier(QStringLiteral("B"));
    db.addProduct(QStringLiteral("UN"), QStringLiteral("K"), a);
    db.addProduct(QStringLiteral("TUZ"), QStringLiteral("K"), a);
    db.addProduct(QStringLiteral("SÜT"), QStringLiteral("S"), b);

    // The alias matters: the master's TED_ID field supplies the detail's :TED_ID parameter by
    // name.
    db::Query master(db.connection(), QStringLiteral("SELECT ID AS TED_ID, UNVAN FROM TEDARIKCI ORDER BY UNVAN"));
    db::Query detail(db.connection(), QStringLiteral("SELECT * FROM URUNLER WHERE TED_ID=:TED_ID ORDER BY ADI"));
    detail.setMaster(&master);
    // The detail is never opened directly; opening the master reads it for supplier A, whose two
    // products sort as TUZ, UN.
    master.open();
    EXPECT_EQ(detail.recordCount(), 2);
    EXPECT_EQ(detail.text(QStringLiteral("ADI")), QStringLiteral("TUZ"));
    master.next();
    EXPECT_EQ(detail.recordCount(), 1);
    EXPECT_EQ(detail.text(QStringLiteral("ADI")), QStringLiteral("SÜT"));

    // Suspended: the detail does not follow until the master resumes.
    master.disableControls();
    master.first();
    EXPECT_EQ(detail.text(QStringLiteral("ADI")), QStringLiteral("SÜT"));
    master.enableControls();
    EXPECT_EQ(detail.text(QStringLiteral("ADI")), QStringLiteral("TUZ"));
}

// A detail reads once per change of its master: a master read that also makes
// its first row current is one change; moving to the row already current, or
// rows appended while suspended, none; a closed master closes the detail.
TEST(Query, DetailReadsOncePerChangeOfItsMaster)
{
    test::TempDatabase db;
    const int a = db.addSupplier(QStringLiteral("A"));
    const int b = db.addSupplier(QStringLiteral("B"));
    db.addProduct(QStringLiteral("UN"), QStringLiteral("K"), a);
    db.addProduct(QStringLiteral("SÜT"), QStringLiteral("S"), b);

    db::Query master(db.connection(), QStringLiteral("SELECT ID AS TED_ID, UNVAN FROM TEDARIKCI ORDER BY UNVAN"));
    db::Query detail(db.connection(), QStringLiteral("SELECT * FROM URUNLER WHERE TED_ID=:TED_ID ORDER BY ADI"));
    detail.setMaster(&master);
    // Records the statements run, so a superfluous detail read shows up even when the rows look
    // right.
    test::StatementCount count;
    struct Step {
        const char* what;
        std::function<void()> act;
        int reads;
        bool detailOpen;
        QString product;
    };
    // The steps build on each other: each starts on the row the previous one left, so reordering
    // them changes the expected reads and products. For example, "next row" reaches row 1, which
    // is why setCurrentRow(1) after it costs no read.
    const std::vector<Step> steps = {
        {"master opened", [&] { master.open(); }, 1, true, QStringLiteral("UN")},
        {"master read again", [&] { master.open(); }, 1, true, QStringLiteral("UN")},
        {"next row", [&] { master.next(); }, 1, true, QStringLiteral("SÜT")},
        {"the current row again", [&] { master.setCurrentRow(1); }, 0, true, QStringLiteral("SÜT")},
        {"past the end", [&] { EXPECT_FALSE(master.next()); }, 0, true, QStringLiteral("SÜT")},
        {"refreshed on its row", [&] { master.refresh(); }, 1, true, QStringLiteral("SÜT")},
        {"several moves while suspended",
         [&] {
             // From row 1 the master goes to 0, 1 and 0 again; only the final row counts on
             // resuming, giving one read for supplier A.
             master.disableControls();
             master.first();
             master.last();
             master.first();
             master.enableControls();
         },
         1, true, QStringLiteral("UN")},
        {"suspended and resumed without a move",
         [&] {
             master.disableControls();
             master.enableControls();
         },
         0, true, QStringLiteral("UN")},
        {"master closed", [&] { master.close(); }, 0, false, QString()},
        {"closed and read while suspended",
         [&] {
             // The detail must read for B alone; a read for A, the first row after open(), would
             // make the count 2.
             master.disableControls();
             master.open();
             master.locate(QStringLiteral("UNVAN"), QStringLiteral("B"));
             master.enableControls();
         },
         1, true, QStringLiteral("SÜT")},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        count.clear();
        step.act();
        // Counts only the detail's own SQL, so the master's reads do not matter here.
        EXPECT_EQ(count.of(detail.sql()), step.reads);
        EXPECT_EQ(detail.isActive(), step.detailOpen);
        // On a closed detail text() gives an empty string, which is what the "master closed" step
        // expects.
        EXPECT_EQ(detail.text(QStringLiteral("ADI")), step.product);
    }
}

TEST(Query, AwkwardTextTravelsAsAParameterAndComesBackUnchanged)
{
    test::TempDatabase db;
    // The longest values fill the columns (UNVAN and ADRES hold 500): the
    // embedded database keeps any length, a server refuses what does not fit.
    const int longest = db.onPostgreSql() ? 500 : 1000;
    // "Ürün " has five characters, so longest / 5 copies give exactly the limit: 200 copies for
    // 1000, 100 for 500.
    const QString values[] = {
        QStringLiteral("O'Reilly \"Gıda\" A.Ş."),
        QStringLiteral("x'); DROP TABLE URUNLER; --"),
        QStringLiteral("a;b;c :ID :ADI ?"),
        QStringLiteral("ĞÜŞİÖÇ ğüşıöç İı"),
        QStringLiteral("satır 1\r\nsatır 2\ttab"),
        QString(longest, QChar(0x015E)), // 1,000 × "Ş"
        QStringLiteral("Ürün ").repeated(longest / 5), // 1,000 characters
    };
    db::Query q(db.connection(), QStringLiteral("SELECT * FROM TEDARIKCI ORDER BY ID"));
    q.setUpdateTable(QStringLiteral("TEDARIKCI"));
    q.open();
    for (const QString& v : values) {
        q.append();
        // The same value goes into both columns: UNVAN is later searched by it as a parameter,
        // ADRES is compared with it.
        q.setValue(QStringLiteral("UNVAN"), v);
        q.setValue(QStringLiteral("ADRES"), v);
        q.post();
    }
    db::Query back(db.connection(), QStringLiteral("SELECT * FROM TEDARIKCI WHERE UNVAN=:UNVAN"));
    for (const QString& v : values) {
        // One query serves all values: setting the parameter and calling open() again runs it
        // anew.
        back.setParam(QStringLiteral("UNVAN"), v);
        back.open();
        ASSERT_EQ(back.recordCount(), 1) << v.left(40).toStdString();
        EXPECT_EQ(back.text(QStringLiteral("ADRES")), v);
    }
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM URUNLER")).toInt(), 0); // table still there
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM TEDARIKCI")).toInt(), int(std::size(values)));
}
