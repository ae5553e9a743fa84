#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QThread;

namespace vt::db {
struct PostgreSqlServer;
}

namespace vt::test {

class NetRelay;

// A TCP relay on a loopback port between the program and a real server (the
// test PostgreSQL, the TDS stand-in), to make the faults of a far network:
//
//     NetProxy proxy(QStringLiteral("127.0.0.1"), server->port());
//     ASSERT_TRUE(proxy.start(&error)) << error;
//     settings.port = proxy.port();          // the program connects here
//     proxy.setDelay(40);                    // +40 ms each way
//     proxy.cutWhenClientSends("COMMIT", NetProxy::Cut::AfterServerGotIt);
//     proxy.hold();  ...  proxy.release();   // a stalled link, then flowing again
//
// It relays on a thread of its own, so a test's blocking database call on the
// main thread is relayed meanwhile; every member may be called from any thread
// and takes effect before it returns. A cut aborts both sides of every open link
// (the client sees a reset); new connections are relayed as before.
class NetProxy {
public:
    NetProxy(const QString& targetHost, quint16 targetPort);
    ~NetProxy();
    NetProxy(const NetProxy&) = delete;
    NetProxy& operator=(const NetProxy&) = delete;

    // Starts listening on 127.0.0.1 (a free port); false with `error` set otherwise.
    bool start(QString* error = nullptr);
    quint16 port() const { return m_port; }

    // Every chunk waits this long before it is passed on, in each direction
    // (order kept). 0: passed on at once.
    void setDelay(int ms);

    // Aborts every open link now.
    void cutNow();
    // Passes on the next `n` bytes from the client (or from the server), then
    // aborts every open link.
    void cutAfterClientBytes(qint64 n);
    void cutAfterServerBytes(qint64 n);
    // When `text` passes from a client (also across chunks): with BeforeServer
    // the chunk that completes it is not passed on and every link is aborted;
    // with AfterServerGotIt the chunk reaches the server, the client's side is
    // aborted at once, and the server's side once the server has answered (so
    // the server has acted on it; its answer is lost). Plain links only: the
    // text of a TLS link cannot be seen.
    enum class Cut { BeforeServer, AfterServerGotIt };
    void cutWhenClientSends(const QByteArray& text, Cut where);
    // Whether an armed cut (bytes or text) has happened since it was armed.
    bool cutHappened() const;

    // Stops passing anything on, in both directions and on new links too,
    // without closing: a stalled link. What arrives meanwhile is kept and
    // passed on after release().
    void hold();
    void release();

    // While refusing, the port is closed (a connect is refused, as by a host
    // whose server is down); open links stay. false: listens on the same port again.
    void setRefusing(bool refusing);

    // Round trips: client-to-server bursts answered by the server, counted over
    // every link (a TLS handshake's exchanges count too). Links accepted.
    int roundTrips() const;
    int connections() const;
    void resetCounts();

private:
    std::unique_ptr<QThread> m_thread;
    NetRelay* m_relay = nullptr; // lives in m_thread
    QString m_host;
    quint16 m_targetPort = 0;
    quint16 m_port = 0;
};

// Writes a workstation's settings file for `target` reached through a relay
// on `relayPort` (plain link: the relay cannot speak TLS for the server), the
// log in `logFolder`.
void writeRelaySettings(const QString& file, const db::PostgreSqlServer& target, quint16 relayPort,
                        const QString& logFolder);

} // namespace vt::test
