/*
 * Turns the summary of a run into the texts, titles and kinds of the boxes that report it. After a
 * batch run, the titles and causes gathered by NotNotifiedOf are what BatchMessages needs. After a
 * single run, SingleOutcomeOf reduces the first supplier's attempts to flags and causes, from
 * which SingleOutcomeMessage picks one box; ThrowIfSmsCallFailed covers the SMS failures that are
 * raised as an exception instead. The functions keep no state between calls, and the causes are
 * worded by TransportFailure.
 */
#include "dispatch/RunMessages.h"

#include "dispatch/SmsTypes.h"
#include "dispatch/TransportFailure.h"
#include "schema/Codes.h"

namespace vt::dispatch {

namespace {
const QString success = QStringLiteral("İşlem Başarılı");
const QString failure = QStringLiteral("İşlem Başarısız");
const QString info = QStringLiteral("Bilgi");
} // namespace

QStringList NotNotifiedOf(const RunSummary& summary, QList<SupplierFailure>* failures)
{
    QStringList notNotified;
    for (const SupplierOutcome& s : summary.suppliers) {
        if (s.delivered())
            continue; // told by its other channel: the summary warns of the failed one
        // A supplier whose SMS and mail both failed gives one title but two entries in `failures`,
        // one per attempt.
        bool listed = false;
        for (const ChannelAttempt& a : s.attempts) {
            if (!a.failed())
                continue;
            if (!listed)
                notNotified << s.title;
            listed = true;
            // The missing mail settings have been told in a box of their own.
            if (failures && !(a.channel == Channel::Mail && a.kind == FailureKind::SettingsMissing))
                failures->push_back({s.title, TransportFailure{a.reason, a.technical}.text()});
        }
    }
    return notNotified;
}

void ThrowIfSmsCallFailed(const RunSummary& summary)
{
    // value(0) gives a default outcome without attempts when the run had no supplier, so the loop
    // does nothing; SingleOutcomeOf relies on the same.
    for (const ChannelAttempt& a : summary.suppliers.value(0).attempts) {
        // A refusal by the gateway (GatewayRefused) does not throw: it is a readable answer, and
        // SingleOutcomeOf passes it on as the box's cause.
        if (a.smsCallFailed())
            throw sms::SmsError(sms::SmsError::Kind::Transport, TransportFailure{a.reason, a.technical}.text(), a.kind);
    }
}

SingleOutcome SingleOutcomeOf(const RunSummary& summary, const QString& method)
{
    using Method = SingleOutcome::Method;
    SingleOutcome outcome;
    // A method text equal to none of the codes becomes None, for which SingleOutcomeMessage
    // returns no box.
    outcome.method = method == codes::methodSms ? Method::Sms
        : method == codes::methodMail           ? Method::Mail
        : method == codes::methodBoth           ? Method::Both
                                                : Method::None;
    for (const ChannelAttempt& a : summary.suppliers.value(0).attempts) {
        // Missing mail settings leave mailSent false and the cause empty, so the box says that the
        // mail failed without repeating why.
        const bool settingsTold = a.channel == Channel::Mail && a.kind == FailureKind::SettingsMissing;
        const QString why = a.accepted || settingsTold ? QString() : TransportFailure{a.reason, a.technical}.text();
        // A channel without an attempt keeps its defaults: not sent, no cause.
        if (a.channel == Channel::Sms) {
            outcome.smsSent = a.accepted;
            outcome.smsFailure = why;
        } else {
            outcome.mailSent = a.accepted;
            outcome.mailFailure = why;
        }
    }
    return outcome;
}

QString withCause(const QString& text, const QString& why)
{
    // An empty cause adds no blank lines, so callers need not test for it; calls can be nested or
    // repeated to stack causes.
    return why.isEmpty() ? text : text + QStringLiteral("\n\n") + why;
}

std::optional<RunMessage> SingleOutcomeMessage(const SingleOutcome& outcome)
{
    using Method = SingleOutcome::Method;
    using Kind = RunMessage::Kind;
    switch (outcome.method) {
    case Method::Sms:
        if (outcome.smsSent)
            return RunMessage{QStringLiteral("Mesaj başarıyla gönderildi."), success, Kind::Information};
        return RunMessage{withCause(QStringLiteral("Mesaj gönderilemedi. Lütfen mesaj bakiyenizi ve kullanıcı "
                                                   "adı-şifre ayarlarınızı kontrol ediniz."),
                                    outcome.smsFailure),
                          failure, Kind::Warning};
    case Method::Mail:
        if (outcome.mailSent)
            return RunMessage{QStringLiteral("Mail başarıyla gönderildi."), success, Kind::Information};
        return RunMessage{withCause(QStringLiteral("Mail gönderilemedi. Lütfen mail ayarlarınızı kontrol ediniz."),
                                    outcome.mailFailure),
                          failure, Kind::Warning};
    case Method::Both: {
        // The prefix goes only before a cause that exists: a bare "SMS: " would not be empty, and
        // withCause would print it.
        const QString smsWhy =
            outcome.smsSent || outcome.smsFailure.isEmpty() ? QString() : QStringLiteral("SMS: ") + outcome.smsFailure;
        const QString mailWhy = outcome.mailSent || outcome.mailFailure.isEmpty()
            ? QString()
            : QStringLiteral("Mail: ") + outcome.mailFailure;
        if (outcome.mailSent && outcome.smsSent)
            return RunMessage{QStringLiteral("Mail ve sms başarı ile gönderildi"), info, Kind::Information};
        if (outcome.mailSent)
            return RunMessage{withCause(QStringLiteral("Mail gönderildi fakat SMS gönderilemedi"), smsWhy), info,
                              Kind::Warning};
        if (outcome.smsSent)
            return RunMessage{withCause(QStringLiteral("Sms gönderildi fakat MAIL gönderilemedi"), mailWhy), info,
                              Kind::Warning};
        // The inner call adds the SMS cause, the outer one the mail cause below it. Only this
        // double failure is an Error; one channel failing is a Warning.
        return RunMessage{withCause(withCause(QStringLiteral("MAIL ve SMS gönderilemedi"), smsWhy), mailWhy), info,
                          Kind::Error};
    }
    case Method::None:
        break;
    }
    return std::nullopt;
}

QList<RunMessage> BatchMessages(const QStringList& notNotified, const QList<SupplierFailure>& failures)
{
    QList<RunMessage> messages{
        {QStringLiteral("Gönderim tamamlandı."), QStringLiteral("İşlem Tamamlandı"), RunMessage::Kind::Information}};
    // Without a title there is no second box, whatever `failures` holds.
    if (notNotified.isEmpty())
        return messages;
    QString text;
    // Each title ends its own line, so two suppliers give "A", "B" and then the sentence on a
    // third line.
    for (const QString& unvan : notNotified)
        text += unvan + QLatin1Char('\n');
    text += QStringLiteral(" tedarikçilere sipariş bildirilemedi. Lütfen iletişim bilgilerini kontrol ediniz");
    for (const SupplierFailure& f : failures)
        text = withCause(text, f.unvan + QStringLiteral(": ") + f.why);
    messages.append({text, QStringLiteral("Eksik İşlem"), RunMessage::Kind::Warning, true});
    return messages;
}

} // namespace vt::dispatch
