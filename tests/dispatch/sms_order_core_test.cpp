// The order SMS as the dispatch runs send it: the request on the wire, the
// success rule and the errors a failed call raises.
#include "SmsGatewayDouble.h"

#include "db/LocalSettings.h"
#include "dispatch/SmsGateway.h"
#include "dispatch/SmsSoap.h"

#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

using namespace vt::sms;
using vt::test::RecordedRequest;
using vt::test::ScriptedReply;
using vt::test::SmsGatewayDouble;

namespace {

// Ends in a slash because the operation name follows it directly in the SOAPAction header: this
// value plus SendInstantSMSMessage gives the quoted string that RequestOnTheWire expects. That
// test also writes the value out in full, so both change together.
const QString ns = QStringLiteral("http://sms.velmora.test/");
// The password holds both markup characters and a non-ASCII letter, so each request that is sent
// needs XML escaping and UTF-8. Its escaped form is written out by hand in RequestOnTheWire and
// echoedSecretFault, which must follow any change here.
const Account account{QStringLiteral("velmora"), QStringLiteral("Gizli&<Şifre")};

struct Element {
    QString namespaceUri;
    QString name;
    QString text;
};

// Every element of a document in order, with the text directly inside it.
QList<Element> elementsOf(const QByteArray& xml)
{
    QList<Element> out;
    // Holds indexes into out for the elements still open, innermost last. Indexes stay valid when
    // out reallocates, which pointers would not. For <a>x<b>y</b>z</a> it goes [0], [0,1], [0], so
    // a collects "xz" and b collects "y".
    QList<qsizetype> open;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            // Taken before the append, so the old size is the index of the element about to be
            // added.
            open.append(out.size());
            out.append({r.namespaceUri().toString(), r.name().toString(), {}});
        } else if (r.isEndElement()) {
            open.removeLast();
        } else if (r.isCharacters() && !open.isEmpty()) {
            // Text is added rather than assigned because a child element can split it and the
            // reader may deliver it in several pieces. Characters outside the root have no open
            // element and are dropped.
            out[open.last()].text += r.text();
        }
    }
    // Does not end the function: a malformed document fails the test, but the elements read up to
    // the error are still returned.
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return out;
}

// Returns the text of the first element with this local name, whatever its namespace. A missing
// element is recorded as a failure, since the null string returned for it would otherwise compare
// equal to that of an empty element.
QString textOf(const QByteArray& xml, const QString& name)
{
    for (const Element& e : elementsOf(xml)) {
        if (e.name == name)
            return e.text;
    }
    ADD_FAILURE() << "no element " << name.toStdString();
    return {};
}

// The code is pasted in as raw XML without escaping. The default gives the reply that counts as
// success; the truncatedXml case cuts the same document short.
QByteArray accepted(const QByteArray& code = "00")
{
    return SmsGatewayDouble::operationReply(ns, QStringLiteral("SendInstantSMSMessage"),
                                            "<smsID>4711</smsID><result_code>" + code
                                                + "</result_code><result_description>OK</result_description>");
}

// GoogleTest builds a new fixture for each test, so queued replies, recorded requests and settings
// do not carry over from one test to the next.
class OrderSms : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // its directory or a listening port.
        ASSERT_TRUE(dir.isValid());
        ASSERT_NE(gateway.port(), 0);
        vt::LocalSettings local(dir.filePath(QStringLiteral("velmora-tedarik.ini")));
        local.setValue(QStringLiteral("SmsGatewayAddress"), gateway.url());
        local.setValue(QStringLiteral("SmsGatewayNamespace"), ns);
        // Small time-outs so that a silent gateway ends the test quickly.
        local.setValue(QStringLiteral("SmsConnectTimeout"), 1);
        local.setValue(QStringLiteral("SmsCallTimeout"), 1);
        // Has to come after the values are stored. Tests that need other settings change this
        // member or a copy of it, not the file.
        settings = GatewaySettings::fromLocal(local);
    }

    // True means accepted and false means refused by the gateway; SmsError passes through to the
    // test.
    bool send(const QString& gsm, const QString& text = QStringLiteral("15.12.2026 TARIHLI SIPARISLER\r\n"))
    {
        return SendOrderSms(account, gsm, text, settings);
    }

    RecordedRequest onlyRequest() const
    {
        const QList<RecordedRequest> all = gateway.requests();
        EXPECT_EQ(all.size(), 1);
        // value(0) gives a default-built request when the list is empty, so a missing request
        // shows up as failed expectations instead of an out-of-range access.
        return all.value(0);
    }

    QTemporaryDir dir;
    SmsGatewayDouble gateway;
    GatewaySettings settings;
};

TEST_F(OrderSms, SettingsComeFromTheLocalFile)
{
    EXPECT_EQ(settings.address, gateway.url());
    EXPECT_EQ(settings.serviceNamespace, ns);
    EXPECT_EQ(settings.connectTimeout, 1);
    EXPECT_EQ(settings.callTimeout, 1);

    // none.ini is never created, so each key is missing and the built-in time-outs apply. They
    // differ from the 1 stored in SetUp, which shows that the values checked above really came
    // from the file.
    const GatewaySettings defaults =
        GatewaySettings::fromLocal(vt::LocalSettings(dir.filePath(QStringLiteral("none.ini"))));
    EXPECT_EQ(defaults.connectTimeout, 15);
    EXPECT_EQ(defaults.callTimeout, 60);
}

TEST_F(OrderSms, RequestOnTheWire)
{
    gateway.enqueue(ScriptedReply::xml(accepted()));
    // XML readers turn a raw CR LF into a single LF, so the parsed message equals this text only
    // if the carriage returns travel as character references.
    const QString text = QStringLiteral("15.12.2026 TARIHLI SIPARISLER\r\n"
                                        "Şişli SUBESI:\r\n"
                                        "Çiğ Köfte & <Acı> Sos 2,5 KG\r\n"
                                        "Ürün İĞÜŞÖÇ ığüşöç 5 ADET\r\n");
    EXPECT_TRUE(send(QStringLiteral("5321234567"), text));

    const RecordedRequest req = onlyRequest();
    EXPECT_EQ(req.method, "POST");
    EXPECT_EQ(req.target, "/Service/DeSMSService.asmx?wsdl");
    EXPECT_EQ(req.header("Content-Type"), "text/xml; charset=utf-8");
    EXPECT_EQ(req.header("SOAPAction"), "\"http://sms.velmora.test/SendInstantSMSMessage\"");

    const QString soap = QString::fromLatin1(soapEnvelopeNamespace);
    const QList<Element> got = elementsOf(req.body);
    // Compared index by index, so the order of the parameters is checked as well as their names,
    // spelled exactly as here.
    const QList<Element> want = {
        {soap, QStringLiteral("Envelope"), {}},
        {soap, QStringLiteral("Body"), {}},
        {ns, QStringLiteral("SendInstantSMSMessage"), {}},
        {ns, QStringLiteral("username"), account.username},
        {ns, QStringLiteral("password"), account.password},
        {ns, QStringLiteral("originator"), QStringLiteral("VELMORAGIDA")},
        {ns, QStringLiteral("message"), text},
        {ns, QStringLiteral("receipients"), QStringLiteral("905321234567")},
        {ns, QStringLiteral("receiver_address_book_groups"), QStringLiteral("-1")},
        {ns, QStringLiteral("division_time"), QStringLiteral("0")},
        {ns, QStringLiteral("division_receiver_count"), QStringLiteral("0")},
        {ns, QStringLiteral("turkish"), QStringLiteral("false")},
    };
    // Fatal on purpose: the loop below indexes both lists by the size of want.
    ASSERT_EQ(got.size(), want.size());
    for (qsizetype i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].namespaceUri, want[i].namespaceUri) << i;
        EXPECT_EQ(got[i].name, want[i].name) << i;
        // Entries 0 to 2 are the wrappers Envelope, Body and the operation, whose direct text is
        // not compared. The parameters start at index 3 with username.
        if (i >= 3) {
            EXPECT_EQ(got[i].text, want[i].text) << want[i].name.toStdString();
        }
    }

    // The raw bytes: the operation element declares the service namespace as
    // the default one; UTF-8 letters as they are, markup characters escaped.
    EXPECT_TRUE(req.body.contains("<soap:Body><SendInstantSMSMessage xmlns=\"http://sms.velmora.test/\"><username>"));
    // The parsed comparison above cannot tell how a character was encoded, so the escaped form is
    // looked for in the bytes themselves.
    EXPECT_TRUE(req.body.contains(QStringLiteral("Çiğ Köfte &amp; &lt;Acı&gt; Sos").toUtf8()));
    EXPECT_TRUE(req.body.contains(QStringLiteral("İĞÜŞÖÇ ığüşöç").toUtf8()));
    EXPECT_TRUE(req.body.contains(QStringLiteral("Gizli&amp;&lt;Şifre").toUtf8()));
    EXPECT_FALSE(req.body.contains("<Acı>"));
}

TEST_F(OrderSms, SendsFromWorkerThreads)
{
    // A default reply instead of a queued one, because this single script has to answer all four
    // calls.
    gateway.setDefaultReply(ScriptedReply::xml(accepted()));
    const int senders = 4;
    // One slot per thread, so no lock is needed: 1 is accepted, 0 refused, 2 an SmsError, and -1
    // means the thread never stored a result.
    std::vector<int> results(senders, -1);
    std::vector<std::thread> threads;
    for (int i = 0; i < senders; ++i) {
        // The index is captured by value because the loop goes on changing it while the threads
        // run.
        threads.emplace_back([this, i, &results] {
            try {
                // Pads the index to two digits: 3 gives 5320000003, which arrives as 905320000003.
                // The caught SmsError matters too, since an exception leaving a thread function
                // would terminate the whole test program.
                results[size_t(i)] = send(QStringLiteral("53200000%1").arg(i, 2, 10, QLatin1Char('0'))) ? 1 : 0;
            } catch (const SmsError&) {
                results[size_t(i)] = 2;
            }
        });
    }
    // Joining comes before the results and the recorded requests are read, so no thread is still
    // writing to them.
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(results, std::vector<int>(senders, 1));

    QStringList recipients;
    for (const RecordedRequest& r : gateway.requests())
        recipients.append(textOf(r.body, QStringLiteral("receipients")));
    // The threads reach the gateway in no fixed order, so the recipients are sorted before the
    // comparison.
    recipients.sort();
    EXPECT_EQ(recipients,
              QStringList({QStringLiteral("905320000000"), QStringLiteral("905320000001"),
                           QStringLiteral("905320000002"), QStringLiteral("905320000003")}));
}

// The label becomes part of the test name, so it must be unique within its list and hold only
// letters, digits or underscores, as GoogleTest requires. The same goes for ReplyCase and
// ErrorCase.
struct RecipientCase {
    const char* label;
    QString gsm;
    QString receipients;
};

class OrderSmsRecipient : public OrderSms, public ::testing::WithParamInterface<RecipientCase> { };

// The stored number is neither trimmed nor validated: ten spaces go out as 90 followed by ten
// spaces, and both an empty and a null number go out as plain 90.
TEST_P(OrderSmsRecipient, NinetyFollowedByTheStoredGsm)
{
    gateway.enqueue(ScriptedReply::xml(accepted()));
    EXPECT_TRUE(send(GetParam().gsm));
    EXPECT_EQ(textOf(onlyRequest().body, QStringLiteral("receipients")), GetParam().receipients);
}

INSTANTIATE_TEST_SUITE_P(
    Gsm, OrderSmsRecipient,
    ::testing::Values(RecipientCase{"digits", QStringLiteral("5321234567"), QStringLiteral("905321234567")},
                      RecipientCase{"tenSpaces", QStringLiteral("          "), QStringLiteral("90          ")},
                      RecipientCase{"partlyTyped", QStringLiteral("532 1 4   "), QStringLiteral("90532 1 4   ")},
                      RecipientCase{"empty", QStringLiteral(""), QStringLiteral("90")},
                      RecipientCase{"null", QString(), QStringLiteral("90")}),
    [](const auto& info) { return std::string(info.param.label); });

// resultMembers is the raw XML that operationReply places in the reply, so a case can leave out,
// empty or pad the code.
struct ReplyCase {
    const char* label;
    QByteArray resultMembers;
    bool accepted;
};

class OrderSmsReply : public OrderSms, public ::testing::WithParamInterface<ReplyCase> { };

// The code is compared as text, not as a number: "0" is refused, and so are " 00" and "00 ", which
// means white space must survive the parsing. A missing, empty or nil code is a refusal too, not
// an error; a thrown SmsError would fail the test.
TEST_P(OrderSmsReply, AcceptedExactlyOnDoubleZero)
{
    gateway.enqueue(ScriptedReply::xml(
        SmsGatewayDouble::operationReply(ns, QStringLiteral("SendInstantSMSMessage"), GetParam().resultMembers)));
    EXPECT_EQ(send(QStringLiteral("5321234567")), GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, OrderSmsReply,
    ::testing::Values(
        ReplyCase{"zeroZero",
                  "<smsID>1</smsID><result_code>00</result_code><result_description>OK</result_description>", true},
        ReplyCase{"codeOnly", "<result_code>00</result_code>", true},
        ReplyCase{"zeroOne",
                  "<smsID>1</smsID><result_code>01</result_code><result_description>Bakiye yok</result_description>",
                  false},
        ReplyCase{"leadingSpace", "<result_code> 00</result_code>", false},
        ReplyCase{"trailingSpace", "<result_code>00 </result_code>", false},
        ReplyCase{"singleZero", "<result_code>0</result_code>", false},
        ReplyCase{"missingCode", "<smsID>1</smsID><result_description>OK</result_description>", false},
        ReplyCase{"emptyCode", "<result_code/>", false},
        ReplyCase{"nilCode", "<result_code xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:nil=\"true\"/>",
                  false},
        ReplyCase{"emptyResult", "", false}),
    [](const auto& info) { return std::string(info.param.label); });

// A well-formed response element with nothing in it returns false, whereas an entirely empty Body
// raises NotSoap in the emptyBody case.
TEST_F(OrderSms, ReplyWithoutResultElementIsARefusal)
{
    gateway.enqueue(ScriptedReply::xml(
        SmsGatewayDouble::envelope("<SendInstantSMSMessageResponse xmlns=\"" + ns.toUtf8() + "\"/>")));
    EXPECT_FALSE(send(QStringLiteral("5321234567")));
}

// httpStatus is 0 wherever the reply is scripted without an error status or no reply comes at all.
// inMessage is UTF-8 and needs to match only a part of the message.
struct ErrorCase {
    const char* label;
    ScriptedReply reply;
    SmsError::Kind kind;
    int httpStatus;
    const char* inMessage;
};

class OrderSmsError : public OrderSms, public ::testing::WithParamInterface<ErrorCase> { };

TEST_P(OrderSmsError, RaisedWithoutTheSecret)
{
    gateway.enqueue(GetParam().reply);
    try {
        send(QStringLiteral("5321234567"));
        FAIL() << "no error raised";
    } catch (const SmsError& e) {
        EXPECT_EQ(e.kind(), GetParam().kind);
        EXPECT_EQ(e.httpStatus(), GetParam().httpStatus);
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(GetParam().inMessage))) << e.what();
        // Both accessors are checked, because the text from what() could leak the password even if
        // message() does not.
        EXPECT_FALSE(e.message().contains(account.password)) << "secret in error text";
        EXPECT_FALSE(QString::fromUtf8(e.what()).contains(account.password));
    }
    // Exactly one request also shows that a failed call is not retried, even after a 503 or a
    // time-out.
    EXPECT_EQ(gateway.requests().size(), 1);
}

// The markup is escaped here, so the parsed fault text contains the password exactly as the
// account holds it. Masking must therefore act on the decoded text; the user name next to it stays
// readable.
const QByteArray echoedSecretFault =
    SmsGatewayDouble::fault("soap:Client", QStringLiteral("Kullanıcı velmora / Gizli&amp;&lt;Şifre geçersiz").toUtf8());

// The cases also fix which check wins. A fault in the body outranks status 500 and is still a
// fault without an error status. An HTML page with 404 is an HttpStatus error, but without an
// error status it is NotSoap. An Envelope in a different namespace is NotSoap as well.
INSTANTIATE_TEST_SUITE_P(
    Failures, OrderSmsError,
    ::testing::Values(
        ErrorCase{
            "fault500",
            ScriptedReply::xml(SmsGatewayDouble::fault("soap:Server", "Server was unable to process request."), 500),
            SmsError::Kind::Fault, 500, "Server was unable to process request."},
        ErrorCase{"faultWithOk", ScriptedReply::xml(SmsGatewayDouble::fault("soap:Client", "Bad originator")),
                  SmsError::Kind::Fault, 0, "Bad originator"},
        ErrorCase{"faultEchoingSecret", ScriptedReply::xml(echoedSecretFault, 500), SmsError::Kind::Fault, 500,
                  "Kullanıcı velmora / *** geçersiz"},
        ErrorCase{"status503", ScriptedReply::plain("Service Unavailable", 503), SmsError::Kind::HttpStatus, 503,
                  "503"},
        ErrorCase{"status404Html", ScriptedReply::xml("<html><body>Not found</body></html>", 404),
                  SmsError::Kind::HttpStatus, 404, "404"},
        ErrorCase{"notXml", ScriptedReply::plain("OK 00"), SmsError::Kind::NotSoap, 0, "SOAP"},
        ErrorCase{"truncatedXml", ScriptedReply::xml(accepted().left(120)), SmsError::Kind::NotSoap, 0, "SOAP"},
        ErrorCase{"htmlPage", ScriptedReply::xml("<html><body>00</body></html>"), SmsError::Kind::NotSoap, 0, "html"},
        ErrorCase{"soap12Envelope",
                  ScriptedReply::xml("<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\"><e:Body/>"
                                     "</e:Envelope>"),
                  SmsError::Kind::NotSoap, 0, "Envelope"},
        ErrorCase{"noBody",
                  ScriptedReply::xml("<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"/>"),
                  SmsError::Kind::NotSoap, 0, "Body"},
        ErrorCase{"emptyBody", ScriptedReply::xml(SmsGatewayDouble::envelope("")), SmsError::Kind::NotSoap, 0, "Body"},
        ErrorCase{"emptyReply", ScriptedReply::xml(""), SmsError::Kind::NotSoap, 0, "SOAP"},
        ErrorCase{"neverAnswers", ScriptedReply::never(), SmsError::Kind::Transport, 0, "SMS servisi"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(OrderSms, ClosedPortIsATransportError)
{
    // Replaces the address from SetUp, so the call goes to a port where nothing listens while the
    // fixture's own gateway stays idle.
    settings.address = QStringLiteral("http://127.0.0.1:%1%2")
                           .arg(SmsGatewayDouble::closedPort())
                           .arg(QLatin1String(SmsGatewayDouble::servicePath));
    try {
        send(QStringLiteral("5321234567"));
        FAIL() << "no error raised";
    } catch (const SmsError& e) {
        EXPECT_EQ(e.kind(), SmsError::Kind::Transport);
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("SMS servisine bağlanılamadı"))) << e.what();
    }
}

TEST_F(OrderSms, MissingSettingsAreReportedBeforeAnyRequest)
{
    GatewaySettings noAddress = settings;
    noAddress.address.clear();
    GatewaySettings noNamespace = settings;
    noNamespace.serviceNamespace.clear();
    GatewaySettings notHttp = settings;
    notHttp.address = QStringLiteral("file:///etc/hosts");
    // Each copy breaks one setting only. The copy without a namespace still holds the gateway's
    // real address, so it is the one that would leave a recorded request if the check came after
    // sending.
    for (const GatewaySettings& s : {noAddress, noNamespace, notHttp}) {
        try {
            SendOrderSms(account, QStringLiteral("5321234567"), QStringLiteral("x"), s);
            // Non-fatal, unlike FAIL, so the remaining settings are still tried.
            ADD_FAILURE() << "no error raised";
        } catch (const SmsError& e) {
            EXPECT_EQ(e.kind(), SmsError::Kind::Setup) << e.what();
        }
    }
    EXPECT_TRUE(gateway.requests().isEmpty());
}

} // namespace
