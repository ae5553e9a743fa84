/*
 * Translates transport errors into a Turkish cause for the user and a FailureKind for the summary.
 * curlFailure handles libcurl result codes for both services, and httpStatusFailure handles HTTP
 * statuses of the SMS gateway. Both take their nouns and setting hints from wordsFor, so one
 * sentence pattern can serve either service, and both pass the library's text through unchanged
 * for text() to append.
 */
#include "dispatch/TransportFailure.h"

#include <curl/curl.h>

namespace vt::dispatch {

namespace {

// The words that differ between the two services.
struct Words {
    // Turkish case endings follow the vowels of the noun ("sunucusunun" but "servisinin"), so each
    // form is stored whole instead of being built from the first.
    QString server; // "Mail sunucusu"
    QString serverOf; // "Mail sunucusunun"
    QString serverTo; // "Mail sunucusuna"
    QString serverWith; // "Mail sunucusuyla"
    QString address; // what to check for a wrong address or port
    QString account; // what to check for a refused login
};

Words wordsFor(Service service)
{
    if (service == Service::Mail) {
        return {QStringLiteral("Mail sunucusu"),
                QStringLiteral("Mail sunucusunun"),
                QStringLiteral("Mail sunucusuna"),
                QStringLiteral("Mail sunucusuyla"),
                QStringLiteral("Ayarlar'daki SMTP sunucusu ve port değerlerini kontrol ediniz."),
                QStringLiteral("Ayarlar'daki mail kullanıcı adını ve şifresini kontrol ediniz.")};
    }
    return {QStringLiteral("SMS servisi"),
            QStringLiteral("SMS servisinin"),
            QStringLiteral("SMS servisine"),
            QStringLiteral("SMS servisiyle"),
            QStringLiteral("Yerel ayarlar dosyasındaki SmsGatewayAddress değerini kontrol ediniz."),
            QStringLiteral("Ayarlar'daki SMS kullanıcı adını ve şifresini kontrol ediniz.")};
}

// libcurl gives one code for both certificate faults; its text tells which.
FailureKind certificateKind(const QString& detail)
{
    // Lower-cased once, so the patterns below have to be written in lower case.
    const QString d = detail.toLower();
    // For example "no alternative certificate subject name matches target host name" gives
    // WrongHost, while "unable to get local issuer certificate" matches nothing here and gives
    // CertificateUntrusted, as does an empty detail.
    if (d.contains(QLatin1String("subject name")) || d.contains(QLatin1String("no alternative certificate"))
        || d.contains(QLatin1String("does not match")) || d.contains(QLatin1String("hostname")))
        return FailureKind::WrongHost;
    return FailureKind::CertificateUntrusted;
}

} // namespace

QString TransportFailure::text() const
{
    // Without a detail the "Teknik ayrıntı" heading is left out too, so no empty line follows the
    // cause.
    if (detail.isEmpty())
        return cause;
    return cause + QStringLiteral("\nTeknik ayrıntı: ") + detail;
}

TransportFailure curlFailure(int curlCode, long replyCode, const QString& detail, Service service)
{
    const Words w = wordsFor(service);
    QString cause;
    // Stays Other for the cases below that set no kind of their own, such as a refused sender
    // address or an unlisted code.
    FailureKind kind = FailureKind::Other;
    switch (curlCode) {
    // A malformed address is a fault of the configuration, not of the network, hence
    // SettingsMissing although a value is present.
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        cause = w.serverOf + QStringLiteral(" adresi geçersiz. ") + w.address;
        kind = FailureKind::SettingsMissing;
        break;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
        cause = w.serverOf + QStringLiteral(" adı bulunamadı. Ağ bağlantısını kontrol ediniz; ") + w.address;
        kind = FailureKind::Unreachable;
        break;
    case CURLE_COULDNT_CONNECT:
        cause = w.serverTo + QStringLiteral(" bağlanılamadı: sunucu kapalı ya da port yanlış olabilir. ") + w.address;
        kind = FailureKind::Unreachable;
        break;
    case CURLE_OPERATION_TIMEDOUT:
        cause = w.server
            + QStringLiteral(" zamanında yanıt vermedi. Ağ bağlantısını ve port değerini kontrol edip "
                             "daha sonra tekrar deneyiniz.");
        kind = FailureKind::TimedOut;
        break;
    case CURLE_PEER_FAILED_VERIFICATION:
        // The kind separates a wrong host name from an untrusted certificate by the detail, while
        // the cause names both possibilities.
        kind = certificateKind(detail);
        cause = w.serverOf
            + QStringLiteral(" güvenlik sertifikası doğrulanamadı: sertifika güvenilir değil ya da "
                             "sunucu adıyla uyuşmuyor. Sunucu adını sertifikadaki adla yazınız; "
                             "sorun sürerse sistem yöneticinize başvurunuz.");
        break;
    case CURLE_SSL_CONNECT_ERROR:
        kind = FailureKind::ServerClosed;
        cause = w.serverWith + QStringLiteral(" güvenli bağlantı (SSL/TLS) kurulamadı.");
        // The + binds tighter than ?:, so the address hint belongs to the SMS branch alone. Mail
        // gets the port hint instead, because a port that starts in plain text, as 587 does, fails
        // the TLS handshake.
        cause += service == Service::Mail
            ? QStringLiteral(" Port, bağlantının başından SSL/TLS kullanan port olmalıdır (genellikle 465; "
                             "587 değil).")
            : QStringLiteral(" ") + w.address;
        break;
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
        cause = QStringLiteral("Güvenilen sertifikalar dosyası okunamadı. Yerel ayarlar dosyasındaki "
                               "MailCaBundle değerini kontrol ediniz.");
        kind = FailureKind::SettingsMissing;
        break;
    case CURLE_LOGIN_DENIED:
    case CURLE_AUTH_ERROR:
        cause = w.server + QStringLiteral(" kullanıcı adını ya da şifreyi kabul etmedi. ") + w.account;
        kind = FailureKind::LoginRefused;
        break;
    // A reply code of 400 or more means the mail server answered and refused, so this is not a
    // lost connection. Any other send error, including every one of the SMS service, falls through
    // to the texts for a broken connection.
    case CURLE_SEND_ERROR:
        // libcurl reports a refused SMTP command as a send error with the reply code.
        if (service == Service::Mail && replyCode >= 400) {
            // The detail begins with the refused SMTP command: "RCPT failed: 550" with reply code
            // 550 gives RecipientRefused. A refused MAIL command or message changes the cause but
            // leaves the kind at Other.
            if (detail.startsWith(QLatin1String("RCPT"))) {
                kind = FailureKind::RecipientRefused;
                cause = QStringLiteral("Mail sunucusu alıcı adresini kabul etmedi. Tedarikçinin e-posta "
                                       "adreslerini kontrol ediniz.");
            } else if (detail.startsWith(QLatin1String("MAIL")))
                cause = QStringLiteral("Mail sunucusu gönderen adresini kabul etmedi. Ayarlar'daki mail kullanıcı "
                                       "adını (gönderen adresi) kontrol ediniz.");
            else
                cause = QStringLiteral("Mail sunucusu iletiyi kabul etmedi.");
            break;
        }
        [[fallthrough]];
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        cause = w.serverWith + QStringLiteral(" bağlantı beklenmedik biçimde kesildi. Daha sonra tekrar deneyiniz; ")
            + w.address;
        kind = FailureKind::ServerClosed;
        break;
    case CURLE_WEIRD_SERVER_REPLY:
        cause = w.serverOf + QStringLiteral(" yanıtı anlaşılamadı. ") + w.address;
        // An unreadable reply counts as a gateway fault for SMS only; for mail it stays Other.
        kind = service == Service::Sms ? FailureKind::GatewayFault : FailureKind::Other;
        break;
    // The cause refers the user to the technical detail, which is the one place where an unlisted
    // code is explained.
    default:
        cause = w.serverWith
            + QStringLiteral(" iletişimde bir hata oluştu. Teknik ayrıntıyı sistem yöneticinize "
                             "iletiniz.");
        break;
    }
    return {cause, detail, kind};
}

TransportFailure httpStatusFailure(int status, const QString& detail)
{
    const Words w = wordsFor(Service::Sms);
    QString cause;
    if (status == 401 || status == 403)
        cause = w.server + QStringLiteral(" erişimi reddetti. ") + w.account;
    else if (status == 404 || status == 405)
        cause = w.server + QStringLiteral(" bu adreste bulunamadı. ") + w.address;
    else if (status >= 500)
        cause = w.server + QStringLiteral(" şu anda hizmet veremiyor. Daha sonra tekrar deneyiniz.");
    else
        cause = w.server + QStringLiteral(" isteği kabul etmedi. ") + w.address;
    // Repeats the status groups of the texts above, so a status moved there has to move here as
    // well. A 403 gives LoginRefused and a 404 SettingsMissing; 400 and 503 both give GatewayFault
    // although their texts differ.
    const FailureKind kind = status == 401 || status == 403 ? FailureKind::LoginRefused
        : status == 404 || status == 405                    ? FailureKind::SettingsMissing
                                                            : FailureKind::GatewayFault;
    return {cause, detail, kind};
}

} // namespace vt::dispatch
