// Why a send failed, as the dispatch window shows it: each known cause of a
// failed mail (the real SMTP server with implicit TLS) or SMS (the gateway
// double) gets its Turkish sentence, with the library's text under it for
// support. Where the box has a text of its own, that text stays and the cause
// follows it.
#include "DispatchWorld.h"
#include "Find.h"
#include "RecordingPrompts.h"
#include "ScriptedPrompts.h"

#include "db/Query.h"
#include "dispatch/FSipGonder.h"
#include "dispatch/RunProgressDialog.h"
#include "dispatch/RunSummaryDialog.h"
#include "ui/DataGrid.h"
#include "ui/Prompts.h"

#include <QAction>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace vt;
using namespace vt::dispatch;
using namespace vt::test;

namespace {

// These two texts head the window when the server or the gateway answered with a refusal. The same
// wording is written out again in the cases of the single run in sipgonder_test.cpp.
const QString mailBox = QStringLiteral("Mail gönderilemedi. Lütfen mail ayarlarınızı kontrol ediniz.");
const QString smsBox =
    QStringLiteral("Mesaj gönderilemedi. Lütfen mesaj bakiyenizi ve kullanıcı adı-şifre ayarlarınızı kontrol ediniz.");
// Stands between the cause and the library's own text. The test cuts the shown text behind it to
// get at the detail.
const QString technical = QStringLiteral("\nTeknik ayrıntı: ");

// Each value stands for one change to a world in which sending works, made in the switch of the
// test below, so the cause shown can come only from that change. The values starting with Gateway
// concern SMS, the others mail.
enum class Setup {
    StoppedServer, // nothing listens on the port any more
    PlainServerPort, // a server that does not speak TLS from the first byte (a 587-like port)
    UntrustedCa, // the certificate's issuer is not trusted
    HostMismatch, // the certificate names another host
    WrongPassword,
    SilentServer, // accepts the connection and never answers
    RefusedRecipient,
    GatewayStopped,
    GatewayTlsToPlainPort,
    GatewayUntrustedCa,
    GatewayRefusesLogin, // a reply code other than "00" for the account
    GatewayHttp401,
    GatewayNeverAnswers,
};

// One failure and what the window has to say about it. The texts are UTF-8 literals and are read
// with QString::fromUtf8.
struct CauseCase {
    const char* name;
    Setup setup;
    const char* method;
    const char* cause; // the Turkish sentence shown
    const char* detail; // the technical text when the test knows it in full; otherwise any non-empty text
};

// DispatchWorld is already a test fixture, so the parameter comes in through WithParamInterface.
// TestWithParam would bring in the Test base a second time.
class SendCause : public DispatchWorld, public ::testing::WithParamInterface<CauseCase> { };

// Breaks one thing, sends to one supplier from the window, and compares the title, icon and text
// of the summary's outcome. It ends by checking that the failure left no mark on the line.
TEST_P(SendCause, BoxNamesTheCauseInTurkishWithTheTechnicalTextUnderIt)
{
    const CauseCase& c = GetParam();
    const bool mail = QLatin1String(c.method) == QLatin1String("Mail");
    QString mailTo = QStringLiteral("tedarik@firma.test");
    // Declared out here so that a second server started by the lambda below keeps running until
    // the send is over. Inside the lambda it would stop before the run connects.
    std::unique_ptr<SmtpTestServer> other;
    // A copy that the cases may change. The window gets it further down, after the switch.
    dispatch::RunSettings run = settings();
    // Starts a second server with the same certificate and account as the main one, so that only
    // its mode differs. It returns a value, which rules out ASSERT inside it.
    auto startOther = [&](SmtpTestServer::Mode mode) {
        SmtpTestServer::Options o;
        o.mode = mode;
        o.certFile = pki->certFile();
        o.keyFile = pki->keyFile();
        o.user = mailUser;
        o.password = mailPass;
        other = std::make_unique<SmtpTestServer>(o);
        QString error;
        EXPECT_TRUE(other->start(&error)) << error.toStdString();
        return other->port();
    };
    auto gatewayAt = [](const QString& scheme, const QString& host, int port) {
        return QStringLiteral("%1://%2:%3%4")
            .arg(scheme, host)
            .arg(port)
            .arg(QLatin1String(SmsGatewayDouble::servicePath));
    };

    switch (c.setup) {
    case Setup::StoppedServer: {
        // Read while the server still runs, then written to the settings, so the run goes to a
        // port that was just given up.
        const int port = smtp->port();
        smtp->stop();
        db.exec(QStringLiteral("UPDATE AYARLAR SET MAILPORT=%1").arg(port));
        break;
    }
    case Setup::PlainServerPort:
        db.exec(QStringLiteral("UPDATE AYARLAR SET MAILPORT=%1").arg(startOther(SmtpTestServer::Mode::Plain)));
        break;
    case Setup::UntrustedCa:
        // The server stays as it is. The client is handed another CA file, so it cannot trace the
        // certificate to an issuer it trusts.
        run.smtp.caBundle = pki->otherCaFile();
        break;
    case Setup::HostMismatch:
        // The address still reaches the same server, but it is not the name in the certificate.
        // The sentence expected is the same as for an untrusted issuer.
        db.exec(QStringLiteral("UPDATE AYARLAR SET MAILSMTP='127.0.0.1'"));
        break;
    case Setup::WrongPassword:
        db.exec(QStringLiteral("UPDATE AYARLAR SET MAILPASS='yanlis-parola'"));
        break;
    case Setup::SilentServer:
        db.exec(QStringLiteral("UPDATE AYARLAR SET MAILPORT=%1").arg(startOther(SmtpTestServer::Mode::Silent)));
        // Short limits, so the test does not sit through the normal waiting times for a server
        // that never speaks.
        run.smtp.connectTimeout = 1;
        run.smtp.sendTimeout = 2;
        break;
    case Setup::RefusedRecipient:
        // The test server turns this recipient down with code 550, which the expected detail
        // names.
        mailTo = QStringLiteral("refused@firma.test");
        break;
    case Setup::GatewayStopped:
        run.gateway.address =
            gatewayAt(QStringLiteral("http"), QStringLiteral("127.0.0.1"), SmsGatewayDouble::closedPort());
        break;
    case Setup::GatewayTlsToPlainPort:
        // A mail server without TLS serves as the listener here. The https handshake breaks down
        // before any request, so what the server would have said does not matter.
        run.gateway.address =
            gatewayAt(QStringLiteral("https"), QStringLiteral("localhost"), startOther(SmtpTestServer::Mode::Plain));
        break;
    case Setup::GatewayUntrustedCa:
        // A TLS server whose certificate comes from the test CA, which the system does not trust.
        run.gateway.address = gatewayAt(QStringLiteral("https"), QStringLiteral("localhost"), smtp->port());
        break;
    case Setup::GatewayRefusesLogin:
        // The gateway does answer, with a well-formed reply carrying code 87. That makes it a
        // refusal, which keeps the box's own text, unlike the other gateway cases.
        gateway.enqueue(ScriptedReply::xml(SmsGatewayDouble::operationReply(
            smsNamespace, QStringLiteral("SendInstantSMSMessage"),
            "<result_code>87</result_code><result_description>Kullanici adi veya sifre hatali</result_description>")));
        break;
    case Setup::GatewayHttp401:
        gateway.enqueue(ScriptedReply::plain("Unauthorized", 401));
        break;
    case Setup::GatewayNeverAnswers:
        gateway.enqueue(ScriptedReply::never());
        // Limits the wait for a reply that is never given.
        run.gateway.callTimeout = 2;
        break;
    }

    const int branch = db.addBranch(QStringLiteral("Merkez"));
    // Created after the switch, since a case may have changed the recipient.
    const int s = supplier(QStringLiteral("A Tedarik"), QString::fromLatin1(c.method), mailTo);
    const int l = line(order(branch, QStringLiteral("M-1")), s, QStringLiteral("Domates"), 1);
    const QString path = db.path();
    // The window opens on the day of its clock, so the clock has to stand on the day of the order
    // made above.
    db.business().clock().setFixed(QDateTime(fixtureDay, QTime(11, 0)));
    // The run opens a connection of its own on the same database file through this function. The
    // path is captured by value, so the function does not reach back into the fixture's database
    // object.
    TSipGonder w(db.connection(), db.business(),
                 [path](const QString& name) { return TempDatabase::open(path, name); });
    w.setRunSettingsSource([run] { return run; });
    w.resize(986, 500);
    w.show();
    w.FormCreate();
    // The send works on the current supplier, so the row has to be current before the action is
    // triggered.
    ASSERT_TRUE(child<db::Query>(&w, "TedList")->locate(QStringLiteral("TED_ID"), s));

    // The run shows one window: no box, its outcome at the top of the summary.
    ScriptedPrompts prompts;
    // Filled while the dialog is open, because its labels cannot be read once the run is over.
    RecordingPrompts::Box box{};
    prompts.expectDialog<RunSummaryDialog>([&box](RunSummaryDialog& d) {
        box.text = child<QLabel>(&d, "outcomeText")->text();
        box.title = child<QLabel>(&d, "outcomeTitle")->text();
        const QString kind = child<QLabel>(&d, "outcomeIcon")->accessibleName();
        // The icon is known by its accessible name. Any name other than "Hata" and "Uyarı" counts
        // as Information, which no case here expects, so an unnamed icon is noticed below.
        box.icon = kind == QStringLiteral("Hata") ? PromptIcon::Error
            : kind == QStringLiteral("Uyarı")     ? PromptIcon::Warning
                                                  : PromptIcon::Information;
        // Closes the dialog, which lets the triggered action return.
        d.reject();
    });
    child<QAction>(&w, "sendSupplierAction")->trigger();
    ASSERT_TRUE(prompts.done()) << prompts.log().join(QLatin1Char('\n')).toStdString();
    // A refused mail or SMS keeps its box's text; a failed gateway call ends
    // the run with the error, which has no text of its own.
    const bool transportError = !mail && c.setup != Setup::GatewayRefusesLogin;
    // Stays empty for a failed gateway call, whose text starts straight with the cause.
    QString head;
    if (transportError) {
        EXPECT_EQ(box.title, applicationTitle());
        EXPECT_EQ(box.icon, PromptIcon::Error);
    } else {
        EXPECT_EQ(box.title, titles::failure);
        EXPECT_EQ(box.icon, PromptIcon::Warning);
        head = (mail ? mailBox : smsBox) + QStringLiteral("\n\n");
    }
    // For the refused recipient the start is the mail box's text, a blank line, the cause and
    // "Teknik ayrıntı: ", which leaves "RCPT failed: 550" as the detail.
    head += QString::fromUtf8(c.cause) + technical;
    EXPECT_TRUE(box.text.startsWith(head)) << box.text.toStdString();
    const QString detail = box.text.mid(head.size());
    if (*c.detail)
        EXPECT_EQ(detail, QString::fromUtf8(c.detail));
    else
        EXPECT_FALSE(detail.trimmed().isEmpty()) << box.text.toStdString();
    // The technical text comes from the libraries and the gateway, so it is checked for the
    // account passwords before support gets to see it.
    EXPECT_FALSE(box.text.contains(mailPass));
    EXPECT_FALSE(box.text.contains(smsPass));
    // Nothing was sent, nothing marked.
    EXPECT_EQ(durum(l).toInt(), 0);
    // Checked on the main server, which is the one that would have accepted the mail.
    EXPECT_TRUE(smtp->messages().isEmpty());
}

// The sentences are written out and not taken from the program, so a change of wording there has
// to be repeated here. The two certificate cases of mail share one sentence, while the SMS
// sentences about connecting point to SmsGatewayAddress in the local settings file.
INSTANTIATE_TEST_SUITE_P(
    Causes, SendCause,
    ::testing::Values(
        CauseCase{"mailServerStopped", Setup::StoppedServer, "Mail",
                  "Mail sunucusuna bağlanılamadı: sunucu kapalı ya da port yanlış olabilir. Ayarlar'daki SMTP "
                  "sunucusu ve port değerlerini kontrol ediniz.",
                  ""},
        CauseCase{"mailPortWithoutTls", Setup::PlainServerPort, "Mail",
                  "Mail sunucusuyla güvenli bağlantı (SSL/TLS) kurulamadı. Port, bağlantının başından SSL/TLS "
                  "kullanan port olmalıdır (genellikle 465; 587 değil).",
                  ""},
        CauseCase{"mailUntrustedCertificate", Setup::UntrustedCa, "Mail",
                  "Mail sunucusunun güvenlik sertifikası doğrulanamadı: sertifika güvenilir değil ya da sunucu "
                  "adıyla uyuşmuyor. Sunucu adını sertifikadaki adla yazınız; sorun sürerse sistem yöneticinize "
                  "başvurunuz.",
                  ""},
        CauseCase{"mailCertificateForAnotherHost", Setup::HostMismatch, "Mail",
                  "Mail sunucusunun güvenlik sertifikası doğrulanamadı: sertifika güvenilir değil ya da sunucu "
                  "adıyla uyuşmuyor. Sunucu adını sertifikadaki adla yazınız; sorun sürerse sistem yöneticinize "
                  "başvurunuz.",
                  ""},
        CauseCase{"mailWrongPassword", Setup::WrongPassword, "Mail",
                  "Mail sunucusu kullanıcı adını ya da şifreyi kabul etmedi. Ayarlar'daki mail kullanıcı adını ve "
                  "şifresini kontrol ediniz.",
                  ""},
        CauseCase{"mailTimeOut", Setup::SilentServer, "Mail",
                  "Mail sunucusu zamanında yanıt vermedi. Ağ bağlantısını ve port değerini kontrol edip daha sonra "
                  "tekrar deneyiniz.",
                  ""},
        CauseCase{"mailRecipientRefused", Setup::RefusedRecipient, "Mail",
                  "Mail sunucusu alıcı adresini kabul etmedi. Tedarikçinin e-posta adreslerini kontrol ediniz.",
                  "RCPT failed: 550"},
        CauseCase{"smsGatewayStopped", Setup::GatewayStopped, "Sms",
                  "SMS servisine bağlanılamadı: sunucu kapalı ya da port yanlış olabilir. Yerel ayarlar dosyasındaki "
                  "SmsGatewayAddress değerini kontrol ediniz.",
                  ""},
        CauseCase{"smsTlsToAPortWithoutTls", Setup::GatewayTlsToPlainPort, "Sms",
                  "SMS servisiyle güvenli bağlantı (SSL/TLS) kurulamadı. Yerel ayarlar dosyasındaki "
                  "SmsGatewayAddress değerini kontrol ediniz.",
                  ""},
        CauseCase{"smsUntrustedCertificate", Setup::GatewayUntrustedCa, "Sms",
                  "SMS servisinin güvenlik sertifikası doğrulanamadı: sertifika güvenilir değil ya da sunucu adıyla "
                  "uyuşmuyor. Sunucu adını sertifikadaki adla yazınız; sorun sürerse sistem yöneticinize "
                  "başvurunuz.",
                  ""},
        CauseCase{"smsWrongPassword", Setup::GatewayRefusesLogin, "Sms",
                  "SMS servisi mesajı kabul etmedi. SMS bakiyesini ve Ayarlar'daki SMS kullanıcı adını ve şifresini "
                  "kontrol ediniz.",
                  "yanıt kodu 87, Kullanici adi veya sifre hatali"},
        CauseCase{"smsAccessRefused", Setup::GatewayHttp401, "Sms",
                  "SMS servisi erişimi reddetti. Ayarlar'daki SMS kullanıcı adını ve şifresini kontrol ediniz.",
                  "HTTP 401"},
        CauseCase{"smsTimeOut", Setup::GatewayNeverAnswers, "Sms",
                  "SMS servisi zamanında yanıt vermedi. Ağ bağlantısını ve port değerini kontrol edip daha sonra "
                  "tekrar deneyiniz.",
                  ""}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
