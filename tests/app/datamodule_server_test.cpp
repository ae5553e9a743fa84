// The data module with a connection directory: a real MariaDB holding
// b2b_connections and the loopback SQL Server stand-in, configured through the
// local settings file as an installation would be.
#include "app/ConnectingScreen.h"
#include "app/DataModule.h"
#include "db/Query.h"

#include "MariaDbServer.h"
#include "ScriptedPrompts.h"
#include "SmtpTestServer.h"
#include "TdsLoginDouble.h"

#include <QApplication>
#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QMutex>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace vt;
using vt::test::MariaDbServer;
using vt::test::ScriptedPrompts;
using vt::test::TdsLoginDouble;

namespace {

// Both passwords contain characters that have a meaning in connection strings or SQL, and letters
// outside ASCII, so a quoting or encoding mistake on the way makes a login fail. In the SQL Server
// password the brace is not followed by a semicolon, a sequence the FreeTDS quoting refuses.
const QString directoryPassword = QStringLiteral("Dizin;Şifre'1}");
const QString sqlPassword = QStringLiteral("Sql;Şifre}İğ=1");

// Everything Qt and the drivers print while a test runs, to prove no secret is among it.
QMutex messagesLock;
QStringList messages;
// Qt calls the handler on whichever thread prints, and the connect runs partly on a worker, so the
// list is changed under the lock.
void collect(QtMsgType, const QMessageLogContext&, const QString& text)
{
    QMutexLocker lock(&messagesLock);
    messages << text;
}

// Queues the general connection box with Exit as the answer, so that DataModuleCreate gives up and
// returns false instead of trying again. Call it before DataModuleCreate, which shows the box
// while it runs.
void expectBox(ScriptedPrompts& prompts)
{
    prompts.expectMessage(QStringLiteral("Bağlantı kurulamadı. Lütfen \"Cyberoam SSL Vpn Client\" programını "
                                         "çalıştırıp bağlantı yaparak tekrar deneyiniz."),
                          QStringLiteral("Bağlantı Hatası"), PromptIcon::Warning,
                          PromptButton::Retry | PromptButton::Exit, PromptButton::Exit);
}

} // namespace

// One MariaDB serves the whole suite because starting it is slow compared with a test; the tests
// stay apart through their own settings file and their own customer key. SetUp points the settings
// at the server, addRow supplies the connection row, and TearDown searches everything printed in
// between for the passwords.
class DataModuleServer : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = std::make_unique<MariaDbServer>();
        QString error;
        if (!server->start(&error)) {
            // Only remembered here, so that SetUp can fail each test with the reason instead of
            // letting it run against a server that is not there.
            startError = error;
            return;
        }
        server->createReader(QStringLiteral("dizin"), QStringLiteral("velmora"), directoryPassword);
        // addRow inserts without naming columns, so the order here and the order of its values
        // must change together. utf8mb4 keeps the Turkish letters of the customer key and the
        // password.
        server->exec(
            QStringLiteral("CREATE TABLE dizin.b2b_connections (CUSTOMER varchar(500), SERVER_IP varchar(255),"
                           " SQL_INSTANCE varchar(255), SQL_PORT int, SQL_USER varchar(255), SQL_PASSWORD varchar(255),"
                           " SQL_DATA varchar(255), CREATED datetime) CHARACTER SET utf8mb4"));
    }
    // Ends the server with the suite rather than during static destruction at program exit.
    static void TearDownTestSuite() { server.reset(); }

    void SetUp() override
    {
        if (!startError.isEmpty())
            GTEST_FAIL() << "MariaDB did not start: " << startError.toStdString();
        {
            // Emptied before the handler is installed, so text from an earlier test is not judged
            // in this one. The block gives the lock back first: the mutex is not recursive, and a
            // message printed while this thread held it would block in collect.
            QMutexLocker lock(&messagesLock);
            messages.clear();
        }
        previousHandler = qInstallMessageHandler(collect);
        options.settings = LocalSettings(dir.filePath(QStringLiteral("velmora-tedarik.ini")));
        options.settings.setValue(QStringLiteral("DirectoryHost"), server->host());
        options.settings.setValue(QStringLiteral("DirectoryPort"), server->port());
        options.settings.setValue(QStringLiteral("DirectoryDatabase"), QStringLiteral("dizin"));
        options.settings.setValue(QStringLiteral("DirectoryUser"), QStringLiteral("velmora"));
        options.settings.setValue(QStringLiteral("DirectoryPassword"), directoryPassword);
        options.settings.setValue(QStringLiteral("DirectoryCustomerKey"), customer());
        // Short, because the test with a silent server has to wait the whole time-out.
        options.settings.setValue(QStringLiteral("SqlLoginTimeout"), 2);
    }

    void TearDown() override
    {
        // Takes collect out before the lock is held, so nothing printed during the search comes
        // back into the locked list.
        qInstallMessageHandler(previousHandler);
        QMutexLocker lock(&messagesLock);
        for (const QString& m : std::as_const(messages)) {
            // The check is a plain boolean, so a failure reports the condition and not the text
            // that holds the password.
            EXPECT_FALSE(m.contains(sqlPassword) || m.contains(directoryPassword)) << "a password was printed";
        }
    }

    // One customer key per test: the rows of one test never meet another's.
    static QString customer()
    {
        // SetUp writes this key into the settings and addRow into the row, and both must get the
        // same text. GoogleTest gives a null test info when no test is running, so this cannot be
        // called from SetUpTestSuite.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        return QStringLiteral("ŞUBE-") + QString::fromUtf8(info->name());
    }

    static void addRow(int port, const QString& user = QStringLiteral("tedarik"),
                       const QString& instance = QStringLiteral("VELMORA"))
    {
        // The placeholders stand for customer, instance, port, user, password and database; the
        // address between the first two is fixed to loopback, where the double listens.
        server->exec(QStringLiteral("INSERT INTO dizin.b2b_connections VALUES (?, '127.0.0.1', ?, ?, ?, ?, ?, NOW())"),
                     {customer(), instance, port, user, sqlPassword, QStringLiteral("VELMORA_TEDARIK")});
    }

    // Returns void because ASSERT_TRUE can only be used in a function without a result.
    void startDouble(TdsLoginDouble& tds, const TdsLoginDouble::Options& o)
    {
        QString error;
        ASSERT_TRUE(tds.start(o, &error)) << error.toStdString();
    }

    static inline std::unique_ptr<MariaDbServer> server;
    static inline QString startError;
    // Null until SetUp has installed collect; given null, qInstallMessageHandler goes back to Qt's
    // default handler.
    QtMessageHandler previousHandler = nullptr;
    QTemporaryDir dir;
    DataModuleOptions options;
};

TEST_F(DataModuleServer, RowFoundConnectsSqlServerWithoutAnyDialog)
{
    TdsLoginDouble tds;
    // The double has to be running before the row is written, because the row carries the port it
    // listens on.
    startDouble(tds, {sqlPassword, false});
    addRow(tds.port());
    ScriptedPrompts prompts; // nothing may be asked
    TDm dm;
    ASSERT_TRUE(dm.DataModuleCreate(options)) << dm.lastError().toStdString();
    EXPECT_TRUE(dm.isConnected());
    EXPECT_TRUE(dm.Data().dialect().isSqlServer());
    EXPECT_EQ(dm.Data().database().driverName().toStdString(), "QODBC");

    // One login: Data is opened on the worker and handed to this thread (a
    // far server's round trips are paid once); it carries the row's values.
    const QList<QJsonObject> logins = tds.events(QStringLiteral("login"));
    ASSERT_EQ(logins.size(), 1);
    for (const QJsonObject& login : logins) {
        EXPECT_EQ(login.value(QStringLiteral("user")).toString().toStdString(), "tedarik");
        // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both passwords on a mismatch.
        EXPECT_TRUE(login.value(QStringLiteral("password")).toString() == sqlPassword) << "password changed on the way";
        EXPECT_EQ(login.value(QStringLiteral("database")).toString().toStdString(), "VELMORA_TEDARIK");
    }
    // Only Data stays: the worker's connections are gone.
    for (const QString& name : QSqlDatabase::connectionNames())
        EXPECT_TRUE(name == dm.Data().name() || !name.startsWith(QStringLiteral("probe"))) << name.toStdString();
    EXPECT_FALSE(dm.lastError().contains(sqlPassword));
}

TEST_F(DataModuleServer, NoRowShowsTheBoxAndFails)
{
    // No row was added under this test's key, so the directory answers but has nothing for the
    // customer; that ends in the same box as a failed connect.
    ScriptedPrompts prompts;
    expectBox(prompts);
    TDm dm;
    EXPECT_FALSE(dm.DataModuleCreate(options));
    EXPECT_FALSE(dm.isConnected());
}

TEST_F(DataModuleServer, SeveralRowsTheFirstIsUsed)
{
    TdsLoginDouble tds;
    startDouble(tds, {sqlPassword, false});
    addRow(tds.port(), QStringLiteral("birinci"));
    // Nothing listens on the second row's port, so choosing that row would fail the connect and
    // not just show the wrong user name.
    addRow(test::freeLoopbackPort(), QStringLiteral("ikinci"));
    ScriptedPrompts prompts;
    TDm dm;
    ASSERT_TRUE(dm.DataModuleCreate(options)) << dm.lastError().toStdString();
    const QList<QJsonObject> logins = tds.events(QStringLiteral("login"));
    // Has to be fatal: the next line reads the first element.
    ASSERT_FALSE(logins.isEmpty());
    EXPECT_EQ(logins[0].value(QStringLiteral("user")).toString().toStdString(), "birinci");
}

TEST_F(DataModuleServer, EmptyInstanceStillConnects)
{
    TdsLoginDouble tds;
    startDouble(tds, {sqlPassword, false});
    // With a port in the row the instance name is not needed to reach the server, so an empty one
    // must not count as a missing value.
    addRow(tds.port(), QStringLiteral("tedarik"), QString());
    ScriptedPrompts prompts;
    TDm dm;
    EXPECT_TRUE(dm.DataModuleCreate(options)) << dm.lastError().toStdString();
}

TEST_F(DataModuleServer, DirectoryFailuresShowTheBox)
{
    TdsLoginDouble tds;
    startDouble(tds, {sqlPassword, false});
    // The row and the double are both good, so in every case below the one changed directory
    // setting is what causes the failure.
    addRow(tds.port());
    struct Case {
        const char* what;
        const char* key;
        QVariant value;
    };
    const Case cases[] = {
        {"wrong directory password", "DirectoryPassword", QStringLiteral("yanlış;parola")},
        {"unknown directory user", "DirectoryUser", QStringLiteral("kimse")},
        {"directory server down", "DirectoryPort", test::freeLoopbackPort()},
        {"missing directory database", "DirectoryDatabase", QStringLiteral("yok")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir own;
        // Each case changes a copy of the settings file, so a broken value does not stay for the
        // next case. The copy takes what is on disk, so the values from SetUp must have been
        // written by then.
        QFile::copy(options.settings.path(), own.filePath(QStringLiteral("v.ini")));
        DataModuleOptions o;
        o.settings = LocalSettings(own.filePath(QStringLiteral("v.ini")));
        o.settings.setValue(QString::fromLatin1(c.key), c.value);
        ScriptedPrompts prompts;
        expectBox(prompts);
        TDm dm;
        EXPECT_FALSE(dm.DataModuleCreate(o));
        EXPECT_FALSE(dm.isConnected());
    }
    EXPECT_TRUE(tds.events(QStringLiteral("login")).isEmpty()) << "no SQL Server login without a directory row";
}

TEST_F(DataModuleServer, RefusedSqlLoginShowsTheBox)
{
    TdsLoginDouble tds;
    // The double accepts a different password from the one in the row, so the connect gets as far
    // as the login and is refused there.
    startDouble(tds, {QStringLiteral("başka bir parola"), false});
    addRow(tds.port());
    ScriptedPrompts prompts;
    expectBox(prompts);
    TDm dm;
    EXPECT_FALSE(dm.DataModuleCreate(options));
    // One refused login is the end of it: another attempt needs the user to choose Retry, and the
    // scripted answer is Exit.
    EXPECT_EQ(tds.events(QStringLiteral("login")).size(), 1);
    EXPECT_FALSE(dm.lastError().contains(sqlPassword));
}

// TLS to SQL Server from the settings file: a verified connection opens
// without a dialog; a refused certificate shows its own Turkish cause in the
// "Bağlantı Hatası" box instead of the VPN sentence, and no password is sent
// to that server or printed anywhere.
TEST_F(DataModuleServer, TlsSettingsVerifyTheServerAndARefusalTellsWhy)
{
    // Declared before the double, so it is destroyed after it; its certificate and key files are
    // in use for the whole test.
    const test::TestPki pki;
    ASSERT_TRUE(pki.isValid()) << pki.error().toStdString();
    TdsLoginDouble::Options o;
    o.acceptPassword = sqlPassword;
    o.certFile = pki.certFile();
    o.keyFile = pki.keyFile();
    const struct {
        const char* mode;
        QString ca;
        QString cause; // empty: connects
    } cases[] = {
        {"verify-ca", pki.caFile(), {}},
        {"", pki.caFile(),
         QStringLiteral("Sunucunun sertifikası bağlanılan ada (SERVER_IP: 127.0.0.1) ait değil; bağlantı kurulmadı. "
                        "Bağlantı dizinindeki SERVER_IP'ye sertifikadaki sunucu adını yazdırın ya da sistem "
                        "yöneticinize başvurun.")},
        {"verify-ca", pki.otherCaFile(),
         QStringLiteral("Sunucunun sertifikası güvenilir bir sertifika yetkilisinden gelmiyor (SqlSslRootCert "
                        "dosyasındaki CA onu vermemiş); bağlantı kurulmadı. CA dosyasını ve sunucunun sertifikasını "
                        "sistem yöneticinize denetletin.")},
    };
    TdsLoginDouble tds;
    startDouble(tds, o);
    addRow(tds.port());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        options.settings.setValue(QStringLiteral("SqlSslMode"), QString::fromLatin1(c.mode));
        options.settings.setValue(QStringLiteral("SqlSslRootCert"), c.ca);
        // The double keeps its events across the cases, so the earlier ones are counted here and
        // skipped below.
        const qsizetype loginsBefore = tds.events(QStringLiteral("login")).size();
        ScriptedPrompts prompts;
        if (!c.cause.isEmpty())
            prompts.expectMessage(c.cause, QStringLiteral("Bağlantı Hatası"), PromptIcon::Warning,
                                  PromptButton::Retry | PromptButton::Exit, PromptButton::Exit);
        TDm dm;
        EXPECT_EQ(dm.DataModuleCreate(options), c.cause.isEmpty()) << dm.lastError().toStdString();
        const QList<QJsonObject> logins = tds.events(QStringLiteral("login")).mid(loginsBefore);
        int withPassword = 0;
        for (const QJsonObject& login : logins)
            withPassword += login.value(QStringLiteral("password")).toString() == sqlPassword ? 1 : 0;
        // Counts logins that carried the password, not logins as such: one where the connection
        // opens, none where the certificate is refused, since the check has to come before the
        // password is sent.
        EXPECT_EQ(withPassword, c.cause.isEmpty() ? 1 : 0);
        EXPECT_FALSE(dm.lastError().contains(sqlPassword));
    }
}

TEST_F(DataModuleServer, ClosedServerPortShowsTheBox)
{
    addRow(test::freeLoopbackPort());
    // Replaces the 2 seconds from SetUp: if the refusal were not noticed at once, this test would
    // hang for ten minutes instead of passing by way of the time-out.
    options.settings.setValue(QStringLiteral("SqlLoginTimeout"), 600); // a refused connect needs no time-out
    ScriptedPrompts prompts;
    expectBox(prompts);
    TDm dm;
    EXPECT_FALSE(dm.DataModuleCreate(options));
}

TEST_F(DataModuleServer, SilentServerTimesOutWhileTheScreenStaysResponsive)
{
    TdsLoginDouble tds;
    // The double is set to stay silent, so the connect can end only through the login time-out of
    // 2 seconds from SetUp.
    startDouble(tds, {std::nullopt, true});
    addRow(tds.port());

    // Runs on the UI thread only if events keep being processed during the connect.
    int ticks = 0;
    bool screenSeen = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &timer, [&] {
        ++ticks;
        // Searched again at each tick, because the screen exists only while DataModuleCreate runs
        // and cannot be fetched beforehand.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* screen = qobject_cast<ConnectingScreen*>(w);
            if (screen && screen->isVisible()) {
                const auto* label = screen->findChild<QLabel*>();
                // Stays true once seen, since later ticks may find the screen already closed.
                screenSeen = screenSeen || (label && label->text() == QStringLiteral("Bağlanıyor..."));
            }
        }
    });
    timer.start(50);

    ScriptedPrompts prompts;
    expectBox(prompts);
    TDm dm;
    EXPECT_FALSE(dm.DataModuleCreate(options));
    timer.stop();
    // At 50 ms a tick, a wait of 2 seconds gives about 40 ticks, so the limit of 5 leaves room for
    // a slow machine while a blocked thread would give almost none.
    EXPECT_GT(ticks, 5) << "the UI thread was blocked while connecting";
    EXPECT_TRUE(screenSeen) << "the connecting screen was not shown";
    // A hidden screen that still exists is accepted; a visible one is not.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<ConnectingScreen*>(w) && w->isVisible()) << "the connecting screen stayed";
}
