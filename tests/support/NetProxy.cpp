/*
 * Relays TCP connections from a loopback port to one target server and bends the traffic on the
 * way: delay, stall, cut or refusal. NetProxy is the outer handle; its control calls run inside
 * the relay's thread and block until done, so the relay's lists and buffers need no lock, while
 * the counters and the cut flag are atomics read directly. Received bytes pass the armed cuts
 * first, then queue() stamps them with a due time and pump() writes them out. start() must come
 * before the control calls, which would deadlock if made from the relay's own thread.
 */
#include "NetProxy.h"

#include "db/Connection.h"
#include "db/LocalSettings.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <deque>
#include <list>

namespace vt::test {

namespace {

// Chunks on their way in one direction, each with the time it may go.
struct Outgoing {
    // Due times are milliseconds on the relay's clock. Only the front entry's time is looked at,
    // so an entry with an earlier time still waits for those before it.
    std::deque<std::pair<qint64, QByteArray>> due;
    // Bytes that came in during hold(); they have no due time until release() gives them one as a
    // single chunk.
    QByteArray held;
};

} // namespace

// Owns the listener and both sockets of every link, and works in the thread it was moved to.
// Handlers find their link by socket pointer, so a late signal or timer for a dropped link finds
// nothing and does no harm.
class NetRelay : public QObject {
public:
    NetRelay(QString host, quint16 port) : m_host(std::move(host)), m_targetPort(port) { m_clock.start(); }

    ~NetRelay() override
    {
        for (Link& link : m_links)
            closeLink(link);
    }

    // Has to run in the relay's thread, because the listener is created here and belongs to the
    // thread that creates it. The first call asks for port 0, which lets the system choose; the
    // chosen number is kept so that setRefusing(false) can open the same one. `error` must not be
    // null.
    bool listen(QString* error)
    {
        m_listener = new QTcpServer(this);
        QObject::connect(m_listener, &QTcpServer::newConnection, this, [this] { accept(); });
        if (!m_listener->listen(QHostAddress::LocalHost, m_port)) {
            *error = m_listener->errorString();
            return false;
        }
        m_port = m_listener->serverPort();
        return true;
    }
    quint16 port() const { return m_port; }

    // Applies to chunks queued from now on. With 40 ms, a chunk queued at 100 is due at 140; after
    // setDelay(0), one queued at 110 is due at 110 but still leaves behind the first.
    void setDelay(int ms) { m_delayMs = qMax(0, ms); }

    void cutAll()
    {
        for (Link& link : m_links)
            closeLink(link);
        m_links.clear();
    }

    // The count is shared by all links, and -1 means not armed. With n = 0 the next chunk from a
    // client triggers the cut and none of it is passed on.
    void armClientBytes(qint64 n)
    {
        disarm();
        m_clientBytesLeft = qMax<qint64>(0, n);
    }
    void armServerBytes(qint64 n)
    {
        disarm();
        m_serverBytesLeft = qMax<qint64>(0, n);
    }
    void armText(const QByteArray& text, NetProxy::Cut where)
    {
        disarm();
        m_text = text;
        m_textCut = where;
    }

    void hold() { m_holding = true; }
    void release()
    {
        // Cleared first, so that bytes arriving from here on are queued normally again.
        m_holding = false;
        for (auto it = m_links.begin(); it != m_links.end();) {
            Link& link = *it;
            if (!link.client || !link.server) {
                // One side went while the link was held: now the other learns it.
                if (link.client) {
                    // Written and flushed before closeLink(), whose abort() throws away whatever
                    // is still in the socket's buffer.
                    link.client->write(link.toClient.held);
                    link.client->flush();
                }
                closeLink(link);
                it = m_links.erase(it);
                continue;
            }
            // The delay counts from the release, not from the arrival: with 40 ms and a release at
            // 500, the held bytes are due at 540, behind chunks queued before the hold.
            for (Outgoing* out : {&link.toServer, &link.toClient}) {
                if (!out->held.isEmpty())
                    out->due.emplace_back(m_clock.elapsed() + m_delayMs, std::exchange(out->held, {}));
            }
            pump(link);
            ++it;
        }
    }

    void setRefusing(bool refusing)
    {
        if (refusing) {
            m_listener->close();
            return;
        }
        if (!m_listener->isListening() && !m_listener->listen(QHostAddress::LocalHost, m_port))
            qWarning("NetProxy: cannot listen on port %d again: %s", m_port, qPrintable(m_listener->errorString()));
    }

    // Atomic because NetProxy reads them, and resets the two counters, from the caller's thread
    // without a call into the relay.
    std::atomic<int> roundTrips{0};
    std::atomic<int> connections{0};
    std::atomic<bool> cutHappened{false};

private:
    struct Link {
        // These turn null when a socket is deleted; code that takes one side away also nulls it by
        // hand, since deleteLater() acts later.
        QPointer<QTcpSocket> client, server;
        Outgoing toServer, toClient;
        QByteArray clientTail; // the end of what the client sent, for a text split between chunks
        // Set by client bytes and cleared by the first server chunk after them, so three client
        // chunks answered by two server chunks make one round trip.
        bool clientSpoke = false;
        bool answerLost = false; // the server's next answer is dropped and its side closed
        bool serverConnected = false;
    };

    // Each arming starts here, so at most one kind of cut is armed and cutHappened speaks of the
    // latest one.
    void disarm()
    {
        m_clientBytesLeft = m_serverBytesLeft = -1;
        m_text.clear();
        cutHappened = false;
    }

    void accept()
    {
        // One signal may stand for several waiting connections, hence the loop.
        while (QTcpSocket* client = m_listener->nextPendingConnection()) {
            ++connections;
            m_links.emplace_back();
            Link& link = m_links.back();
            link.client = client;
            link.server = new QTcpSocket(this);
            // The listener is the parent of sockets it hands out; the relay takes them over so
            // that both sides of a link have the same owner.
            client->setParent(this);
            QTcpSocket* server = link.server;
            QObject::connect(client, &QTcpSocket::readyRead, this, [this, client] { fromClient(client); });
            QObject::connect(server, &QTcpSocket::readyRead, this, [this, server] { fromServer(server); });
            // A client may talk before the server side is connected. pump() leaves those chunks
            // queued and sets no timer for them, so this call is what gets them moving.
            QObject::connect(server, &QTcpSocket::connected, this, [this, server] {
                if (Link* l = linkOf(server)) {
                    l->serverConnected = true;
                    pump(*l);
                }
            });
            // Either side gone: the other one goes too, as across a real link.
            QObject::connect(client, &QTcpSocket::disconnected, this, [this, client] { dropLinkOf(client); });
            QObject::connect(server, &QTcpSocket::disconnected, this, [this, server] { dropLinkOf(server); });
            // A failed connect reports an error but no disconnected(), so without this the client
            // would stay open with nobody behind it. When both signals come, the second finds no
            // link.
            QObject::connect(server, &QTcpSocket::errorOccurred, this,
                             [this, server](QAbstractSocket::SocketError) { dropLinkOf(server); });
            server->connectToHost(m_host, m_targetPort);
        }
    }

    Link* linkOf(const QTcpSocket* socket)
    {
        for (Link& link : m_links) {
            if (link.client == socket || link.server == socket)
                return &link;
        }
        return nullptr;
    }

    // Ends the link of a socket that closed or failed. If the client went, the server side is
    // aborted at once; if the server went, the client first gets what is still queued for it and
    // then an orderly close. During a hold the surviving side is left open and release() finishes
    // the job.
    void dropLinkOf(const QTcpSocket* socket)
    {
        for (auto it = m_links.begin(); it != m_links.end(); ++it) {
            if (it->client != socket && it->server != socket)
                continue;
            if (m_holding) {
                // A stalled link passes no close either: the other side learns
                // of it after release().
                QPointer<QTcpSocket>& gone = it->client == socket ? it->client : it->server;
                // Signals are cut before abort(), which would otherwise report disconnected() and
                // enter this method again.
                gone->disconnect();
                gone->abort();
                gone->deleteLater();
                gone = nullptr;
                if (!it->client && !it->server)
                    m_links.erase(it);
                return;
            }
            // What the server said last still reaches the client (its refusal, a
            // shutdown notice) unless the link is held or cut.
            if (it->server == socket && it->client && !m_holding && !it->answerLost) {
                // Read through fromServer(), so these last bytes count for round trips and armed
                // cuts like others.
                if (it->server->bytesAvailable() > 0)
                    fromServer(it->server);
                flushNow(*it);
                // The client is taken out of the link so that closeLink() cannot abort it.
                // disconnectFromHost() lets pending bytes go out first, and the socket deletes
                // itself after that; the connection to deleteLater is made beforehand because the
                // close may complete at once.
                QTcpSocket* client = it->client;
                client->disconnect();
                QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
                client->disconnectFromHost();
                it->client = nullptr;
            }
            closeLink(*it);
            m_links.erase(it);
            return;
        }
    }

    void flushNow(Link& link)
    {
        while (!link.toClient.due.empty() && link.client) {
            link.client->write(link.toClient.due.front().second);
            link.toClient.due.pop_front();
        }
        if (link.client)
            link.client->flush();
    }

    // Aborts both sides without running their handlers: a disconnected() signal would reach
    // dropLinkOf() and erase from m_links while callers walk it. Erasing the entry is left to the
    // caller.
    static void closeLink(Link& link)
    {
        for (QTcpSocket* s : {link.client.data(), link.server.data()}) {
            if (!s)
                continue;
            s->disconnect();
            s->abort();
            s->deleteLater();
        }
        link.client = nullptr;
        link.server = nullptr;
    }

    void cutEveryLink()
    {
        // Flag and disarming take effect at once, so one arming gives one cut even if more bytes
        // arrive before the sockets are aborted.
        cutHappened = true;
        m_clientBytesLeft = m_serverBytesLeft = -1;
        m_text.clear();
        // Aborted from the event loop: the caller may still hold one of the links.
        QTimer::singleShot(0, this, [this] { cutAll(); });
    }

    void queue(Link& link, Outgoing& out, QByteArray bytes)
    {
        if (bytes.isEmpty())
            return;
        if (m_holding)
            out.held += bytes;
        else
            out.due.emplace_back(m_clock.elapsed() + m_delayMs, std::move(bytes));
    }

    void fromClient(QTcpSocket* client)
    {
        Link* link = linkOf(client);
        if (!link)
            return;
        QByteArray bytes = client->readAll();
        if (bytes.isEmpty())
            return;
        link->clientSpoke = true;
        if (m_clientBytesLeft >= 0) {
            // With 10 bytes left, a chunk of 6 passes whole and leaves 4; of a following chunk of
            // 9, the first 4 are sent and the other 5 dropped with the link.
            const qint64 pass = qMin<qint64>(m_clientBytesLeft, bytes.size());
            m_clientBytesLeft -= pass;
            if (m_clientBytesLeft == 0) {
                link->toServer.due.emplace_back(0, bytes.left(pass));
                // Writes and flushes immediately, since the cut that follows aborts the sockets
                // and would lose buffered bytes.
                pump(*link, true);
                cutEveryLink();
                return;
            }
        }
        if (!m_text.isEmpty()) {
            const QByteArray seen = link->clientTail + bytes;
            // One byte less than the text is kept, enough to find a split match but not the same
            // match twice. For COMMIT, the chunks "xxCOM" and "MIT;" leave a tail of "xxCOM" and
            // are then seen as "xxCOMMIT;".
            link->clientTail = seen.right(m_text.size() - 1);
            if (seen.contains(m_text)) {
                if (m_textCut == NetProxy::Cut::BeforeServer) {
                    cutEveryLink();
                    return;
                }
                // Unlike the other cuts, this one ends only the link that sent the text. The
                // server side stays open until it answers, which fromServer() takes as the sign to
                // drop it.
                cutHappened = true;
                m_text.clear();
                link->answerLost = true;
                link->toServer.due.emplace_back(0, bytes);
                pump(*link, true);
                if (link->client) {
                    link->client->disconnect();
                    link->client->abort();
                    link->client->deleteLater();
                    link->client = nullptr;
                }
                // A server that never answers must not keep the link for ever.
                QPointer<QTcpSocket> server = link->server;
                QTimer::singleShot(5000, this, [this, server] {
                    if (server)
                        dropLinkOf(server);
                });
                return;
            }
        }
        queue(*link, link->toServer, std::move(bytes));
        pump(*link);
    }

    void fromServer(QTcpSocket* server)
    {
        Link* link = linkOf(server);
        if (!link)
            return;
        QByteArray bytes = server->readAll();
        if (bytes.isEmpty())
            return;
        if (link->answerLost) {
            // The bytes just read are discarded here. The link has no client any more, so
            // dropLinkOf() merely closes the server side.
            QTimer::singleShot(0, this, [this, server] { dropLinkOf(server); });
            return;
        }
        if (link->clientSpoke) {
            link->clientSpoke = false;
            ++roundTrips;
        }
        if (m_serverBytesLeft >= 0) {
            const qint64 pass = qMin<qint64>(m_serverBytesLeft, bytes.size());
            m_serverBytesLeft -= pass;
            if (m_serverBytesLeft == 0) {
                link->toClient.due.emplace_back(0, bytes.left(pass));
                pump(*link, true);
                cutEveryLink();
                return;
            }
        }
        queue(*link, link->toClient, std::move(bytes));
        pump(*link);
    }

    // Passes on what is due in both directions and waits for the rest; `now`
    // writes everything queued regardless of its time.
    void pump(Link& link, bool now = false)
    {
        const qint64 t = m_clock.elapsed();
        qint64 next = -1;
        // Sends from the front while chunks are due and notes the earliest time still waiting. At
        // t = 100 with fronts due at 130 and 115, the timer is set for 15 ms, and the pump it
        // triggers sets the next one for 130.
        const auto send = [&](Outgoing& out, QTcpSocket* to, bool ready) {
            while (!out.due.empty() && to && ready && (now || out.due.front().first <= t)) {
                to->write(out.due.front().second);
                out.due.pop_front();
            }
            if (to && ready && now)
                to->flush();
            if (!out.due.empty() && ready && (next < 0 || out.due.front().first < next))
                next = out.due.front().first;
        };
        send(link.toServer, link.server, link.serverConnected);
        send(link.toClient, link.client, true);
        if (next >= 0) {
            // The timer keeps a socket rather than the link, which may be erased before it fires.
            // A timer that comes early or finds nothing due is harmless, as pump() checks the
            // times again.
            QPointer<QTcpSocket> key = link.client ? link.client : link.server;
            QTimer::singleShot(int(qMax<qint64>(0, next - t)), this, [this, key] {
                if (Link* l = key ? linkOf(key) : nullptr)
                    pump(*l);
            });
        }
    }

    QString m_host;
    quint16 m_targetPort;
    quint16 m_port = 0;
    QTcpServer* m_listener = nullptr;
    // A list, so that references to a link survive when others are added or erased.
    std::list<Link> m_links;
    QElapsedTimer m_clock;
    int m_delayMs = 0;
    bool m_holding = false;
    qint64 m_clientBytesLeft = -1;
    qint64 m_serverBytesLeft = -1;
    QByteArray m_text;
    NetProxy::Cut m_textCut = NetProxy::Cut::BeforeServer;
};

NetProxy::NetProxy(const QString& targetHost, quint16 targetPort) : m_host(targetHost), m_targetPort(targetPort)
{ }

NetProxy::~NetProxy()
{
    if (!m_thread)
        return;
    // The relay's sockets and timers belong to its thread, so it is deleted there, and the
    // blocking call makes sure that is done before the event loop is told to quit.
    QMetaObject::invokeMethod(
        m_relay, [this] { delete m_relay; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
}

bool NetProxy::start(QString* error)
{
    m_thread = std::make_unique<QThread>();
    m_thread->setObjectName(QStringLiteral("NetProxy"));
    // Created without a parent, as an object with one cannot be moved to another thread.
    m_relay = new NetRelay(m_host, m_targetPort);
    m_relay->moveToThread(m_thread.get());
    m_thread->start();
    bool ok = false;
    QString why;
    // m_port is written in the relay's thread while the caller is blocked, so it can be read
    // afterwards without a lock. If listening fails it stays 0, and the destructor still ends the
    // thread.
    QMetaObject::invokeMethod(
        m_relay,
        [&] {
            ok = m_relay->listen(&why);
            m_port = m_relay->port();
        },
        Qt::BlockingQueuedConnection);
    if (!ok && error)
        *error = QStringLiteral("NetProxy cannot listen: ") + why;
    return ok;
}

namespace {
// Runs `f` in the relay's thread and returns when it has finished, which is why lambdas may refer
// to the caller's data.
template <class F> void inRelay(NetRelay* relay, F&& f)
{
    QMetaObject::invokeMethod(relay, std::forward<F>(f), Qt::BlockingQueuedConnection);
}
} // namespace

void NetProxy::setDelay(int ms)
{
    inRelay(m_relay, [this, ms] { m_relay->setDelay(ms); });
}

// Leaves an armed cut armed and does not set cutHappened().
void NetProxy::cutNow()
{
    inRelay(m_relay, [this] { m_relay->cutAll(); });
}

void NetProxy::cutAfterClientBytes(qint64 n)
{
    inRelay(m_relay, [this, n] { m_relay->armClientBytes(n); });
}

void NetProxy::cutAfterServerBytes(qint64 n)
{
    inRelay(m_relay, [this, n] { m_relay->armServerBytes(n); });
}

void NetProxy::cutWhenClientSends(const QByteArray& text, Cut where)
{
    inRelay(m_relay, [this, text, where] { m_relay->armText(text, where); });
}

bool NetProxy::cutHappened() const
{
    return m_relay->cutHappened.load();
}

void NetProxy::hold()
{
    inRelay(m_relay, [this] { m_relay->hold(); });
}

void NetProxy::release()
{
    inRelay(m_relay, [this] { m_relay->release(); });
}

void NetProxy::setRefusing(bool refusing)
{
    inRelay(m_relay, [this, refusing] { m_relay->setRefusing(refusing); });
}

int NetProxy::roundTrips() const
{
    return m_relay->roundTrips.load();
}

int NetProxy::connections() const
{
    return m_relay->connections.load();
}

void NetProxy::resetCounts()
{
    // A request already sent but not yet answered is counted after the reset, when its answer
    // arrives.
    m_relay->roundTrips = 0;
    m_relay->connections = 0;
}

void writeRelaySettings(const QString& file, const db::PostgreSqlServer& target, quint16 relayPort,
                        const QString& logFolder)
{
    LocalSettings settings(file);
    settings.setValue(QStringLiteral("ServerType"), QStringLiteral("PostgreSQL"));
    // The host is the target's but the port is the relay's, which listens on loopback alone, so
    // target.host has to lead to this machine.
    settings.setValue(QStringLiteral("ServerHost"), target.host);
    settings.setValue(QStringLiteral("ServerPort"), relayPort);
    settings.setValue(QStringLiteral("ServerDatabase"), target.database);
    settings.setValue(QStringLiteral("ServerUser"), target.user);
    settings.setValue(QStringLiteral("ServerPassword"), target.password);
    settings.setValue(QStringLiteral("ServerSslMode"), QStringLiteral("disable"));
    settings.setValue(QStringLiteral("LogDirectory"), logFolder);
}

} // namespace vt::test
