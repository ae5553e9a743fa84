/*
 * Checks the SQL fragments and value conversions that depend on the database kind, and then the
 * schema itself. Some tests build a SqlDialect directly and compare texts or values with no
 * database at all. The others create a TempDatabase, fill it through its add helpers, splice a
 * dialect expression into a statement and read the rows back through db::Query. Their exact counts
 * and unfiltered SELECTs rely on a table holding nothing but the rows the test itself put there.
 */
#include "TempDatabase.h"

#include "db/DbError.h"
#include "db/Query.h"
#include "schema/SqlDialect.h"

#include <QDateTime>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace vt;

// The start of a day as bound for a range on a stored date: a typed value on the
// servers, the bare date text on the embedded file (it sorts before every text
// of that day, "2026-12-15", "2026-12-15 00:00:00" and "2026-12-15T..." alike).
TEST(SqlDialect, DayStartForARange)
{
    const QDate day(2026, 12, 15);
    const struct {
        SqlDialect::Kind kind;
        QVariant want;
    } cases[] = {
        {SqlDialect::Sqlite, QStringLiteral("2026-12-15")},
        {SqlDialect::PostgreSql, QDateTime(day, QTime(0, 0))},
        {SqlDialect::SqlServer, QDateTime(day, QTime(0, 0))},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SqlDialect(c.kind).dayStart(day), c.want) << int(c.kind);
        // The type is compared besides the value because it is what separates the kinds here: a
        // string for Sqlite, a QDateTime at midnight for both servers.
        EXPECT_EQ(SqlDialect(c.kind).dayStart(day).typeId(), c.want.typeId()) << int(c.kind);
    }
    // Together the two comparisons form a half-open range, start of day <= text < start of next
    // day. "2026-12-15T23:59:59.999" stays below "2026-12-16" because the tenth character already
    // decides, '5' before '6', so neither the separator nor the fraction matters.
    for (const char* stored : {"2026-12-15", "2026-12-15 00:00:00", "2026-12-15T23:59:59.999", "2026-12-15 23:59:59"}) {
        const QString text = QString::fromLatin1(stored);
        EXPECT_GE(text, SqlDialect().dayStart(day).toString()) << stored;
        EXPECT_LT(text, SqlDialect().dayStart(day.addDays(1)).toString()) << stored;
    }
    // Both edges from outside: the last second of the day before falls below the start, and the
    // bare text of the next day equals the upper bound, which the range leaves out.
    EXPECT_LT(QStringLiteral("2026-12-14 23:59:59"), SqlDialect().dayStart(day).toString());
    EXPECT_GE(QStringLiteral("2026-12-16"), SqlDialect().dayStart(day.addDays(1)).toString());
}

// Compares whole texts, so a change of spacing or letter case in a server expression fails here
// too.
TEST(SqlDialect, ServerFormsAreTheProductionExpressions)
{
    const SqlDialect d(SqlDialect::SqlServer);
    // The whole part of a datetime cast to float counts days and the fraction is the time of day.
    // Six in the evening of day 100 is 100.75, floor makes it 100, and the cast back gives
    // midnight of that day.
    EXPECT_EQ(d.dayOf(QStringLiteral("TARIH")), QStringLiteral("cast(floor(cast(TARIH as float)) as datetime)"));
    EXPECT_EQ(d.now(), QStringLiteral("GETDATE()"));
    // Style 108 is hh:mm:ss, eight characters, so varchar(10) holds it whole.
    EXPECT_EQ(d.serverTimeStatement(), QStringLiteral("Select convert(varchar(10), GETDATE(), 108)"));
    EXPECT_EQ(d.hourMinuteOf(QStringLiteral("SONSAAT")), QStringLiteral("CAST(SONSAAT AS NVARCHAR(5))"));
    // The N prefix makes the literal Unicode; without it Ş would depend on the code page of the
    // database.
    EXPECT_TRUE(d.roleCaption().contains(QStringLiteral("N'Şube Yetkilisi'")));
    // TOP (1) limits the change to a single row even when several satisfy the condition.
    EXPECT_EQ(d.updateOneRow(QStringLiteral("AYARLAR"), QStringLiteral("SMSUSER=:SMSUSER"),
                             QStringLiteral("SMSPASS IS NULL")),
              QStringLiteral("UPDATE TOP (1) AYARLAR SET SMSUSER=:SMSUSER WHERE SMSPASS IS NULL"));
    // The server sorts by its database collation: the statements stay as written.
    EXPECT_EQ(d.textOrder(QStringLiteral("(SELECT SUBE FROM SUBELER WHERE ID=SUBEID)")),
              QStringLiteral("(SELECT SUBE FROM SUBELER WHERE ID=SUBEID)"));
    // The second constructor argument makes no difference to the ordering text on SqlServer.
    EXPECT_EQ(SqlDialect(SqlDialect::SqlServer, true).textOrder(QStringLiteral("UNVAN")), QStringLiteral("UNVAN"));
}

// The three orders sit around one midnight: A a minute before it, B exactly on it, C in the
// evening of the new day. A day expression that kept the time would find B at most.
TEST(SqlDialect, DayOfAnOrderIgnoresItsTimeOfDay)
{
    test::TempDatabase db;
    const int branch = db.addBranch(QStringLiteral("MERKEZ"));
    db.addOrder(branch, QStringLiteral("A"), QStringLiteral("2026-03-09 23:59:00"));
    db.addOrder(branch, QStringLiteral("B"), QStringLiteral("2026-03-10 00:00:00"));
    db.addOrder(branch, QStringLiteral("C"), QStringLiteral("2026-03-10 18:30:15"));
    const SqlDialect& d = db.connection().dialect();

    // The parameter is bound as a plain QDate, so what dayOf() yields for a stored date and time
    // must equal the form in which a bare date is bound.
    db::Query q(db.connection(),
                QStringLiteral("SELECT SIPARISNO FROM SIPARIS WHERE ") + d.dayOf(QStringLiteral("TARIH"))
                    + QStringLiteral("=:TARIH ORDER BY SIPARISNO"));
    const std::pair<QDate, QStringList> days[] = {
        {QDate(2026, 3, 9), {QStringLiteral("A")}},
        {QDate(2026, 3, 10), {QStringLiteral("B"), QStringLiteral("C")}},
        {QDate(2026, 3, 11), {}},
    };
    // One query object serves all the days: each round sets the parameter anew and opens again.
    // For March 11 the inner loop never runs and the list stays empty, as expected.
    for (const auto& [day, expected] : days) {
        q.setParam(QStringLiteral("TARIH"), day);
        q.open();
        QStringList got;
        for (q.first(); !q.eof(); q.next())
            got << q.text(QStringLiteral("SIPARISNO"));
        EXPECT_EQ(got, expected) << day.toString(Qt::ISODate).toStdString();
    }
}

TEST(SqlDialect, DatesAreStoredAsSortableTextAndReadBack)
{
    test::TempDatabase db;
    // Month, day and the parts of the time are single digits on purpose, to show the zero padding.
    // Without it text order would break: "2026-1-2" sorts after "2026-02-01".
    const QDateTime when(QDate(2026, 1, 2), QTime(3, 4, 5));
    db::Query ins(db.connection(), QStringLiteral("INSERT INTO SIPARIS (TARIH,SIPARISNO) VALUES (:TARIH,'X')"));
    ins.setParam(QStringLiteral("TARIH"), when);
    ins.execute();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT TARIH FROM SIPARIS")).toString(), QStringLiteral("2026-01-02 03:04:05"));
    db::Query q(db.connection(), QStringLiteral("SELECT TARIH FROM SIPARIS"));
    q.open();
    // The way back goes through the query's own conversion, so writing and reading are shown to
    // agree to the second.
    EXPECT_EQ(q.dateTime(QStringLiteral("TARIH")), when);
}

TEST(SqlDialect, ServerTimeAndCutOffTimeTexts)
{
    test::TempDatabase db;
    const SqlDialect& d = db.connection().dialect();
    db::Query now(db.connection(), d.serverTimeStatement());
    now.open();
    // An assertion rather than an expectation, since the text read next needs a row to come from.
    ASSERT_EQ(now.recordCount(), 1);
    // The column is read by position through fieldName(0), because the statement gives no fixed
    // name for it. Only the shape can be compared, as the time itself changes with every run.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$")).match(now.text(now.fieldName(0))).hasMatch())
        << now.text(now.fieldName(0)).toStdString();

    // Two settings rows, one with a cut-off time and one with NULL, cover both outcomes of
    // hourMinuteOf(). 9:05:00 has to come out as "09:05", with the leading zero and without the
    // seconds.
    db::Query set(db.connection(), QStringLiteral("INSERT INTO AYARLAR (SONSAAT) VALUES (:T)"));
    set.setParam(QStringLiteral("T"), QTime(9, 5, 0));
    set.execute();
    db.exec(QStringLiteral("INSERT INTO AYARLAR (SONSAAT) VALUES (NULL)"));
    db::Query q(db.connection(),
                QStringLiteral("SELECT *,") + d.hourMinuteOf(QStringLiteral("SONSAAT"))
                    + QStringLiteral(" AS SAATI FROM AYARLAR"));
    q.open();
    // Read straight after open(), without first(): an opened query already stands on its first
    // row.
    EXPECT_EQ(q.text(QStringLiteral("SAATI")), QStringLiteral("09:05"));
    q.next();
    // NULL has to pass through the expression as NULL. The text alone would not prove it, since
    // QString comparison treats null and empty strings as equal.
    EXPECT_TRUE(q.isNull(QStringLiteral("SAATI")));
    EXPECT_EQ(q.text(QStringLiteral("SAATI")), QString());
}

TEST(SqlDialect, NewIdentityIsReadBack)
{
    test::TempDatabase db;
    db.addBranch(QStringLiteral("A"));
    // The parameters mix the kinds of value an order carries: numbers, a date and time, a null
    // string, a boolean and text with a Turkish letter.
    const int first = db::Query::insertReturningId(
        db.connection(),
        QStringLiteral("INSERT INTO SIPARIS (SUBEID,TARIH,TEKRARSAYI,NOTLAR,ISLENDI,SIPARISNO,KAYDEDEN) "
                       "VALUES (:SUBEID,:TARIH,:TEKRARSAYI,:NOTLAR,:ISLENDI,:SIPARISNO,:KAYDEDEN)"),
        {{QStringLiteral("SUBEID"), 1},
         {QStringLiteral("TARIH"), QDateTime::currentDateTime()},
         {QStringLiteral("TEKRARSAYI"), 0},
         {QStringLiteral("NOTLAR"), QString()},
         {QStringLiteral("ISLENDI"), false},
         {QStringLiteral("SIPARISNO"), QStringLiteral("A-1")},
         {QStringLiteral("KAYDEDEN"), QStringLiteral("AYŞE")}});
    // Names only the order number, so the other columns of SIPARIS must accept being left out.
    const int second = db::Query::insertReturningId(
        db.connection(), QStringLiteral("INSERT INTO SIPARIS (SIPARISNO) VALUES (:SIPARISNO)"),
        {{QStringLiteral("SIPARISNO"), QStringLiteral("A-2")}});
    EXPECT_GT(first, 0);
    // Consecutive ids show that the second call reports its own row and not the earlier one.
    EXPECT_EQ(second, first + 1);
    // Looking the row up by the returned id proves that the id belongs to the row just written,
    // not merely that it is a positive number.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT KAYDEDEN FROM SIPARIS WHERE ID=%1").arg(first)).toString(),
              QStringLiteral("AYŞE"));
}

TEST(SqlDialect, RoleCaptionKeepsTurkishLetters)
{
    test::TempDatabase db;
    const int branch = db.addBranch(QStringLiteral("MERKEZ"));
    // Roles 0, 1 and 2 have captions; 7 stands for a value outside them and must give an empty
    // text instead of an error or a borrowed caption.
    for (int role : {0, 1, 2, 7})
        db.addUser(branch, QStringLiteral("U%1").arg(role), role, QString());
    db::Query q(db.connection(),
                QStringLiteral("SELECT ADI,") + db.connection().dialect().roleCaption()
                    + QStringLiteral(" as YETKISI FROM KULLANICILAR ORDER BY ID"));
    // Ordering by ID keeps the rows in the order the users were added, which the expected list
    // below depends on.
    q.open();
    QStringList captions;
    for (q.first(); !q.eof(); q.next())
        captions << q.text(QStringLiteral("YETKISI"));
    EXPECT_EQ(captions,
              (QStringList{QStringLiteral("Standart"), QStringLiteral("Şube Yetkilisi"), QStringLiteral("Yönetici"),
                           QString()}));
}

TEST(Schema, DanglingIdShowsAsAnEmptyCellNotALostRow)
{
    test::TempDatabase db;
    const int branch = db.addBranch(QStringLiteral("MERKEZ"));
    const int order = db.addOrder(branch, QStringLiteral("N1"), QStringLiteral("2026-03-10 10:00:00"));
    const int product = db.addProduct(QStringLiteral("UN"), QStringLiteral("KURU"), -1);
    // The first line has a real product and supplier id -1; the second points to product 999 and
    // supplier 998, neither of which was added.
    db.addLine(order, product, 2.5, -1);
    db.addLine(order, 999, 1, 998);
    // A scalar subquery that finds nothing yields NULL and leaves its row in place, whereas an
    // inner join would drop the line from the result.
    db::Query q(db.connection(),
                QStringLiteral("SELECT H.*, (SELECT UNVAN FROM TEDARIKCI WHERE ID=H.TED_ID) AS UNVAN, "
                               "(SELECT ADI FROM URUNLER WHERE ID=H.URUNID) AS URUNADI FROM SIPHAR H ORDER BY H.ID"));
    q.open();
    ASSERT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.text(QStringLiteral("UNVAN")), QString());
    EXPECT_EQ(q.text(QStringLiteral("URUNADI")), QStringLiteral("UN"));
    EXPECT_EQ(q.number(QStringLiteral("MIKTAR")), 2.5);
    q.next();
    EXPECT_EQ(q.text(QStringLiteral("URUNADI")), QString());
    // The stored id is still delivered as it is; only the looked-up name is empty.
    EXPECT_EQ(q.integer(QStringLiteral("TED_ID")), 998);
}

TEST(Schema, OrderNumberIsUniqueAndIndexesExist)
{
    test::TempDatabase db;
    db.addOrder(1, QStringLiteral("X-1"), QStringLiteral("2026-03-10 10:00:00"));
    db::Query dup(db.connection(), QStringLiteral("INSERT INTO SIPARIS (SIPARISNO) VALUES ('X-1')"));
    // The order number alone repeats here, and the refusal has to arrive as a DbError exception.
    EXPECT_THROW(dup.execute(), db::DbError);
    // The two catalogues differ. PostgreSQL folds unquoted names to lower case, hence upper(), and
    // the column list is cut from the end of indexdef. SQLite keeps the CREATE INDEX text as
    // written, and its automatic indexes have no sql, so they are filtered out.
    QStringList indexes;
    // Each index as "TABLE (COLUMNS)" somewhere in its line.
    db::Query q(
        db.connection(),
        db.onPostgreSql()
            ? QStringLiteral("SELECT upper(tablename) || ' (' || upper(substring(indexdef from '\\((.*)\\)$')) || ')' "
                             "FROM pg_indexes WHERE schemaname=current_schema()")
            : QStringLiteral(
                "SELECT tbl_name || '.' || sql FROM sqlite_master WHERE type='index' AND sql IS NOT NULL"));
    q.open();
    for (q.first(); !q.eof(); q.next())
        indexes << q.text(q.fieldName(0));
    const QString all = indexes.join(QLatin1Char('\n'));
    // The closing parenthesis is part of each lookup, so an index on SIPARISID plus a further
    // column would not satisfy "SIPHAR (SIPARISID)".
    for (const QString& lookup : {QStringLiteral("SIPHAR (SIPARISID)"), QStringLiteral("SIPHAR (TED_ID)"),
                                  QStringLiteral("SIPHAR (URUNID)"), QStringLiteral("SIPARIS (TARIH)"),
                                  QStringLiteral("SIPARIS (SUBEID)"), QStringLiteral("KULLANICILAR (SUBEID)")})
        EXPECT_TRUE(all.contains(lookup)) << lookup.toStdString();
}

TEST(Schema, TextsSortByTheTurkishAlphabetAndCompareExactly)
{
    test::TempDatabase db;
    for (const QString& name : {QStringLiteral("TUZ"), QStringLiteral("ŞEKER"), QStringLiteral("SÜT"),
                                QStringLiteral("İZMİR"), QStringLiteral("IĞDIR"), QStringLiteral("DENİZ"),
                                QStringLiteral("ÇANKAYA"), QStringLiteral("CADDE"), QStringLiteral("cadde")})
        db.addBranch(name);
    // The order comes from the expression textOrder() builds around the column, not from a plain
    // ORDER BY SUBE.
    db::Query q(db.connection(),
                QStringLiteral("SELECT SUBE FROM SUBELER ORDER BY %1 ASC")
                    .arg(db.connection().dialect().textOrder(QStringLiteral("SUBE"))));
    q.open();
    QStringList order;
    for (q.first(); !q.eof(); q.next())
        order << q.text(QStringLiteral("SUBE"));
    // Ş is a letter of its own after S: were it treated as S, ŞEKER would come before SÜT because
    // E precedes Ü. By bare character codes it would land after TUZ. Where only the case differs,
    // the small letters come first.
    EXPECT_EQ(order,
              (QStringList{QStringLiteral("cadde"), QStringLiteral("CADDE"), QStringLiteral("ÇANKAYA"),
                           QStringLiteral("DENİZ"), QStringLiteral("IĞDIR"), QStringLiteral("İZMİR"),
                           QStringLiteral("SÜT"), QStringLiteral("ŞEKER"), QStringLiteral("TUZ")}));
    // Sorting by the alphabet must not loosen equality: "cadde" and "CADDE" are neighbours in the
    // list, yet they remain different values for = and for DISTINCT, which counts all nine names.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SUBELER WHERE SUBE='CADDE'")).toInt(), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(DISTINCT SUBE) FROM SUBELER")).toInt(), 9);
}

// Stored date texts are read by their digits' places; any other text still
// goes through the formats, and a date that does not exist is no date.
TEST(SqlDialectRead, StoredDateTextsAndOthers)
{
    // The digits after the point are a fraction, so ".5" means 500 ms and not 5. Surrounding
    // spaces are ignored and a bare date means midnight. February 29 exists in 2024 but not in
    // 2023, and month 13 or a day-first text gives an invalid value.
    const struct {
        const char* text;
        QDateTime expected;
    } cases[] = {
        {"2026-01-02 03:04:05", QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))},
        {"2026-01-02 03:04:05.250", QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 250))},
        {"2026-01-02 03:04:05.5", QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 500))},
        {"2026-01-02T23:59:59", QDateTime(QDate(2026, 1, 2), QTime(23, 59, 59))},
        {" 2024-02-29 00:00:00 ", QDateTime(QDate(2024, 2, 29), QTime(0, 0))},
        {"2026-01-02", QDateTime(QDate(2026, 1, 2), QTime(0, 0))},
        {"2023-02-29 00:00:00", QDateTime()},
        {"2026-13-02 00:00:00", QDateTime()},
        {"02.01.2026 03:04", QDateTime()},
        {"", QDateTime()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Invalid date-times compare equal in Qt, so the default QDateTime() serves as the
        // expected value for texts that cannot be read.
        EXPECT_EQ(SqlDialect::readDateTime(QString::fromLatin1(c.text)), c.expected);
    }
}
