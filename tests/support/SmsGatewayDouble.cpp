/*
 * Plays an SMS gateway over HTTP on a loopback port, giving replies chosen by the test. One thread
 * listens and starts a further thread per connection; serve() there reads a single request,
 * records it, runs the test's hook, picks a reply and closes the connection. The test thread and
 * the connection threads share the request list, the scripted replies and the hook under m_mutex,
 * while m_stop tells the loops to end. The static helpers at the end build the SOAP texts used as
 * reply bodies.
 */
#include "SmsGatewayDouble.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <chrono>
#include <future>
#include <memory>
#include <vector>

namespace vt::test {

namespace {

// Limits a single wait, not the whole request: the time starts afresh whenever more data arrives.
constexpr int readWaitMs = 5000;

QByteArray reasonOf(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// Reads one request (headers and a Content-Length body); false when the peer
// went away or stalled first.
bool readRequest(QTcpSocket& socket, RecordedRequest* request)
{
    QByteArray data;
    qsizetype headerEnd = -1;
    qsizetype length = 0;
    bool continueSent = false;
    for (;;) {
        // The headers are parsed once; after that headerEnd is no longer negative and later rounds
        // only wait for the body.
        if (headerEnd < 0) {
            headerEnd = data.indexOf("\r\n\r\n");
            if (headerEnd >= 0) {
                const QList<QByteArray> lines = data.left(headerEnd).split('\n');
                const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
                request->method = first.value(0);
                request->target = first.value(1);
                for (qsizetype i = 1; i < lines.size(); ++i) {
                    const qsizetype colon = lines[i].indexOf(':');
                    if (colon < 0)
                        continue;
                    request->headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
                }
                // A missing header gives an empty value, which converts to 0, so such a request is
                // complete where its headers end.
                length = request->header("Content-Length").toLongLong();
                // A client that sends this header may hold back the body until it gets the interim
                // reply, so it must go out before waiting for more data.
                if (!continueSent && request->header("Expect").toLower() == "100-continue") {
                    socket.write("HTTP/1.1 100 Continue\r\n\r\n");
                    socket.flush();
                    continueSent = true;
                }
            }
        }
        // The 4 is the blank line's "\r\n\r\n". With headerEnd 120 and length 30, the request is
        // complete at 154 bytes.
        if (headerEnd >= 0 && data.size() - (headerEnd + 4) >= length) {
            request->body = data.mid(headerEnd + 4, length);
            return true;
        }
        if (!socket.waitForReadyRead(readWaitMs))
            return false;
        data += socket.readAll();
    }
}

} // namespace

QByteArray RecordedRequest::header(const QByteArray& name) const
{
    for (const auto& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

ScriptedReply ScriptedReply::xml(const QByteArray& body, int status)
{
    ScriptedReply r;
    r.status = status;
    r.body = body;
    return r;
}

ScriptedReply ScriptedReply::plain(const QByteArray& body, int status)
{
    ScriptedReply r = xml(body, status);
    r.contentType = "text/plain; charset=utf-8";
    return r;
}

ScriptedReply ScriptedReply::never()
{
    ScriptedReply r;
    r.silent = true;
    return r;
}

namespace {
// Hands each accepted connection's descriptor to the double instead of making
// a socket on the listening thread.
class DescriptorServer : public QTcpServer {
public:
    // Filled inside waitForNewConnection() and emptied by the same thread, so it needs no lock.
    // One wait may accept several connections.
    std::vector<qintptr> pending;

protected:
    void incomingConnection(qintptr descriptor) override { pending.push_back(descriptor); }
};
} // namespace

SmsGatewayDouble::SmsGatewayDouble()
{
    // Loopback requests must not be sent to a proxy the environment names.
    qputenv("no_proxy", "127.0.0.1,localhost");
    qputenv("NO_PROXY", "127.0.0.1,localhost");
    m_defaultReply = ScriptedReply::plain("no reply scripted", 500);
    // The constructor blocks on this until the thread is listening, so url() has the real port
    // from the start. A port of 0 means listening failed.
    std::promise<quint16> started;
    std::future<quint16> port = started.get_future();
    m_thread = std::thread([this, &started] {
        DescriptorServer server;
        if (!server.listen(QHostAddress::LocalHost, 0)) {
            started.set_value(0);
            return;
        }
        started.set_value(server.serverPort());
        while (!m_stop) {
            // The short wait lets the loop notice m_stop within about 50 ms.
            if (!server.waitForNewConnection(50))
                continue;
            for (qintptr descriptor : server.pending)
                m_connections.emplace_back([this, descriptor] { serve(descriptor); });
            server.pending.clear();
        }
        // The connection threads use this object, so they are joined before the listening thread
        // ends; the destructor then has only that one to join.
        for (std::thread& t : m_connections)
            t.join();
    });
    m_port = port.get();
}

void SmsGatewayDouble::serve(qintptr descriptor)
{
    QTcpSocket socket;
    if (!socket.setSocketDescriptor(descriptor))
        return;
    RecordedRequest request;
    if (!readRequest(socket, &request))
        return;
    {
        std::lock_guard lock(m_mutex);
        m_requests.append(request);
    }
    std::function<void(const RecordedRequest&)> hook;
    {
        std::lock_guard lock(m_mutex);
        hook = m_onRequest;
    }
    // Called on the connection's thread with the mutex released, so the hook may itself call
    // requests() or enqueue(). The reply is picked afterwards, so one queued by the hook can
    // already answer this request.
    if (hook)
        hook(request);
    const ScriptedReply reply = nextReply(request.body);
    if (reply.silent) {
        // Keeps the connection open without a reply until the client leaves or the double is
        // stopped.
        while (!m_stop && socket.state() == QAbstractSocket::ConnectedState)
            socket.waitForReadyRead(50);
        return;
    }
    // Sleeps in slices so that stopping isn't held up by a long delay: 25 ms becomes 10, 10 and 5.
    for (int waited = 0, delay = reply.delayMs + m_delayMs; waited < delay && !m_stop; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(10, delay - waited)));
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonOf(reply.status)
        + "\r\nContent-Type: " + reply.contentType + "\r\nContent-Length: " + QByteArray::number(reply.body.size())
        + "\r\nConnection: close\r\n\r\n" + reply.body;
    socket.write(out);
    // This thread runs no event loop, so the buffered bytes are sent during these waits.
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(readWaitMs)) { }
    socket.disconnectFromHost();
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.waitForDisconnected(1000);
}

SmsGatewayDouble::~SmsGatewayDouble()
{
    m_stop = true;
    m_thread.join();
}

QString SmsGatewayDouble::url(const QString& pathAndQuery) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(pathAndQuery);
}

void SmsGatewayDouble::enqueue(const ScriptedReply& reply)
{
    std::lock_guard lock(m_mutex);
    m_replies.push_back(reply);
}

void SmsGatewayDouble::setDefaultReply(const ScriptedReply& reply)
{
    std::lock_guard lock(m_mutex);
    m_defaultReply = reply;
}

QList<RecordedRequest> SmsGatewayDouble::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void SmsGatewayDouble::setOnRequest(std::function<void(const RecordedRequest&)> hook)
{
    std::lock_guard lock(m_mutex);
    m_onRequest = std::move(hook);
}

void SmsGatewayDouble::replyFor(const QByteArray& text, const ScriptedReply& reply)
{
    std::lock_guard lock(m_mutex);
    m_byContent.append({text, reply});
}

ScriptedReply SmsGatewayDouble::nextReply(const QByteArray& body)
{
    std::lock_guard lock(m_mutex);
    // Replies tied to a text come first, in the order they were added, and are not used up. A
    // request they answer leaves the queue untouched.
    for (const auto& [text, reply] : std::as_const(m_byContent)) {
        if (body.contains(text))
            return reply;
    }
    if (m_replies.empty())
        return m_defaultReply;
    ScriptedReply r = m_replies.front();
    m_replies.pop_front();
    return r;
}

QByteArray SmsGatewayDouble::envelope(const QByteArray& bodyContent)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\""
           " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
           " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
           "<soap:Body>"
        + bodyContent + "</soap:Body></soap:Envelope>";
}

QByteArray SmsGatewayDouble::operationReply(const QString& serviceNamespace, const QString& operation,
                                            const QByteArray& resultMembers)
{
    // For the operation "Send" the members end up in SendResult inside SendResponse. They are
    // inserted as they are, so they must already be valid XML.
    const QByteArray op = operation.toUtf8();
    return envelope("<" + op + "Response xmlns=\"" + serviceNamespace.toUtf8() + "\"><" + op + "Result>" + resultMembers
                    + "</" + op + "Result></" + op + "Response>");
}

QByteArray SmsGatewayDouble::fault(const QByteArray& code, const QByteArray& text)
{
    return envelope("<soap:Fault><faultcode>" + code + "</faultcode><faultstring>" + text
                    + "</faultstring><detail/></soap:Fault>");
}

quint16 SmsGatewayDouble::closedPort()
{
    // The system picks a free port, which is released again at once, so connecting to it is
    // refused as long as nothing else takes it.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

} // namespace vt::test
