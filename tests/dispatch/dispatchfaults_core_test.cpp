// Every fault of a channel against real servers (the TLS SMTP test server, the
// gateway double): the failing supplier's reason and kind in the summary, its
// record rows and its marks, with suppliers before and after it that go.
#include "DispatchWorld.h"

#include "db/Query.h"
#include "dispatch/DispatchRun.h"

#include <gtest/gtest.h>

using namespace vt;
using namespace vt::dispatch;
using namespace vt::test;

namespace {

// Selects what the switch in ReasonRecordAndMarks breaks before the run. Some faults spoil a whole
// channel, such as a wrong password or a closed port; others touch only supplier B, through its
// address or the reply to its number. A new value needs a branch in that switch and a FaultCase in
// the list at the end.
enum class Fault {
    MailLogin,
    MailUntrusted,
    MailWrongHost,
    MailRecipient,
    MailClosed,
    MailSilent,
    MailUnreachable,
    MailSettings,
    SmsRefused,
    SmsHttp500,
    SmsFault,
    SmsGarbage,
    SmsTimeout,
    SmsNot00,
    SmsUnreachable,
    SmsSettings,
    BothSmsRefused,
    BothRefused,
};

// Keeps the case table short. Its meaning depends on the flag beside it: with tried set the
// channel accepted, without it the channel was not used.
constexpr FailureKind none = FailureKind::None;

// One row of the case table: the fault, the method of supplier B and what its attempts must show.
// A channel's kind and its tried flag are read together. In bothSmsRefusedMailSent, for example,
// SMS is GatewayRefused and mail is None but tried, so mail went.
struct FaultCase {
    const char* name;
    Fault fault;
    const char* method; // of the failing supplier
    FailureKind smsKind; // None: accepted or not tried (see smsTried)
    bool smsTried;
    FailureKind mailKind;
    bool mailTried;
    const char* reasonHas; // in the failing attempt's Turkish reason
    const char* code; // the SMS attempt's code
};

// GoogleTest finds this by argument type and prints the case name instead of the raw bytes of the
// struct.
void PrintTo(const FaultCase& c, std::ostream* os)
{
    *os << c.name;
}

class Faults : public DispatchWorld, public ::testing::WithParamInterface<FaultCase> { };

TEST_P(Faults, ReasonRecordAndMarks)
{
    const FaultCase& c = GetParam();
    // Only the plain "Mail" matters here, so Latin-1 is enough. "Tümü" is not ASCII and is read as
    // UTF-8 where the supplier is made.
    const bool mailFault = QString::fromLatin1(c.method) == QLatin1String("Mail");
    // The others go by the channel that works in every case of this fault.
    const QString others = mailFault ? QStringLiteral("Sms") : QStringLiteral("Mail");
    QString bMail = QStringLiteral("b@firma.test");
    RunSettings s = settings();
    // Declared outside the switch so that the silent server is still listening when the run
    // reaches it.
    std::unique_ptr<SmtpTestServer> silent;
    // Every number gets an accepting reply unless replyFor sets another for B's, so a gateway
    // refusal stays with B.
    gateway.setDefaultReply(smsReply("00"));
    // B's number as the gateway receives it: the stored 5320000002 with 90 in front.
    const QByteArray bGsm = "905320000002";
    switch (c.fault) {
    case Fault::MailLogin:
        db.exec(QStringLiteral("UPDATE AYARLAR SET MAILPASS='yanlis-parola'"));
        break;
    case Fault::MailUntrusted:
        s.smtp.caBundle = pki->otherCaFile();
        break;
    case Fault::MailWrongHost:
        // The same server is now addressed by its IP, which the case expects to fail as a wrong
        // host name and not as an untrusted certificate.
        db.exec(QStringLiteral("UPDATE AYARLAR SET MAILSMTP='127.0.0.1'"));
        break;
    case Fault::MailRecipient:
        bMail = QStringLiteral("refused@firma.test");
        break;
    case Fault::MailClosed:
        bMail = QStringLiteral("dropped@firma.test");
        break;
    // This server accepts no conversation, so the outcome depends on the time limits. They are cut
    // to 1 and 2 seconds to keep the test short.
    case Fault::MailSilent: {
        SmtpTestServer::Options o;
        o.mode = SmtpTestServer::Mode::Silent;
        silent = std::make_unique<SmtpTestServer>(o);
        ASSERT_TRUE(silent->start());
        // The port is known only once the server has started.
        db.exec(QStringLiteral("UPDATE AYARLAR SET MAILPORT=%1").arg(silent->port()));
        s.smtp.connectTimeout = 1;
        s.smtp.sendTimeout = 2;
        break;
    }
    case Fault::MailUnreachable:
        db.exec(QStringLiteral("UPDATE AYARLAR SET MAILPORT=%1").arg(SmtpTestServer::closedPort()));
        break;
    case Fault::MailSettings:
        db.exec(QStringLiteral("UPDATE AYARLAR SET MAILSMTP=''"));
        break;
    case Fault::SmsRefused:
        gateway.replyFor(bGsm, smsReply("87"));
        break;
    case Fault::SmsHttp500:
        gateway.replyFor(bGsm, ScriptedReply::plain("Internal error", 500));
        break;
    case Fault::SmsFault:
        // The status is 500 as in SmsHttp500, but the body is a SOAP fault. The two cases expect
        // different reasons, so the body has to be looked at and not just the status.
        gateway.replyFor(bGsm, ScriptedReply::xml(SmsGatewayDouble::fault("soap:Server", "Sunucu hatasi"), 500));
        break;
    case Fault::SmsGarbage:
        gateway.replyFor(bGsm, ScriptedReply::plain("<html><body>bozuk", 200));
        break;
    case Fault::SmsTimeout:
        // The gateway takes the request and never answers, so the call ends only through this two
        // second limit.
        gateway.replyFor(bGsm, ScriptedReply::never());
        s.gateway.callTimeout = 2;
        break;
    case Fault::SmsNot00:
        gateway.replyFor(bGsm, smsReply("05"));
        break;
    case Fault::SmsUnreachable:
        s.gateway.address = QStringLiteral("http://127.0.0.1:%1%2")
                                .arg(SmsGatewayDouble::closedPort())
                                .arg(QLatin1String(SmsGatewayDouble::servicePath));
        break;
    case Fault::SmsSettings:
        // With no address there is nothing to call. The case expects the reason to name the
        // setting that has to be filled in.
        s.gateway.address.clear();
        break;
    case Fault::BothSmsRefused:
        gateway.replyFor(bGsm, smsReply("05"));
        break;
    case Fault::BothRefused:
        gateway.replyFor(bGsm, smsReply("87"));
        bMail = QStringLiteral("refused@firma.test");
        break;
    }

    const int branch = db.addBranch(QStringLiteral("Merkez"));
    const int a =
        supplier(QStringLiteral("A Önce"), others, QStringLiteral("a@firma.test"), QStringLiteral("5320000001"));
    // The titles sort A to D, which puts the failing supplier second: one supplier goes before it
    // and two after, so a run that stopped at the fault would show.
    const int b =
        supplier(QStringLiteral("B Hatalı"), QString::fromUtf8(c.method), bMail, QStringLiteral("5320000002"));
    const int cc =
        supplier(QStringLiteral("C Sonra"), others, QStringLiteral("c@firma.test"), QStringLiteral("5320000003"));
    const int d =
        supplier(QStringLiteral("D Sonra"), others, QStringLiteral("d@firma.test"), QStringLiteral("5320000004"));
    const int o = order(branch, QStringLiteral("M-1"));
    // One line per supplier, so each mark checked at the end belongs to one supplier alone.
    const int la = line(o, a, QStringLiteral("Elma"), 1);
    const int lb = line(o, b, QStringLiteral("Ayva"), 2);
    const int lc = line(o, cc, QStringLiteral("Nar"), 3);
    const int ld = line(o, d, QStringLiteral("İncir"), 4);

    // The accounts as the fault left them, as a run started now takes them.
    s.business = db.business().refresh();
    DispatchRun run(db.connection(), fixtureDay, QStringLiteral("15.12.2026"), s);
    const RunSummary summary = run.Batch(RunOptions{});

    // Fatal, because the checks below index the four outcomes.
    ASSERT_EQ(summary.suppliers.size(), 4);
    // A "Tümü" supplier told by its other channel is delivered, with a warning.
    const bool toldByOneChannel =
        (c.mailTried && c.mailKind == FailureKind::None) || (c.smsTried && c.smsKind == FailureKind::None);
    EXPECT_EQ(summary.failedTitles(), toldByOneChannel ? QStringList{} : QStringList{QStringLiteral("B Hatalı")});
    EXPECT_EQ(summary.anyWarning(), toldByOneChannel);
    // A fault of B must not spill over: the suppliers before and after it are accepted in full.
    for (int i : {0, 2, 3})
        EXPECT_TRUE(summary.suppliers[i].allAccepted()) << summary.text().toStdString();
    const SupplierOutcome& fb = summary.suppliers[1];
    // Attempts are expected with SMS before mail. For bothRefused that is GatewayRefused and then
    // RecipientRefused; for a case with one channel it is a single entry.
    QList<FailureKind> kinds, want;
    for (const ChannelAttempt& at : fb.attempts)
        kinds << at.kind;
    if (c.smsTried)
        want << c.smsKind;
    if (c.mailTried)
        want << c.mailKind;
    EXPECT_EQ(kinds, want) << summary.text().toStdString();
    for (const ChannelAttempt& at : fb.attempts) {
        if (at.accepted)
            continue;
        // The one fragment is looked for in every attempt that failed. In bothRefused "kabul
        // etmedi" must therefore stand in the SMS reason and in the mail reason.
        EXPECT_TRUE(at.reason.contains(QString::fromUtf8(c.reasonHas))) << at.reason.toStdString();
        // Neither the text for the user nor the technical detail may carry an account password,
        // whichever channel failed.
        EXPECT_FALSE(at.reason.contains(mailPass) || at.technical.contains(mailPass));
        EXPECT_FALSE(at.reason.contains(smsPass) || at.technical.contains(smsPass));
        // The printout names the kind, the reason and the gateway's code.
        const QString text = summary.text();
        EXPECT_TRUE(text.contains(failureKindCaption(at.kind)));
        EXPECT_TRUE(text.contains(at.reason));
        if (!at.code.isEmpty()) {
            EXPECT_TRUE(text.contains(QStringLiteral("(kod: ") + at.code + QLatin1Char(')'))) << text.toStdString();
        }
        // The attempt has to name the line it was for, and B has just the one.
        ASSERT_EQ(at.lines.size(), 1);
        EXPECT_EQ(at.lines[0].lineId, lb);
    }
    if (c.smsTried) {
        EXPECT_EQ(fb.attempts[0].code, QString::fromLatin1(c.code));
    }

    // The record: one row per attempt with the reason's code.
    QStringList wantRows, gotRows;
    for (const ChannelAttempt& at : fb.attempts)
        wantRows << channelCode(at.channel) + QLatin1Char('|') + (at.accepted ? QLatin1Char('1') : QLatin1Char('0'))
                + QLatin1Char('|') + failureKindCode(at.kind);
    db::Query rec(db.connection(),
                  QStringLiteral("SELECT KANAL, KABUL, NEDENKODU, NEDEN FROM ILETIM WHERE TED_ID=:T "
                                 "ORDER BY ID"));
    rec.setParam(QStringLiteral("T"), b);
    rec.open();
    // Rows come by ID, so their sequence has to match that of the attempts.
    for (bool more = rec.first(); more; more = rec.next()) {
        gotRows << rec.text(QStringLiteral("KANAL")) + QLatin1Char('|') + rec.text(QStringLiteral("KABUL"))
                + QLatin1Char('|') + rec.text(QStringLiteral("NEDENKODU"));
        // A reason is stored exactly when the attempt was not accepted.
        EXPECT_EQ(rec.text(QStringLiteral("NEDEN")).isEmpty(), rec.integer(QStringLiteral("KABUL")) == 1);
    }
    EXPECT_EQ(gotRows, wantRows);
    // The other three suppliers have one attempt each. With a B that tries both channels the total
    // is 5, otherwise 4.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ILETIM")).toInt(), 3 + fb.attempts.size());

    // Marks: the others always, the failing one only when a channel went.
    for (int l : {la, lc, ld})
        EXPECT_EQ(durum(l).toInt(), 1) << l;
    const bool anyAccepted = fb.linesMarked > 0;
    // One accepted channel is enough to mark the line. In bothSmsRefusedMailSent the line is
    // marked although SMS was refused; in bothRefused it is not.
    EXPECT_EQ(anyAccepted, (c.smsTried && c.smsKind == none) || (c.mailTried && c.mailKind == none));
    EXPECT_EQ(durum(lb).toInt(), anyAccepted ? 1 : 0);
    // The sending time goes with the mark: it is filled when the line is marked and stays empty
    // when it is not.
    EXPECT_EQ(sentAt(lb).isEmpty(), !anyAccepted);
}

using K = FailureKind;
// The last argument turns each case's name into the test's name. GoogleTest wants these unique and
// made of letters, digits or underscores, so a new case needs such a name.
INSTANTIATE_TEST_SUITE_P(
    Cases, Faults,
    ::testing::Values(
        FaultCase{"mailLoginRefused", Fault::MailLogin, "Mail", none, false, K::LoginRefused, true, "şifre", ""},
        FaultCase{"mailUntrustedCertificate", Fault::MailUntrusted, "Mail", none, false, K::CertificateUntrusted, true,
                  "sertifika", ""},
        FaultCase{"mailWrongHostName", Fault::MailWrongHost, "Mail", none, false, K::WrongHost, true, "sertifika", ""},
        FaultCase{"mailRecipientRefused", Fault::MailRecipient, "Mail", none, false, K::RecipientRefused, true,
                  "alıcı adresini", ""},
        FaultCase{"mailServerClosed", Fault::MailClosed, "Mail", none, false, K::ServerClosed, true, "kesildi", ""},
        FaultCase{"mailServerSilent", Fault::MailSilent, "Mail", none, false, K::TimedOut, true, "zamanında", ""},
        FaultCase{"mailServerUnreachable", Fault::MailUnreachable, "Mail", none, false, K::Unreachable, true,
                  "bağlanılamadı", ""},
        FaultCase{"mailSettingsMissing", Fault::MailSettings, "Mail", none, false, K::SettingsMissing, true,
                  "Mail ayarları eksik", ""},
        FaultCase{"smsRefused", Fault::SmsRefused, "Sms", K::GatewayRefused, true, none, false, "kabul etmedi", "87"},
        FaultCase{"smsHttp500", Fault::SmsHttp500, "Sms", K::GatewayFault, true, none, false, "hizmet veremiyor", ""},
        FaultCase{"smsSoapFault", Fault::SmsFault, "Sms", K::GatewayFault, true, none, false, "işleyemedi", ""},
        FaultCase{"smsGarbage", Fault::SmsGarbage, "Sms", K::GatewayFault, true, none, false, "işleyemedi", ""},
        FaultCase{"smsTimeOut", Fault::SmsTimeout, "Sms", K::TimedOut, true, none, false, "zamanında", ""},
        FaultCase{"smsNot00", Fault::SmsNot00, "Sms", K::GatewayRefused, true, none, false, "kabul etmedi", "05"},
        FaultCase{"smsUnreachable", Fault::SmsUnreachable, "Sms", K::Unreachable, true, none, false, "bağlanılamadı",
                  ""},
        FaultCase{"smsSettingsMissing", Fault::SmsSettings, "Sms", K::SettingsMissing, true, none, false,
                  "SmsGatewayAddress", ""},
        FaultCase{"bothSmsRefusedMailSent", Fault::BothSmsRefused, "Tümü", K::GatewayRefused, true, none, true,
                  "kabul etmedi", "05"},
        FaultCase{"bothRefused", Fault::BothRefused, "Tümü", K::GatewayRefused, true, K::RecipientRefused, true,
                  "kabul etmedi", "87"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

class Secrets : public vt::test::DispatchWorld { };

// A gateway fault that repeats the account's password in capitals: neither
// the summary nor the record keeps it.
TEST_F(Secrets, AnEchoedPasswordInAnyCaseIsRedacted)
{
    const int s = supplier(QStringLiteral("A"), QStringLiteral("Sms"), {}, QStringLiteral("5320000001"));
    line(order(db.addBranch(QStringLiteral("MERKEZ")), QStringLiteral("M-1")), s, QStringLiteral("ELMA"), 1);
    // The password comes back in capitals, not as it is stored, so a search for the exact spelling
    // would miss it.
    gateway.setDefaultReply(vt::test::ScriptedReply::xml(
        vt::test::SmsGatewayDouble::fault("soap:Server", "Hatali parola: " + vt::test::smsPass.toUpper().toUtf8()),
        500));
    DispatchRun run(db.connection(), vt::test::fixtureDay, QStringLiteral("15.12.2026"), settings());
    RunOptions options;
    options.journalPath = pdfDir.filePath(QStringLiteral("gunluk.jsonl"));
    const RunSummary summary = run.Batch(options);
    const QString text = summary.text();
    EXPECT_TRUE(summary.anyFailed());
    // Compared without regard to case, since a search for the stored spelling would pass even with
    // the capitals still in the text.
    EXPECT_FALSE(text.contains(vt::test::smsPass, Qt::CaseInsensitive)) << text.toStdString();
    // The stars show that the gateway's message was kept with the password replaced. Without this
    // check a summary that dropped the message would pass as well.
    EXPECT_TRUE(text.contains(QStringLiteral("***"))) << text.toStdString();
    // One supplier with one channel leaves a single record row, so the query needs no condition.
    const QString technical = db.scalar(QStringLiteral("SELECT TEKNIK FROM ILETIM")).toString();
    EXPECT_FALSE(technical.contains(vt::test::smsPass, Qt::CaseInsensitive)) << technical.toStdString();
}

} // namespace
