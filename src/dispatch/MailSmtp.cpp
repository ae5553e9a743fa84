/*
 * Sends one mail with libcurl over a connection that is TLS from the start. The account and
 * addresses are checked first, then the URL, envelope, headers and MIME parts are built, the
 * trusted roots are chosen and the transfer runs on the calling thread's own session. Problems
 * found before the transfer return a failure with a Turkish cause; a failed transfer is translated
 * from curl's result code. The lists and the MIME tree handed to the handle are locals here and
 * have to live until the transfer ends. The combined root files are shared between threads under a
 * mutex.
 */
#include "dispatch/MailSmtp.h"

#include "db/Logging.h"

#include "db/LocalSettings.h"
#include "dispatch/CurlSession.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QTemporaryFile>
#include <QUrl>

#include <algorithm>
#include <map>
#include <memory>

namespace vt::dispatch {

namespace {

// An unreadable file and an empty one both give an empty array; combinedCaFile treats the two
// alike for the extra roots.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// The system's trusted roots followed by the extra ones, in a file of this run
// kept while the program runs; made again when the extra file changes. Empty
// when the extra file cannot be read.
QString combinedCaFile(const QString& systemFile, const QString& extraFile)
{
    static QMutex mutex;
    // The map owns the temporary files. A QTemporaryFile removes its file when destroyed, so the
    // entry has to stay for as long as curl may open that path.
    static std::map<QString, std::pair<QDateTime, std::unique_ptr<QTemporaryFile>>> made;
    const QMutexLocker lock(&mutex);
    const QFileInfo extraInfo(extraFile);
    const QString key = systemFile + QLatin1Char('\n') + extraInfo.absoluteFilePath();
    const QDateTime changed = extraInfo.lastModified();
    const auto known = made.find(key);
    // A missing extra file has no valid modification time, so it is never answered from the map
    // but goes on to the read below, which fails.
    if (known != made.end() && known->second.first == changed && changed.isValid())
        return known->second.second->fileName();
    const QByteArray extra = readFile(extraFile);
    if (extra.isEmpty())
        return {};
    auto file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/velmora-tedarik-ca-XXXXXX.pem"));
    if (!file->open())
        return {};
    // The line break keeps the last END line of the first file apart from the next BEGIN line when
    // that file does not end with one.
    file->write(readFile(systemFile) + "\n" + extra);
    // curl opens the file by name while this object still holds it open, so the buffered bytes
    // have to reach the disk first.
    file->flush();
    // The name is taken before the move, after which `file` is null.
    const QString name = file->fileName();
    made[key] = {changed, std::move(file)};
    return name;
}

// The default kind fits the checks of settings; callers with another sort of failure pass their
// own.
SmtpResult failure(const QString& cause, const QString& detail = {}, FailureKind kind = FailureKind::SettingsMissing)
{
    return {false, {cause, detail, kind}};
}

} // namespace

SmtpOptions SmtpOptions::fromLocalSettings()
{
    const LocalSettings& s = LocalSettings::current();
    SmtpOptions o;
    o.caBundle = s.mailCaBundle();
    o.connectTimeout = s.mailConnectTimeout();
    o.sendTimeout = s.mailSendTimeout();
    return o;
}

SmtpResult sendSmtpMail(const SmtpAccount& account, const SmtpOptions& options, const MailMessage& message)
{
    if (account.host.isEmpty())
        return failure(QStringLiteral("SMTP sunucusu belirtilmemiş. Ayarlar'daki SMTP sunucusu değerini giriniz."));
    // An account whose port was never filled in has 0 and stops here, as does anything above
    // 65535.
    if (account.port <= 0 || account.port > 65535) {
        return failure(QStringLiteral("SMTP portu geçersiz (%1). Ayarlar'da baştan SSL/TLS kullanan portu "
                                      "giriniz (genellikle 465).")
                           .arg(account.port));
    }
    if (!isSafeMailValue(account.user) || !isSafeMailValue(message.envelopeFrom))
        return failure(QStringLiteral("Gönderen adresi geçersiz. Ayarlar'daki mail kullanıcı adını kontrol ediniz."));
    // One bad recipient stops the whole mail before any connection is made, so no part of the list
    // is served.
    for (const QString& to : message.envelopeTo) {
        if (to.isEmpty() || !isSafeMailValue(to))
            return failure(QStringLiteral("Alıcı adresi geçersiz. Tedarikçinin e-posta adreslerini kontrol ediniz."),
                           {}, FailureKind::NoRecipient);
    }

    QUrl url;
    url.setScheme(QStringLiteral("smtps"));
    // Strict mode leaves the host empty when the name is malformed, which the check below catches.
    url.setHost(account.host, QUrl::StrictMode);
    url.setPort(account.port);
    if (!url.isValid() || url.host().isEmpty()) {
        return failure(
            QStringLiteral("SMTP sunucusu adı geçersiz. Ayarlar'daki SMTP sunucusu değerini kontrol ediniz."),
            account.host);
    }

    // A curl handle must not be used by two threads at once, so each thread has its own session.
    CurlSession& session = CurlSession::forThisThread();
    if (!session.isValid())
        return failure(QStringLiteral("Mail gönderimi başlatılamadı. Programı yeniden başlatıp tekrar deneyiniz."), {},
                       FailureKind::Other);
    CURL* c = session.handle();

    const QByteArray urlText = url.toEncoded();
    const QByteArray user = account.user.toUtf8();
    const QByteArray password = account.password.toUtf8();
    const QByteArray from = "<" + message.envelopeFrom.toUtf8() + ">";
    // curl keeps only the pointers to the recipient list, the header list and the MIME tree, so
    // these objects have to outlive perform().
    CurlList recipients;
    for (const QString& to : message.envelopeTo)
        recipients.append("<" + to.toUtf8() + ">");
    const CurlList headers(message.headers);

    const std::unique_ptr<curl_mime, decltype(&curl_mime_free)> mime(curl_mime_init(c), &curl_mime_free);
    for (const MailPart& p : message.parts) {
        curl_mimepart* part = curl_mime_addpart(mime.get());
        // The size is given explicitly so that zero bytes in an attachment do not cut it short;
        // curl copies the data.
        curl_mime_data(part, p.data.constData(), size_t(p.data.size()));
        curl_mime_type(part, p.contentType.constData());
        if (!p.fileName.isEmpty())
            curl_mime_filename(part, p.fileName.toUtf8().constData());
        if (!p.encoder.isEmpty() && curl_mime_encoder(part, p.encoder.constData()) != CURLE_OK)
            return failure(QStringLiteral("Mail iletisi hazırlanamadı. Teknik ayrıntıyı sistem yöneticinize iletiniz."),
                           QString::fromLatin1(p.encoder), FailureKind::Other);
        if (!p.headers.isEmpty()) {
            CurlList partHeaders(p.headers);
            // The 1 hands the list over to the part, and curl frees it with the MIME tree. Hence
            // release(): keeping ownership here would free it twice.
            curl_mime_headers(part, partHeaders.release(), 1);
        }
    }

    // Extra trusted roots are added to the default store, not put in its place:
    // both in one file, written once per run (libcurl keeps a file's parsed
    // store with the handle; one given in memory it would parse for every mail).
    QString caFile;
    if (!options.caBundle.isEmpty()) {
        char* defaultCa = nullptr;
        curl_easy_getinfo(c, CURLINFO_CAINFO, &defaultCa);
        caFile = combinedCaFile(defaultCa ? QString::fromLocal8Bit(defaultCa) : QString(), options.caBundle);
        // A bundle that is configured but unreadable stops the mail; it is not sent with the
        // default roots alone.
        if (caFile.isEmpty()) {
            return failure(QStringLiteral("Güvenilen sertifikalar dosyası okunamadı. Yerel ayarlar dosyasındaki "
                                          "MailCaBundle değerini kontrol ediniz."),
                           options.caBundle);
        }
    }

    curl_easy_setopt(c, CURLOPT_URL, urlText.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtps");
    // The first check ties the certificate to a trusted root, the second its name to the host.
    // Each is needed, as a valid certificate for another host would pass the first alone.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray caFileName = QFile::encodeName(caFile);
    if (!caFile.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, caFileName.constData());
    curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
    // To curl, 0 means its own default for connecting and no limit at all for the whole transfer.
    // A setting of 0 or less therefore becomes 1 second.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(std::max(1, options.connectTimeout)));
    curl_easy_setopt(c, CURLOPT_TIMEOUT, long(std::max(1, options.sendTimeout)));

    const CURLcode rc = session.perform();
    if (rc != CURLE_OK) {
        QString text = session.errorText(rc);
        // The library's text can quote the exchange with the server, so the password is taken out
        // before the text goes into the result.
        if (!account.password.isEmpty())
            text = logging::redact(text, account.password);
        return {false, curlFailure(rc, session.responseCode(), text, Service::Mail)};
    }
    return {true, {}};
}

} // namespace vt::dispatch
