// TLS on the SQL Server path: the real FreeTDS and Qt ODBC driver against the
// TDS stand-in with a certificate of the test CA (the handshake inside
// PRELOGIN packets, then the login and every statement inside TLS), the
// SqlSslMode/SqlSslRootCert settings and the Turkish cause of each refusal.
#include "app/ConnectionBootstrap.h"
#include "db/DbError.h"
#include "db/LocalSettings.h"

#include "SmtpTestServer.h"
#include "TdsLoginDouble.h"

#include <QFile>
#include <QJsonObject>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <optional>

#include <gtest/gtest.h>

using namespace vt;
using namespace vt::bootstrap;
using vt::test::TdsLoginDouble;
using vt::test::TestPki;

namespace {

// The ';' and '}' have a meaning of their own in an ODBC connection string, and 'Ş' is outside
// ASCII, so the password also exercises quoting and encoding on the way to the driver.
const QString kPassword = QStringLiteral("Gizli;Şifre}1");
// Also the mark by which ownLogins() tells the program's logins from those of the refusal's
// checks.
const QString kUser = QStringLiteral("tedarik");

// A refusal fills both texts. If the connection opens but the statement fails, connected is false
// and both texts stay empty.
struct Outcome {
    bool connected = false;
    QString message; // technical text
    QString cause; // Turkish cause
};

// Turns a DbError into an Outcome, so a test can compare refusals and successes alike; another
// kind of exception would fail the test. The unique name keeps repeated calls in one test from
// sharing a Qt connection.
Outcome connectTo(const QString& host, int port, const SqlServerOptions& options)
{
    ServerLogin login;
    login.serverIp = host;
    login.port = port;
    login.user = kUser;
    login.password = kPassword;
    login.database = QStringLiteral("VELMORA");
    Outcome out;
    try {
        db::Connection c =
            openSqlServer(composeAddress(login), login, options, uniqueConnectionName(QStringLiteral("tls")));
        // A statement after the login, so that it too travels the link.
        QSqlQuery q(c.database());
        out.connected = c.isOpen() && q.exec(QStringLiteral("SELECT 1"));
        // Ends the statement before its connection is removed.
        q.finish();
        c.remove();
    } catch (const db::DbError& e) {
        out.message = e.message();
        out.cause = e.cause();
    }
    return out;
}

// An empty mode or CA stands for a setting that is not given. The login timeout keeps a handshake
// that gets no answer from holding up the test.
SqlServerOptions optionsFor(const QString& mode, const QString& ca)
{
    SqlServerOptions options;
    options.loginTimeout = 10;
    options.sslMode = mode;
    options.sslRootCert = ca;
    return options;
}

// The logins of the program's own user (the refusal's checks log in as
// another user, with no password).
QList<QJsonObject> ownLogins(const TdsLoginDouble& server)
{
    QList<QJsonObject> out;
    for (const QJsonObject& e : server.events(QStringLiteral("login"))) {
        // A login under another name is left out of the result but not ignored: it must come with
        // an empty password, so every call checks this as well.
        if (e.value(QStringLiteral("user")).toString() == kUser)
            out << e;
        else
            EXPECT_TRUE(e.value(QStringLiteral("password")).toString().isEmpty());
    }
    return out;
}

} // namespace

// One set of certificates serves all the tests of the suite: it is made before the first and
// deleted after the last. The tests only read its files, so they do not depend on their order.
class SqlServerTls : public ::testing::Test {
protected:
    static void SetUpTestSuite() { pki = new TestPki; }
    static void TearDownTestSuite()
    {
        delete pki;
        pki = nullptr;
    }
    // A failed ASSERT here keeps the test body from running, so the bodies can use the certificate
    // files without checking them again.
    void SetUp() override { ASSERT_TRUE(pki->isValid()) << pki->error().toStdString(); }

    // With forced set, the server demands encryption from a client that merely allows it. Options
    // made without this helper name no certificate, which gives a server without TLS.
    TdsLoginDouble::Options withCertificate(bool forced = false) const
    {
        TdsLoginDouble::Options o;
        o.certFile = pki->certFile();
        o.keyFile = pki->keyFile();
        o.forceEncryption = forced;
        return o;
    }

    static TestPki* pki;
};

TestPki* SqlServerTls::pki = nullptr;

// Each mode against a server with a certificate for "localhost" from the test
// CA, reached by that name or by its address, trusting that CA or another.
TEST_F(SqlServerTls, ModesAgainstAServerWithACertificate)
{
    // The CA file handed to the client: the one that signed the server's certificate, a different
    // one, or no file at all.
    enum class Ca { Test, Other, None };
    struct Case {
        const char* mode;
        const char* host;
        Ca ca;
        bool connects;
        // Read only for a row that is refused, as wholeLinkEncrypted is read only for one that
        // connects; the other value in each row has no effect.
        const char* cause; // part of the Turkish cause of a refusal
        bool wholeLinkEncrypted;
    };
    // The address with the right CA separates the two verifying modes: verify-full refuses it
    // because the certificate is for "localhost", verify-ca accepts it. The wrong CA fails in
    // both, and "require" connects without checking whose certificate it is.
    const Case cases[] = {
        {"verify-full", "localhost", Ca::Test, true, "", true},
        {"", "localhost", Ca::Test, true, "", true}, // a CA file alone means verify-full
        {"verify-full", "127.0.0.1", Ca::Test, false, "bağlanılan ada (SERVER_IP: 127.0.0.1) ait değil", false},
        {"", "127.0.0.1", Ca::Test, false, "bağlanılan ada", false},
        {"verify-ca", "127.0.0.1", Ca::Test, true, "", true},
        {"verify-full", "localhost", Ca::Other, false, "güvenilir bir sertifika yetkilisinden gelmiyor", false},
        {"verify-ca", "localhost", Ca::Other, false, "güvenilir bir sertifika yetkilisinden gelmiyor", false},
        {"require", "127.0.0.1", Ca::None, true, "", true},
        // The server encrypts the login only when the client merely allows it.
        {"request", "127.0.0.1", Ca::None, true, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.host);
        // A new server for each case, so its event lists hold this case's connections only.
        TdsLoginDouble server;
        QString error;
        ASSERT_TRUE(server.start(withCertificate(), &error)) << error.toStdString();
        const QString ca = c.ca == Ca::Test ? pki->caFile() : c.ca == Ca::Other ? pki->otherCaFile() : QString();
        const Outcome out =
            connectTo(QString::fromLatin1(c.host), server.port(), optionsFor(QString::fromLatin1(c.mode), ca));
        EXPECT_EQ(out.connected, c.connects) << out.message.toStdString();
        EXPECT_FALSE(out.message.contains(kPassword)) << "an error text must not carry the password";
        const QList<QJsonObject> logins = ownLogins(server);
        if (c.connects) {
            // Has to be an ASSERT, since the next line reads logins[0].
            ASSERT_EQ(logins.size(), 1);
            EXPECT_TRUE(logins[0].value(QStringLiteral("encrypted")).toBool());
            const QList<QJsonObject> tls = server.events(QStringLiteral("tls"));
            ASSERT_FALSE(tls.isEmpty());
            EXPECT_TRUE(tls[0].value(QStringLiteral("ok")).toBool());
            EXPECT_EQ(tls[0].value(QStringLiteral("login_only")).toBool(), !c.wholeLinkEncrypted);
            // The statement after the login reached the server (inside TLS
            // unless only the login was encrypted).
            EXPECT_FALSE(server.events(QStringLiteral("rpc")).isEmpty()
                         && server.events(QStringLiteral("batch")).isEmpty());
        } else {
            // Refused before the login: the password never left.
            EXPECT_TRUE(logins.isEmpty());
            EXPECT_TRUE(out.cause.contains(QString::fromUtf8(c.cause))) << out.cause.toStdString();
        }
    }
}

TEST_F(SqlServerTls, AServerWithoutTlsIsRefusedWhenTlsIsRequired)
{
    struct Case {
        const char* mode;
        bool connects;
    };
    for (const Case& c : {Case{"require", false}, Case{"verify-full", false}, Case{"request", true}}) {
        SCOPED_TRACE(c.mode);
        TdsLoginDouble server;
        QString error;
        ASSERT_TRUE(server.start({}, &error)) << error.toStdString();
        // The CA file is given in all three modes. Without it verify-full would be refused for its
        // settings before connecting, and the server's lack of TLS would not be tested.
        const Outcome out = connectTo(QStringLiteral("localhost"), server.port(),
                                      optionsFor(QString::fromLatin1(c.mode), pki->caFile()));
        EXPECT_EQ(out.connected, c.connects) << out.message.toStdString();
        if (!c.connects) {
            // Looks at all logins and not just those of ownLogins(), so a check under another user
            // name would fail here too.
            EXPECT_TRUE(server.events(QStringLiteral("login")).isEmpty()) << "no login may travel unencrypted";
            EXPECT_TRUE(out.cause.contains(QStringLiteral("şifreli (TLS) bağlantı sunmuyor")))
                << out.cause.toStdString();
        }
    }
}

TEST_F(SqlServerTls, AServerThatForcesEncryptionEncryptsEverything)
{
    TdsLoginDouble server;
    QString error;
    ASSERT_TRUE(server.start(withCertificate(true), &error)) << error.toStdString();
    // The client merely allows encryption; the server requires it for all.
    const Outcome out =
        connectTo(QStringLiteral("127.0.0.1"), server.port(), optionsFor(QStringLiteral("request"), {}));
    ASSERT_TRUE(out.connected) << out.message.toStdString();
    const QList<QJsonObject> tls = server.events(QStringLiteral("tls"));
    // Counted before the second attempt below, which goes to the same server.
    ASSERT_EQ(tls.size(), 1);
    // The same client mode gives login_only against a server that does not force encryption; the
    // server's demand makes the difference.
    EXPECT_FALSE(tls[0].value(QStringLiteral("login_only")).toBool());
    // Pinned to one version, so a handshake that settles on a newer one fails here as well.
    EXPECT_EQ(tls[0].value(QStringLiteral("version")).toString().toStdString(), "TLSv1.2");
    // Without TLS at all the client cannot go on.
    EXPECT_FALSE(
        connectTo(QStringLiteral("127.0.0.1"), server.port(), optionsFor(QStringLiteral("disable"), {})).connected);
    // Covers both attempts: the single login is that of the first, so the one with "disable" sent
    // none.
    EXPECT_EQ(ownLogins(server).size(), 1);
}

TEST_F(SqlServerTls, BadSettingsAreRefusedBeforeConnecting)
{
    QTemporaryDir dir;
    // Only a name in the temporary directory; the file is never created.
    const QString unreadable = dir.filePath(QStringLiteral("yok.pem"));
    struct Case {
        QString mode, ca;
        const char* cause;
    };
    // The last row adds "#yorum" to the path of a CA file that exists. It must be refused as
    // unreadable, and not be cut at the '#' and read as the valid file.
    const Case cases[] = {
        {QStringLiteral("sıkı"), {}, "SqlSslMode değeri tanınmıyor (\"sıkı\")"},
        {QStringLiteral("verify-full"), {}, "SqlSslRootCert'e sunucunun sertifikasını veren CA"},
        {QStringLiteral("verify-ca"), unreadable, "SqlSslRootCert ayarındaki CA dosyası okunamadı"},
        {QStringLiteral("verify-full"), pki->caFile() + QStringLiteral("#yorum"), "okunamadı"},
    };
    TdsLoginDouble server;
    QString error;
    ASSERT_TRUE(server.start(withCertificate(), &error)) << error.toStdString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode.toStdString());
        const Outcome out = connectTo(QStringLiteral("localhost"), server.port(), optionsFor(c.mode, c.ca));
        EXPECT_FALSE(out.connected);
        EXPECT_TRUE(out.cause.contains(QString::fromUtf8(c.cause))) << out.cause.toStdString();
    }
    // PRELOGIN is the first packet of a TDS client, so its absence after all the cases shows that
    // none of them got as far as speaking to the server.
    EXPECT_TRUE(server.events(QStringLiteral("prelogin")).isEmpty()) << "nothing may reach the server";
}

TEST(SqlServerTlsSettings, KeysOfTheSettingsFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("ayar.ini"));
    struct Case {
        QStringList lines;
        SqlTls mode;
    };
    // A CA file without a mode means full verification, the mode's letter case does not matter,
    // and an unknown word gives Unknown instead of falling back to a weaker mode. The CA paths
    // need not exist, because only the mode is derived here.
    const Case cases[] = {
        {{}, SqlTls::Request},
        {{QStringLiteral("SqlStrictEncryption=true")}, SqlTls::Require},
        {{QStringLiteral("SqlSslRootCert=/etc/velmora/ca.pem")}, SqlTls::VerifyFull},
        {{QStringLiteral("SqlSslMode=verify-ca"), QStringLiteral("SqlSslRootCert=/etc/velmora/ca.pem")},
         SqlTls::VerifyCa},
        {{QStringLiteral("SqlSslMode=Disable")}, SqlTls::Disable},
        {{QStringLiteral("SqlSslMode=yes")}, SqlTls::Unknown},
    };
    for (const Case& c : cases) {
        QFile f(file);
        // Truncate drops the keys of the case before, and the file is closed before LocalSettings
        // reads it, so that the text has been written out.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("[General]\n%1\n").arg(c.lines.join(QLatin1Char('\n'))).toUtf8());
        f.close();
        const LocalSettings settings(file);
        EXPECT_EQ(tlsModeOf(SqlServerOptions::from(settings)), c.mode) << c.lines.join(QLatin1Char(' ')).toStdString();
        // None of the cases sets this timeout, so the default of 30 must come through whatever the
        // TLS keys are.
        EXPECT_EQ(SqlServerOptions::from(settings).statementTimeout, 30);
    }
}
