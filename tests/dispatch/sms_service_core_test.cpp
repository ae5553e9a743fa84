// The gateway's service interface: every declared operation on the wire and
// its result record read back, and the client factory.
#include "SmsGatewayDouble.h"

#include "dispatch/SmsGateway.h"
#include "dispatch/SmsSoap.h"

#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <functional>

using namespace vt::sms;
using vt::test::RecordedRequest;
using vt::test::ScriptedReply;
using vt::test::SmsGatewayDouble;
using namespace Qt::StringLiterals;

namespace {

// Serves both as the client's configured namespace and as the expected one on every request
// element. It must keep its trailing slash, because the expected SOAPAction is formed as ns + name
// with nothing put in between.
const QString ns = QStringLiteral("http://sms.velmora.test/");

const QString U = QStringLiteral("kullanici");
const QString P = QStringLiteral("parola");
const QString O = QStringLiteral("BASLIK");
// The CR LF pair and the Turkish İ test the escaping. An XML parser turns a literal CR LF into a
// single LF, so this text only reads back unchanged when the client writes the carriage return as
// a character reference.
const QString M = QStringLiteral("Mesaj\r\nİkinci satır");
// Several receivers travel as one comma-separated text in a single element, not as repeated
// elements. G does the same for group numbers.
const QString R = QStringLiteral("905321234567,905551112233");
const QString G = QStringLiteral("12,13");
const QString ST = QStringLiteral("2026-12-15 09:00");
const QString ET = QStringLiteral("2026-12-15 18:00");

using Params = QList<QPair<QString, QString>>;

// Children of the operation element: name and text, in order.
Params parametersOf(const QByteArray& xml, QString* operation)
{
    Params out;
    QXmlStreamReader r(xml);
    // Depth counts open elements: Envelope is 1, Body 2, the operation 3 and each parameter 4. A
    // request with a different nesting would give an empty list or a wrong operation name.
    int depth = 0;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            ++depth;
            if (depth == 3) {
                *operation = r.name().toString();
                EXPECT_EQ(r.namespaceUri(), ns);
            } else if (depth == 4) {
                // The namespace is checked for each parameter as well as for the operation, since
                // a child written without it would still have the right local name and pass the
                // list comparison.
                EXPECT_EQ(r.namespaceUri(), ns) << r.name().toString().toStdString();
                // readElementText reads on to the parameter's own end tag, so the end-element
                // branch below never sees that tag. The decrement that follows makes up for it;
                // without it the second parameter would be counted at depth 5 and skipped. A
                // parameter with child elements raises a reader error.
                out.append({r.name().toString(), r.readElementText()});
                --depth;
            }
        } else if (r.isEndElement()) {
            --depth;
        }
    }
    // A parse error also makes atEnd() true and ends the loop quietly. This check tells a broken
    // body from one that merely has few parameters.
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return out;
}

// Shared by the send operations whose lambda calls expectSmsResult, so these values and the ones
// checked there have to change together.
const QByteArray smsResultMembers =
    "<smsID>9001</smsID><result_code>00</result_code><result_description>Başarılı</result_description>";

void expectSmsResult(const SmsResult& r)
{
    EXPECT_EQ(*r.smsID, QStringLiteral("9001"));
    EXPECT_EQ(*r.result_code, QStringLiteral("00"));
    EXPECT_EQ(*r.result_description, QStringLiteral("Başarılı"));
    // The dereferenced value and specified() are separate facts: the second tells whether the
    // element was in the reply at all, which an empty value alone would not show.
    EXPECT_TRUE(r.smsID.specified() && r.result_code.specified() && r.result_description.specified());
}

// One row of the table: what to call, what must then be on the wire, and what the scripted reply
// brings back. A new operation needs one row, at the place it has in operations().
struct OperationCase {
    const char* name;
    // Compared as an ordered list of texts, so both the sequence and the exact spelling count,
    // "receipients" included. Numbers are expected in plain decimal, for example -5 as "-5" and
    // 2147483647, the largest 32-bit int, with all its digits; booleans are expected as "true" and
    // "false".
    Params parameters; // expected on the wire
    // Only the inside of the result element; the test wraps it with operationReply, using the
    // operation's name.
    QByteArray members; // of the reply's result element
    // Makes the call with fixed arguments and checks the returned record. A failing ASSERT inside
    // such a lambda leaves just the lambda, so the wire checks of the same case still run.
    std::function<void(DeSMSServiceSoap&)> callAndCheck;
};

const QList<OperationCase>& operationCases()
{
    // Built once on the first call and returned by reference. The rows follow the order of
    // operations(), because the test compares the two lists index by index.
    static const QList<OperationCase> cases = {
        {"GetOriginatorList",
         {{u"username"_s, U}, {u"password"_s, P}},
         "<originator_list><string>VELMORAGIDA</string><string>ŞUBE-2</string></originator_list>"
         "<result_code>00</result_code>",
         [](DeSMSServiceSoap& c) {
             const OriginatorResult r = c.GetOriginatorList(U, P);
             EXPECT_TRUE(r.originator_list.specified());
             EXPECT_EQ(*r.originator_list, QStringList({QStringLiteral("VELMORAGIDA"), QStringLiteral("ŞUBE-2")}));
             EXPECT_EQ(*r.result_code, QStringLiteral("00"));
             // The scripted reply has no result_description element, and the record must report
             // that as not specified.
             EXPECT_FALSE(r.result_description.specified());
         }},
        {"SendInstantSMS",
         {{u"username"_s, U},
          {u"password"_s, P},
          {u"originator"_s, O},
          {u"message"_s, M},
          {u"receipients"_s, R},
          {u"division_time"_s, u"5"_s},
          {u"division_receiver_count"_s, u"100"_s}},
         smsResultMembers,
         [](DeSMSServiceSoap& c) { expectSmsResult(c.SendInstantSMS(U, P, O, M, R, 5, 100)); }},
        {"SendInstantSMSMessage",
         {{u"username"_s, U},
          {u"password"_s, P},
          {u"originator"_s, O},
          {u"message"_s, M},
          {u"receipients"_s, R},
          {u"receiver_address_book_groups"_s, G},
          {u"division_time"_s, u"5"_s},
          {u"division_receiver_count"_s, u"100"_s},
          {u"turkish"_s, u"true"_s}},
         smsResultMembers,
         [](DeSMSServiceSoap& c) { expectSmsResult(c.SendInstantSMSMessage(U, P, O, M, R, G, 5, 100, true)); }},
        {"SendInstantSMSSendEndTimeLimited",
         {{u"username"_s, U},
          {u"password"_s, P},
          {u"originator"_s, O},
          {u"message"_s, M},
          {u"receipients"_s, R},
          {u"send_end_time"_s, ET},
          {u"division_time"_s, u"-5"_s},
          {u"division_receiver_count"_s, u"0"_s}},
         smsResultMembers,
         [](DeSMSServiceSoap& c) { expectSmsResult(c.SendInstantSMSSendEndTimeLimited(U, P, O, M, R, ET, -5, 0)); }},
        {"SendInstantSMSMessageSendEndTimeLimited",
         {{u"username"_s, U},
          {u"password"_s, P},
          {u"originator"_s, O},
          {u"message"_s, M},
          {u"receipients"_s, R},
          {u"receiver_address_book_groups"_s, G},
          {u"send_end_time"_s, ET},
          {u"division_time"_s, u"5"_s},
          {u"division_receiver_count"_s, u"100"_s},
          {u"turkish"_s, u"false"_s}},
         smsResultMembers,
         [](DeSMSServiceSoap& c) {
             // The group list goes before the end time here, as in the parameter rows above. Most
             // of these arguments are strings, so a swapped pair would still compile and only the
             // wire comparison would notice it.
             expectSmsResult(c.SendInstantSMSMessageSendEndTimeLimited(U, P, O, M, R, G, ET, 5, 100, false));
         }},
        {"SendFutureSMS",
         {{u"username"_s, U},
          {u"password"_s, P},
          {u"originator"_s, O},
          {u"message"_s, M},
          {u"receipients"_s, R},
          {u"send_start_time"_s, ST},
          {u"send_end_time"_s, ET},
          {u"division_time"_s, u"5"_s},
          {u"division_receiver_count"_s, u"2147483647"_s}},
         smsResultMembers,
         [](DeSMSServiceSoap& c) { expectSmsResult(c.SendFutureSMS(U, P, O, M, R, ST, ET, 5, 2147483647)); }},
        {"SendFutureSMSMessage",
         {{u"username"_s, U},
          {u"password"_s, P},
          {u"originator"_s, O},
          {u"message"_s, M},
          {u"receipients"_s, R},
          {u"receiver_address_book_groups"_s, G},
          {u"send_start_time"_s, ST},
          {u"send_end_time"_s, ET},
          {u"division_time"_s, u"5"_s},
          {u"division_receiver_count"_s, u"100"_s},
          {u"turkish"_s, u"true"_s}},
         smsResultMembers,
         [](DeSMSServiceSoap& c) { expectSmsResult(c.SendFutureSMSMessage(U, P, O, M, R, G, ST, ET, 5, 100, true)); }},
        {"SendOTPSMS",
         {{u"username"_s, U},
          {u"password"_s, P},
          {u"originator"_s, O},
          {u"message"_s, M},
          {u"send_end_time"_s, ET},
          {u"receipients"_s, R},
          {u"turkish"_s, u"true"_s}},
         smsResultMembers,
         [](DeSMSServiceSoap& c) { expectSmsResult(c.SendOTPSMS(U, P, O, M, ET, R, true)); }},
        {"SendOTPSMSMessage",
         {{u"username"_s, U},
          {u"password"_s, P},
          {u"originator"_s, O},
          {u"message"_s, M},
          {u"send_end_time"_s, ET},
          {u"receipients"_s, R},
          {u"receiver_address_book_groups"_s, G},
          {u"turkish"_s, u"false"_s}},
         smsResultMembers,
         [](DeSMSServiceSoap& c) { expectSmsResult(c.SendOTPSMSMessage(U, P, O, M, ET, R, G, false)); }},
        {"GetAddressBookGroupList",
         {{u"username"_s, U}, {u"password"_s, P}},
         "<address_book_group_list>"
         "<AddressBookGroup><ID>3</ID><name>Tedarikçiler</name><record_count>12</record_count></AddressBookGroup>"
         "<AddressBookGroup><ID>-4</ID><record_count>0</record_count></AddressBookGroup>"
         "</address_book_group_list><result_code>00</result_code><result_description>OK</result_description>",
         [](DeSMSServiceSoap& c) {
             const AddressBookGroupResult r = c.GetAddressBookGroupList(U, P);
             ASSERT_TRUE(r.address_book_group_list.specified());
             // Both list checks are ASSERTs because at(0) and at(1) below need two entries to be
             // there.
             ASSERT_EQ(r.address_book_group_list->size(), 2);
             const AddressBookGroup& a = r.address_book_group_list->at(0);
             const AddressBookGroup& b = r.address_book_group_list->at(1);
             // ID and record_count are compared directly, without a dereference or specified(),
             // unlike the text members. The second group has a negative ID and a zero count to
             // show that neither is taken for a missing value.
             EXPECT_EQ(a.ID, 3);
             EXPECT_EQ(*a.name_, QStringLiteral("Tedarikçiler"));
             EXPECT_EQ(a.record_count, 12);
             EXPECT_EQ(b.ID, -4);
             // The second group has no name element, so its name is unspecified, while the fields
             // around it are still filled.
             EXPECT_FALSE(b.name_.specified());
             EXPECT_EQ(b.record_count, 0);
             EXPECT_EQ(*r.result_code, QStringLiteral("00"));
             EXPECT_EQ(*r.result_description, QStringLiteral("OK"));
         }},
        {"GetAddressBookList",
         {{u"username"_s, U}, {u"password"_s, P}, {u"address_book_groupID"_s, u"42"_s}},
         "<address_book_list>"
         "<AddressBookList><ID>7</ID><name>Ayşe</name><surname>Öztürk</surname>"
         "<gsm_number>5321234567</gsm_number></AddressBookList>"
         "<AddressBookList><ID>8</ID><name>Mehmet</name><gsm_number/></AddressBookList>"
         "</address_book_list><result_code>00</result_code>",
         [](DeSMSServiceSoap& c) {
             const AddressBookListResult r = c.GetAddressBookList(U, P, 42);
             ASSERT_TRUE(r.address_book_list.specified());
             ASSERT_EQ(r.address_book_list->size(), 2);
             const AddressBookList& a = r.address_book_list->at(0);
             const AddressBookList& b = r.address_book_list->at(1);
             EXPECT_EQ(a.ID, 7);
             EXPECT_EQ(*a.name_, QStringLiteral("Ayşe"));
             EXPECT_EQ(*a.surname, QStringLiteral("Öztürk"));
             EXPECT_EQ(*a.gsm_number, QStringLiteral("5321234567"));
             EXPECT_EQ(b.ID, 8);
             EXPECT_EQ(*b.name_, QStringLiteral("Mehmet"));
             EXPECT_FALSE(b.surname.specified());
             // An element that is present but empty is specified with an empty text. The missing
             // surname just above is unspecified, and callers can tell the two apart.
             EXPECT_TRUE(b.gsm_number.specified());
             EXPECT_TRUE(b.gsm_number->isEmpty());
             EXPECT_EQ(*r.result_code, QStringLiteral("00"));
         }},
        {"AddToBlackList",
         {{u"username"_s, U}, {u"password"_s, P}, {u"gsm_numbers"_s, R}},
         "<result_code>00</result_code><result_description>Eklendi</result_description>",
         [](DeSMSServiceSoap& c) {
             const Result r = c.AddToBlackList(U, P, R);
             EXPECT_EQ(*r.result_code, QStringLiteral("00"));
             EXPECT_EQ(*r.result_description, QStringLiteral("Eklendi"));
         }},
        {"CancelSms",
         {{u"username"_s, U}, {u"password"_s, P}, {u"smsID"_s, u"9001"_s}},
         "<result_code>05</result_code><unknown>ignored</unknown>",
         [](DeSMSServiceSoap& c) {
             // A result code other than "00" comes back as an ordinary record and not as an
             // SmsError, so callers have to look at result_code themselves. The unknown element in
             // the reply is passed over.
             const Result r = c.CancelSms(U, P, 9001);
             EXPECT_EQ(*r.result_code, QStringLiteral("05"));
             EXPECT_FALSE(r.result_description.specified());
         }},
    };
    return cases;
}

class ServiceClient : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // gateway that has no port.
        ASSERT_NE(gateway.port(), 0);
        settings.address = gateway.url();
        settings.serviceNamespace = ns;
        settings.connectTimeout = 1;
        settings.callTimeout = 5;
    }

    // GoogleTest builds a new fixture object for each test, so the list of recorded requests
    // starts empty. The exact request counts in the tests depend on that.
    SmsGatewayDouble gateway;
    GatewaySettings settings;
};

TEST_F(ServiceClient, EveryOperationOnTheWireAndItsRecord)
{
    const QList<OperationCase>& cases = operationCases();
    // An ASSERT because the loop uses the same index for both lists. It also fails as soon as an
    // operation is declared without a row in the table.
    ASSERT_EQ(operations().size(), size_t(cases.size()));
    // One client serves all the cases, so nothing from an earlier call may leak into a later one.
    // A third argument is given, but with the description switched off it must cause no request of
    // its own.
    const std::shared_ptr<DeSMSServiceSoap> client = CreateSmsServiceClient(settings, false, gateway.url());

    for (qsizetype i = 0; i < cases.size(); ++i) {
        const OperationCase& c = cases[i];
        const QString name = QString::fromLatin1(c.name);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(operations()[size_t(i)].name, name) << "interface order";

        // The reply has to be queued before the call, which waits for its answer.
        gateway.enqueue(ScriptedReply::xml(SmsGatewayDouble::operationReply(ns, name, c.members)));
        c.callAndCheck(*client);

        const QList<RecordedRequest> requests = gateway.requests();
        // Requests add up over the loop: case 0 leaves one, case 1 leaves two. An exact i + 1
        // shows that each call sent one request, without a retry or a description fetch, and it
        // keeps last() off an empty list.
        ASSERT_EQ(requests.size(), i + 1);
        const RecordedRequest& req = requests.last();
        EXPECT_EQ(req.method, "POST");
        EXPECT_EQ(req.target, "/Service/DeSMSService.asmx");
        // The header value includes the double quotes around namespace and operation name, as SOAP
        // 1.1 writes it.
        EXPECT_EQ(req.header("SOAPAction"), '"' + (ns + name).toUtf8() + '"');
        QString operationElement;
        const Params got = parametersOf(req.body, &operationElement);
        EXPECT_EQ(operationElement, name);
        EXPECT_EQ(got, c.parameters);
    }
}

TEST_F(ServiceClient, IntegerMemberThatIsNotANumberIsNotAValidReply)
{
    gateway.enqueue(ScriptedReply::xml(SmsGatewayDouble::operationReply(
        ns, QStringLiteral("GetAddressBookGroupList"),
        "<address_book_group_list><AddressBookGroup><ID>x</ID></AddressBookGroup></address_book_group_list>")));
    try {
        CreateSmsServiceClient(settings, false)->GetAddressBookGroupList(U, P);
        // FAIL records the failure and returns from the test; it does not throw, so the handler
        // below is not entered. Exceptions of other types pass the handler and are reported by
        // GoogleTest.
        FAIL() << "no error raised";
    } catch (const SmsError& e) {
        EXPECT_EQ(e.kind(), SmsError::Kind::NotSoap);
    }
}

QByteArray description(const QString& soap12Location, const QString& soapLocation)
{
    // The SOAP 1.2 port stands first, so taking simply the first port would pick the wrong
    // address. The three-argument arg() fills all places in one pass, so a percent sign inside a
    // location is not taken for a place marker.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
               "<wsdl:definitions xmlns:wsdl=\"http://schemas.xmlsoap.org/wsdl/\""
               " xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\""
               " xmlns:soap12=\"http://schemas.xmlsoap.org/wsdl/soap12/\" xmlns:tns=\"%1\" targetNamespace=\"%1\">"
               "<wsdl:service name=\"DeSMSService\">"
               "<wsdl:port name=\"DeSMSServiceSoap12\" binding=\"tns:DeSMSServiceSoap12\">"
               "<soap12:address location=\"%2\"/></wsdl:port>"
               "<wsdl:port name=\"DeSMSServiceSoap\" binding=\"tns:DeSMSServiceSoap\">"
               "<soap:address location=\"%3\"/></wsdl:port>"
               "</wsdl:service></wsdl:definitions>")
        .arg(ns, soap12Location, soapLocation)
        .toUtf8();
}

TEST_F(ServiceClient, WithoutDescriptionRequestsGoStraightToTheSettingsAddress)
{
    gateway.enqueue(ScriptedReply::xml(
        SmsGatewayDouble::operationReply(ns, QStringLiteral("CancelSms"), "<result_code>00</result_code>")));
    EXPECT_EQ(*CreateSmsServiceClient(settings, false)->CancelSms(U, P, 1).result_code, QStringLiteral("00"));
    const QList<RecordedRequest> requests = gateway.requests();
    // Exactly one request, and that a POST, shows that the factory fetched no description.
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/Service/DeSMSService.asmx");
}

TEST_F(ServiceClient, WithDescriptionTheSoapPortLocationIsUsed)
{
    // Replies are used in the order they are queued: the description for the factory's GET, then
    // the operation reply for the POST. The two ports get different paths, so the recorded target
    // tells which one was chosen.
    gateway.enqueue(ScriptedReply::xml(
        description(gateway.url(QStringLiteral("/soap12")), gateway.url(QStringLiteral("/Service/Port.asmx")))));
    gateway.enqueue(ScriptedReply::xml(
        SmsGatewayDouble::operationReply(ns, QStringLiteral("CancelSms"), "<result_code>00</result_code>")));

    // An empty address means the settings' address with "?wsdl".
    const std::shared_ptr<DeSMSServiceSoap> client = CreateSmsServiceClient(settings, true);
    EXPECT_EQ(*client->CancelSms(U, P, 1).result_code, QStringLiteral("00"));

    const QList<RecordedRequest> requests = gateway.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/Service/DeSMSService.asmx?wsdl");
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].target, "/Service/Port.asmx");
}

TEST_F(ServiceClient, DescriptionThatCannotBeBoundFailsTheFactory)
{
    // In noSoapPort the replaced text includes the closing quote, so the port ending in Soap12
    // keeps its name and must not be taken instead. A file location is refused as Setup, the same
    // kind as a body that is not XML, while a 404 keeps its own kind, HttpStatus.
    const struct {
        const char* label;
        ScriptedReply reply;
        SmsError::Kind kind;
    } cases[] = {
        {"noSoapPort",
         ScriptedReply::xml(QByteArray(description(gateway.url(), gateway.url()))
                                .replace("name=\"DeSMSServiceSoap\"", "name=\"Other\"")),
         SmsError::Kind::Setup},
        {"fileLocation", ScriptedReply::xml(description(gateway.url(), QStringLiteral("file:///etc/passwd"))),
         SmsError::Kind::Setup},
        {"notXml", ScriptedReply::plain("wsdl"), SmsError::Kind::Setup},
        {"status404", ScriptedReply::plain("missing", 404), SmsError::Kind::HttpStatus},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // All cases share one gateway, so the count is taken anew before each and compared as a
        // difference.
        const auto before = gateway.requests().size();
        gateway.enqueue(c.reply);
        try {
            CreateSmsServiceClient(settings, true, gateway.url(QStringLiteral("/Service/DeSMSService.asmx?wsdl")));
            // ADD_FAILURE lets the loop go on to the remaining cases, where FAIL would leave the
            // test.
            ADD_FAILURE() << "no error raised";
        } catch (const SmsError& e) {
            EXPECT_EQ(e.kind(), c.kind) << e.what();
        }
        EXPECT_EQ(gateway.requests().size(), before + 1) << "only the description was fetched";
    }
}

// A transport of the caller's: the client uses it and holds it while alive.
class CountingTransport : public CurlTransport {
public:
    CountingTransport() : CurlTransport(1, 5) { }
    HttpReply post(const QString& url, const QByteArray& action, const QByteArray& body) override
    {
        // Counts first and then hands the call to the base class, so the request really reaches
        // the gateway and gets the queued reply.
        ++posts;
        return CurlTransport::post(url, action, body);
    }
    int posts = 0;
};

TEST_F(ServiceClient, GivenTransportIsUsedAndHeldByTheClient)
{
    gateway.enqueue(ScriptedReply::xml(
        SmsGatewayDouble::operationReply(ns, QStringLiteral("AddToBlackList"), "<result_code>00</result_code>")));
    auto transport = std::make_shared<CountingTransport>();
    // A weak pointer watches the object without keeping it alive, so expired() shows whether
    // anyone else still owns it.
    std::weak_ptr<CountingTransport> watch = transport;
    {
        std::shared_ptr<DeSMSServiceSoap> client = CreateSmsServiceClient(settings, false, {}, transport);
        // Gives up the test's own reference. From here on the transport lives only if the client
        // side holds it, which the next check and the call itself rely on.
        transport.reset();
        EXPECT_FALSE(watch.expired());
        client->AddToBlackList(U, P, R);
        EXPECT_EQ(watch.lock()->posts, 1);
    }
    // The client went away with the inner scope, and the transport must go with it; a reference
    // kept elsewhere would show up here.
    EXPECT_TRUE(watch.expired());
}

} // namespace
