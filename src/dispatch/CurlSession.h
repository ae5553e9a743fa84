#pragma once

// The one way this program talks to libcurl (SMTP and HTTP): the library's
// global set-up made once, one easy handle per transfer, header lists whose
// every append is checked, and the transfer's own error text.

#include <QByteArray>
#include <QList>
#include <QString>

#include <curl/curl.h>

namespace vt::dispatch {

// A libcurl string list (recipients, headers). Raises std::bad_alloc when
// libcurl cannot append a line, so that no line is silently left out.
class CurlList {
public:
    CurlList() = default;
    explicit CurlList(const QList<QByteArray>& lines);
    ~CurlList();
    CurlList(const CurlList&) = delete;
    CurlList& operator=(const CurlList&) = delete;

    void append(const QByteArray& line);
    curl_slist* get() const { return m_list; }
    // Hands the list to libcurl (which frees it).
    curl_slist* release();

private:
    curl_slist* m_list = nullptr;
};

// One transfer: an easy handle with its error buffer, no signals and no
// progress meter. Usable from any thread, one transfer at a time.
class CurlSession {
public:
    CurlSession();
    ~CurlSession();

    // The calling thread's handle, its options set back to the defaults above.
    // libcurl keeps the parsed store of trusted certificates with a handle
    // (for a CA file, not for one given in memory): a handle kept for every
    // transfer of a thread parses the system's store once instead of for each
    // mail or SMS (most of a mail's processor time otherwise), and the next
    // mail to the same server and login reuses its connection. Certificates
    // are checked on every connection.
    static CurlSession& forThisThread();
    CurlSession(const CurlSession&) = delete;
    CurlSession& operator=(const CurlSession&) = delete;

    // False when libcurl could not make a handle (out of memory).
    bool isValid() const { return m_handle != nullptr; }
    CURL* handle() const { return m_handle; }

    CURLcode perform();
    // Why `rc` failed: libcurl's message for this transfer, else its general one.
    QString errorText(CURLcode rc) const;
    // The last reply code of the server (HTTP status, SMTP reply); 0 when none.
    long responseCode() const;

private:
    CURL* m_handle = nullptr;
    char m_error[CURL_ERROR_SIZE] = {};
};

} // namespace vt::dispatch
