// The connection directory lookup against a real MariaDB server.
#include "app/ConnectionBootstrap.h"
#include "db/DbError.h"

#include "MariaDbServer.h"
#include "TdsLoginDouble.h"

#include <QSqlDatabase>

#include <gtest/gtest.h>

#include <memory>

using namespace vt;
using namespace vt::bootstrap;
using vt::test::MariaDbServer;

namespace {
// The semicolon, the quote and the Turkish letter make each successful lookup also a check that
// such a password works for the directory login.
const QString directoryPassword = QStringLiteral("Dizin;Şifre'1");
}

// One server and one table serve the whole suite, and rows added by a test stay there for the
// later ones. Each test that adds rows therefore uses customer keys of its own; a reused key would
// match rows left behind by another test.
class DirectoryLookup : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = std::make_unique<MariaDbServer>();
        QString error;
        // The error is only kept here; SetUp() then reports it as a fatal failure in each test,
        // which makes GoogleTest skip the test body instead of running it against a server that is
        // not there.
        if (!server->start(&error)) {
            startError = error;
            return;
        }
        server->createReader(QStringLiteral("b2b"), QStringLiteral("dizin"), directoryPassword);
        // ID grows with each insert, so the order in which a test adds its rows can be told from
        // the table. NOTE is filled in each row but has no counterpart in the fields the tests
        // read back.
        server->exec(QStringLiteral(
            "CREATE TABLE b2b.b2b_connections (ID int AUTO_INCREMENT PRIMARY KEY, CUSTOMER varchar(500),"
            " SERVER_IP varchar(255), SQL_INSTANCE varchar(255), SQL_PORT int, SQL_USER varchar(255),"
            " SQL_PASSWORD varchar(255), SQL_DATA varchar(255), NOTE varchar(255)) CHARACTER SET utf8mb4"));
    }
    static void TearDownTestSuite() { server.reset(); }

    void SetUp() override
    {
        if (!startError.isEmpty())
            GTEST_FAIL() << "MariaDB did not start: " << startError.toStdString();
    }

    // The columns after the customer are QVariant so that a test can store NULL by passing
    // QVariant().
    static void addRow(const QString& customer, const QVariant& ip, const QVariant& instance, const QVariant& port,
                       const QVariant& user, const QVariant& password, const QVariant& database)
    {
        server->exec(QStringLiteral("INSERT INTO b2b.b2b_connections (CUSTOMER, SERVER_IP, SQL_INSTANCE, SQL_PORT,"
                                    " SQL_USER, SQL_PASSWORD, SQL_DATA, NOTE) VALUES (?,?,?,?,?,?,?,'extra')"),
                     {customer, ip, instance, port, user, password, database});
    }

    static DirectorySettings settings(const QString& customer)
    {
        DirectorySettings d;
        d.host = server->host();
        d.port = server->port();
        d.database = QStringLiteral("b2b");
        d.user = QStringLiteral("dizin");
        d.password = directoryPassword;
        d.customerKey = customer;
        return d;
    }

    static inline std::unique_ptr<MariaDbServer> server;
    static inline QString startError;
};

TEST_F(DirectoryLookup, RowFound)
{
    addRow(QStringLiteral("VELMORA-İST"), QStringLiteral("10.1.2.3"), QStringLiteral("SQLEXPRESS"), 1433,
           QStringLiteral("tedarik"), QStringLiteral("p;a}ssğ"), QStringLiteral("VELMORA"));
    const ServerLogin login = lookupDirectory(settings(QStringLiteral("VELMORA-İST")));
    EXPECT_EQ(login.serverIp.toStdString(), "10.1.2.3");
    EXPECT_EQ(login.instance.toStdString(), "SQLEXPRESS");
    EXPECT_EQ(login.port, 1433);
    EXPECT_EQ(login.user.toStdString(), "tedarik");
    EXPECT_TRUE(login.password == QStringLiteral("p;a}ssğ")) << "SQL_PASSWORD did not come back unchanged";
    EXPECT_EQ(login.database.toStdString(), "VELMORA");
    // The parts join as address, backslash, instance, comma, port.
    EXPECT_EQ(composeAddress(login).toStdString(), R"(10.1.2.3\SQLEXPRESS,1433)");
}

// An unknown customer is not an error: the lookup returns a login with empty fields and port 0,
// and the address made from it is just the separators and the zero. A caller has to look at the
// fields to notice that no row matched.
TEST_F(DirectoryLookup, NoRowReadsAsEmptyFields)
{
    const ServerLogin login = lookupDirectory(settings(QStringLiteral("BÖYLE-BİR-MÜŞTERİ-YOK")));
    EXPECT_TRUE(login.serverIp.isEmpty());
    EXPECT_TRUE(login.password.isEmpty());
    EXPECT_EQ(login.port, 0);
    EXPECT_EQ(composeAddress(login).toStdString(), R"(\,0)");
}

// The two rows differ in address, port, user, password and database, so reading the second one
// would show in both checks.
TEST_F(DirectoryLookup, SeveralRowsTheFirstIsUsed)
{
    addRow(QStringLiteral("ÇİFT"), QStringLiteral("10.0.0.1"), QString(), 1433, QStringLiteral("birinci"),
           QStringLiteral("x1"), QStringLiteral("DB1"));
    addRow(QStringLiteral("ÇİFT"), QStringLiteral("10.0.0.2"), QString(), 1434, QStringLiteral("ikinci"),
           QStringLiteral("x2"), QStringLiteral("DB2"));
    const ServerLogin login = lookupDirectory(settings(QStringLiteral("ÇİFT")));
    EXPECT_EQ(login.serverIp.toStdString(), "10.0.0.1");
    EXPECT_EQ(login.user.toStdString(), "birinci");
}

// Instance, port and password are NULL here. The composed address keeps the backslash and the
// comma even with nothing between them, and the NULL port is written as 0.
TEST_F(DirectoryLookup, NullColumnsReadAsEmptyAndZero)
{
    addRow(QStringLiteral("BOŞ"), QStringLiteral("sql.velmora.local"), QVariant(), QVariant(), QStringLiteral("u"),
           QVariant(), QStringLiteral("DB"));
    const ServerLogin login = lookupDirectory(settings(QStringLiteral("BOŞ")));
    EXPECT_TRUE(login.instance.isEmpty());
    EXPECT_EQ(login.port, 0);
    EXPECT_TRUE(login.password.isEmpty());
    EXPECT_EQ(composeAddress(login).toStdString(), R"(sql.velmora.local\,0)");
}

TEST_F(DirectoryLookup, CustomerKeyTravelsAsAParameter)
{
    addRow(QStringLiteral("A"), QStringLiteral("10.0.0.9"), QString(), 1433, QStringLiteral("u"), QStringLiteral("p"),
           QStringLiteral("DB"));
    // Pasted into the SQL text, this key would close the string and make the condition true for
    // each row, so some server address would come back. Sent as a value it equals no customer, and
    // the result is empty. The row added above makes sure the table has something to find.
    EXPECT_TRUE(lookupDirectory(settings(QStringLiteral("x' OR '1'='1"))).serverIp.isEmpty());
    // The key has 21 characters of quotes, separators and letters plus 400 times U+015F, 421 in
    // all. That fits the 500 characters of CUSTOMER, while in UTF-8 it takes over 800 bytes.
    const QString odd = QStringLiteral("Müşteri \"O'Brien\"; --") + QString(400, QChar(0x015F));
    addRow(odd, QStringLiteral("10.0.0.10"), QString(), 1433, QStringLiteral("u"), QStringLiteral("p"),
           QStringLiteral("DB"));
    EXPECT_EQ(lookupDirectory(settings(odd)).serverIp.toStdString(), "10.0.0.10");
}

TEST_F(DirectoryLookup, WrongPasswordIsRefused)
{
    DirectorySettings d = settings(QStringLiteral("VELMORA-İST"));
    d.password = QStringLiteral("yanlış-parola");
    // EXPECT_THROW would not hand over the exception, and its message is needed: it must not
    // repeat the password that was tried.
    try {
        lookupDirectory(d);
        ADD_FAILURE() << "a wrong directory password was accepted";
    } catch (const db::DbError& e) {
        EXPECT_FALSE(e.message().contains(d.password));
    }
}

TEST_F(DirectoryLookup, ServerDownFails)
{
    DirectorySettings d = settings(QStringLiteral("VELMORA-İST"));
    d.port = test::freeLoopbackPort();
    EXPECT_THROW(lookupDirectory(d), db::DbError);
}

TEST_F(DirectoryLookup, SilentServerHitsTheTimeOut)
{
    // A host that accepts the connection and never sends its greeting.
    test::TdsLoginDouble silent;
    QString error;
    test::TdsLoginDouble::Options options;
    options.silent = true;
    ASSERT_TRUE(silent.start(options, &error)) << error.toStdString();
    // Only the port is changed, so the lookup reaches the silent listener on the directory's own
    // host name. The lowered time-out has to end the wait; the test checks that the lookup throws,
    // not how long it took.
    DirectorySettings d = settings(QStringLiteral("VELMORA-İST"));
    d.port = silent.port();
    d.timeout = 2;
    EXPECT_THROW(lookupDirectory(d), db::DbError);
}

TEST_F(DirectoryLookup, ConnectionsAreClosedAfterwards)
{
    // The names are compared with an earlier list rather than with an empty one, so connections
    // that were open before do not matter. One lookup succeeds and one is refused, because both
    // ways out have to clean up.
    const QStringList before = QSqlDatabase::connectionNames();
    lookupDirectory(settings(QStringLiteral("VELMORA-İST")));
    DirectorySettings wrong = settings(QStringLiteral("VELMORA-İST"));
    wrong.password.clear();
    EXPECT_THROW(lookupDirectory(wrong), db::DbError);
    EXPECT_EQ(QSqlDatabase::connectionNames(), before);
}
