// The SQL Server path over a far network, through the real FreeTDS and Qt ODBC
// driver to the TDS stand-in: a restarted server, a link cut before or after
// the commit, a stalled link, each ending as on PostgreSQL (the next action
// reconnects; a write is never sent twice; every wait has its bound), and the
// link options the program sets on the driver's socket. The faults are made by
// a relay between the connection and the stand-in (tests/support/NetProxy).
#include "app/ConnectionBootstrap.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "orders/OrderSaving.h"

#include "NetProxy.h"
#include "TdsLoginDouble.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QThread>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#ifdef Q_OS_LINUX
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

using namespace vt;
using vt::test::NetProxy;
using vt::test::TdsLoginDouble;
using Result = TdsLoginDouble::Options::Result;

namespace {

Result lockGranted()
{
    Result r;
    r.match = QStringLiteral("sp_getapplock");
    r.columns = {{QStringLiteral("KILIT"), QStringLiteral("int")}};
    r.rows = {{0}};
    return r;
}

Result oneNumber(const QString& match, int value)
{
    Result r;
    r.match = match;
    r.columns = {{QStringLiteral("N"), QStringLiteral("int not null")}};
    r.rows = {{value}};
    return r;
}

// The statement as it travels: UTF-16 (a batch's text, an RPC's parameter).
QByteArray onTheWire(const QString& text)
{
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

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

class SqlServerNetwork : public ::testing::Test {
protected:
    void start(QList<Result> results)
    {
        results.prepend(lockGranted());
        TdsLoginDouble::Options options;
        options.results = results;
        QString error;
        ASSERT_TRUE(server.start(options, &error)) << error.toStdString();
        proxy = std::make_unique<NetProxy>(QStringLiteral("127.0.0.1"), quint16(server.port()));
        ASSERT_TRUE(proxy->start(&error)) << error.toStdString();
    }
    db::Connection open(bool relayed = true)
    {
        bootstrap::ServerLogin login;
        login.serverIp = QStringLiteral("127.0.0.1");
        login.port = relayed ? proxy->port() : server.port();
        login.user = QStringLiteral("tedarik");
        login.password = QStringLiteral("gizli");
        login.database = QStringLiteral("VELMORA_TEDARIK");
        return bootstrap::openSqlServer(bootstrap::composeAddress(login), login, options,
                                        bootstrap::uniqueConnectionName(QStringLiteral("net")));
    }
    int scalar(const QString& sql)
    {
        db::Query q(connection, sql);
        q.open();
        return q.isEmpty() ? -1 : q.integer(q.fieldName(0));
    }
    // Events of statements whose text has `text`.
    QList<QJsonObject> statements(const QString& text) const
    {
        QList<QJsonObject> out;
        for (const QJsonObject& e : server.events()) {
            const QString all = e.value(QStringLiteral("sql")).toString() + e.value(QStringLiteral("text")).toString();
            if (all.contains(text))
                out << e;
        }
        return out;
    }
    void TearDown() override
    {
        connection.remove();
        proxy.reset();
    }

    TdsLoginDouble server;
    std::unique_ptr<NetProxy> proxy;
    bootstrap::SqlServerOptions options = [] {
        bootstrap::SqlServerOptions o;
        o.loginTimeout = 5;
        return o;
    }();
    db::Connection connection;
};

} // namespace

// The stand-in stopped and started again between two actions: the next read
// opens a new connection and is run on it; a write transaction whose start
// finds the connection gone starts over (nothing of it was sent).
TEST_F(SqlServerNetwork, AfterAServerRestartTheNextReadAndWriteGoOn)
{
    start({oneNumber(QStringLiteral("FROM SIPARIS"), 3)});
    connection = open(false);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(ID) AS N FROM SIPARIS")), 3);
    const quint64 before = connection.generation();
    QString error;
    ASSERT_TRUE(server.restart(&error)) << error.toStdString();

    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(ID) AS N FROM SIPARIS")), 3);
    EXPECT_EQ(connection.generation(), before + 1);
    EXPECT_EQ(server.events(QStringLiteral("login")).size(), 2);

    ASSERT_TRUE(server.restart(&error)) << error.toStdString();
    int bodies = 0;
    connection.inTransaction([&] {
        ++bodies;
        connection.execute(QStringLiteral("UPDATE AYARLAR SET SMSUSER='x'"));
    });
    EXPECT_EQ(bodies, 1);
    EXPECT_EQ(server.events(QStringLiteral("login")).size(), 3);
    ASSERT_EQ(statements(QStringLiteral("UPDATE AYARLAR")).size(), 1);
    EXPECT_NE(statements(QStringLiteral("UPDATE AYARLAR"))[0].value(QStringLiteral("transaction")).toDouble(), 0);
    const QList<QJsonObject> commits = statements(QStringLiteral("COMMIT TRANSACTION"));
    ASSERT_EQ(commits.size(), 1);
    EXPECT_EQ(commits[0].value(QStringLiteral("envchange")).toString().toStdString(), "commit");
    EXPECT_FALSE(connection.isLost());
}

// A server that stays away when the next action needs it: the program's wait
// for it (the "Sunucuya ulaşılamıyor, yeniden deneniyor…" box of the windows)
// probes with connections of its own, each refused in turn, until the server
// answers again; the action then goes on on the reopened connection. "Vazgeç"
// gives the action up with its cause.
TEST_F(SqlServerNetwork, AServerThatStaysAwayIsWaitedForUntilItAnswers)
{
    start({oneNumber(QStringLiteral("FROM SIPARIS"), 3)});
    connection = open();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(ID) AS N FROM SIPARIS")), 3);

    struct Waiting : db::Connection::ReopenObserver {
        std::function<bool(const std::function<void()>&)> wait;
        int refused = 0, reopenedCount = 0;
        bool waitForServer(const std::function<void()>& probe) override { return wait(probe); }
        void reopened() override { ++reopenedCount; }
    } observer;
    observer.wait = [&](const std::function<void()>& probe) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            try {
                probe();
                ADD_FAILURE() << "a probe passed while the server was away";
            } catch (const db::DbError& e) {
                ++observer.refused;
                EXPECT_FALSE(e.message().contains(QStringLiteral("gizli")));
            }
        }
        proxy->setRefusing(false);
        probe();
        return true;
    };
    db::Connection::setReopenObserver(&observer);
    const struct Forget {
        ~Forget() { db::Connection::setReopenObserver(nullptr); }
    } forget;
    proxy->setRefusing(true);
    proxy->cutNow();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(ID) AS N FROM SIPARIS")), 3);
    EXPECT_EQ(observer.refused, 3);
    EXPECT_EQ(observer.reopenedCount, 1);

    // Given up: the action fails with its cause, the next one reconnects.
    observer.wait = [](const std::function<void()>&) { return false; };
    proxy->setRefusing(true);
    proxy->cutNow();
    try {
        scalar(QStringLiteral("SELECT COUNT(ID) AS N FROM SIPARIS"));
        ADD_FAILURE() << "a read went on without its server";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.isCancelled());
        EXPECT_FALSE(e.cause().isEmpty());
    }
    proxy->setRefusing(false);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(ID) AS N FROM SIPARIS")), 3);
}

// Where in a write transaction the link is cut decides what the user is told:
// before the commit nothing is stored; with the commit on its way it may be.
// The write is never sent again, and the next action reconnects.
TEST_F(SqlServerNetwork, AWriteCutOnItsWayIsReportedNotRepeated)
{
    start({oneNumber(QStringLiteral("SELECT 6*7"), 42)});
    const struct {
        const char* label;
        QString text;
        NetProxy::Cut where;
        bool atCommit;
        bool committed; // the stand-in got the commit
    } cases[] = {
        {"cut at the update", QStringLiteral("UPDATE AYARLAR"), NetProxy::Cut::BeforeServer, false, false},
        {"cut before the commit reached the server", QStringLiteral("COMMIT TRANSACTION"), NetProxy::Cut::BeforeServer,
         true, false},
        {"cut after the commit reached the server", QStringLiteral("COMMIT TRANSACTION"),
         NetProxy::Cut::AfterServerGotIt, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        connection = open();
        const qsizetype commitsBefore = statements(QStringLiteral("COMMIT TRANSACTION")).size();
        proxy->cutWhenClientSends(onTheWire(c.text), c.where);
        int bodies = 0;
        try {
            connection.inTransaction([&] {
                ++bodies;
                connection.execute(QStringLiteral("UPDATE AYARLAR SET SMSUSER='x'"));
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
        // The client's side is cut at once; the stand-in notes the commit it got meanwhile.
        QElapsedTimer clock;
        clock.start();
        while (c.committed && statements(QStringLiteral("COMMIT TRANSACTION")).size() == commitsBefore
               && clock.elapsed() < 10000)
            QThread::msleep(20);
        EXPECT_EQ(statements(QStringLiteral("COMMIT TRANSACTION")).size() - commitsBefore, c.committed ? 1 : 0);
        EXPECT_EQ(scalar(QStringLiteral("SELECT 6*7 AS N")), 42);
        connection.remove();
    }
}

// A save whose commit reached the server but whose answer was lost is sent
// once more on a new connection (as the order window does); it finds its order
// under the save key and writes over it: one INSERT INTO SIPARIS in all.
TEST_F(SqlServerNetwork, ASaveRepeatedAfterALostCommitFindsItsOrderByItsKey)
{
    const QString key = orders::NewSaveKey();
    Result columns;
    columns.match = QStringLiteral("sp_columns");
    const QString name = QStringLiteral("nvarchar(128)");
    columns.columns = {{QStringLiteral("TABLE_QUALIFIER"), name},
                       {QStringLiteral("TABLE_OWNER"), name},
                       {QStringLiteral("TABLE_NAME"), name},
                       {QStringLiteral("COLUMN_NAME"), name},
                       {QStringLiteral("DATA_TYPE"), QStringLiteral("smallint")}};
    for (const char* column :
         {"ID", "SUBEID", "TARIH", "TEKRARSAYI", "NOTLAR", "ISLENDI", "SIPARISNO", "KAYDEDEN", "KAYITANAHTARI"})
        columns.rows.append({QStringLiteral("VELMORA_TEDARIK"), QStringLiteral("dbo"), QStringLiteral("SIPARIS"),
                             QString::fromLatin1(column), 4});
    // The number check with the save key's lookup: nothing stored at first,
    // then the order the lost attempt stored.
    const QList<QPair<QString, QString>> factColumns = {{QStringLiteral("NOKULLANIMDA"), QStringLiteral("int")},
                                                        {QStringLiteral("SUBEID"), QStringLiteral("int")},
                                                        {QStringLiteral("KAYITLI"), QStringLiteral("int")}};
    Result firstFacts;
    firstFacts.match = QStringLiteral("AS NOKULLANIMDA");
    firstFacts.columns = factColumns;
    firstFacts.rows = {{0, 1, QVariant()}};
    firstFacts.times = 1;
    Result laterFacts = firstFacts;
    laterFacts.rows = {{0, 1, 41}};
    laterFacts.times = 0;
    Result identity;
    identity.match = QStringLiteral("SCOPE_IDENTITY()");
    identity.columns = {{QString(), QStringLiteral("numeric(38,0)")}};
    identity.rows = {{QStringLiteral("41")}};
    Result stored;
    stored.match = QStringLiteral("FROM SIPHAR WHERE SIPARISID");
    stored.columns = {{QStringLiteral("ID"), QStringLiteral("@SIPHAR")},
                      {QStringLiteral("URUNID"), QStringLiteral("@SIPHAR")},
                      {QStringLiteral("MIKTAR"), QStringLiteral("@SIPHAR")},
                      {QStringLiteral("TED_ID"), QStringLiteral("@SIPHAR")},
                      {QStringLiteral("DURUM"), QStringLiteral("@SIPHAR")}};
    stored.rows = {{501, 7, 2.5, 3, false}};
    start({columns, firstFacts, laterFacts, identity, stored});
    connection = open();

    orders::OrderDraft order;
    order.number = QStringLiteral("KADIKÖY-AYŞE-1");
    order.date = QDateTime(QDate(2026, 12, 18), QTime(9, 30));
    order.branchName = QStringLiteral("KADIKÖY");
    order.savedBy = QStringLiteral("AYŞE");
    order.saveKey = key;
    order.lines = {orders::OrderLineDraft{}};
    order.lines[0].productId = 7;
    order.lines[0].quantity = 2.5;
    order.lines[0].supplierId = 3;

    proxy->cutWhenClientSends(onTheWire(QStringLiteral("COMMIT TRANSACTION")), NetProxy::Cut::AfterServerGotIt);
    try {
        orders::StoreOrder(connection, order, codes::RoleAdministrator, QTime(), {});
        ADD_FAILURE() << "the cut save reported success";
    } catch (const db::DbError& e) {
        ASSERT_TRUE(e.isConnectionLost());
        EXPECT_TRUE(e.outcomeUnknown());
    }
    const orders::SaveResult again = orders::StoreOrder(connection, order, codes::RoleAdministrator, QTime(), {});
    EXPECT_EQ(again.status, orders::SaveStatus::Saved);
    EXPECT_TRUE(again.foundStored);
    EXPECT_EQ(again.orderId, 41);
    EXPECT_EQ(statements(QStringLiteral("INSERT INTO SIPARIS")).size(), 1) << "the order was stored twice";
    EXPECT_EQ(statements(QStringLiteral("INSERT INTO SIPHAR")).size(), 1) << "its lines were stored twice";
    // The key travelled with both attempts' checks.
    int keyed = 0;
    for (const QJsonObject& e : statements(QStringLiteral("AS NOKULLANIMDA")))
        keyed += e.value(QStringLiteral("text")).toString().contains(key) ? 1 : 0;
    EXPECT_GE(keyed, 2);
}

// A link that stops passing anything (a VPN stall) while a read waits for its
// answer: the driver's statement time-out ends the wait (the cancel it sends
// cannot pass either, so the connection is given up), with the Turkish cause;
// once the link flows the next action reconnects.
TEST_F(SqlServerNetwork, AReadOnAStalledLinkEndsAtItsBound)
{
    start({oneNumber(QStringLiteral("SELECT 6*7"), 42)});
    options.statementTimeout = 1;
    connection = open();
    EXPECT_EQ(scalar(QStringLiteral("SELECT 6*7 AS N")), 42);
    proxy->hold();
    {
        const HoldGuard guard(*proxy, 60000);
        try {
            scalar(QStringLiteral("SELECT 6*7 AS N"));
            ADD_FAILURE() << "the read returned through a held link";
        } catch (const db::DbError& e) {
            EXPECT_FALSE(e.cause().isEmpty());
            EXPECT_FALSE(e.userText().isEmpty());
            EXPECT_TRUE(e.isConnectionLost()) << e.message().toStdString() << " / " << e.cause().toStdString();
        }
        EXPECT_FALSE(guard.fired()) << "only the guard ended the wait";
    }
    proxy->release();
    EXPECT_EQ(scalar(QStringLiteral("SELECT 6*7 AS N")), 42);
}

// A server busy with a statement past SqlStatementTimeout: the driver cancels
// it at the bound, the action fails with its Turkish cause, and the
// connection, which the server answered, goes on without a new login.
TEST_F(SqlServerNetwork, AStatementTheServerTakesTooLongOverIsCancelledAtItsBound)
{
    Result slow = oneNumber(QStringLiteral("FROM ILETIMKILIT"), 1);
    slow.delayMs = 4000;
    start({slow, oneNumber(QStringLiteral("SELECT 6*7"), 42)});
    options.statementTimeout = 1;
    connection = open();
    try {
        scalar(QStringLiteral("SELECT COUNT(*) AS N FROM ILETIMKILIT"));
        ADD_FAILURE() << "the slow statement was not given up";
    } catch (const db::DbError& e) {
        EXPECT_FALSE(e.cause().isEmpty());
        EXPECT_TRUE(e.message().contains(QStringLiteral("Timeout expired"))) << e.message().toStdString();
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT 6*7 AS N")), 42);
    EXPECT_EQ(server.events(QStringLiteral("login")).size(), 1);
}

// A write transaction whose link stalls after it took the program's write
// lock: its statement gives up at the bound, the user is told nothing was
// stored, no commit is sent, and the next action reconnects.
TEST_F(SqlServerNetwork, AWriteOnAStalledLinkEndsAtItsBoundUnstored)
{
    start({oneNumber(QStringLiteral("SELECT 6*7"), 42)});
    options.statementTimeout = 1;
    connection = open();
    {
        const HoldGuard guard(*proxy, 60000);
        try {
            connection.inTransaction([&] {
                connection.execute(QStringLiteral("UPDATE AYARLAR SET SMSUSER='x'"));
                proxy->hold();
                connection.execute(QStringLiteral("UPDATE AYARLAR SET SMSUSER='y'"));
            });
            ADD_FAILURE() << "the transaction ended through a held link";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.isConnectionLost());
            EXPECT_FALSE(e.outcomeUnknown());
            EXPECT_EQ(e.cause(),
                      QStringLiteral("Sunucu bağlantısı koptu; işlem kaydedilmedi. Bilgileriniz ekranda "
                                     "duruyor; bağlantı yeniden kurulunca yeniden kaydedin."));
        }
        EXPECT_FALSE(guard.fired()) << "only the guard ended the wait";
    }
    proxy->release();
    EXPECT_TRUE(statements(QStringLiteral("COMMIT TRANSACTION")).isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT 6*7 AS N")), 42);
}

#ifdef Q_OS_LINUX
// The driver's socket gets the program's keepalives and bound on unacknowledged
// data, on the first connection and again on the one a reconnect opens.
TEST_F(SqlServerNetwork, TheLinkGetsKeepalivesAndABoundAfterEachConnect)
{
    start({oneNumber(QStringLiteral("SELECT 6*7"), 42)});
    options.statementTimeout = 7;
    const auto linksToProxy = [&] {
        QList<QList<int>> out;
        for (const QString& name : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System)) {
            const int fd = name.toInt();
            sockaddr_in peer{};
            socklen_t length = sizeof(peer);
            if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0 || peer.sin_family != AF_INET
                || ntohs(peer.sin_port) != proxy->port())
                continue;
            QList<int> values;
            const std::pair<int, int> settings[] = {{SOL_SOCKET, SO_KEEPALIVE},
                                                    {IPPROTO_TCP, TCP_KEEPIDLE},
                                                    {IPPROTO_TCP, TCP_KEEPINTVL},
                                                    {IPPROTO_TCP, TCP_KEEPCNT},
                                                    {IPPROTO_TCP, TCP_USER_TIMEOUT}};
            for (const auto& [level, option] : settings) {
                int value = -1;
                socklen_t size = sizeof(value);
                ::getsockopt(fd, level, option, &value, &size);
                values << value;
            }
            out << values;
        }
        return out;
    };
    const QList<int> expected{1, 15, 5, 3, 12000};
    connection = open();
    QList<QList<int>> links = linksToProxy();
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links[0], expected);
    proxy->cutNow();
    EXPECT_EQ(scalar(QStringLiteral("SELECT 6*7 AS N")), 42);
    links = linksToProxy();
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links[0], expected) << "the reconnected link";
}
#endif
