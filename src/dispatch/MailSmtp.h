#pragma once

#include "dispatch/MailMessage.h"
#include "dispatch/TransportFailure.h"

#include <QString>

namespace vt::dispatch {

// The SMTP account of the business settings.
struct SmtpAccount {
    QString host;
    int port = 0;
    QString user;
    QString password;
};

// Transport settings of the installation.
struct SmtpOptions {
    QString caBundle; // extra trusted CAs (PEM file) besides the system's store
    int connectTimeout = 15; // seconds, connection and TLS handshake
    int sendTimeout = 120; // seconds, the whole exchange

    static SmtpOptions fromLocalSettings();
};

struct SmtpResult {
    bool ok = false;
    // Why it failed: a Turkish cause with the library's text under it
    // (failure.text()). Never carries the password.
    TransportFailure failure;
    QString error() const { return failure.text(); }
};

// Sends `message` over SMTP with TLS from the first byte (smtps), the server's
// certificate verified against the trusted roots and the host name, logging in
// with the account. Blocks until done or timed out; callable from any thread.
SmtpResult sendSmtpMail(const SmtpAccount& account, const SmtpOptions& options, const MailMessage& message);

} // namespace vt::dispatch
