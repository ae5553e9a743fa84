#include "dispatch/CurlSession.h"

#include <mutex>
#include <new>

namespace vt::dispatch {

namespace {
void initCurlOnce()
{
    // Not thread-safe in libcurl itself; every handle of the program comes after it.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}
} // namespace

CurlList::CurlList(const QList<QByteArray>& lines)
{
    for (const QByteArray& line : lines)
        append(line);
}

CurlList::~CurlList()
{
    curl_slist_free_all(m_list);
}

void CurlList::append(const QByteArray& line)
{
    curl_slist* grown = curl_slist_append(m_list, line.constData());
    if (!grown)
        throw std::bad_alloc();
    m_list = grown;
}

curl_slist* CurlList::release()
{
    curl_slist* list = m_list;
    m_list = nullptr;
    return list;
}

CurlSession::CurlSession()
{
    initCurlOnce();
    m_handle = curl_easy_init();
    if (!m_handle)
        return;
    curl_easy_setopt(m_handle, CURLOPT_ERRORBUFFER, m_error);
    curl_easy_setopt(m_handle, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(m_handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_handle, CURLOPT_NOPROGRESS, 1L);
}

CurlSession& CurlSession::forThisThread()
{
    thread_local CurlSession session;
    if (session.m_handle) {
        curl_easy_reset(session.m_handle);
        curl_easy_setopt(session.m_handle, CURLOPT_ERRORBUFFER, session.m_error);
        curl_easy_setopt(session.m_handle, CURLOPT_VERBOSE, 0L);
        curl_easy_setopt(session.m_handle, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(session.m_handle, CURLOPT_NOPROGRESS, 1L);
        // The next transfer of this thread to the same server with the same
        // login goes over the connection left open (libcurl compares host, port
        // and credentials): a batch's mails share a worker's TLS session instead
        // of a handshake, and its loading of the trusted certificates, each. A
        // connection idle for longer is not reused.
        curl_easy_setopt(session.m_handle, CURLOPT_MAXAGE_CONN, 30L);
        session.m_error[0] = '\0';
    }
    return session;
}

CurlSession::~CurlSession()
{
    if (m_handle)
        curl_easy_cleanup(m_handle);
}

CURLcode CurlSession::perform()
{
    m_error[0] = '\0';
    return curl_easy_perform(m_handle);
}

QString CurlSession::errorText(CURLcode rc) const
{
    const QString text = QString::fromUtf8(m_error).trimmed();
    return text.isEmpty() ? QString::fromUtf8(curl_easy_strerror(rc)) : text;
}

long CurlSession::responseCode() const
{
    long code = 0;
    curl_easy_getinfo(m_handle, CURLINFO_RESPONSE_CODE, &code);
    return code;
}

} // namespace vt::dispatch
