/*
 * Gives the results of a run their meaning and their words. The code and caption functions
 * translate channels and failure kinds to and from their stored form. On top of
 * ChannelAttempt::failed() the supplier's predicates decide between failed, delivered and
 * delivered with a warning; the run's predicates ask the same of its suppliers, and text() prints
 * it all as one report. The predicates are worked out anew from the attempts at each call, so
 * there is no cached result to refresh when an attempt is added.
 */
#include "dispatch/RunSummary.h"

#include "db/DateText.h"

#include <algorithm>

namespace vt::dispatch {

namespace {

// One row per kind, searched from the top by the three functions below. Codes are read as Latin-1
// and so must stay plain ASCII, while captions are UTF-8 and may hold Turkish letters.
struct KindNames {
    FailureKind kind;
    const char* code;
    const char* caption;
};

// Stored codes never change once written; captions are what the user reads.
const KindNames kindNames[] = {
    {FailureKind::None, "KABUL", "Kabul edildi"},
    {FailureKind::SettingsMissing, "AYAR", "Ayarlar eksik"},
    {FailureKind::NoRecipient, "ALICIYOK", "Alıcı bilgisi yok"},
    {FailureKind::LoginRefused, "GIRIS", "Giriş reddedildi"},
    {FailureKind::CertificateUntrusted, "SERTIFIKA", "Sertifika güvenilir değil"},
    {FailureKind::WrongHost, "SUNUCUADI", "Sertifika sunucu adıyla uyuşmuyor"},
    {FailureKind::Unreachable, "ULASILAMADI", "Sunucuya ulaşılamadı"},
    {FailureKind::TimedOut, "ZAMANASIMI", "Zaman aşımı"},
    {FailureKind::RecipientRefused, "ALICIRET", "Alıcı adresi reddedildi"},
    {FailureKind::ServerClosed, "KESILDI", "Bağlantı kesildi"},
    {FailureKind::GatewayRefused, "SMSRET", "SMS servisi reddetti"},
    {FailureKind::GatewayFault, "SMSHATA", "SMS servisi hatası"},
    {FailureKind::PdfFailed, "PDF", "Sipariş listesi yazılamadı"},
    {FailureKind::Other, "DIGER", "Diğer hata"},
    {FailureKind::Unknown, "BILINMIYOR", "Sonuç bilinmiyor"},
    {FailureKind::NotRecorded, "KAYITYOK", "Gönderim kaydedilemedi"},
};

QString timeText(const QDateTime& at)
{
    return at.isValid() ? at.toString(QStringLiteral("HH:mm:ss")) : QString();
}

} // namespace

// Punctuation in the id is skipped and letters are capitalised: "{1a2b-3c4d-5e6f}" gives
// "1A2B3C4D". An id with fewer than eight letters and digits gives a shorter reference, an empty
// one an empty reference.
QString RunReference(const QString& runId)
{
    QString hex;
    for (const QChar c : runId) {
        if (c.isLetterOrNumber())
            hex += c.toUpper();
        // Tested after every character, so the result cannot grow past eight.
        if (hex.size() == 8)
            break;
    }
    return hex;
}

QString channelCode(Channel channel)
{
    switch (channel) {
    case Channel::Sms:
        return QStringLiteral("SMS");
    case Channel::Phone:
        return QStringLiteral("TELEFON");
    case Channel::Mail:
        break;
    }
    // Mail leaves the switch to return here, which also gives the function a result for a value
    // outside the enum.
    return QStringLiteral("MAIL");
}

QString channelCaption(Channel channel)
{
    switch (channel) {
    case Channel::Sms:
        return QStringLiteral("SMS");
    case Channel::Phone:
        return QStringLiteral("Telefon");
    case Channel::Mail:
        break;
    }
    return QStringLiteral("E-posta");
}

// The inverse of channelCode for its three codes. The comparison is case-sensitive, and any other
// text, an empty one included, reads as Mail.
Channel channelFromCode(const QString& code)
{
    if (code == QLatin1String("SMS"))
        return Channel::Sms;
    if (code == QLatin1String("TELEFON"))
        return Channel::Phone;
    return Channel::Mail;
}

QString failureKindCaption(FailureKind kind)
{
    for (const KindNames& k : kindNames) {
        if (k.kind == kind)
            return QString::fromUtf8(k.caption);
    }
    // The row for Other must stay in the table: if it were removed, this call would repeat itself
    // without end.
    return failureKindCaption(FailureKind::Other);
}

QString failureKindCode(FailureKind kind)
{
    for (const KindNames& k : kindNames) {
        if (k.kind == kind)
            return QString::fromLatin1(k.code);
    }
    return QStringLiteral("DIGER");
}

// A code not in the table reads as Other, so storing that kind again would write "DIGER" in place
// of the text read.
FailureKind failureKindFromCode(const QString& code)
{
    for (const KindNames& k : kindNames) {
        if (code == QLatin1String(k.code))
            return k.kind;
    }
    return FailureKind::Other;
}

bool ChannelAttempt::smsCallFailed() const
{
    // Of the failed SMS attempts only a gateway refusal is left out; an accepted one or one of
    // unknown outcome is already excluded by failed().
    return channel == Channel::Sms && failed() && kind != FailureKind::GatewayRefused;
}

// An attempt has three states, not two: accepted, failed, or neither. The last is a dry run's
// attempt (kind None) or one whose outcome is unknown, so !failed() does not mean that the message
// was accepted.
bool ChannelAttempt::failed() const
{
    return !accepted && kind != FailureKind::None && kind != FailureKind::Unknown;
}

bool SupplierOutcome::anyFailed() const
{
    // `stopped` counts even when a message was accepted. Otherwise one accepted channel outweighs
    // the failures: SMS accepted and mail failed is false here, and the mail is then listed by
    // channelWarnings().
    return stopped || (!delivered() && std::any_of(attempts.cbegin(), attempts.cend(), [](const ChannelAttempt& a) {
               return a.failed();
           }));
}

bool SupplierOutcome::delivered() const
{
    return std::any_of(attempts.cbegin(), attempts.cend(), [](const ChannelAttempt& a) { return a.accepted; });
}

QList<ChannelAttempt> SupplierOutcome::channelWarnings() const
{
    QList<ChannelAttempt> out;
    // With this test a supplier is either failed or has warnings, not both, so text() does not
    // name it in both of its closing lists.
    if (stopped || !delivered())
        return out;
    for (const ChannelAttempt& a : attempts) {
        if (a.failed())
            out << a;
    }
    return out;
}

bool SupplierOutcome::allAccepted() const
{
    // all_of is true for an empty list; without the first test a supplier to whom nothing was sent
    // would pass as accepted.
    return !attempts.isEmpty()
        && std::all_of(attempts.cbegin(), attempts.cend(), [](const ChannelAttempt& a) { return a.accepted; });
}

bool RunSummary::anyFailed() const
{
    return std::any_of(suppliers.cbegin(), suppliers.cend(), [](const SupplierOutcome& s) { return s.anyFailed(); });
}

bool RunSummary::anyWarning() const
{
    return std::any_of(suppliers.cbegin(), suppliers.cend(),
                       [](const SupplierOutcome& s) { return !s.channelWarnings().isEmpty(); });
}

// Looks at the `unknown` list, which holds messages of earlier runs; an attempt of this run does
// not influence it.
bool RunSummary::anyUnknown() const
{
    return std::any_of(suppliers.cbegin(), suppliers.cend(),
                       [](const SupplierOutcome& s) { return !s.unknown.isEmpty(); });
}

bool RunSummary::anyClaimed() const
{
    return std::any_of(suppliers.cbegin(), suppliers.cend(),
                       [](const SupplierOutcome& s) { return !s.claimedBy.isEmpty(); });
}

QStringList RunSummary::failedTitles() const
{
    QStringList titles;
    for (const SupplierOutcome& s : suppliers) {
        if (s.anyFailed())
            titles << s.title;
    }
    return titles;
}

// Collects the report line by line in `out`: heading, one block per supplier, then the totals.
// Details are indented by two spaces and causes by four, so the nesting can be read in plain text.
QString RunSummary::text() const
{
    QStringList out;
    QString heading = kind == Kind::Single ? QStringLiteral("Tek tedarikçi gönderimi")
        : kind == Kind::Resend             ? QStringLiteral("Başarısız olanların yeniden gönderimi")
                                           : QStringLiteral("Günün gönderimi");
    heading += QStringLiteral(": ") + dateText(day);
    // A dry run shows its own remark in place of the reference, even if one is set.
    if (dryRun)
        heading += QStringLiteral(" (deneme: hiçbir şey gönderilmedi, hiçbir şey işaretlenmedi)");
    else if (!reference.isEmpty())
        heading += QStringLiteral(" (gönderim no: ") + reference + QLatin1Char(')');
    out << heading;
    if (journalLinesApplied > 0)
        out << QStringLiteral("Önceki bir gönderimin yazılamamış işaretleri yazıldı: %1 satır.")
                   .arg(journalLinesApplied);

    // These count messages, not suppliers: a supplier whose SMS and mail were both accepted adds
    // 2.
    int accepted = 0;
    int failed = 0;
    for (const SupplierOutcome& s : suppliers) {
        QString title = s.title.isEmpty() ? QStringLiteral("(adı yok)") : s.title;
        if (!s.method.isEmpty())
            title += QStringLiteral(" (") + s.method + QLatin1Char(')');
        out << title;
        if (!s.note.isEmpty())
            out << QStringLiteral("  ") + s.note;
        if (!s.claimedBy.isEmpty())
            out << QStringLiteral("  ") + s.claimedBy + QStringLiteral("; bu çalışmada gönderilmedi.");
        for (const ChannelAttempt& a : s.unknown) {
            out << QStringLiteral("  SONUÇ BİLİNMİYOR - %1 → %2, %3 %4, %5 satır")
                       .arg(channelCaption(a.channel), a.recipients.join(QStringLiteral(", ")), dateText(a.at.date()),
                            timeText(a.at))
                       .arg(a.lines.size());
        }
        // The advice is printed once per supplier, below all of its unknown messages.
        if (!s.unknown.isEmpty()) {
            out << QStringLiteral("    Önceki bir gönderimin sonucu alınamadı (gönderim yarıda kesildi); tedarikçi "
                                  "iletiyi almış olabilir. Bu tedarikçiye yeniden gönderilmedi: tedarikçiyle "
                                  "görüşüp \"Yeniden Gönder\" ya da \"Gönderildi Say\" seçiniz (zamanlanmış "
                                  "iletimde --resend-unknown yeniden gönderir).");
        }
        // The sentence that there is nothing to send appears only if no note, claim or unknown
        // outcome has explained the empty list. The rest of the block speaks of messages tried in
        // this run, so it is skipped.
        if (s.attempts.isEmpty()) {
            if (s.note.isEmpty() && s.claimedBy.isEmpty() && s.unknown.isEmpty())
                out << QStringLiteral("  Gönderilecek satır yok.");
            continue;
        }
        for (const ChannelAttempt& a : s.attempts) {
            QString line = QStringLiteral("  ") + channelCaption(a.channel) + QStringLiteral(" → ")
                + a.recipients.join(QStringLiteral(", ")) + QStringLiteral(": ");
            if (a.accepted) {
                ++accepted;
                line += QStringLiteral("Kabul edildi");
                if (a.at.isValid())
                    line += QStringLiteral(" ") + timeText(a.at);
                line += QStringLiteral(", %1 satır").arg(a.lines.size());
                if (!a.code.isEmpty())
                    line += QStringLiteral(" (kod: ") + a.code + QLatin1Char(')');
            } else if (!a.failed()) {
                // Neither accepted nor failed, as in a dry run: the attempt's own reason is shown
                // and neither counter moves.
                line += a.reason.isEmpty() ? QStringLiteral("Gönderilmedi") : a.reason;
                line += QStringLiteral(", %1 satır").arg(a.lines.size());
            } else {
                ++failed;
                line += QStringLiteral("GÖNDERİLEMEDİ - ") + failureKindCaption(a.kind);
                if (!a.code.isEmpty())
                    line += QStringLiteral(" (kod: ") + a.code + QLatin1Char(')');
                // The line goes out now so that its cause and technical text follow beneath it;
                // `continue` then keeps it from being added a second time after the branches.
                out << line;
                if (!a.reason.isEmpty())
                    out << QStringLiteral("    Neden: ") + a.reason;
                if (!a.technical.isEmpty())
                    out << QStringLiteral("    Teknik ayrıntı: ") + a.technical;
                continue;
            }
            out << line;
        }
        for (const ChannelAttempt& w : s.channelWarnings()) {
            // The channel that got through is taken to be the other one of SMS and mail: a failed
            // SMS prints "E-posta" for %1 and "SMS" at both places of %2.
            out << QStringLiteral("  UYARI: sipariş %1 ile iletildi, %2 gönderilemedi; yalnızca %2 yeniden "
                                  "gönderilebilir.")
                       .arg(channelCaption(w.channel == Channel::Sms ? Channel::Mail : Channel::Sms),
                            channelCaption(w.channel));
        }
        // The lines were in an accepted message but changed meanwhile, so the count can be above
        // zero although the attempt above reads as accepted.
        if (!s.changedInFlight.isEmpty()) {
            out << QStringLiteral("  Gönderim sırasında değiştirilen %1 satır gönderildi olarak işaretlenmedi; "
                                  "bir sonraki gönderimde gidecek.")
                       .arg(s.changedInFlight.size());
        }
        if (s.marksJournaled) {
            out << QStringLiteral("  İşaretler veritabanına yazılamadı; yerel günlüğe alındı ve bir sonraki "
                                  "gönderimden önce yazılacak.");
        }
    }
    // Stands outside the supplier blocks because these lines belong to none, and is printed for a
    // dry run too.
    if (linesWithoutSupplier > 0) {
        out << QStringLiteral("Tedarikçisi olmayan %1 satır gönderilmedi; bu ürünlere tedarikçi atayınız.")
                   .arg(linesWithoutSupplier);
    }
    if (!recordProblem.isEmpty())
        out << QStringLiteral("Gönderim kaydı yazılamadı: ") + recordProblem;
    // A dry run has nothing accepted or failed, so totals of zero would only mislead.
    if (!dryRun) {
        out << QStringLiteral("Sonuç: %1 ileti kabul edildi, %2 ileti gönderilemedi.").arg(accepted).arg(failed);
        const QStringList failedNames = failedTitles();
        if (!failedNames.isEmpty())
            out << QStringLiteral("Gönderilemeyen tedarikçiler: ") + failedNames.join(QStringLiteral(", "));
        // Kept apart from the failed names: these suppliers did get the order by one channel. Each
        // is named once, in the order of `suppliers`.
        QStringList warned;
        for (const SupplierOutcome& s : suppliers) {
            if (!s.channelWarnings().isEmpty())
                warned << s.title;
        }
        if (!warned.isEmpty())
            out << QStringLiteral("Bir kanalı gönderilemeyen (uyarılı) tedarikçiler: ")
                    + warned.join(QStringLiteral(", "));
        // The two lists are filled independently, so a supplier with both an unknown outcome and a
        // claim is named in both.
        QStringList unknownNames, claimedNames;
        for (const SupplierOutcome& s : suppliers) {
            if (!s.unknown.isEmpty())
                unknownNames << s.title;
            if (!s.claimedBy.isEmpty())
                claimedNames << s.title;
        }
        if (!unknownNames.isEmpty())
            out << QStringLiteral("Sonucu bilinmeyen tedarikçiler: ") + unknownNames.join(QStringLiteral(", "));
        if (!claimedNames.isEmpty())
            out << QStringLiteral("Başka bir iletimin gönderdiği tedarikçiler: ")
                    + claimedNames.join(QStringLiteral(", "));
    }
    // join() puts line ends only between lines; the one added here closes the last line, so that
    // output written after the report starts on a new line.
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace vt::dispatch
