// The business schema's SQL Server column types read back by our data layer
// through the real FreeTDS + Qt ODBC stack, from the project's TDS stand-in;
// the cut-off rule with SONSAAT as time(0).
#include "app/ConnectionBootstrap.h"
#include "business/BusinessContext.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "orders/OrderSaving.h"

#include "NetProxy.h"
#include "TdsLoginDouble.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTime>

#include <optional>

#include <gtest/gtest.h>

using namespace vt;
using vt::test::TdsLoginDouble;

namespace {

using Result = TdsLoginDouble::Options::Result;

bootstrap::ServerLogin loginFor(int port)
{
    bootstrap::ServerLogin login;
    login.serverIp = QStringLiteral("127.0.0.1");
    login.port = port;
    login.user = QStringLiteral("tedarik");
    login.password = QStringLiteral("gizli");
    login.database = QStringLiteral("VELMORA_TEDARIK");
    return login;
}

// Every column type of the business schema (sqlserver.sql), one row of values
// and one row of NULLs.
Result everyType()
{
    Result r;
    // The match text is a piece of the SELECT the test runs; that is how a result is tied to its
    // statement. A changed query text in a test needs the same change here.
    r.match = QStringLiteral("FROM VT_TYPES");
    r.columns = {{QStringLiteral("ID"), QStringLiteral("int identity")},
                 {QStringLiteral("SUBEID"), QStringLiteral("int")},
                 {QStringLiteral("YETKI"), QStringLiteral("smallint")},
                 {QStringLiteral("ISLENDI"), QStringLiteral("bit")},
                 {QStringLiteral("TARIH"), QStringLiteral("datetime")},
                 {QStringLiteral("SONSAAT"), QStringLiteral("time(0)")},
                 {QStringLiteral("UNVAN"), QStringLiteral("nvarchar(500)")},
                 {QStringLiteral("NOTLAR"), QStringLiteral("nvarchar(max)")},
                 {QStringLiteral("MIKTAR"), QStringLiteral("float")},
                 {QStringLiteral("TUTAR"), QStringLiteral("numeric(18,3)")}};
    // Values stand in the order of the columns above. Date, time and numeric are given as text,
    // the others in their own types. The 5000 letters take NOTLAR past the 4000 characters an
    // nvarchar(n) can hold, so the value needs the max type. In the second row only the identity
    // ID has a value.
    r.rows = {{7, 12, 2, true, QStringLiteral("2026-12-15 09:41:07.250"), QStringLiteral("17:30:00"),
               QStringLiteral("ÇAĞLAYAN GIDA İŞLETMELERİ Ş.Ü."),
               QString(QStringLiteral("Notlar: ğüşıöç ĞÜŞİÖÇ ") + QString(5000, QLatin1Char('x'))), 2.5,
               QStringLiteral("1234.125")},
              {8, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
               QVariant()}};
    return r;
}

Result settingsRow(const QVariant& cutOff)
{
    // The cut-off comes in as a QVariant so that a caller can pass either a time text or an empty
    // QVariant for NULL. The other three values stay the same, so SONSAAT alone decides how tests
    // using this row differ.
    Result r;
    r.match = QStringLiteral("FROM AYARLAR");
    r.columns = {{QStringLiteral("SMSUSER"), QStringLiteral("nvarchar(50)")},
                 {QStringLiteral("MAILPORT"), QStringLiteral("int")},
                 {QStringLiteral("SMSTURKCE"), QStringLiteral("bit")},
                 {QStringLiteral("SONSAAT"), QStringLiteral("time(0)")}};
    r.rows = {{QStringLiteral("kullanici"), 587, true, cutOff}};
    return r;
}

Result serverTime(const QString& time)
{
    Result r;
    r.match = QStringLiteral("GETDATE()");
    // The column has no name, as SQL Server gives none to a bare expression without an alias. The
    // reader therefore has to take it by position. A time such as 16:45:10 is 8 characters and
    // fits the 10.
    r.columns = {{QString(), QStringLiteral("nvarchar(10)")}};
    r.rows = {{time}};
    return r;
}

} // namespace

class SqlServerTypes : public ::testing::Test {
protected:
    db::Connection connect(const QList<Result>& results)
    {
        TdsLoginDouble::Options options;
        options.results = results;
        QString error;
        if (!server.start(options, &error)) {
            // ASSERT macros return without a value and cannot be used in a function that returns a
            // connection. The failure is recorded here instead and an unopened connection
            // returned, which the callers' ASSERT_TRUE(connection.isOpen()) then stops on.
            ADD_FAILURE() << error.toStdString();
            return {};
        }
        bootstrap::SqlServerOptions sql;
        sql.loginTimeout = 5;
        const bootstrap::ServerLogin login = loginFor(server.port());
        // Qt registers database connections by name, and adding a name already in use replaces the
        // earlier connection. A unique name for each call keeps a test that connects repeatedly
        // from disturbing a connection still registered.
        return bootstrap::openSqlServer(bootstrap::composeAddress(login), login, sql,
                                        bootstrap::uniqueConnectionName(QStringLiteral("types")));
    }
    // Runs even when an ASSERT has ended the test body early, so the connection is removed while
    // the server member still exists. It can therefore also meet a connection that was never
    // opened.
    void TearDown() override { connection.remove(); }

    TdsLoginDouble server;
    db::Connection connection;
};

TEST_F(SqlServerTypes, EveryColumnTypeOfTheSchemaReadsAsItsValue)
{
    connection = connect({everyType()});
    ASSERT_TRUE(connection.isOpen());
    db::Query q(connection, QStringLiteral("SELECT * FROM VT_TYPES"));
    q.open();
    // An ASSERT, because the checks below read both rows. After open() the query stands on the
    // first row, and the single next() further down moves it to the row of NULLs.
    ASSERT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.integer(QStringLiteral("ID")), 7);
    EXPECT_EQ(q.integer(QStringLiteral("SUBEID")), 12);
    EXPECT_EQ(q.integer(QStringLiteral("YETKI")), 2);
    EXPECT_TRUE(q.value(QStringLiteral("ISLENDI")).toBool());
    // SQL Server's datetime counts in steps of 1/300 second. 250 ms is exactly 75 steps, so the
    // value can be compared to the millisecond without any rounding.
    EXPECT_EQ(q.dateTime(QStringLiteral("TARIH")), QDateTime(QDate(2026, 12, 15), QTime(9, 41, 7, 250)));
    // The time goes through ReadTimeOfDay, the program's own conversion, rather than
    // QVariant::toTime(), since the type a driver gives a time column is not certain. On failure
    // the message shows the type that arrived and its bytes in hex.
    EXPECT_EQ(business::ReadTimeOfDay(q.value(QStringLiteral("SONSAAT"))), QTime(17, 30))
        << "SONSAAT arrived as " << q.value(QStringLiteral("SONSAAT")).typeName() << " "
        << q.value(QStringLiteral("SONSAAT")).toByteArray().toHex().toStdString();
    EXPECT_EQ(q.value(QStringLiteral("UNVAN")).toString(), QStringLiteral("ÇAĞLAYAN GIDA İŞLETMELERİ Ş.Ü."));
    EXPECT_EQ(q.value(QStringLiteral("NOTLAR")).toString(),
              QStringLiteral("Notlar: ğüşıöç ĞÜŞİÖÇ ") + QString(5000, QLatin1Char('x')));
    EXPECT_DOUBLE_EQ(q.value(QStringLiteral("MIKTAR")).toDouble(), 2.5);
    // 1234.125 is a whole number of eighths and so has an exact binary form; the numeric(18,3)
    // value loses nothing on its way to double. The same holds for the 2.5 above.
    EXPECT_DOUBLE_EQ(q.value(QStringLiteral("TUTAR")).toDouble(), 1234.125);

    q.next();
    // ID is left out because the second row sets it to 8. The column name goes into the message,
    // as one failing line in a loop would not tell which column it was.
    for (const char* column : {"SUBEID", "YETKI", "ISLENDI", "TARIH", "SONSAAT", "UNVAN", "NOTLAR", "MIKTAR", "TUTAR"})
        EXPECT_TRUE(q.isNull(QString::fromLatin1(column))) << column << " should read as NULL";
    // A NULL time must come out as an invalid QTime and not as 00:00, since midnight is a valid
    // cut-off and NULL means that none is set.
    EXPECT_FALSE(business::ReadTimeOfDay(q.value(QStringLiteral("SONSAAT"))).isValid());
}

// NOT NULL columns come in the fixed-length types a real server sends for them
// (INT4, INT2, BIT, FLT8, DATETIME instead of INTN, BITN, FLTN, DATETIMN):
// those of the schema as sqlserver.sql declares them ("@TABLE"), the others
// of those types written out; read back through the data layer, the extreme
// values too.
TEST_F(SqlServerTypes, NotNullColumnsInTheirFixedTypesReadAsTheirValues)
{
    // BITIS is filled in one row and NULL in the other, and so is CALISMA, so columns that may be
    // NULL are read next to those that may not be, in the same row.
    Result claims;
    claims.match = QStringLiteral("FROM ILETIMKILIT");
    claims.columns = {{QStringLiteral("TED_ID"), QStringLiteral("@ILETIMKILIT")},
                      {QStringLiteral("GUN"), QStringLiteral("@ILETIMKILIT")},
                      {QStringLiteral("CALISMA"), QStringLiteral("@ILETIMKILIT")},
                      {QStringLiteral("BITIS"), QStringLiteral("@ILETIMKILIT")}};
    // The second row holds the ends of SQL Server's datetime range: 1753-01-01 is its first day
    // and 9999-12-31 23:59:59.997 its last step. A conversion that shifts by a time zone or rounds
    // up would leave the range here.
    claims.rows = {{17, QStringLiteral("2026-12-15 00:00:00"), QStringLiteral("çalışma-1"), QVariant()},
                   {-1, QStringLiteral("1753-01-01 00:00:00"), QVariant(), QStringLiteral("9999-12-31 23:59:59.997")}};
    Result orphans;
    orphans.match = QStringLiteral("FROM YETIMADAY");
    orphans.columns = {{QStringLiteral("SIPARISID"), QStringLiteral("@YETIMADAY")},
                       {QStringLiteral("ID"), QStringLiteral("@SIPARIS")}};
    // The smallest int is written as -2147483647 - 1 because 2147483648 alone does not fit an int:
    // the literal would take a wider type, and the value handed over would no longer be an int.
    orphans.rows = {{2147483647, 1}, {-2147483647 - 1, 2}};
    Result others;
    others.match = QStringLiteral("FROM VT_NOTNULL");
    others.columns = {{QStringLiteral("YETKI"), QStringLiteral("smallint not null")},
                      {QStringLiteral("DURUM"), QStringLiteral("bit not null")},
                      {QStringLiteral("MIKTAR"), QStringLiteral("float not null")},
                      {QStringLiteral("SUBE"), QStringLiteral("nvarchar(200) not null")}};
    // -32768 and 32767 are the ends of smallint. -0.125 is exact in binary, and 1e300 is far
    // beyond what a 4-byte float holds, so a value squeezed through single precision would show.
    // The empty text belongs to a column that cannot be NULL.
    others.rows = {{-32768, false, -0.125, QStringLiteral("İzmir")}, {32767, true, 1e300, QStringLiteral("")}};
    connection = connect({claims, orphans, others});
    ASSERT_TRUE(connection.isOpen());

    db::Query q(connection, QStringLiteral("SELECT TED_ID, GUN, CALISMA, BITIS FROM ILETIMKILIT"));
    q.open();
    ASSERT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.integer(QStringLiteral("TED_ID")), 17);
    EXPECT_EQ(q.dateTime(QStringLiteral("GUN")), QDateTime(QDate(2026, 12, 15), QTime(0, 0)));
    EXPECT_EQ(q.value(QStringLiteral("CALISMA")).toString(), QStringLiteral("çalışma-1"));
    EXPECT_TRUE(q.isNull(QStringLiteral("BITIS")));
    q.next();
    EXPECT_EQ(q.integer(QStringLiteral("TED_ID")), -1);
    EXPECT_EQ(q.dateTime(QStringLiteral("GUN")), QDateTime(QDate(1753, 1, 1), QTime(0, 0)));
    // The last step of a second is 299/300, or 0.99667 s, which SQL Server writes as .997. The
    // value must come back with these milliseconds and not be rounded to the next second, which
    // would be in the year 10000.
    EXPECT_EQ(q.dateTime(QStringLiteral("BITIS")), QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 997)));

    db::Query o(connection, QStringLiteral("SELECT SIPARISID, ID FROM YETIMADAY"));
    o.open();
    ASSERT_EQ(o.recordCount(), 2);
    EXPECT_EQ(o.integer(QStringLiteral("SIPARISID")), 2147483647);
    EXPECT_EQ(o.integer(QStringLiteral("ID")), 1);
    o.next();
    // Read and compared in 64 bits, so that a value whose sign was lost would appear as 2147483648
    // and fail, instead of wrapping back to the expected number in an int.
    EXPECT_EQ(o.value(QStringLiteral("SIPARISID")).toLongLong(), -2147483647LL - 1);

    db::Query n(connection, QStringLiteral("SELECT * FROM VT_NOTNULL"));
    n.open();
    ASSERT_EQ(n.recordCount(), 2);
    EXPECT_EQ(n.integer(QStringLiteral("YETKI")), -32768);
    EXPECT_FALSE(n.value(QStringLiteral("DURUM")).toBool());
    // Checked besides the value, because toBool() of a NULL is false as well; only this line tells
    // a stored 0 from a missing value.
    EXPECT_FALSE(n.isNull(QStringLiteral("DURUM")));
    EXPECT_DOUBLE_EQ(n.value(QStringLiteral("MIKTAR")).toDouble(), -0.125);
    EXPECT_EQ(n.value(QStringLiteral("SUBE")).toString(), QStringLiteral("İzmir"));
    n.next();
    EXPECT_EQ(n.integer(QStringLiteral("YETKI")), 32767);
    EXPECT_TRUE(n.value(QStringLiteral("DURUM")).toBool());
    EXPECT_DOUBLE_EQ(n.value(QStringLiteral("MIKTAR")).toDouble(), 1e300);
    EXPECT_TRUE(n.value(QStringLiteral("SUBE")).toString().isEmpty());
}

// The cut-off time as the settings row gives it, over every second form the
// column can hold.
TEST_F(SqlServerTypes, CutOffTimeReadsFromATimeColumn)
{
    connection = connect({settingsRow(QStringLiteral("17:30:00"))});
    ASSERT_TRUE(connection.isOpen());
    // refresh() reads the settings row through the connection and returns the settings with the
    // cut-off already converted. The seconds compare equal because QTime(17, 30) has zero seconds,
    // like the 17:30:00 sent.
    EXPECT_EQ(business::BusinessContext(connection).refresh().cutOff, QTime(17, 30));
}

TEST_F(SqlServerTypes, UnsetCutOffReadsAsUnset)
{
    connection = connect({settingsRow(QVariant())});
    ASSERT_TRUE(connection.isOpen());
    // The check is on isValid() and not on a time value: QTime(0, 0) is valid and would mean a
    // cut-off at midnight, while a settings row with NULL has no cut-off at all.
    EXPECT_FALSE(business::BusinessContext(connection).refresh().cutOff.isValid());
}

// A link to SQL Server that breaks between two actions: the next read opens
// the connection again through the same ODBC string (a second login) and
// reads; a write on the broken link fails with the Turkish cause and is not
// sent again, and the action after it works.
TEST_F(SqlServerTypes, ALostLinkIsOpenedAgainAtTheNextAction)
{
    TdsLoginDouble::Options options;
    options.results = {settingsRow(QStringLiteral("17:30:00"))};
    QString error;
    ASSERT_TRUE(server.start(options, &error)) << error.toStdString();
    // The server has to be started first, since the proxy needs its port as the target.
    test::NetProxy proxy(QStringLiteral("127.0.0.1"), quint16(server.port()));
    ASSERT_TRUE(proxy.start(&error)) << error.toStdString();
    bootstrap::SqlServerOptions sql;
    sql.loginTimeout = 5;
    const bootstrap::ServerLogin login = loginFor(proxy.port());
    connection = bootstrap::openSqlServer(bootstrap::composeAddress(login), login, sql,
                                          bootstrap::uniqueConnectionName(QStringLiteral("types")));
    // A read before the first cut shows that the path through the proxy works and leaves the
    // connection in use, so that the cut hits a link that has already been working.
    EXPECT_EQ(business::BusinessContext(connection).refresh().cutOff, QTime(17, 30));

    proxy.cutNow();
    EXPECT_EQ(business::BusinessContext(connection).refresh().cutOff, QTime(17, 30));
    // Two logins: the opening one and the one the read needed after the cut. A count of 1 would
    // mean the link was never really cut, and more than 2 that the read reconnected more than
    // once.
    EXPECT_EQ(server.events(QStringLiteral("login")).size(), 2);

    proxy.cutNow();
    // Counted after the cut and before the write. Batches and remote procedure calls are added
    // together because a statement can arrive as either, so a write sent again in either form
    // would raise the sum.
    const qsizetype batches =
        server.events(QStringLiteral("batch")).size() + server.events(QStringLiteral("rpc")).size();
    try {
        db::Query write(connection, QStringLiteral("UPDATE AYARLAR SET MAILPORT=465"));
        write.execute();
        // Reached only if execute() returns without throwing. A write that seems to succeed on a
        // cut link is as wrong here as one with the wrong message.
        ADD_FAILURE() << "a write went through a cut link";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.isConnectionLost());
        EXPECT_TRUE(e.cause().startsWith(QStringLiteral("Veritabanı sunucusuyla bağlantı kesildi")))
            << e.cause().toStdString();
    }
    // The same total as before the attempt shows that the server got nothing of the write: neither
    // the first try nor a repeat on a fresh link, which could have applied a change twice.
    EXPECT_EQ(server.events(QStringLiteral("batch")).size() + server.events(QStringLiteral("rpc")).size(), batches);
    EXPECT_EQ(business::BusinessContext(connection).refresh().cutOff, QTime(17, 30));
    // Three logins in all: the opening one and one after each of the two cuts.
    EXPECT_EQ(server.events(QStringLiteral("login")).size(), 3);
}

// A standard user saving after the cut-off is refused before anything is
// written; an administrator is not bound by it.
TEST_F(SqlServerTypes, StandardUserAfterTheCutOffIsRefused)
{
    connection = connect({settingsRow(QStringLiteral("16:00:00")), serverTime(QStringLiteral("16:45:10"))});
    ASSERT_TRUE(connection.isOpen());
    const QTime cutOff = business::BusinessContext(connection).refresh().cutOff;
    ASSERT_EQ(cutOff, QTime(16, 0));
    // Shows that the server's clock is read as given before the refusal is tested. Otherwise a
    // time that failed to convert could be mistaken for a fault in the rule.
    EXPECT_EQ(orders::ServerTimeOfDay(connection), QTime(16, 45, 10));

    orders::OrderDraft order;
    order.number = QStringLiteral("KADIKÖY-AYŞE-3");
    order.date = QDateTime(QDate(2026, 12, 15), QTime(16, 45));
    order.branchName = QStringLiteral("KADIKÖY");
    order.savedBy = QStringLiteral("AYŞE");
    order.lines.append({QVariant(5), 2.0, QVariant(3), false});
    const orders::SaveResult result = orders::StoreOrder(connection, order, codes::RoleStandard, cutOff, {});
    EXPECT_EQ(result.status, orders::SaveStatus::CutOffPassed);
    for (const QJsonObject& e : server.events()) {
        // A batch carries its statement under "sql" and a remote procedure call under "text". A
        // missing key gives an empty string, so the sum is the statement in either case. The whole
        // log is searched, whatever the case of the letters.
        const QString text = e.value(QStringLiteral("sql")).toString() + e.value(QStringLiteral("text")).toString();
        EXPECT_FALSE(text.contains(QStringLiteral("INSERT"), Qt::CaseInsensitive)) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("UPDATE"), Qt::CaseInsensitive)) << text.toStdString();
    }
    // The rule is also asked directly, with the same cut-off for three roles: branch managers are
    // exempt as administrators are, and it binds the standard role.
    EXPECT_FALSE(orders::CutOffApplies(codes::RoleAdministrator, cutOff));
    EXPECT_FALSE(orders::CutOffApplies(codes::RoleBranchManager, cutOff));
    EXPECT_TRUE(orders::CutOffApplies(codes::RoleStandard, cutOff));
}

// A new row's ID as SQL Server gives it (SCOPE_IDENTITY() is numeric(38,0)),
// after an insert with bound parameters (sent as a remote procedure call).
TEST_F(SqlServerTypes, NewIdsReadBackFromScopeIdentity)
{
    Result identity;
    identity.match = QStringLiteral("SCOPE_IDENTITY()");
    identity.columns = {{QString(), QStringLiteral("numeric(38,0)")}};
    // The value is given as text because the column is numeric(38,0), which is wider than any
    // integer type in C++. insertReturningId has to bring it down to an int.
    identity.rows = {{QStringLiteral("41")}};
    connection = connect({identity});
    ASSERT_TRUE(connection.isOpen());
    // The named placeholders become @P1 and @P2 on the way to the server, which is why the
    // statement searched for below is not written as it is here.
    const int id = db::Query::insertReturningId(
        connection, QStringLiteral("INSERT INTO SUBELER (SUBE,PASSW) VALUES (:SUBE,:PASSW)"),
        {{QStringLiteral("SUBE"), QStringLiteral("ÇANKAYA ŞUBE")}, {QStringLiteral("PASSW"), QString()}});
    EXPECT_EQ(id, 41);
    bool sent = false;
    for (const QJsonObject& e : server.events()) {
        const QString text = e.value(QStringLiteral("sql")).toString() + e.value(QStringLiteral("text")).toString();
        // Both pieces must be in the same event. SCOPE_IDENTITY() answers only for inserts of its
        // own scope, and a statement with bound parameters runs in a scope of its own; asked for
        // in a later batch, the ID would be NULL.
        sent = sent
            || (text.contains(QStringLiteral("INSERT INTO SUBELER (SUBE,PASSW) VALUES (@P1,@P2)"))
                && text.contains(QStringLiteral("SELECT SCOPE_IDENTITY()")));
    }
    // Prints the complete event log, but only when the insert was not found, since the final check
    // alone could not show what was sent instead.
    if (!sent)
        for (const QJsonObject& e : server.events())
            ADD_FAILURE() << QJsonDocument(e).toJson(QJsonDocument::Compact).toStdString();
    EXPECT_TRUE(sent) << "the insert and the identity query reached the server in one batch";
}

// Every write transaction on SQL Server takes the program's one write lock
// right after it begins, before its first statement; the procedure's answer
// decides what follows. The stand-in answers the lock batch with each case's
// answers in turn (the last one for every later attempt).
TEST(SqlServerWriteLock, TakenFirstAndItsAnswerDecides)
{
    const QString busyCause = QStringLiteral("Veritabanı şu anda başka bir iş istasyonunun kaydıyla meşgul. "
                                             "Bilgileriniz ekranda duruyor; birkaç saniye sonra yeniden kaydedin.");
    // Each attempt adds its letters. With answers {-1, 0} the first attempt gives B, L, R and the
    // second B, L, U, C, hence BLRBLUC. With -1 every time there are three attempts, BLRBLRBLR,
    // and then a busy error. -999 is not retried: one BLR and an error that is not marked busy.
    const struct {
        const char* name;
        QList<int> answers; // the procedure's return value, or -1222 / -1205: that error
        QString steps; // B begin, L lock, U the body's update, C commit, R rollback
        bool fails;
        bool busy;
        QString cause;
    } cases[] = {
        {"granted at once", {0}, QStringLiteral("BLUC"), false, false, {}},
        {"granted after waiting", {1}, QStringLiteral("BLUC"), false, false, {}},
        {"not granted in time, then granted", {-1, 0}, QStringLiteral("BLRBLUC"), false, false, {}},
        {"deadlock victim, then granted", {-3, 1}, QStringLiteral("BLRBLUC"), false, false, {}},
        {"never granted in time", {-1}, QStringLiteral("BLRBLRBLR"), true, true, busyCause},
        {"time-out error, then granted", {-1222, 0}, QStringLiteral("BLRBLUC"), false, false, {}},
        {"deadlock error, then granted", {-1205, 0}, QStringLiteral("BLRBLUC"), false, false, {}},
        {"deadlock error every time", {-1205}, QStringLiteral("BLRBLRBLR"), true, true, busyCause},
        {"call refused",
         {-999},
         QStringLiteral("BLR"),
         true,
         false,
         QStringLiteral("SQL Server yazma kilidini vermedi. Sistem yöneticinize haber verin.")},
    };
    // Numbers the connections lock-1, lock-2 and so on, so each case registers its connection
    // under its own name.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TdsLoginDouble server;
        TdsLoginDouble::Options options;
        for (int i = 0; i < c.answers.size(); ++i) {
            Result lock;
            lock.match = QStringLiteral("sp_getapplock");
            // The bound separates the two kinds of answer: -1222 and -1205 lie below it and become
            // server errors 1222 and 1205, while 1, 0, -1, -3 and -999 are rows with the
            // procedure's return value.
            if (c.answers[i] < -1000) {
                lock.errorNumber = -c.answers[i];
                lock.errorText = lock.errorNumber == 1222
                    ? QStringLiteral("Lock request time out period exceeded.")
                    : QStringLiteral("Transaction (Process ID 57) was deadlocked on lock resources with another "
                                     "process and has been chosen as the deadlock victim. Rerun the transaction.");
            } else {
                lock.columns = {{QStringLiteral("KILIT"), QStringLiteral("int")}};
                lock.rows = {{c.answers[i]}};
            }
            // An answer before the last one is used once; the last has 0, which lets it repeat.
            // For {-1, 0} the first attempt gets -1 and later ones 0; for the single {-1} all
            // three attempts get -1.
            lock.times = i + 1 < c.answers.size() ? 1 : 0;
            options.results.append(lock);
        }
        QString error;
        ASSERT_TRUE(server.start(options, &error)) << error.toStdString();
        bootstrap::SqlServerOptions sql;
        sql.loginTimeout = 5;
        const bootstrap::ServerLogin login = loginFor(server.port());
        db::Connection connection =
            bootstrap::openSqlServer(bootstrap::composeAddress(login), login, sql, QStringLiteral("lock-%1").arg(++n));
        ASSERT_TRUE(connection.isOpen());

        // Counts the runs of the body on the client's side, to be compared with the updates the
        // server saw. The body must not run at all in an attempt where the lock was not granted.
        int bodies = 0;
        // Keeps the error beyond the catch block, so that the steps can be checked first; left
        // empty, it means that the transaction succeeded.
        std::optional<db::DbError> failure;
        try {
            connection.inTransaction([&] {
                ++bodies;
                connection.execute(QStringLiteral("UPDATE AYARLAR SET SMSUSER='x'"));
            });
        } catch (const db::DbError& e) {
            failure = e;
        }
        connection.remove();

        QString steps;
        QString lockBatch;
        // Turns the log into one letter for each step. Events that match none of the five texts,
        // such as the login, add nothing, so the string holds the order of the transaction's steps
        // only.
        for (const QJsonObject& e : server.events()) {
            const QString text = e.value(QStringLiteral("sql")).toString() + e.value(QStringLiteral("text")).toString();
            if (text.contains(QStringLiteral("sp_getapplock"))) {
                steps += QLatin1Char('L');
                lockBatch = text;
            } else if (text.contains(QStringLiteral("BEGIN TRANSACTION"))) {
                steps += QLatin1Char('B');
            } else if (text.contains(QStringLiteral("UPDATE AYARLAR"))) {
                steps += QLatin1Char('U');
            } else if (text.contains(QStringLiteral("COMMIT TRANSACTION"))) {
                steps += QLatin1Char('C');
            } else if (text.contains(QStringLiteral("ROLLBACK TRANSACTION"))) {
                steps += QLatin1Char('R');
            }
        }
        EXPECT_EQ(steps, c.steps);
        // For BLRBLUC the body runs once, for BLRBLRBLR never. A body started without the lock
        // would be counted here even if its update never reached the server.
        EXPECT_EQ(bodies, int(c.steps.count(QLatin1Char('U'))));
        // The parts are checked one by one in the batch last sent. The Transaction owner ties the
        // lock to the transaction, so that COMMIT or ROLLBACK releases it with no separate call,
        // and the time-out is in milliseconds: 5 seconds of waiting per attempt.
        for (const char* part : {"EXEC @KILIT=sp_getapplock @Resource=N'VelmoraTedarik.Yazma'", "@LockMode='Exclusive'",
                                 "@LockOwner='Transaction'", "@LockTimeout=5000", "SELECT @KILIT"})
            EXPECT_TRUE(lockBatch.contains(QLatin1String(part))) << part << " in " << lockBatch.toStdString();
        // An ASSERT, since a case that failed when it should not, or the reverse, has no message
        // worth comparing. Only the failing cases go on to the checks of the error.
        ASSERT_EQ(failure.has_value(), c.fails);
        if (failure) {
            EXPECT_EQ(failure->isBusy(), c.busy);
            EXPECT_EQ(failure->cause(), c.cause);
            EXPECT_TRUE(failure->userText().startsWith(c.cause));
        }
    }
}

// A server answers BEGIN TRANSACTION, COMMIT and ROLLBACK with ENVCHANGE
// tokens: the transaction's descriptor, which the driver sends back with each
// request inside it. A write runs wholly inside the one the server began, and
// nothing after its end claims it; a body that fails ends it with ROLLBACK.
TEST_F(SqlServerTypes, WritesRunInsideTheTransactionTheServerBegan)
{
    // The lock is granted at once each time, so each transaction needs a single attempt and the
    // number of statements below can be fixed.
    Result lock;
    lock.match = QStringLiteral("sp_getapplock");
    lock.columns = {{QStringLiteral("KILIT"), QStringLiteral("int")}};
    lock.rows = {{0}};
    connection = connect({lock});
    ASSERT_TRUE(connection.isOpen());
    // One update without parameters and one with: the first can go as a plain batch, the second as
    // a remote procedure call. Both have to carry the transaction.
    connection.inTransaction([&] {
        connection.execute(QStringLiteral("UPDATE AYARLAR SET SMSUSER='x'"));
        db::Query update(connection, QStringLiteral("UPDATE SUBELER SET SUBE=:SUBE WHERE ID=:ID"));
        update.setParam(QStringLiteral("SUBE"), QStringLiteral("KARŞIYAKA"));
        update.setParam(QStringLiteral("ID"), 3);
        update.execute();
    });
    // The body throws after its update, so there is a change to undo. inTransaction has to roll
    // back and still let the error out to the caller.
    EXPECT_THROW(connection.inTransaction([&] {
        connection.execute(QStringLiteral("UPDATE AYARLAR SET SMSUSER='y'"));
        throw db::DbError(QStringLiteral("gövde vazgeçti"));
    }),
                 db::DbError);
    // Run outside any transaction and right after a rolled-back one, to show that the ended
    // transaction's descriptor is not sent again.
    connection.execute(QStringLiteral("UPDATE AYARLAR SET SMSUSER='z'"));

    // Each statement: the transaction it carried and the change it made.
    struct Seen {
        QString text;
        // The transaction's descriptor as the request carried it, 0 when the request belonged to
        // none. It comes through JSON as a double, which is exact for whole numbers up to 2^53.
        qint64 transaction;
        QString change;
    };
    QList<Seen> seen;
    for (const QJsonObject& e : server.events()) {
        const QString kind = e.value(QStringLiteral("event")).toString();
        // Leaves out logins and other events that carry no statement; they would shift the fixed
        // positions checked below.
        if (kind != QLatin1String("batch") && kind != QLatin1String("rpc"))
            continue;
        const QString text = e.value(QStringLiteral("sql")).toString() + e.value(QStringLiteral("text")).toString();
        // What the drivers ask for themselves.
        if (text.contains(QLatin1String("select 'test'")) || text.contains(QLatin1String("sp_datatype_info")))
            continue;
        seen.append({text, qint64(e.value(QStringLiteral("transaction")).toDouble()),
                     e.value(QStringLiteral("envchange")).toString()});
    }
    QString all;
    for (const Seen& one : seen)
        all += one.text.right(60) + QLatin1Char('\n');
    // 5 statements for the committed write, 4 for the one rolled back and 1 outside: 10. This has
    // to be an ASSERT, because the checks below index the list from 0 to 9 directly.
    ASSERT_EQ(seen.size(), 10) << "begin, lock, 2 updates, commit; begin, lock, update, rollback; update\n"
                               << all.toStdString();
    const auto check = [&](int i, const char* text, bool inside, const char* change) {
        SCOPED_TRACE(seen[i].text.toStdString());
        EXPECT_TRUE(seen[i].text.contains(QLatin1String(text)));
        EXPECT_EQ(seen[i].change.toStdString(), change);
        if (inside)
            EXPECT_NE(seen[i].transaction, 0);
        else
            EXPECT_EQ(seen[i].transaction, 0);
    };
    // BEGIN itself carries no transaction: the descriptor exists only once the server has answered
    // it. COMMIT and ROLLBACK are still sent inside the transaction they end, so they do carry it.
    check(0, "BEGIN TRANSACTION", false, "begin");
    check(1, "sp_getapplock", true, "");
    check(2, "SMSUSER='x'", true, "");
    check(3, "UPDATE SUBELER", true, "");
    check(4, "COMMIT TRANSACTION", true, "commit");
    for (int i = 2; i <= 4; ++i)
        EXPECT_EQ(seen[i].transaction, seen[1].transaction) << "one transaction for the whole write";
    check(5, "BEGIN TRANSACTION", false, "begin");
    check(6, "sp_getapplock", true, "");
    check(7, "SMSUSER='y'", true, "");
    check(8, "ROLLBACK TRANSACTION", true, "rollback");
    EXPECT_NE(seen[6].transaction, seen[1].transaction) << "a new transaction for the second write";
    check(9, "SMSUSER='z'", false, "");
}

// The parameters of the statements the stand-in received whose text has `match`.
static QList<QJsonArray> paramsOf(const TdsLoginDouble& server, const QString& match)
{
    QList<QJsonArray> out;
    // Looks only at remote procedure calls, the form in which statements with bound values arrive.
    // The result keeps the order of sending, so last() is the newest, and an empty list means that
    // no such statement came.
    for (const QJsonObject& e : server.events(QStringLiteral("rpc"))) {
        if (e.value(QStringLiteral("text")).toString().contains(match))
            out << e.value(QStringLiteral("params")).toArray();
    }
    return out;
}

// Texts reach SQL Server whole, whatever their characters: Qt's ODBC driver
// binds texts over FreeTDS as VARCHAR in the database's code page, so a text
// beyond ASCII goes as NVARCHAR instead, and the statement's other values as
// Qt binds them. Both ways of writing: a statement run with its values, and an
// insert that reads its new ID back.
TEST_F(SqlServerTypes, TextsReachTheServerWholeAsNvarchar)
{
    Result identity;
    identity.match = QStringLiteral("SCOPE_IDENTITY()");
    identity.columns = {{QString(), QStringLiteral("numeric(38,0)")}};
    identity.rows = {{QStringLiteral("41")}};
    connection = connect({identity});
    ASSERT_TRUE(connection.isOpen());

    // The empty text is made from a literal so that it is empty but not null, as a null QString
    // may be bound as NULL. The long one has 1 + 4500 = 4501 characters, over the 4000 of a plain
    // nvarchar, and so must arrive as nvarchar(max).
    const struct {
        const char* name;
        QString text;
        QString type; // as the server receives it
    } cases[] = {
        {"ASCII", QStringLiteral("ANKARA 1. SUBE"), QStringLiteral("varchar")},
        {"Turkish letters", QStringLiteral("ÇANKAYA ŞUBESİ ğüşıöç"), QStringLiteral("nvarchar")},
        {"emoji", QStringLiteral("Ayşe \U0001F600 not"), QStringLiteral("nvarchar")},
        {"other scripts", QStringLiteral("Ωμέγα Кириллица 中文 €"), QStringLiteral("nvarchar")},
        {"empty", QString(QLatin1String("")), QStringLiteral("varchar")},
        {"longer than 4000", QStringLiteral("Ş") + QString(4500, QLatin1Char('x')), QStringLiteral("nvarchar(max)")},
    };
    const QDateTime when(QDate(2026, 12, 15), QTime(9, 41, 7));
    // Filled by the first case and compared with by the later ones, so the ASCII case has to stay
    // first in the table: it is the one that shows how Qt binds the other values.
    QJsonArray asciiParams;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString tag = QStringLiteral("/*%1*/").arg(++n);
        db::Query update(connection,
                         QStringLiteral("UPDATE SIPARIS SET NOTLAR=:NOTLAR,TARIH=:TARIH,ISLENDI=:ISLENDI,"
                                        "TEKRARSAYI=:TEKRARSAYI,KAYDEDEN=:KAYDEDEN WHERE ID=:ID ")
                             + tag);
        update.setParam(QStringLiteral("NOTLAR"), c.text);
        update.setParam(QStringLiteral("TARIH"), when);
        update.setParam(QStringLiteral("ISLENDI"), true);
        update.setParam(QStringLiteral("TEKRARSAYI"), 2.5);
        // A NULL that still has the type QString. It lets the test see a text parameter without a
        // value go through the same statement as the one with special characters.
        update.setParam(QStringLiteral("KAYDEDEN"), QVariant(QMetaType(QMetaType::QString)));
        update.setParam(QStringLiteral("ID"), 7);
        EXPECT_NO_THROW(update.execute());
        // Looked up before the insert below, which carries the same tag; later the list would hold
        // two statements and the size check would fail.
        const QList<QJsonArray> sent = paramsOf(server, tag);
        ASSERT_EQ(sent.size(), 1);
        // sp_prepexec: handle, definitions, statement, then the values in order.
        const QJsonArray params = sent.first();
        // Three parameters of the call itself and six values make 9. The values follow in the
        // order of the placeholders: NOTLAR at 3, TARIH 4, ISLENDI 5, TEKRARSAYI 6, KAYDEDEN 7 and
        // ID 8.
        ASSERT_EQ(params.size(), 9) << QJsonDocument(params).toJson().toStdString();
        const QString definitions = params[1].toObject()[QStringLiteral("value")].toString();
        EXPECT_EQ(params[3].toObject()[QStringLiteral("type")].toString(), c.type) << definitions.toStdString();
        EXPECT_EQ(params[3].toObject()[QStringLiteral("value")].toString(), c.text);
        EXPECT_TRUE(params[7].toObject()[QStringLiteral("value")].isNull());
        // The values that are not texts, as sent.
        QJsonArray others = params;
        // Position 7, the NULL text, goes first, while the positions still hold; removing from the
        // front shifts the rest. What remains is TARIH, ISLENDI, TEKRARSAYI and ID.
        others.removeAt(7);
        for (int i = 0; i < 4; ++i)
            others.removeAt(0); // the handle, the definitions, the statement, the text
        if (asciiParams.isEmpty())
            asciiParams = others;
        else
            EXPECT_EQ(QJsonDocument(others).toJson(QJsonDocument::Compact).toStdString(),
                      QJsonDocument(asciiParams).toJson(QJsonDocument::Compact).toStdString())
                << "the other values are bound as Qt binds them";

        const int id = db::Query::insertReturningId(
            connection, QStringLiteral("INSERT INTO SUBELER (SUBE,PASSW) VALUES (:SUBE,:PASSW) ") + tag,
            {{QStringLiteral("SUBE"), c.text}, {QStringLiteral("PASSW"), QStringLiteral("x")}});
        EXPECT_EQ(id, 41);
        // The statement's beginning is part of the search because the update above has the same
        // tag. The insert's text is its first value, so it too is at position 3.
        const QList<QJsonArray> inserted =
            paramsOf(server, QStringLiteral("INSERT INTO SUBELER (SUBE,PASSW) VALUES (@P1,@P2) ") + tag);
        ASSERT_EQ(inserted.size(), 1);
        EXPECT_EQ(inserted.first()[3].toObject()[QStringLiteral("type")].toString(), c.type);
        EXPECT_EQ(inserted.first()[3].toObject()[QStringLiteral("value")].toString(), c.text);
    }
}

namespace {

// The supplier list as the server gives it: a row of every column type and a
// row of NULLs.
Result suppliers()
{
    Result r;
    // This piece is in the SELECTs on the table but not in UPDATE TEDARIKCI or INSERT INTO
    // TEDARIKCI, so the writes of the editing test are not answered with these rows.
    r.match = QStringLiteral("FROM TEDARIKCI");
    r.columns = {{QStringLiteral("ID"), QStringLiteral("int identity")},
                 {QStringLiteral("UNVAN"), QStringLiteral("nvarchar(500)")},
                 {QStringLiteral("NOTLAR"), QStringLiteral("nvarchar(max)")},
                 {QStringLiteral("TARIH"), QStringLiteral("datetime")},
                 {QStringLiteral("SONSAAT"), QStringLiteral("time(0)")},
                 {QStringLiteral("ISLENDI"), QStringLiteral("bit")},
                 {QStringLiteral("YETKI"), QStringLiteral("smallint")},
                 {QStringLiteral("MIKTAR"), QStringLiteral("float")},
                 {QStringLiteral("TUTAR"), QStringLiteral("numeric(18,3)")}};
    r.rows = {{7, QStringLiteral("Ayşe \U0001F600 Ωμέγα 中文 GIDA"),
               QString(QStringLiteral("ğüşıöç ") + QString(3000, QLatin1Char('n'))),
               QStringLiteral("2026-12-15 09:41:07.250"), QStringLiteral("17:30:00"), true, 2, 2.5,
               QStringLiteral("1234.125")},
              {8, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}};
    return r;
}

} // namespace

// A search by a text beyond ASCII (the supplier list's search box with an
// emoji, another script, Turkish letters) reaches the server as NVARCHAR and
// its rows come back as a search by ASCII text gives them, read by Qt itself.
TEST_F(SqlServerTypes, SearchesByAnyTextReturnTheirRows)
{
    connection = connect({suppliers()});
    ASSERT_TRUE(connection.isOpen());
    const struct {
        const char* name;
        QString text;
        QString type; // as the server receives it
    } cases[] = {
        {"ASCII, read by Qt", QStringLiteral("GIDA"), QStringLiteral("varchar")},
        {"Turkish letters", QStringLiteral("ÇAĞLAYAN ğüşİ"), QStringLiteral("nvarchar")},
        {"emoji", QStringLiteral("\U0001F600"), QStringLiteral("nvarchar")},
        {"other scripts", QStringLiteral("Ωμέγα Кириллица 中文"), QStringLiteral("nvarchar")},
    };
    QString asRead; // the rows as the first case read them
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString tag = QStringLiteral("/*%1*/").arg(++n);
        db::Query q(connection, QStringLiteral("SELECT * FROM TEDARIKCI WHERE UNVAN LIKE :ARA AND ID>:ENAZ ") + tag);
        q.setParam(QStringLiteral("ARA"), QString(QStringLiteral("%") + c.text + QStringLiteral("%")));
        q.setParam(QStringLiteral("ENAZ"), 0);
        ASSERT_NO_THROW(q.open());

        const QList<QJsonArray> sent = paramsOf(server, tag);
        ASSERT_EQ(sent.size(), 1);
        // Three parameters of the call and two values, so the search text is at 3 and the number
        // at 4; the check keeps the indexes below within the array.
        ASSERT_GE(sent.first().size(), 5) << QJsonDocument(sent.first()).toJson().toStdString();
        EXPECT_EQ(sent.first()[3].toObject()[QStringLiteral("type")].toString(), c.type);
        EXPECT_EQ(sent.first()[3].toObject()[QStringLiteral("value")].toString(),
                  QStringLiteral("%") + c.text + QStringLiteral("%"));
        EXPECT_EQ(sent.first()[4].toObject()[QStringLiteral("type")].toString(), QStringLiteral("int"));

        ASSERT_EQ(q.recordCount(), 2);
        EXPECT_EQ(q.fieldName(0), QStringLiteral("ID"));
        EXPECT_EQ(q.integer(QStringLiteral("ID")), 7);
        EXPECT_EQ(q.value(QStringLiteral("UNVAN")).toString(), QStringLiteral("Ayşe \U0001F600 Ωμέγα 中文 GIDA"));
        EXPECT_EQ(q.value(QStringLiteral("NOTLAR")).toString(),
                  QString(QStringLiteral("ğüşıöç ") + QString(3000, QLatin1Char('n'))));
        EXPECT_EQ(q.dateTime(QStringLiteral("TARIH")), QDateTime(QDate(2026, 12, 15), QTime(9, 41, 7, 250)));
        EXPECT_EQ(business::ReadTimeOfDay(q.value(QStringLiteral("SONSAAT"))), QTime(17, 30));
        EXPECT_TRUE(q.boolean(QStringLiteral("ISLENDI")));
        EXPECT_EQ(q.integer(QStringLiteral("YETKI")), 2);
        EXPECT_DOUBLE_EQ(q.value(QStringLiteral("MIKTAR")).toDouble(), 2.5);
        EXPECT_DOUBLE_EQ(q.value(QStringLiteral("TUTAR")).toDouble(), 1234.125);
        q.next();
        EXPECT_EQ(q.integer(QStringLiteral("ID")), 8);
        for (const char* column : {"UNVAN", "NOTLAR", "TARIH", "SONSAAT", "ISLENDI", "YETKI", "MIKTAR", "TUTAR"})
            EXPECT_TRUE(q.isNull(QString::fromLatin1(column))) << column << " should read as NULL";

        // Every value of both rows, with its type, as the ASCII search read them.
        QString read;
        for (int row = 0; row < q.recordCount(); ++row) {
            for (int column = 0; column < q.fieldCount(); ++column) {
                const QVariant v = q.valueAt(row, column);
                // Both values are given in a single arg() call, so they are put in at once and a
                // percent sign within a value cannot be taken for a placeholder.
                read += QStringLiteral("%1=%2 ").arg(q.fieldName(column),
                                                     v.isNull() ? QStringLiteral("NULL")
                                                                : QString::fromLatin1(v.typeName()) + QLatin1Char(':')
                                                             + v.toString().left(40));
            }
        }
        // The first case, the ASCII search, sets the text the later ones are compared with, so it
        // has to remain first.
        if (asRead.isEmpty())
            asRead = read;
        else
            EXPECT_EQ(read.toStdString(), asRead.toStdString());
    }
}

// A refused statement shows the Turkish cause first and the driver's English
// text only under "Teknik ayrıntı", whichever way its texts were bound.
TEST_F(SqlServerTypes, RefusedStatementsGiveTheTurkishCauseFirst)
{
    // The first two errors have causes of their own; the third stands for numbers without one and
    // gets the general sentence. Causes are compared by their beginning only, so more text may
    // follow.
    const struct {
        const char* name;
        int number;
        QString english;
        QString cause;
    } refusals[] = {
        {"missing table", 208, QStringLiteral("Invalid object name 'TEDARIKCI'."),
         QStringLiteral("Veritabanında programın kullandığı bir tablo yok")},
        {"no permission", 229, QStringLiteral("The SELECT permission was denied on the object 'TEDARIKCI'."),
         QStringLiteral("Veritabanı kullanıcısının bu işlem için yetkisi yok")},
        {"any other", 8114, QStringLiteral("Error converting data type nvarchar to int."),
         QStringLiteral("SQL Server bu işlemi yapamadı")},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.name);
        server.stop();
        Result refused;
        refused.match = QStringLiteral("FROM TEDARIKCI");
        refused.errorNumber = r.number;
        refused.errorText = r.english;
        connection.remove();
        connection = connect({refused});
        ASSERT_TRUE(connection.isOpen());
        // The first text is plain ASCII, the second goes beyond it. These are bound in different
        // ways, and an error has to come out of both with the same wording.
        for (const QString& text : {QStringLiteral("GIDA"), QStringLiteral("GIDA \U0001F600")}) {
            SCOPED_TRACE(text.toStdString());
            db::Query q(connection, QStringLiteral("SELECT * FROM TEDARIKCI WHERE UNVAN LIKE :ARA"));
            q.setParam(QStringLiteral("ARA"), text);
            try {
                q.open();
                ADD_FAILURE() << "the refused search returned rows";
            } catch (const db::DbError& e) {
                EXPECT_TRUE(e.cause().startsWith(r.cause)) << e.cause().toStdString();
                const QString shown = e.userText();
                // Fixes the layout exactly: the cause, an empty line, the label, then the details.
                // The next check puts the server's own sentence behind the label.
                EXPECT_TRUE(shown.startsWith(e.cause() + QStringLiteral("\n\nTeknik ayrıntı: ")))
                    << shown.toStdString();
                EXPECT_TRUE(shown.indexOf(r.english) > shown.indexOf(QStringLiteral("Teknik ayrıntı")))
                    << shown.toStdString();
            }
        }
    }
}

namespace {

// What sp_columns (ODBC's SQLColumns) gives for a table: its columns by name,
// ODBC type number, type name and size, in the procedure's own column layout.
Result tableColumns(const QString& table, const QList<std::tuple<QString, int, QString, int>>& columns)
{
    Result r;
    r.match = QStringLiteral("sp_columns");
    const QString name = QStringLiteral("nvarchar(128)");
    r.columns = {{QStringLiteral("TABLE_QUALIFIER"), name},
                 {QStringLiteral("TABLE_OWNER"), name},
                 {QStringLiteral("TABLE_NAME"), name},
                 {QStringLiteral("COLUMN_NAME"), name},
                 {QStringLiteral("DATA_TYPE"), QStringLiteral("smallint")},
                 {QStringLiteral("TYPE_NAME"), name},
                 {QStringLiteral("PRECISION"), QStringLiteral("int")},
                 {QStringLiteral("LENGTH"), QStringLiteral("int")},
                 {QStringLiteral("SCALE"), QStringLiteral("smallint")},
                 {QStringLiteral("RADIX"), QStringLiteral("smallint")},
                 {QStringLiteral("NULLABLE"), QStringLiteral("smallint")},
                 {QStringLiteral("REMARKS"), QStringLiteral("nvarchar(254)")},
                 {QStringLiteral("COLUMN_DEF"), QStringLiteral("nvarchar(4000)")},
                 {QStringLiteral("SQL_DATA_TYPE"), QStringLiteral("smallint")},
                 {QStringLiteral("SQL_DATETIME_SUB"), QStringLiteral("smallint")},
                 {QStringLiteral("CHAR_OCTET_LENGTH"), QStringLiteral("int")},
                 {QStringLiteral("ORDINAL_POSITION"), QStringLiteral("int")},
                 {QStringLiteral("IS_NULLABLE"), QStringLiteral("nvarchar(254)")},
                 {QStringLiteral("SS_DATA_TYPE"), QStringLiteral("smallint")}};
    int position = 0;
    for (const auto& [column, type, typeName, size] : columns) {
        // Counted up before use, so the first column has position 1, as ORDINAL_POSITION requires.
        ++position;
        // Nineteen values in the order of the columns above. Lengths in bytes are twice the size,
        // as nvarchar takes two bytes per character: 500 gives 1000, and 1073741823 gives
        // 2147483646, which just fits an int. The octet length is filled only for type names
        // starting with n, so it is NULL for "int identity".
        r.rows.append({QStringLiteral("VELMORA_TEDARIK"), QStringLiteral("dbo"), table, column, type, typeName, size,
                       size * 2, QVariant(), QVariant(), 1, QVariant(), QVariant(), type, QVariant(),
                       typeName.startsWith(QLatin1Char('n')) ? QVariant(size * 2) : QVariant(), position,
                       QStringLiteral("YES"), 39});
    }
    return r;
}

} // namespace

// Rows edited and added through a query on SQL Server: the changed texts reach
// the server whole (as NVARCHAR beyond ASCII) and the new row takes its ID.
TEST_F(SqlServerTypes, EditedAndAddedRowsWriteTheirTextsBack)
{
    Result identity;
    identity.match = QStringLiteral("SCOPE_IDENTITY()");
    identity.columns = {{QString(), QStringLiteral("numeric(38,0)")}};
    identity.rows = {{QStringLiteral("41")}};
    // The table is described with three columns while the SELECT returns nine. This difference is
    // what makes TARIH a column that can be read but not written.
    connection = connect({tableColumns(QStringLiteral("TEDARIKCI"),
                                       {{QStringLiteral("ID"), 4, QStringLiteral("int identity"), 10},
                                        {QStringLiteral("UNVAN"), -9, QStringLiteral("nvarchar"), 500},
                                        {QStringLiteral("NOTLAR"), -10, QStringLiteral("nvarchar"), 1073741823}}),
                          suppliers(), identity});
    ASSERT_TRUE(connection.isOpen());
    db::Query q(connection, QStringLiteral("SELECT * FROM TEDARIKCI WHERE ID>:ENAZ"));
    q.setUpdateTable(QStringLiteral("TEDARIKCI"));
    q.setParam(QStringLiteral("ENAZ"), 0);
    q.open();
    ASSERT_EQ(q.recordCount(), 2);
    EXPECT_TRUE(q.isWritable(QStringLiteral("UNVAN")));
    EXPECT_TRUE(q.isWritable(QStringLiteral("NOTLAR")));
    EXPECT_FALSE(q.isWritable(QStringLiteral("TARIH"))) << "a column the table lacks";

    const struct {
        const char* name;
        QString text;
        QString type; // as the server receives it
    } cases[] = {
        {"ASCII", QStringLiteral("ANKARA GIDA"), QStringLiteral("varchar")},
        {"Turkish letters", QStringLiteral("ÇAĞLAYAN GIDA İŞLETMELERİ"), QStringLiteral("nvarchar")},
        {"emoji", QStringLiteral("Ayşe \U0001F600"), QStringLiteral("nvarchar")},
        {"other scripts", QStringLiteral("Ωμέγα Кириллица 中文"), QStringLiteral("nvarchar")},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The note changes each round, so NOTLAR differs from what the previous round stored and
        // remains in the UPDATE together with UNVAN, as the statement searched for expects.
        const QString note = QStringLiteral("not %1").arg(++n);
        // The round before ended on its appended row; without going back to the first one, the
        // edit would change that row and the ID checked below would not be 7.
        q.first();
        q.edit();
        q.setValue(QStringLiteral("UNVAN"), c.text);
        q.setValue(QStringLiteral("NOTLAR"), note);
        ASSERT_NO_THROW(q.post());
        const QList<QJsonArray> updates =
            paramsOf(server, QStringLiteral("UPDATE TEDARIKCI SET UNVAN=@P1,NOTLAR=@P2 WHERE ID=@P3"));
        // These statements carry no tag, so the log holds one update from each round so far: n in
        // round n, the newest last.
        ASSERT_EQ(updates.size(), n);
        const QJsonArray update = updates.last();
        ASSERT_EQ(update.size(), 6) << QJsonDocument(update).toJson().toStdString();
        EXPECT_EQ(update[3].toObject()[QStringLiteral("type")].toString(), c.type);
        EXPECT_EQ(update[3].toObject()[QStringLiteral("value")].toString(), c.text);
        EXPECT_EQ(update[4].toObject()[QStringLiteral("value")].toString(), note);
        // The ID is received as eight bytes, lowest first and shown in hex: 07 and then seven zero
        // bytes make 7. Three call parameters and two texts come before it, hence position 5.
        EXPECT_EQ(update[5].toObject()[QStringLiteral("value")].toString(), QStringLiteral("0700000000000000"))
            << "the row's ID";
        EXPECT_EQ(q.value(QStringLiteral("UNVAN")).toString(), c.text);

        q.append();
        // Only UNVAN is set, so the INSERT names that column alone. After post() the row has the
        // ID 41 that the SCOPE_IDENTITY() answer gave, without the query being opened again.
        q.setValue(QStringLiteral("UNVAN"), c.text);
        ASSERT_NO_THROW(q.post());
        EXPECT_EQ(q.integer(QStringLiteral("ID")), 41);
        const QList<QJsonArray> inserts =
            paramsOf(server, QStringLiteral("INSERT INTO TEDARIKCI (UNVAN) VALUES (@P1)"));
        ASSERT_EQ(inserts.size(), n);
        EXPECT_EQ(inserts.last()[3].toObject()[QStringLiteral("type")].toString(), c.type);
        EXPECT_EQ(inserts.last()[3].toObject()[QStringLiteral("value")].toString(), c.text);
    }
}
