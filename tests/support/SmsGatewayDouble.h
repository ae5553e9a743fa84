#pragma once

// A stand-in for the SMS gateway: a small HTTP server on a loopback port,
// served from a thread of its own (each connection on a thread of its own, so
// that several clients can be served at once), that records every request and
// answers each with the reply scripted for its content or the next scripted
// reply.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace vt::test {

struct RecordedRequest {
    QByteArray method;
    QByteArray target; // path and query as sent
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The first header of that name (case-insensitive), null when absent.
    QByteArray header(const QByteArray& name) const;
};

struct ScriptedReply {
    int status = 200;
    QByteArray contentType = "text/xml; charset=utf-8";
    QByteArray body;
    // Read the request and never answer (the connection stays open until the
    // double stops).
    bool silent = false;
    // Answer only after this long (a slow gateway).
    int delayMs = 0;

    static ScriptedReply xml(const QByteArray& body, int status = 200);
    static ScriptedReply plain(const QByteArray& body, int status = 200);
    static ScriptedReply never();
};

class SmsGatewayDouble {
public:
    static constexpr const char* servicePath = "/Service/DeSMSService.asmx";

    SmsGatewayDouble();
    ~SmsGatewayDouble();
    SmsGatewayDouble(const SmsGatewayDouble&) = delete;
    SmsGatewayDouble& operator=(const SmsGatewayDouble&) = delete;

    quint16 port() const { return m_port; }
    // http://127.0.0.1:<port> followed by the path (the service's by default).
    QString url(const QString& pathAndQuery = QString::fromLatin1(servicePath)) const;

    // Replies are used in order; when none is left the default one answers.
    void enqueue(const ScriptedReply& reply);
    void setDefaultReply(const ScriptedReply& reply);
    // Every request whose body contains `text` (a recipient's number) gets
    // this reply, before the queue is asked.
    void replyFor(const QByteArray& text, const ScriptedReply& reply);
    // Every reply waits this long first (on top of its own delay).
    void setDelayMs(int ms) { m_delayMs = ms; }
    QList<RecordedRequest> requests() const;

    // A SOAP 1.1 envelope around the given body content.
    static QByteArray envelope(const QByteArray& bodyContent);
    // The reply of an operation: <op>Response in the namespace wrapping
    // <op>Result with the given members.
    static QByteArray operationReply(const QString& serviceNamespace, const QString& operation,
                                     const QByteArray& resultMembers);
    static QByteArray fault(const QByteArray& code, const QByteArray& text);

    // A loopback port nothing listens on (just released).
    static quint16 closedPort();

private:
    void serve(qintptr descriptor);
    ScriptedReply nextReply(const QByteArray& body);

    mutable std::mutex m_mutex;
    std::deque<ScriptedReply> m_replies;
    ScriptedReply m_defaultReply;
    QList<QPair<QByteArray, ScriptedReply>> m_byContent;
    std::atomic<int> m_delayMs{0};
    std::vector<std::thread> m_connections;
    QList<RecordedRequest> m_requests;
    std::atomic<bool> m_stop{false};
    quint16 m_port = 0;
    std::thread m_thread;
};

} // namespace vt::test
