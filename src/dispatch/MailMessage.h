#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace vt::dispatch {

// One body part of a multipart/mixed message.
struct MailPart {
    QByteArray contentType; // with its parameters
    QByteArray encoder; // transfer encoding: "7bit", "base64", ...
    QByteArray data;
    QString fileName; // set for attachments
    QList<QByteArray> headers; // extra header lines of the part
};

// A message ready for the SMTP transport: envelope, top-level headers and the
// parts in order (the transport makes them one multipart/mixed body).
struct MailMessage {
    QString envelopeFrom;
    QStringList envelopeTo;
    QList<QByteArray> headers;
    QList<MailPart> parts;
};

// The supplier order e-mail carrying `pdfName` (the PDF's file name without
// folder) with the bytes `pdf`: from `user` to `mail`, then `mail2` when not
// empty (both without surrounding spaces).
MailMessage buildSupplierMessage(const QString& user, const QString& mail, const QString& mail2, const QString& pdfName,
                                 const QByteArray& pdf, const QDateTime& now = QDateTime::currentDateTime());

// True when `value` can go into a header line or an SMTP command as it is: no
// line breaks or other control characters that would start a header or a command
// of their own.
bool isSafeMailValue(const QString& value);

// RFC 5322 date ("Tue, 15 Dec 2026 02:28:21 +0300").
QByteArray mailDate(const QDateTime& when);

} // namespace vt::dispatch
