#pragma once

// The HTTP transport of the SMS gateway client.

#include <QByteArray>
#include <QString>

namespace vt::sms {

struct HttpReply {
    int status = 0;
    QByteArray contentType;
    QByteArray body;
};

class Transport {
public:
    virtual ~Transport() = default;
    // Posts a SOAP 1.1 request (text/xml, utf-8). Any HTTP status is returned;
    // SmsError(Transport) when no reply arrives.
    virtual HttpReply post(const QString& url, const QByteArray& soapAction, const QByteArray& body) = 0;
    // Fetches a document (the service description).
    virtual HttpReply get(const QString& url) = 0;
};

// libcurl, one easy handle per request: safe to use from any thread, one
// request at a time per object.
class CurlTransport : public Transport {
public:
    CurlTransport(int connectTimeoutSeconds, int callTimeoutSeconds);

    HttpReply post(const QString& url, const QByteArray& soapAction, const QByteArray& body) override;
    HttpReply get(const QString& url) override;

private:
    HttpReply perform(const QString& url, const QByteArray* soapAction, const QByteArray* body);

    long m_connectTimeoutMs;
    long m_callTimeoutMs;
};

} // namespace vt::sms
