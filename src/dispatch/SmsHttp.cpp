#include "dispatch/SmsHttp.h"

#include "dispatch/SmsTypes.h"
#include "dispatch/TransportFailure.h"

#include <curl/curl.h>

#include <mutex>

namespace vt::sms {

namespace {

void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t collect(char* data, size_t size, size_t count, void* target)
{
    static_cast<QByteArray*>(target)->append(data, qsizetype(size * count));
    return size * count;
}

struct EasyHandle {
    CURL* handle = curl_easy_init();
    ~EasyHandle() { curl_easy_cleanup(handle); }
};

struct HeaderList {
    curl_slist* list = nullptr;
    ~HeaderList() { curl_slist_free_all(list); }
    void add(const QByteArray& line) { list = curl_slist_append(list, line.constData()); }
};

long milliseconds(int seconds, int fallback)
{
    // Zero would mean "wait for ever" to libcurl.
    return long(seconds > 0 ? seconds : fallback) * 1000L;
}

} // namespace

CurlTransport::CurlTransport(int connectTimeoutSeconds, int callTimeoutSeconds)
    : m_connectTimeoutMs(milliseconds(connectTimeoutSeconds, 15)),
      m_callTimeoutMs(milliseconds(callTimeoutSeconds, 60))
{
}

HttpReply CurlTransport::post(const QString& url, const QByteArray& soapAction, const QByteArray& body)
{
    return perform(url, &soapAction, &body);
}

HttpReply CurlTransport::get(const QString& url)
{
    return perform(url, nullptr, nullptr);
}

HttpReply CurlTransport::perform(const QString& url, const QByteArray* soapAction, const QByteArray* body)
{
    initCurlOnce();
    EasyHandle easy;
    if (!easy.handle) {
        throw SmsError(SmsError::Kind::Transport,
                       QStringLiteral("SMS gönderimi başlatılamadı. Programı yeniden başlatıp tekrar deneyiniz."));
    }
    CURL* h = easy.handle;

    HttpReply reply;
    char error[CURL_ERROR_SIZE] = {};
    const QByteArray urlBytes = url.toUtf8();
    HeaderList headers;

    curl_easy_setopt(h, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, m_connectTimeoutMs);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, m_callTimeoutMs);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &reply.body);
    if (body) {
        headers.add("Content-Type: text/xml; charset=utf-8");
        headers.add("SOAPAction: " + *soapAction);
        // No "Expect: 100-continue" round trip for larger messages.
        headers.add("Expect:");
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, body->constData());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body->size()));
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.list);
    }

    const CURLcode rc = curl_easy_perform(h);
    if (rc != CURLE_OK) {
        const QString detail = error[0] ? QString::fromUtf8(error).trimmed() : QString::fromUtf8(curl_easy_strerror(rc));
        long status = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
        throw SmsError(SmsError::Kind::Transport,
                       dispatch::curlFailure(rc, status, detail, dispatch::Service::Sms).text());
    }
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    reply.status = int(status);
    const char* contentType = nullptr;
    if (curl_easy_getinfo(h, CURLINFO_CONTENT_TYPE, &contentType) == CURLE_OK && contentType)
        reply.contentType = contentType;
    return reply;
}

} // namespace vt::sms
