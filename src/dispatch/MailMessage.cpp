/*
 * Builds the supplier order e-mail as a value: envelope, header lines and three parts in the order
 * text, HTML, PDF. Nothing is sent here. The trimmed addresses go into the envelope first and the
 * To header is joined from that list, so the two name the same recipients. The time passed in
 * feeds both the Date header and the Message-ID.
 */
#include "dispatch/MailMessage.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QTimeZone>

namespace vt::dispatch {

namespace {
const QByteArray charset = QByteArrayLiteral("iso-8859-9");

QByteArray headerText(const QString& text)
{
    // Header values here are addresses and fixed ASCII words; addresses go as
    // they are (UTF-8 where a mailbox name is not ASCII).
    return text.toUtf8();
}
} // namespace

bool isSafeMailValue(const QString& value)
{
    for (const QChar c : value) {
        // Catches CR, LF, tab and DEL; an empty value and letters beyond ASCII pass.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    return true;
}

QByteArray mailDate(const QDateTime& when)
{
    // The C locale keeps day and month names English whatever the workstation's language, as mail
    // dates require.
    const QLocale c = QLocale::c();
    const int offset = when.offsetFromUtc() / 60;
    // The sign is split off before dividing, so the remainder cannot turn negative: -330 minutes
    // gives "-", 330 / 60 = 5 and 330 % 60 = 30, hence "-0530".
    const int abs = offset < 0 ? -offset : offset;
    return c.toString(when, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss ")).toLatin1() + (offset < 0 ? "-" : "+")
        + QByteArray::number(abs / 60).rightJustified(2, '0') + QByteArray::number(abs % 60).rightJustified(2, '0');
}

MailMessage buildSupplierMessage(const QString& user, const QString& mail, const QString& mail2, const QString& pdfName,
                                 const QByteArray& pdf, const QDateTime& now)
{
    MailMessage m;
    m.envelopeFrom = user;
    // Stray spaces around a stored address would make the server refuse it.
    m.envelopeTo << mail.trimmed();
    // The second address is optional; one of only spaces counts as empty and adds no recipient.
    if (!mail2.trimmed().isEmpty())
        m.envelopeTo << mail2.trimmed();

    QByteArray to;
    for (const QString& address : std::as_const(m.envelopeTo))
        to += (to.isEmpty() ? "" : ", ") + headerText(address);
    const QByteArray from = headerText(user);
    // Empty when the user has no "@"; the Message-ID then falls back to a fixed domain.
    const QString domain = user.section(QLatin1Char('@'), 1);
    m.headers << "Date: " + mailDate(now) << "From: " + from << "To: " + to
              << QByteArrayLiteral("Subject: Velmora - Siparis")
              << "Message-ID: <" + QByteArray::number(now.toMSecsSinceEpoch()) + "."
            + QByteArray::number(QRandomGenerator::global()->generate()) + "@"
            + (domain.isEmpty() ? QByteArrayLiteral("velmora") : headerText(domain)) + ">"
              << "Disposition-Notification-To: " + from << "Return-Receipt-To: " + from;

    MailPart text;
    text.contentType = "text/plain; charset=" + charset;
    text.encoder = "7bit";
    text.data = QStringLiteral("Siparis Ektedir").toLatin1();
    m.parts << text;

    MailPart html;
    html.contentType = "text/html";
    html.encoder = "7bit";
    html.data = QByteArrayLiteral("<html><body><b>Velmora</b><a href=\"htmlbody") + pdfName.toLatin1()
        + QByteArrayLiteral("\" ></body></html>");
    m.parts << html;

    MailPart attachment;
    attachment.contentType = "application/pdf; name=\"" + pdfName.toLatin1() + "\"";
    attachment.encoder = "base64";
    // Kept as raw bytes; base64 is only named as the encoding here, not applied.
    attachment.data = pdf;
    attachment.fileName = pdfName;
    attachment.headers << "Content-ID: <htmlbody" + pdfName.toLatin1() + ">";
    m.parts << attachment;
    return m;
}

} // namespace vt::dispatch
