// The connection to a shared PostgreSQL server over a far network, against the
// real test server: TLS as each mode promises it, a stalled link that ends in
// bounded time, and a connection lost (server restart, a cut link, a session
// the server ended) that is opened again at the next statement, with a write
// never repeated once its body has started. The faults are made by a relay
// between the connection and the server (tests/support/NetProxy).
#include "app/BusinessDatabase.h"
#include "db/DbError.h"
#include "db/LocalSettings.h"
#include "db/Query.h"

#include "NetProxy.h"
#include "PostgresServer.h"
#include "SmtpTestServer.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace vt;
using vt::test::NetProxy;
using vt::test::PostgresServer;

namespace {

PostgresServer& server()
{
    return PostgresServer::required();
}

QVariant scalar(const db::Connection& c, const QString& sql)
{
    db::Query q(c, sql);
    q.open();
    return q.isEmpty() ? QVariant() : q.value(q.fieldName(0));
}

// A database with the program's tables, reached through a relay.
class Network : public ::testing::Test {
protected:
    void SetUp() override
    {
        direct = server().createDatabase(QStringLiteral("net"));
        {
            db::Connection c = db::Connection::openPostgreSql(direct, QStringLiteral("net-schema"));
            c.createSchema();
            c.remove();
        }
        proxy = std::make_unique<NetProxy>(direct.host, quint16(direct.port));
        QString error;
        ASSERT_TRUE(proxy->start(&error)) << error.toStdString();
        relayed = direct;
        relayed.port = proxy->port();
        relayed.connectTimeout = 2;
    }
    void TearDown() override
    {
        for (db::Connection* c : {&connection, &other})
            c->remove();
        proxy.reset();
        server().dropDatabase(direct.database);
    }

    // An order header as the saves write it; its ID.
    int insertOrder(const db::Connection& c, const QString& number)
    {
        return db::Query::insertReturningId(
            c,
            QStringLiteral("INSERT INTO SIPARIS (SUBEID,TARIH,TEKRARSAYI,NOTLAR,ISLENDI,SIPARISNO,KAYDEDEN) "
                           "VALUES (1,CURRENT_TIMESTAMP,0,'',0,:NO,'AYŞE')"),
            {{QStringLiteral("NO"), number}});
    }
    int ordersNumbered(const QString& number)
    {
        return server()
            .psql(direct.database, QStringLiteral("SELECT count(*) FROM SIPARIS WHERE SIPARISNO='%1'").arg(number))
            .toInt();
    }

    db::PostgreSqlServer direct, relayed;
    std::unique_ptr<NetProxy> proxy;
    db::Connection connection, other;
};

// Ends a hold that the code under test failed to bound, so that the test
// fails instead of hanging.
class HoldGuard {
public:
    HoldGuard(NetProxy& proxy, int ms)
        : m_thread([this, &proxy, ms] {
              for (int waited = 0; waited < ms && !m_done; waited += 50)
                  QThread::msleep(50);
              if (!m_done) {
                  m_fired = true;
                  proxy.release();
              }
          })
    { }
    ~HoldGuard()
    {
        m_done = true;
        m_thread.join();
    }
    bool fired() const { return m_fired; }

private:
    std::atomic<bool> m_done{false}, m_fired{false};
    std::thread m_thread;
};

} // namespace

// --- TLS ------------------------------------------------------------------------

// The settings' TLS keys: unset, the connection is encrypted without a check;
// with a CA file, the server's certificate and name are checked.
TEST(TlsSettings, DefaultIsEncryptedAndVerifiedOnceACaFileIsNamed)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("velmora.ini"));
    const struct {
        const char* mode;
        const char* caFile;
        db::SslMode expected;
    } cases[] = {
        {"", "", db::SslMode::Require},
        {"", "/etc/velmora/ca.pem", db::SslMode::VerifyFull},
        {"disable", "", db::SslMode::Disable},
        {"Verify-CA", "/etc/velmora/ca.pem", db::SslMode::VerifyCa},
        {"require", "/etc/velmora/ca.pem", db::SslMode::Require},
        {"prefer", "", db::SslMode::Unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        LocalSettings settings(file);
        settings.setValue(QStringLiteral("ServerSslMode"), QString::fromUtf8(c.mode));
        settings.setValue(QStringLiteral("ServerSslRootCert"), QString::fromUtf8(c.caFile));
        const db::PostgreSqlServer s = PostgreSqlServerOf(settings);
        EXPECT_EQ(s.sslMode, c.expected);
        EXPECT_EQ(s.sslRootCert, QString::fromUtf8(c.caFile));
        EXPECT_EQ(s.statementTimeout, 30);
        EXPECT_EQ(s.idleTransactionTimeout, 10);
    }
}

class Tls : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        pki = std::make_unique<test::TestPki>();
        ASSERT_TRUE(pki->isValid()) << pki->error().toStdString();
        QString error;
        ASSERT_TRUE(server().enableTls(pki->certFile(), pki->keyFile(), &error)) << error.toStdString();
    }
    static void TearDownTestSuite()
    {
        server().disableTls();
        pki.reset();
    }
    void SetUp() override { target = server().createDatabase(QStringLiteral("tls")); }
    void TearDown() override { server().dropDatabase(target.database); }

    // Whether the session of `c` is encrypted, as the server sees it.
    static bool encrypted(const db::Connection& c)
    {
        return scalar(c, QStringLiteral("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()")).toBool();
    }

    static inline std::unique_ptr<test::TestPki> pki;
    db::PostgreSqlServer target;
};

TEST_F(Tls, EachModeConnectsOrRefusesWithItsTurkishCause)
{
    enum class Ca { None, Ours, Other };
    using enum Ca;
    const struct {
        const char* label;
        const char* host;
        db::SslMode mode;
        Ca ca;
        bool connects;
        bool tls;
        const char* causeStart;
    } cases[] = {
        {"verify-full, the certificate's name", "localhost", db::SslMode::VerifyFull, Ours, true, true, ""},
        {"verify-ca ignores the name", "127.0.0.1", db::SslMode::VerifyCa, Ours, true, true, ""},
        {"require checks nothing", "127.0.0.1", db::SslMode::Require, None, true, true, ""},
        {"disable stays plain", "127.0.0.1", db::SslMode::Disable, None, true, false, ""},
        {"verify-full, another name", "127.0.0.1", db::SslMode::VerifyFull, Ours, false, false,
         "Sunucunun sertifikası bağlanılan ada (ServerHost: 127.0.0.1) ait değil"},
        {"verify-full, an untrusted CA", "localhost", db::SslMode::VerifyFull, Other, false, false,
         "Sunucunun sertifikası güvenilir bir sertifika yetkilisinden gelmiyor"},
        {"verify-ca, an untrusted CA", "localhost", db::SslMode::VerifyCa, Other, false, false,
         "Sunucunun sertifikası güvenilir bir sertifika yetkilisinden gelmiyor"},
        {"verify-full without a CA file", "localhost", db::SslMode::VerifyFull, None, false, false,
         "Sunucunun sertifikasını doğrulamak için (ServerSslMode=verify-full)"},
        {"a mode the settings cannot mean", "localhost", db::SslMode::Unknown, None, false, false,
         "Yerel ayarlardaki ServerSslMode değeri tanınmıyor (\"prefer\")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        db::PostgreSqlServer s = target;
        s.host = QString::fromUtf8(c.host);
        s.sslMode = c.mode;
        s.sslModeText = QStringLiteral("prefer");
        s.sslRootCert = c.ca == Ours ? pki->caFile() : c.ca == Other ? pki->otherCaFile() : QString();
        try {
            db::Connection c1 = db::Connection::openPostgreSql(s, QStringLiteral("tls-case"));
            EXPECT_TRUE(c.connects);
            EXPECT_EQ(encrypted(c1), c.tls);
            c1.remove();
        } catch (const db::DbError& e) {
            EXPECT_FALSE(c.connects) << e.message().toStdString();
            EXPECT_TRUE(e.cause().startsWith(QString::fromUtf8(c.causeStart))) << e.cause().toStdString();
            EXPECT_FALSE(e.userText().contains(s.password));
        }
    }
}

TEST_F(Tls, APlainServerIsRefusedWhenTlsIsRequired)
{
    server().disableTls();
    db::PostgreSqlServer s = target;
    for (db::SslMode mode : {db::SslMode::Require, db::SslMode::VerifyFull}) {
        SCOPED_TRACE(db::sslModeName(mode).toStdString());
        s.sslMode = mode;
        s.host = QStringLiteral("localhost");
        s.sslRootCert = pki->caFile();
        try {
            db::Connection::openPostgreSql(s, QStringLiteral("tls-plain"));
            ADD_FAILURE() << "connected in plain text";
        } catch (const db::DbError& e) {
            EXPECT_EQ(e.cause(),
                      QStringLiteral("Sunucu şifreli (TLS) bağlantı sunmuyor; şifresiz bağlantı kurulmadı. "
                                     "Sistem yöneticinize sunucuda TLS'i açtırın (ssl = on ve bir sertifika)."));
        }
    }
    QString error;
    ASSERT_TRUE(server().enableTls(pki->certFile(), pki->keyFile(), &error)) << error.toStdString();
}

// --- A stalled link ends in bounded time ------------------------------------------

// A link that stops passing anything (a VPN stall) while a read waits for its
// answer: the wait ends at the bound with the Turkish cause, and the statement
// reaches the server again once the link flows.
TEST_F(Network, AReadOnAStalledLinkEndsAtItsBoundWithTheTurkishCause)
{
    relayed.statementTimeout = 1; // the answer is given up after 2 s
    connection = db::Connection::openPostgreSql(relayed, QStringLiteral("net-read"));
    EXPECT_EQ(scalar(connection, QStringLiteral("SELECT 41+1")).toInt(), 42);

    proxy->hold();
    {
        const HoldGuard guard(*proxy, 60000);
        try {
            scalar(connection, QStringLiteral("SELECT count(*) FROM SIPARIS"));
            ADD_FAILURE() << "the read returned through a held link";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.isConnectionLost());
            EXPECT_FALSE(e.cause().isEmpty());
            EXPECT_TRUE(e.cause().startsWith(QStringLiteral("Veritabanı sunucusuyla bağlantı kesildi"))
                        || e.cause().startsWith(QStringLiteral("Veritabanı sunucusu 2 saniye içinde yanıt vermedi")))
                << e.cause().toStdString();
        }
        EXPECT_FALSE(guard.fired()) << "only the guard ended the wait";
    }
    proxy->release();
    EXPECT_EQ(scalar(connection, QStringLiteral("SELECT 6*7")).toInt(), 42);
}

// A write transaction whose link stalls after it took the program's write
// lock: its statement gives up at the bound, nothing of it is stored, and the
// server ends the stalled session, so another workstation's save gets the lock.
TEST_F(Network, AWriteOnAStalledLinkNeitherHangsNorKeepsTheLock)
{
    relayed.statementTimeout = 1;
    relayed.idleTransactionTimeout = 1;
    connection = db::Connection::openPostgreSql(relayed, QStringLiteral("net-write"));
    other = db::Connection::openPostgreSql(direct, QStringLiteral("net-other"));
    {
        const HoldGuard guard(*proxy, 60000);
        try {
            connection.inTransaction([&] {
                insertOrder(connection, QStringLiteral("KADIKÖY-AYŞE-1"));
                proxy->hold();
                insertOrder(connection, QStringLiteral("KADIKÖY-AYŞE-2"));
            });
            ADD_FAILURE() << "the transaction ended through a held link";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.isConnectionLost());
            EXPECT_FALSE(e.outcomeUnknown());
            EXPECT_EQ(e.cause(),
                      QStringLiteral("Sunucu bağlantısı koptu; işlem kaydedilmedi. Bilgileriniz ekranda "
                                     "duruyor; bağlantı yeniden kurulunca yeniden kaydedin."));
        }
        EXPECT_FALSE(guard.fired());
    }
    // The other workstation's save waits for the lock at most while the
    // server lets the stalled session idle, well within its own retries.
    other.inTransaction([&] { insertOrder(other, QStringLiteral("ÇANKAYA-ZEYNEP-1")); });
    EXPECT_EQ(ordersNumbered(QStringLiteral("KADIKÖY-AYŞE-1")), 0);
    EXPECT_EQ(ordersNumbered(QStringLiteral("ÇANKAYA-ZEYNEP-1")), 1);
    proxy->release();
}

// --- Lost connections are opened again --------------------------------------------

TEST_F(Network, AfterAServerRestartTheNextReadAndWriteGoOn)
{
    connection = db::Connection::openPostgreSql(direct, QStringLiteral("net-restart"));
    insertOrder(connection, QStringLiteral("KADIKÖY-AYŞE-1"));
    const quint64 before = connection.generation();
    QString error;
    ASSERT_TRUE(server().restart(&error)) << error.toStdString();

    // The read that finds the session gone is run again on a new one.
    EXPECT_EQ(scalar(connection, QStringLiteral("SELECT count(*) FROM SIPARIS")).toInt(), 1);
    EXPECT_EQ(connection.generation(), before + 1);
    ASSERT_TRUE(server().restart(&error)) << error.toStdString();
    // A write transaction whose start finds it gone starts over: nothing was sent.
    connection.inTransaction([&] { insertOrder(connection, QStringLiteral("KADIKÖY-AYŞE-2")); });
    EXPECT_EQ(ordersNumbered(QStringLiteral("KADIKÖY-AYŞE-2")), 1);
    EXPECT_FALSE(connection.isLost());
}

// Each way a session goes between two actions: the next read works.
TEST_F(Network, ALinkCutOrASessionEndedBetweenActionsIsOpenedAgain)
{
    connection = db::Connection::openPostgreSql(relayed, QStringLiteral("net-cut"));
    const auto sessionPid = [&] { return scalar(connection, QStringLiteral("SELECT pg_backend_pid()")).toInt(); };
    const struct {
        const char* label;
        std::function<void(int pid)> fault;
    } cases[] = {
        {"link cut", [&](int) { proxy->cutNow(); }},
        {"session ended by the server",
         [&](int pid) {
             server().psql(QStringLiteral("postgres"), QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const int pid = sessionPid();
        c.fault(pid);
        QThread::msleep(100);
        EXPECT_EQ(scalar(connection, QStringLiteral("SELECT 6*7")).toInt(), 42);
        EXPECT_NE(sessionPid(), pid);
    }
}

// A link cut while a long answer streams in: the read never ends with the
// rows that came before the cut; it is run again and gives them all.
TEST_F(Network, AReadCutHalfWayThroughItsRowsIsReadAgainWhole)
{
    connection = db::Connection::openPostgreSql(relayed, QStringLiteral("net-rows"));
    db::Query rows(connection, QStringLiteral("SELECT i, repeat('ş', 40) AS METIN FROM generate_series(1, 20000) i"));
    proxy->cutAfterServerBytes(64 * 1024);
    rows.open();
    EXPECT_TRUE(proxy->cutHappened());
    EXPECT_EQ(rows.recordCount(), 20000);
    EXPECT_EQ(rows.valueAt(19999, 0).toInt(), 20000);
}

// Where in a write transaction the link is cut decides what the user is told:
// before the commit nothing is stored; with the commit on the way it may be.
TEST_F(Network, AWriteCutOnItsWayIsReportedNotRepeated)
{
    relayed.sslMode = db::SslMode::Disable; // the relay reads the statements
    // The commit as it travels: the statement's text ends with its NUL (the
    // transaction's BEGIN names READ COMMITTED).
    const QByteArray commit("COMMIT", 7);
    const struct {
        const char* label;
        QByteArray text;
        NetProxy::Cut where;
        bool atCommit;
        int stored;
    } cases[] = {
        {"cut at the order's insert", QByteArray("INSERT INTO SIPARIS"), NetProxy::Cut::BeforeServer, false, 0},
        {"cut before the commit reached the server", commit, NetProxy::Cut::BeforeServer, true, 0},
        {"cut after the commit reached the server", commit, NetProxy::Cut::AfterServerGotIt, true, 1},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        connection = db::Connection::openPostgreSql(relayed, QStringLiteral("net-commit"));
        const QString number = QStringLiteral("KADIKÖY-AYŞE-%1").arg(++n);
        proxy->cutWhenClientSends(c.text, c.where);
        int bodies = 0;
        try {
            connection.inTransaction([&] {
                ++bodies;
                insertOrder(connection, number);
            });
            ADD_FAILURE() << "the cut transaction reported success";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(proxy->cutHappened());
            EXPECT_TRUE(e.isConnectionLost());
            EXPECT_EQ(e.outcomeUnknown(), c.atCommit);
            EXPECT_TRUE(
                e.cause().startsWith(c.atCommit ? QStringLiteral("Sunucu bağlantısı koptu; işlem kaydedilmiş olabilir.")
                                                : QStringLiteral("Sunucu bağlantısı koptu; işlem kaydedilmedi.")))
                << e.cause().toStdString();
        }
        EXPECT_EQ(bodies, 1) << "the write was repeated";
        EXPECT_EQ(ordersNumbered(number), c.stored);
        // The next action finds the connection again.
        db::Query read(connection, QStringLiteral("SELECT count(*) FROM SIPARIS WHERE SIPARISNO=:NO"));
        read.setParam(QStringLiteral("NO"), number);
        read.open();
        EXPECT_EQ(read.value(read.fieldName(0)).toInt(), c.stored);
        connection.remove();
    }
}

// Inside a transaction a lost connection is never opened again under the
// transaction's feet: the body's next statement fails too, and only the next
// action outside it reconnects.
TEST_F(Network, ALostConnectionIsNotReopenedInsideItsTransaction)
{
    connection = db::Connection::openPostgreSql(relayed, QStringLiteral("net-inside"));
    QStringList causes;
    try {
        connection.inTransaction([&] {
            insertOrder(connection, QStringLiteral("KADIKÖY-AYŞE-1"));
            proxy->cutNow();
            QThread::msleep(100);
            for (int i = 0; i < 2; ++i) {
                try {
                    insertOrder(connection, QStringLiteral("KADIKÖY-AYŞE-%1").arg(i + 2));
                } catch (const db::DbError& e) {
                    causes << e.cause();
                }
            }
        });
        ADD_FAILURE() << "committed after the connection was lost";
    } catch (const db::DbError& e) {
        // The body swallowed its errors; no commit is sent on a lost connection.
        EXPECT_FALSE(e.outcomeUnknown());
        EXPECT_TRUE(e.cause().startsWith(QStringLiteral("Sunucu bağlantısı koptu; işlem kaydedilmedi.")))
            << e.cause().toStdString();
    }
    ASSERT_EQ(causes.size(), 2);
    for (const QString& cause : causes)
        EXPECT_TRUE(cause.startsWith(QStringLiteral("Veritabanı sunucusuyla bağlantı kesildi"))) << cause.toStdString();
    EXPECT_EQ(server().psql(direct.database, QStringLiteral("SELECT count(*) FROM SIPARIS")).toInt(), 0);
    EXPECT_EQ(scalar(connection, QStringLiteral("SELECT count(*) FROM SIPARIS")).toInt(), 0);
}

// A server that cannot be reached again: the read fails with the Turkish
// cause, never an empty or English-only text, and works once it answers.
TEST_F(Network, AnUnreachableServerGivesTheTurkishCauseUntilItAnswers)
{
    connection = db::Connection::openPostgreSql(relayed, QStringLiteral("net-gone"));
    proxy->setRefusing(true);
    proxy->cutNow();
    for (int i = 0; i < 2; ++i) {
        try {
            scalar(connection, QStringLiteral("SELECT 1"));
            ADD_FAILURE() << "read through a closed port";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.isConnectionLost());
            EXPECT_TRUE(e.cause().startsWith(QStringLiteral("Veritabanı sunucusuyla bağlantı kesildi")))
                << e.cause().toStdString();
            EXPECT_TRUE(e.userText().startsWith(e.cause()));
        }
    }
    proxy->setRefusing(false);
    EXPECT_EQ(scalar(connection, QStringLiteral("SELECT 6*7")).toInt(), 42);
}

// The relay itself: its delay is added each way and its round trips counted.
TEST_F(Network, TheRelayDelaysEachWayAndCountsRoundTrips)
{
    connection = db::Connection::openPostgreSql(relayed, QStringLiteral("net-delay"));
    proxy->setDelay(30);
    proxy->resetCounts();
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 3; ++i)
        connection.execute(QStringLiteral("SELECT 1"));
    EXPECT_EQ(proxy->roundTrips(), 3);
    EXPECT_GE(clock.elapsed(), 3 * 2 * 30);
    EXPECT_EQ(proxy->connections(), 0);
}
