// The shared PostgreSQL 15 database on a real server started by the test
// support: the DBA script against the program's own tables, the dialect's
// forms, lock waits and refusals in Turkish, and two program instances (two
// processes with their own data modules) on one database.
#include "app/ConnectingScreen.h"
#include "app/DataModule.h"
#include "business/BusinessContext.h"
#include "db/DbError.h"
#include "db/LocalSettings.h"
#include "db/Query.h"
#include "dispatch/FSipGonder.h"
#include "orders/OrderSaving.h"
#include "schema/Schema.h"
#include "ui/DataGrid.h"

#include "Find.h"
#include "PostgresServer.h"
#include "ScriptedPrompts.h"
#include "TdsLoginDouble.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

using namespace vt;
using vt::test::PostgresServer;

namespace {

// Checks the database layer, the order saving and two of the program's screens against a live
// PostgreSQL server shared by the whole run. Tests on the fixture each get a fresh database and
// one open connection, and those that need tables call createSchema themselves. The instance tests
// go in by the program's own door instead: writeSettings fills a settings file, and
// DataModuleCreate connects from it. For the second process this test program starts itself again,
// with a filter that picks a disabled test and environment variables that carry its input. That
// process has to end before the first one looks for its order.
PostgresServer& server()
{
    return PostgresServer::required();
}

// Columns of the public tables as "table.column type", sorted.
QString catalogOf(const QString& database)
{
    // string_agg folds the whole catalog into one text, so two databases compare with a single
    // equality, and the ORDER BY makes the order of creation irrelevant. Types without a length
    // have a null there; without the coalesce the null would blank the whole entry and string_agg
    // would skip the column. A time column gives "ayarlar.sonsaat time without time zone NO", the
    // last word telling whether it is an identity column.
    return server().psql(
        database,
        QStringLiteral(
            "SELECT string_agg(table_name || '.' || column_name || ' ' || data_type || coalesce('(' || "
            "character_maximum_length || ')', '') || ' ' || is_identity, E'\\n' ORDER BY table_name, column_name) "
            "FROM information_schema.columns WHERE table_schema='public'"));
}

QString indexesOf(const QString& database)
{
    // An index definition holds the index's name, table, columns and uniqueness, so a difference
    // in one of these shows. Lower-casing both the text and the sort key keeps letter case out of
    // the comparison.
    return server().psql(database,
                         QStringLiteral("SELECT string_agg(lower(indexdef), E'\\n' ORDER BY lower(indexname)) FROM "
                                        "pg_indexes WHERE schemaname='public'"));
}

// Gives a test its own database, so rows, locks and tables of one test cannot reach another. The
// tables are left out on purpose of the set-up: the first test needs the database empty.
class PostgreSql : public ::testing::Test {
protected:
    void SetUp() override
    {
        target = server().createDatabase();
        connection = db::Connection::openPostgreSql(target, QStringLiteral("pg-main"));
    }
    void TearDown() override
    {
        // Both sessions are closed before the drop, because PostgreSQL refuses a plain DROP
        // DATABASE while sessions are connected. In tests that leave `other` unopened, remove() is
        // called on a default-constructed connection.
        connection.remove();
        other.remove();
        server().dropDatabase(target.database);
    }

    db::PostgreSqlServer target;
    db::Connection connection;
    // A second session on the same database, playing the other workstation in the lock test.
    db::Connection other;
};

} // namespace

TEST_F(PostgreSql, TheProgramMakesTheTablesOfTheDbaScriptOnAnEmptyDatabase)
{
    // isEmpty() is checked on both sides of createSchema, so an answer that does not depend on the
    // tables fails one of the two checks.
    EXPECT_TRUE(connection.isEmpty());
    connection.createSchema();
    EXPECT_FALSE(connection.isEmpty());

    // The reference database: it gets its tables from the script alone, while `target` gets them
    // from createSchema.
    const db::PostgreSqlServer scripted = server().createDatabase(QStringLiteral("dba"));
    QProcess psql;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // psql takes the password from PGPASSWORD, so it neither prompts, which would block the test,
    // nor needs it among its arguments.
    env.insert(QStringLiteral("PGPASSWORD"), server().password());
    psql.setProcessEnvironment(env);
    // ON_ERROR_STOP=1 makes psql stop at the first failing statement with a non-zero exit code.
    // Without it a script with a broken statement would still end with 0, and the check of the
    // exit code below would tell nothing.
    psql.start(PostgresServer::binDir() + QStringLiteral("/psql"),
               {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                QString::number(server().port()), QStringLiteral("-U"), server().superUser(), QStringLiteral("-d"),
                scripted.database, QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-q"),
                QStringLiteral("-f"), QStringLiteral(VT_SOURCE_DIR "/src/schema/postgresql.sql")});
    ASSERT_TRUE(psql.waitForFinished(60000));
    ASSERT_EQ(psql.exitCode(), 0) << psql.readAllStandardError().toStdString();

    EXPECT_EQ(catalogOf(target.database), catalogOf(scripted.database));
    EXPECT_EQ(indexesOf(target.database), indexesOf(scripted.database));
    // Two catalogs that are both empty, or both wrong in the same way, would also be equal. Naming
    // one known column and its type rules out the empty case and pins the cut-off time to a plain
    // time.
    EXPECT_TRUE(catalogOf(target.database).contains(QStringLiteral("ayarlar.sonsaat time without time zone")));
    // TearDown drops only `target`, so the second database is dropped here.
    server().dropDatabase(scripted.database);
}

TEST_F(PostgreSql, DialectFormsGiveDaysTimesNewIdsAndTurkishOrder)
{
    connection.createSchema();
    const SqlDialect& d = connection.dialect();
    // The names go in unsorted and cover the pairs C/Ç, G/Ğ, I/İ, O/Ö, S/Ş and U/Ü, where Turkish
    // order differs from the order of character codes. One name is in lower case, to show that the
    // letter counts before its case.
    for (const QString& name :
         {QStringLiteral("ŞİŞLİ"), QStringLiteral("ÇANKAYA"), QStringLiteral("IĞDIR"), QStringLiteral("İZMİR"),
          QStringLiteral("CEYHAN"), QStringLiteral("ÜSKÜDAR"), QStringLiteral("UŞAK"), QStringLiteral("SAMSUN"),
          QStringLiteral("ORDU"), QStringLiteral("ÖDEMİŞ"), QStringLiteral("GÖLCÜK"), QStringLiteral("ğ küçük")}) {
        const int id = db::Query::insertReturningId(
            connection, QStringLiteral("INSERT INTO SUBELER (SUBE,BASKAGOR) VALUES (:SUBE,:BASKAGOR)"),
            {{QStringLiteral("SUBE"), name}, {QStringLiteral("BASKAGOR"), true}});
        EXPECT_GT(id, 0);
    }
    db::Query names(connection,
                    QStringLiteral("SELECT SUBE FROM SUBELER ORDER BY %1").arg(d.textOrder(QStringLiteral("SUBE"))));
    names.open();
    QStringList sorted;
    for (int r = 0; r < names.recordCount(); ++r)
        sorted << names.valueAt(r, 0).toString();
    // By character codes ÇANKAYA would come after UŞAK, since Ç lies behind the whole ASCII
    // alphabet. In Turkish order it follows CEYHAN directly, and "ğ küçük" stands between GÖLCÜK
    // and IĞDIR in spite of its lower case.
    EXPECT_EQ(sorted,
              (QStringList{QStringLiteral("CEYHAN"), QStringLiteral("ÇANKAYA"), QStringLiteral("GÖLCÜK"),
                           QStringLiteral("ğ küçük"), QStringLiteral("IĞDIR"), QStringLiteral("İZMİR"),
                           QStringLiteral("ORDU"), QStringLiteral("ÖDEMİŞ"), QStringLiteral("SAMSUN"),
                           QStringLiteral("ŞİŞLİ"), QStringLiteral("UŞAK"), QStringLiteral("ÜSKÜDAR")}));

    // A yes/no column bound as a bool is stored as 1.
    db::Query flag(connection, QStringLiteral("SELECT COUNT(*) FROM SUBELER WHERE BASKAGOR=1"));
    flag.open();
    // All twelve rows were inserted with true, so a count of 12 shows that each was stored as the
    // number the program's SQL compares with.
    EXPECT_EQ(flag.valueAt(0, 0).toInt(), 12);

    // The day of a date-time matches the bound date.
    connection.execute(
        QStringLiteral("INSERT INTO SIPARIS (SUBEID,TARIH,SIPARISNO) VALUES (1,'2026-12-15 23:59:59.500','A-1'),"
                       "(1,'2026-12-16 00:00:00','A-2')"));
    // The two rows lie half a second apart on either side of midnight. Only A-1 may match 15
    // December: a comparison with the bare date-time would find neither, and rounding to whole
    // seconds would move A-1 to the next day.
    db::Query day(
        connection,
        QStringLiteral("SELECT SIPARISNO FROM SIPARIS WHERE %1=:TARIH").arg(d.dayOf(QStringLiteral("TARIH"))));
    day.setParam(QStringLiteral("TARIH"), QDate(2026, 12, 15));
    day.open();
    ASSERT_EQ(day.recordCount(), 1);
    EXPECT_EQ(day.valueAt(0, 0).toString(), QStringLiteral("A-1"));

    // The time of day of a date-time, and whole minutes from one to another
    // (rounded, as on the embedded database), as the reports use them.
    db::Query times(
        connection,
        QStringLiteral("SELECT %1 AS SAAT, %2 AS DAKIKA FROM SIPARIS ORDER BY SIPARISNO")
            .arg(d.timeOfDayOf(QStringLiteral("TARIH")),
                 d.minutesBetween(QStringLiteral("TARIH"), QStringLiteral("TIMESTAMP '2026-12-16 00:30:00'"))));
    times.open();
    ASSERT_EQ(times.recordCount(), 2);
    // The stored time is 23:59:59.500; the half second is cut off, not rounded up to 00:00:00.
    EXPECT_EQ(times.valueAt(0, 0).toString(), QStringLiteral("23:59:59"));
    // From 23:59:59.5 to 00:30:00 there are 30 minutes and half a second, which gives 30. Counting
    // the minute boundaries crossed would give 31.
    EXPECT_EQ(times.valueAt(0, 1).toInt(), 30);
    EXPECT_EQ(times.valueAt(1, 0).toString(), QStringLiteral("00:00:00"));
    EXPECT_EQ(times.valueAt(1, 1).toInt(), 30);

    // The server's time and the cut-off time (time(0)) as the saving reads them.
    const QTime before = QTime::currentTime().addSecs(-2);
    const QTime serverTime = orders::ServerTimeOfDay(connection);
    EXPECT_TRUE(serverTime.isValid());
    // Times of day wrap at midnight, so the comparison is skipped in the last minute: with
    // `before` at 23:59:58 and the server already at 00:00:00, a correct answer would look too
    // early. The two seconds taken off above allow for rounding.
    if (before.isValid() && before < QTime(23, 59, 0))
        EXPECT_GE(serverTime, before);
    // The UPDATE below has no WHERE and inserts nothing, so on an empty settings table it would
    // succeed without storing a time. This row gives it something to change.
    connection.execute(QStringLiteral("INSERT INTO AYARLAR DEFAULT VALUES"));
    db::Query set(connection, QStringLiteral("UPDATE AYARLAR SET SONSAAT=:T"));
    set.setParam(QStringLiteral("T"), QTime(16, 30));
    set.execute();
    // Reads the time back by the way the program takes it, so binding a QTime and reading it are
    // checked together.
    EXPECT_EQ(business::BusinessContext(connection).refresh().cutOff, QTime(16, 30));
    db::Query shown(connection,
                    QStringLiteral("SELECT %1 AS SAATI FROM AYARLAR").arg(d.hourMinuteOf(QStringLiteral("SONSAAT"))));
    shown.open();
    EXPECT_EQ(shown.valueAt(0, 0).toString(), QStringLiteral("16:30"));

    db::Query now(connection, QStringLiteral("UPDATE SIPARIS SET TARIH=%1 WHERE SIPARISNO='A-2'").arg(d.now()));
    // Only asks that the server accepts the dialect's expression for the current time in an
    // assignment; the stored value is not compared.
    now.execute();
    db::Query role(connection, QStringLiteral("SELECT %1").arg(d.roleCaption(QStringLiteral("1"))));
    role.open();
    EXPECT_EQ(role.valueAt(0, 0).toString(), QStringLiteral("Şube Yetkilisi"));
}

// Another workstation holding the write lock beyond the wait: the save is
// refused as busy with a Turkish cause (after its retries), nothing written;
// a lock released within the wait is simply waited for.
TEST_F(PostgreSql, AWriteLockHeldTooLongIsToldInTurkishAndAShortOneIsWaitedFor)
{
    connection.createSchema();
    // A holder the server does not end for idling, as one busy in its own
    // statements (an idle one loses the lock after its time-out).
    db::PostgreSqlServer busy = target;
    busy.idleTransactionTimeout = 0;
    other = db::Connection::openPostgreSql(busy, QStringLiteral("pg-other"));
    // BEGIN is sent as a plain statement because the lock must outlive this call. An advisory lock
    // of the xact kind is held until its transaction ends, here at the ROLLBACK further down.
    other.execute(QStringLiteral("BEGIN"));
    // The key must be the one inTransaction waits for. With another key the two sessions would not
    // meet, the body would run and the test would fail at ADD_FAILURE.
    other.execute(QStringLiteral("SELECT pg_advisory_xact_lock(8410)"));
    QElapsedTimer timer;
    timer.start();
    bool ran = false;
    try {
        connection.inTransaction([&] {
            ran = true;
            connection.execute(QStringLiteral("INSERT INTO SUBELER (SUBE) VALUES ('YOK')"));
        });
        ADD_FAILURE() << "the transaction went through another one's lock";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.isBusy()) << e.message().toStdString();
        EXPECT_TRUE(
            e.cause().startsWith(QStringLiteral("Veritabanı şu anda başka bir iş istasyonunun kaydıyla meşgul.")))
            << e.cause().toStdString();
        EXPECT_TRUE(e.userText().startsWith(e.cause()));
    }
    // The lock is taken before the body is entered, so a refused save has run none of its
    // statements, on any of the tries.
    EXPECT_FALSE(ran);
    // Shows that the full wait was used on each try before giving up, with 500 ms allowed for
    // timing. For instance, a wait of 2000 ms and a limit of 3 would ask for at least 5500 ms.
    EXPECT_GE(timer.elapsed(), qint64(db::Connection::busyTimeoutMs()) * db::Connection::retryLimit() - 500);
    // Frees the lock for the second half; otherwise the psql process below would queue behind it
    // as well.
    other.execute(QStringLiteral("ROLLBACK"));

    // Held for one second only: the save waits and goes through.
    QProcess holder;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), server().password());
    holder.setProcessEnvironment(env);
    // The holder is a separate process because this thread will be blocked inside inTransaction
    // and could not release the lock itself. One SELECT takes the lock and sleeps for a second,
    // then the COMMIT lets it go. -X keeps a user's psql start-up file from changing its
    // behaviour.
    holder.start(PostgresServer::binDir() + QStringLiteral("/psql"),
                 {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                  QString::number(server().port()), QStringLiteral("-U"), server().superUser(), QStringLiteral("-d"),
                  target.database, QStringLiteral("-Xq"), QStringLiteral("-c"),
                  QStringLiteral("BEGIN; SELECT pg_advisory_xact_lock(8410), pg_sleep(1); COMMIT;")});
    ASSERT_TRUE(holder.waitForStarted());
    // waitForStarted only tells that the process runs, not that it has the lock. The pause gives
    // psql time to connect and take it, and is short enough that part of the one-second hold is
    // still left when the save begins.
    QThread::msleep(400);
    connection.inTransaction([&] { connection.execute(QStringLiteral("INSERT INTO SUBELER (SUBE) VALUES ('VAR')")); });
    holder.waitForFinished();
    db::Query q(connection, QStringLiteral("SELECT SUBE FROM SUBELER"));
    q.open();
    // Exactly one row covers both halves: the refused 'YOK' left nothing behind, and 'VAR' was
    // written once.
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.valueAt(0, 0).toString(), QStringLiteral("VAR"));
}

TEST_F(PostgreSql, AWrongPasswordIsToldInTurkishWithoutThePassword)
{
    db::PostgreSqlServer wrong = target;
    // An unusual text, so that finding it in a message can only mean that the password was passed
    // on.
    wrong.password = QStringLiteral("yanlis-sifre-123");
    try {
        db::Connection c = db::Connection::openPostgreSql(wrong, QStringLiteral("pg-wrong"));
        c.remove();
        ADD_FAILURE() << "a wrong password was accepted";
    } catch (const db::DbError& e) {
        // The cause has to name the settings key to correct, which tells a refused login apart
        // from an unreachable server, where ServerHost is expected below.
        EXPECT_TRUE(e.cause().contains(QStringLiteral("ServerPassword"))) << e.cause().toStdString();
        EXPECT_FALSE(e.userText().contains(wrong.password));
    }
    // Qt keeps its connections by name in a registry for the whole process, so an open that fails
    // has to take its own name out again.
    EXPECT_FALSE(QSqlDatabase::contains(QStringLiteral("pg-wrong")));

    db::PostgreSqlServer nowhere = target;
    nowhere.port = 1; // nothing listens there
    // Bounds the wait should the system not refuse the port at once.
    nowhere.connectTimeout = 2;
    try {
        db::Connection c = db::Connection::openPostgreSql(nowhere, QStringLiteral("pg-nowhere"));
        c.remove();
        ADD_FAILURE() << "connected to nothing";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.cause().contains(QStringLiteral("ServerHost"))) << e.cause().toStdString();
    }
}

// --- Two program instances on one database ------------------------------------

namespace {

// Writes the keys from which DataModuleCreate builds its connection. The TLS mode goes in by name,
// since the file holds text and not the enum. Time-outs and the CA file are not written, so a test
// that needs another value sets it afterwards.
void writeSettings(const QString& file, const db::PostgreSqlServer& s)
{
    LocalSettings settings(file);
    settings.setValue(QStringLiteral("ServerType"), QStringLiteral("PostgreSQL"));
    settings.setValue(QStringLiteral("ServerHost"), s.host);
    settings.setValue(QStringLiteral("ServerPort"), s.port);
    settings.setValue(QStringLiteral("ServerDatabase"), s.database);
    settings.setValue(QStringLiteral("ServerUser"), s.user);
    settings.setValue(QStringLiteral("ServerPassword"), s.password);
    settings.setValue(QStringLiteral("ServerSslMode"), db::sslModeName(s.sslMode));
}

} // namespace

// The other instance: its data module from the local settings (which creates
// the tables on the empty database), a branch and an order saved as the order
// window saves it.
TEST(PostgreSqlInstance, DISABLED_SavesAnOrder)
{
    const QString config = qEnvironmentVariable("VT_INSTANCE_CONFIG");
    // The test is meant to be started by the one below. Run on its own with the disabled tests
    // switched on, it stops here before any data module is created.
    ASSERT_FALSE(config.isEmpty());
    test::ScriptedPrompts prompts;
    DataModuleOptions options;
    options.settings = LocalSettings(config);
    TDm dm;
    ASSERT_TRUE(dm.DataModuleCreate(options)) << dm.lastError().toStdString();
    // Makes sure that the settings really led to the server, since rows saved in an embedded
    // database would not be visible to the other process.
    ASSERT_TRUE(dm.Data().dialect().isPostgreSql());
    const db::Connection& c = dm.Data();
    // The new ID is not kept, because the order below refers to its branch by name.
    db::Query::insertReturningId(
        c, QStringLiteral("INSERT INTO SUBELER (SUBE,PASSW,BASKAGOR,BASKATEKRAR) VALUES (:S,'',0,0)"),
        {{QStringLiteral("S"), QStringLiteral("KADIKÖY")}});
    const int supplier =
        db::Query::insertReturningId(c, QStringLiteral("INSERT INTO TEDARIKCI (UNVAN,YONTEM) VALUES (:U,'Mail')"),
                                     {{QStringLiteral("U"), QStringLiteral("ÇİFTÇİ GIDA")}});
    // The product carries the supplier's ID, and the order line names the same supplier, so the
    // two agree.
    const int product = db::Query::insertReturningId(
        c, QStringLiteral("INSERT INTO URUNLER (ADI,BIRIM,TED_ID,DEPARTMAN) VALUES (:A,'KG',:T,'SEBZE')"),
        {{QStringLiteral("A"), QStringLiteral("DOMATES")}, {QStringLiteral("T"), supplier}});
    orders::OrderDraft d;
    d.number = qEnvironmentVariable("VT_INSTANCE_NUMBER");
    // The current time puts the order on today's date, the day the other process's dispatch window
    // lists.
    d.date = QDateTime::currentDateTime();
    d.branchName = QStringLiteral("KADIKÖY");
    d.savedBy = QStringLiteral("AYŞE");
    d.lines = {{product, 3.0, supplier, false}};
    const orders::SaveResult r = orders::StoreOrder(c, d, codes::RoleBranchManager, QTime(), {});
    // A failed expectation makes this process end with a non-zero exit code, which is how the
    // starting test learns of it.
    EXPECT_EQ(r.status, orders::SaveStatus::Saved);
    EXPECT_TRUE(prompts.done());
}

TEST(PostgreSqlInstances, AnOrderSavedOnOneIsListedByTheOthersDispatchWindow)
{
    const db::PostgreSqlServer target = server().createDatabase(QStringLiteral("two"));
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("velmora-tedarik.ini"));
    writeSettings(config, target);
    const QString number = QStringLiteral("KADIKÖY-AYŞE-1");

    QProcess first;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VT_INSTANCE_CONFIG"), config);
    env.insert(QStringLiteral("VT_INSTANCE_NUMBER"), number);
    first.setProcessEnvironment(env);
    // Joins standard output and error, so that the failure message below shows everything the
    // other process printed.
    first.setProcessChannelMode(QProcess::MergedChannels);
    // Both arguments are needed: the filter alone would select the test but skip it for its
    // DISABLED_ prefix, and the flag alone would run every test of the program, this one included.
    first.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=PostgreSqlInstance.DISABLED_SavesAnOrder")});
    // The order must be committed before the window reads its list, so the processes run one after
    // the other. The limit of two minutes keeps a stuck child from hanging the run.
    ASSERT_TRUE(first.waitForFinished(120000));
    ASSERT_EQ(first.exitCode(), 0) << first.readAll().toStdString();

    // This instance: its own data module on the same settings, its dispatch
    // window on today's orders.
    test::ScriptedPrompts prompts;
    DataModuleOptions options;
    options.settings = LocalSettings(config);
    {
        TDm dm;
        ASSERT_TRUE(dm.DataModuleCreate(options)) << dm.lastError().toStdString();
        // The window gets the data module's connection and a callback for opening further ones by
        // name. The callback refers to `dm`, so the window must not outlive it.
        auto w = std::make_unique<dispatch::TSipGonder>(dm.Data(), dm.business(),
                                                        [&dm](const QString& name) { return dm.openConnection(name); });
        w->resize(986, 500);
        w->show();
        w->FormCreate();
        DataGrid* orders = test::child<DataGrid>(w.get(), "ordersGrid");
        ASSERT_NE(orders, nullptr);
        QStringList numbers;
        for (int r = 0; r < orders->visibleRowCount(); ++r)
            numbers << orders->cellText(r, QStringLiteral("SIPARISNO"));
        // The database was new, so the list must hold this one number and nothing else; a missing
        // or doubled order fails alike.
        EXPECT_EQ(numbers, QStringList{number});
        EXPECT_EQ(orders->cellText(0, QStringLiteral("SUBE")), QStringLiteral("KADIKÖY"));
        // The window goes first, then the end of the block destroys the data module, so both are
        // gone before the database is dropped.
        w.reset();
    }
    server().dropDatabase(target.database);
}

// A workstation whose settings name a password the server refuses: the
// connection box with its own text, the Turkish cause after it, no login.
TEST(PostgreSqlInstances, ARefusedLoginShowsTheConnectionBoxWithItsCause)
{
    const db::PostgreSqlServer target = server().createDatabase(QStringLiteral("refused"));
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("velmora-tedarik.ini"));
    // The changed copy goes into the settings, while `target` keeps the name of the database to
    // drop at the end.
    db::PostgreSqlServer wrong = target;
    wrong.password = QStringLiteral("bu-sifre-yanlis");
    writeSettings(config, wrong);

    test::ScriptedPrompts prompts;
    // The answer is scripted beforehand because the box opens inside DataModuleCreate, which waits
    // for it. 28P01 is PostgreSQL's code for a wrong password. Choosing Exit rather than Retry
    // lets the call return false.
    prompts.expectMessage(db::postgreSqlErrorCause(QStringLiteral("28P01")), TDm::connectionFailedTitle(),
                          PromptIcon::Warning, PromptButton::Retry | PromptButton::Exit, PromptButton::Exit);
    DataModuleOptions options;
    options.settings = LocalSettings(config);
    {
        TDm dm;
        EXPECT_FALSE(dm.DataModuleCreate(options));
        EXPECT_EQ(dm.lastFailure(), TDm::Failure::Connection);
        EXPECT_FALSE(dm.lastError().contains(wrong.password));
        EXPECT_FALSE(dm.isConnected());
    }
    // Fails if the expected box was not shown, which the false result alone would not reveal.
    EXPECT_TRUE(prompts.done());
    server().dropDatabase(target.database);
}

// A server that takes the connection and never answers: the connecting screen
// is shown and keeps painting while the program waits out the connect time-out,
// then the connection box with its Turkish cause, and the screen is gone.
TEST(PostgreSqlInstances, ASilentServerTimesOutWhileTheConnectingScreenPaints)
{
    test::TdsLoginDouble silent; // any loopback listener that never answers
    test::TdsLoginDouble::Options quiet;
    quiet.silent = true;
    QString error;
    // Unlike a closed port, which is refused at once, this one accepts the connection and then
    // stays quiet, so only the time-out can end the attempt.
    ASSERT_TRUE(silent.start(quiet, &error)) << error.toStdString();
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("velmora-tedarik.ini"));
    db::PostgreSqlServer nowhere;
    nowhere.host = QStringLiteral("127.0.0.1");
    nowhere.port = silent.port();
    // The login does not get as far as a database, so these names only have to be filled in and
    // nothing is created or dropped.
    nowhere.database = QStringLiteral("velmora");
    nowhere.user = QStringLiteral("tedarik");
    nowhere.password = QStringLiteral("gizli");
    writeSettings(config, nowhere);
    // Added to the file after writeSettings, which leaves this key out. Two seconds keep the test
    // short but leave time for the timer to show whether the event loop runs.
    LocalSettings(config).setValue(QStringLiteral("ServerConnectTimeout"), 2);

    int ticks = 0;
    bool screenSeen = false;
    QTimer timer;
    // The timer fires only while the event loop runs, so ticks counted during DataModuleCreate
    // prove that the UI thread stayed responsive. The screen is made inside that call, so it has
    // to be looked for among the top-level widgets.
    QObject::connect(&timer, &QTimer::timeout, &timer, [&] {
        ++ticks;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* screen = qobject_cast<ConnectingScreen*>(w);
            if (screen && screen->isVisible()) {
                const auto* label = screen->findChild<QLabel*>();
                // Once seen, the flag stays true, although later ticks find the screen gone.
                screenSeen = screenSeen || (label && label->text() == QStringLiteral("Bağlanıyor..."));
            }
        }
    });
    timer.start(50);
    test::ScriptedPrompts prompts;
    prompts.expectMessage(QStringLiteral("PostgreSQL sunucusuna bağlanılamadı. Sunucunun çalıştığını ve yerel "
                                         "ayarlar dosyasındaki ServerHost ve ServerPort değerlerini denetleyin."),
                          TDm::connectionFailedTitle(), PromptIcon::Warning, PromptButton::Retry | PromptButton::Exit,
                          PromptButton::Exit);
    DataModuleOptions options;
    options.settings = LocalSettings(config);
    TDm dm;
    EXPECT_FALSE(dm.DataModuleCreate(options));
    timer.stop();
    EXPECT_EQ(dm.lastFailure(), TDm::Failure::Connection);
    // Two seconds at 50 ms give about 40 ticks; asking for more than 10 leaves room for a slow
    // machine. A blocked thread would deliver hardly any, since Qt does not queue up missed
    // timeouts.
    EXPECT_GT(ticks, 10) << "the UI thread was blocked while connecting";
    EXPECT_TRUE(screenSeen) << "the connecting screen was not shown";
    // Only a visible screen counts as left over; one that is hidden but not yet deleted passes.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<ConnectingScreen*>(w) && w->isVisible()) << "the connecting screen stayed";
    EXPECT_TRUE(prompts.done());
}
