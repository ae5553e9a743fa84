/*
 * Runs SOAP posts and plain fetches over libcurl. Both public calls end in one routine that
 * configures the calling thread's session, collects the body into a local reply and adds status
 * and content type after a successful transfer. A session that cannot start and a transfer that
 * fails both become SmsError of kind Transport.
 */
#include "dispatch/SmsHttp.h"

#include "dispatch/CurlSession.h"
#include "dispatch/SmsTypes.h"
#include "dispatch/TransportFailure.h"

#include <new>

namespace vt::sms {

namespace {

// libcurl may deliver a body in several pieces, so each is appended. Returning a count other than
// the one offered would make libcurl abort the transfer.
size_t collect(char* data, size_t size, size_t count, void* target)
{
    static_cast<QByteArray*>(target)->append(data, qsizetype(size * count));
    return size * count;
}

// A setting of 15 gives 15000; zero or a negative value takes the fallback instead.
long milliseconds(int seconds, int fallback)
{
    // Zero would mean "wait for ever" to libcurl.
    return long(seconds > 0 ? seconds : fallback) * 1000L;
}

} // namespace

CurlTransport::CurlTransport(int connectTimeoutSeconds, int callTimeoutSeconds)
    : m_connectTimeoutMs(milliseconds(connectTimeoutSeconds, 15)), m_callTimeoutMs(milliseconds(callTimeoutSeconds, 60))
{ }

HttpReply CurlTransport::post(const QString& url, const QByteArray& soapAction, const QByteArray& body)
{
    return perform(url, &soapAction, &body);
}

HttpReply CurlTransport::get(const QString& url)
{
    return perform(url, nullptr, nullptr);
}

// A body makes this a post. soapAction is dereferenced exactly in that case, so both pointers are
// given or both are null.
HttpReply CurlTransport::perform(const QString& url, const QByteArray* soapAction, const QByteArray* body)
{
    const QString cannotStart =
        QStringLiteral("SMS gönderimi başlatılamadı. Programı yeniden başlatıp tekrar deneyiniz.");
    dispatch::CurlSession& session = dispatch::CurlSession::forThisThread();
    if (!session.isValid())
        throw SmsError(SmsError::Kind::Transport, cannotStart);
    CURL* h = session.handle();

    HttpReply reply;
    const QByteArray urlBytes = url.toUtf8();
    dispatch::CurlList headers;

    curl_easy_setopt(h, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, m_connectTimeoutMs);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, m_callTimeoutMs);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &reply.body);
    if (body) {
        try {
            headers.append("Content-Type: text/xml; charset=utf-8");
            headers.append("SOAPAction: " + *soapAction);
            // No "Expect: 100-continue" round trip for larger messages.
            headers.append("Expect:");
        } catch (const std::bad_alloc&) {
            // A request without its SOAP headers would be refused for a reason nobody could see.
            throw SmsError(SmsError::Kind::Transport, cannotStart);
        }
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        // libcurl keeps this pointer without copying the bytes, so the caller's body must live
        // until perform returns. The explicit size below spares libcurl from measuring the text.
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, body->constData());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body->size()));
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    }

    const CURLcode rc = session.perform();
    if (rc != CURLE_OK) {
        const dispatch::TransportFailure failure =
            dispatch::curlFailure(rc, session.responseCode(), session.errorText(rc), dispatch::Service::Sms);
        throw SmsError(SmsError::Kind::Transport, failure.text(), failure.kind);
    }
    reply.status = int(session.responseCode());
    // The string belongs to the handle, so it is copied into the reply. It stays null when the
    // server sent no content type.
    const char* contentType = nullptr;
    if (curl_easy_getinfo(h, CURLINFO_CONTENT_TYPE, &contentType) == CURLE_OK && contentType)
        reply.contentType = contentType;
    return reply;
}

} // namespace vt::sms
