// The SQL Server connect through Qt's ODBC driver and FreeTDS, against the
// loopback TDS stand-in: what reaches the wire, refusals and time-outs.
#include "app/ConnectionBootstrap.h"
#include "db/DbError.h"

#include "MariaDbServer.h"
#include "TdsLoginDouble.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QSqlDatabase>

#include <optional>

#include <gtest/gtest.h>

using namespace vt;
using namespace vt::bootstrap;
using vt::test::TdsLoginDouble;

namespace {

ServerLogin loginFor(int port, const QString& password)
{
    ServerLogin login;
    login.serverIp = QStringLiteral("127.0.0.1");
    login.instance = QStringLiteral("VELMORA");
    login.port = port;
    login.user = QStringLiteral("tedarik_ğüş");
    login.password = password;
    login.database = QStringLiteral("VELMORA_TEDARIK");
    return login;
}

SqlServerOptions shortTimeout()
{
    SqlServerOptions options;
    options.loginTimeout = 2;
    return options;
}

// Opens and removes a connection; the error text when it fails.
std::optional<QString> tryConnect(const ServerLogin& login, const SqlServerOptions& options)
{
    try {
        db::Connection c =
            openSqlServer(composeAddress(login), login, options, uniqueConnectionName(QStringLiteral("t")));
        // Read before remove(), since afterwards the connection can no longer tell whether the
        // connect worked.
        const bool open = c.isOpen();
        c.remove();
        if (!open)
            return QStringLiteral("not open");
        // An empty optional stands for success, so callers test has_value() to see a failure.
        return std::nullopt;
    } catch (const db::DbError& e) {
        return e.message();
    }
}

} // namespace

// Holds one double for each test. The password test starts its own doubles instead, because each
// password needs a server that expects exactly that one.
class TdsConnect : public ::testing::Test {
protected:
    void startDouble(const TdsLoginDouble::Options& options)
    {
        QString error;
        ASSERT_TRUE(server.start(options, &error)) << error.toStdString();
    }
    TdsLoginDouble server;
};

TEST_F(TdsConnect, PasswordWithSeparatorsAndTurkishLettersArrivesIntact)
{
    // In an ODBC connection string a semicolon ends a value and a closing brace ends a braced one,
    // where a brace inside has to be doubled: a;b}c{d=e is written {a;b}}c{d=e}. Without such
    // quoting the last password would end at its semicolon and go on as a UID entry naming another
    // user.
    const QString passwords[] = {
        QStringLiteral("a;b}c{d=e"),
        QStringLiteral("Şifre;İğüöçı}}"),
        QStringLiteral("}başta ve sonda }"),
        QStringLiteral(" boşluklu ;UID=sa;"),
    };
    for (const QString& password : passwords) {
        // A fresh double in each round starts with an empty event list, so exactly one login event
        // belongs to this password.
        TdsLoginDouble double_;
        QString error;
        ASSERT_TRUE(double_.start({password, false}, &error)) << error.toStdString();
        const ServerLogin login = loginFor(double_.port(), password);
        const std::optional<QString> failure = tryConnect(login, shortTimeout());
        EXPECT_FALSE(failure.has_value()) << (failure ? failure->toStdString() : std::string());
        const QList<QJsonObject> logins = double_.events(QStringLiteral("login"));
        ASSERT_EQ(logins.size(), 1);
        // Compared without printing: the values are passwords.
        EXPECT_TRUE(logins[0].value(QStringLiteral("password")).toString() == password)
            << "the password did not arrive intact (case " << (&password - passwords) << ")";
        EXPECT_EQ(logins[0].value(QStringLiteral("user")).toString().toStdString(), login.user.toStdString());
        EXPECT_EQ(logins[0].value(QStringLiteral("database")).toString().toStdString(), "VELMORA_TEDARIK");
        EXPECT_TRUE(logins[0].value(QStringLiteral("accepted")).toBool());
        // A port is known, so no instance (and no SQL Browser) is asked for.
        const QList<QJsonObject> prelogins = double_.events(QStringLiteral("prelogin"));
        // Guards the index below, which needs at least one event.
        ASSERT_FALSE(prelogins.isEmpty());
        EXPECT_NE(prelogins[0].value(QStringLiteral("instance")).toString().toStdString(), "VELMORA");
        EXPECT_EQ(logins[0].value(QStringLiteral("tds")).toString().toStdString(), "0x74000004");
    }
}

TEST_F(TdsConnect, RefusedLoginFails)
{
    startDouble({QStringLiteral("doğru"), false});
    const std::optional<QString> failure =
        tryConnect(loginFor(server.port(), QStringLiteral("yanlış")), shortTimeout());
    ASSERT_TRUE(failure.has_value());
    EXPECT_FALSE(failure->contains(QStringLiteral("yanlış"))) << "an error text must not carry the password";
    // The single event shows that the login did reach the double and was refused there, and that
    // no second try followed.
    EXPECT_EQ(server.events(QStringLiteral("login")).size(), 1);
}

TEST_F(TdsConnect, SilentServerHitsTheLoginTimeout)
{
    // No password is expected, and the double stays silent; the login time-out of 2 has to end the
    // connect.
    startDouble({std::nullopt, true});
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(tryConnect(loginFor(server.port(), QStringLiteral("x")), shortTimeout()).has_value());
    // Not a timing assertion on the code: a generous bound that tells "the
    // time-out applied" from "no time-out at all" (the test would hang).
    EXPECT_LT(clock.elapsed(), 60000);
}

TEST_F(TdsConnect, StrictEncryptionRefusesAServerWithoutIt)
{
    startDouble({std::nullopt, false});
    SqlServerOptions options = shortTimeout();
    // The same double first accepts a login without strict encryption. This shows that it works,
    // so the failure after the switch comes from the option alone, and the one login event counted
    // at the end is from this first connect.
    EXPECT_FALSE(tryConnect(loginFor(server.port(), QStringLiteral("x")), options).has_value());
    options.strictEncryption = true;
    EXPECT_TRUE(tryConnect(loginFor(server.port(), QStringLiteral("x")), options).has_value());
    EXPECT_EQ(server.events(QStringLiteral("login")).size(), 1) << "no login may travel unencrypted in strict mode";
}

TEST(TdsConnectClosedPort, FailsPromptly)
{
    const int port = test::freeLoopbackPort();
    // Stops here if no usable port was found, as a connect to port 0 would fail for another
    // reason.
    ASSERT_GT(port, 0);
    SqlServerOptions options; // the default 600 s must not apply to a refused connect
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(tryConnect(loginFor(port, QStringLiteral("x")), options).has_value());
    EXPECT_LT(clock.elapsed(), 60000);
}

TEST(TdsConnectClosedPort, NothingStaysRegisteredAfterAFailure)
{
    const int port = test::freeLoopbackPort();
    // The name is chosen here and openSqlServer() is called directly, because tryConnect() makes
    // up a name of its own that could not be looked for afterwards.
    const QString name = uniqueConnectionName(QStringLiteral("gone"));
    const ServerLogin login = loginFor(port, QStringLiteral("x"));
    EXPECT_THROW(openSqlServer(composeAddress(login), login, shortTimeout(), name), db::DbError);
    EXPECT_FALSE(QSqlDatabase::contains(name));
}
