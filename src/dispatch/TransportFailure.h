#pragma once

// What a failed exchange with the mail server or the SMS gateway means to the
// user: a short Turkish sentence that says what to check, with the library's
// own (English) text kept under it for support.

#include "dispatch/RunSummary.h"

#include <QString>

namespace vt::dispatch {

// The service whose exchange failed; it names the server and the settings to check.
enum class Service { Mail, Sms };

struct TransportFailure {
    QString cause; // Turkish: what went wrong and what to check
    QString detail; // the library's own text, never a password; may be empty
    FailureKind kind = FailureKind::Other; // for the summary and the record

    // The cause, then "Teknik ayrıntı: " and the detail on the next line.
    QString text() const;
};

// The failure for a libcurl result code. `replyCode` is the server's last
// reply code (SMTP or HTTP; 0 when none came) and `detail` libcurl's text.
TransportFailure curlFailure(int curlCode, long replyCode, const QString& detail, Service service);

// The failure for an HTTP status other than 2xx from the SMS gateway.
TransportFailure httpStatusFailure(int status, const QString& detail);

} // namespace vt::dispatch
