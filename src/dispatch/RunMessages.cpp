#include "dispatch/RunMessages.h"

namespace vt::dispatch {

namespace {
const QString success = QStringLiteral("İşlem Başarılı");
const QString failure = QStringLiteral("İşlem Başarısız");
const QString info = QStringLiteral("Bilgi");
} // namespace

QString withCause(const QString& text, const QString& why)
{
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
        const QString smsWhy = outcome.smsSent || outcome.smsFailure.isEmpty()
            ? QString()
            : QStringLiteral("SMS: ") + outcome.smsFailure;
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
    if (notNotified.isEmpty())
        return messages;
    QString text;
    for (const QString& unvan : notNotified)
        text += unvan + QLatin1Char('\n');
    text += QStringLiteral(" tedarikçilere sipariş bildirilemedi. Lütfen iletişim bilgilerini kontrol ediniz");
    for (const SupplierFailure& f : failures)
        text = withCause(text, f.unvan + QStringLiteral(": ") + f.why);
    messages.append({text, QStringLiteral("Eksik İşlem"), RunMessage::Kind::Warning, true});
    return messages;
}

} // namespace vt::dispatch
