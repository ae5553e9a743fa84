/*
 * Creates SOAP clients for the SMS service and uses one to send order messages.
 * CreateSmsServiceClient() settles the address, checks it, optionally reads the real endpoint from
 * the service description, and returns a SoapClient. Each service method there goes through call()
 * and invoke(): build the request, post it, read the reply into a record. Failures of setup,
 * transport or protocol are thrown as SmsError, whereas a refusal by the gateway is an ordinary
 * reply, told apart by isAccepted() and put into words by refusalFailure().
 */
#include "dispatch/SmsGateway.h"

#include "db/LocalSettings.h"
#include "dispatch/SmsSoap.h"
#include "dispatch/TransportFailure.h"

#include <QUrl>

namespace vt::sms {

namespace {

using L1 = QLatin1String;

// Used for problems found before any SMS request is posted: a missing or malformed address, a
// missing namespace, or a service description that can't be used.
SmsError setupError(const QString& text)
{
    return SmsError(SmsError::Kind::Setup, text);
}

// Only http(s) addresses with a host: the service description's location is
// outside input and must not steer the transport to a file or another scheme.
void checkAddress(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // A valid URL alone is not enough. An ftp address fails on its scheme, and an http address
    // without a host fails on the empty host.
    if (!url.isValid() || url.host().isEmpty() || (scheme != L1("http") && scheme != L1("https"))) {
        // The user info is removed from the address shown, so credentials written into it don't
        // end up in the message.
        throw setupError(QStringLiteral("SMS servis adresi geçersiz: \"%1\". Yerel ayarlar dosyasındaki "
                                        "SmsGatewayAddress değerini http:// ya da https:// ile başlayan bir adres "
                                        "olarak giriniz.")
                             .arg(url.toDisplayString(QUrl::RemoveUserInfo)));
    }
}

// Errors never carry the account's password, even when the gateway echoes it.
SmsError withoutSecret(const SmsError& e, const QString& secret)
{
    // The empty secret has to be ruled out first: every string contains the empty one, and
    // replacing it would scatter asterisks through the whole text.
    if (secret.isEmpty() || !e.message().contains(secret))
        return e;
    QString text = e.message();
    text.replace(secret, QStringLiteral("***"));
    // Only the text changes. Kind, failure kind and HTTP status are carried over, so callers can
    // still tell the errors apart.
    return SmsError(e.kind(), text, e.failureKind(), e.httpStatus());
}

// Fetches the service description and walks from the root to the service, its port and the port's
// address, matching both names exactly. The first matching port that has an address element
// decides. If none is found, a setup error is thrown rather than falling back to the configured
// address.
QString endpointFromDescription(Transport& transport, const QString& address)
{
    const HttpReply reply = transport.get(address);
    // Anything outside 200 to 299 ends here, so a 404 page is reported by its status and not as
    // unreadable XML.
    if (reply.status < 200 || reply.status > 299) {
        const dispatch::TransportFailure failure =
            dispatch::httpStatusFailure(reply.status, QStringLiteral("HTTP %1 (WSDL)").arg(reply.status));
        throw SmsError(SmsError::Kind::HttpStatus, failure.text(), failure.kind, reply.status);
    }
    XmlElement root;
    try {
        root = parseXml(reply.body);
    } catch (const SmsError& e) {
        // Thrown anew as a setup error, so the user reads that the description was at fault and
        // not the reply to a message.
        throw setupError(QStringLiteral("SMS servis tanımı okunamadı: %1").arg(e.message()));
    }
    for (const XmlElement& service : root.children) {
        if (service.name != L1("service") || service.attribute(u"name") != L1("DeSMSService"))
            continue;
        for (const XmlElement& port : service.children) {
            if (port.name != L1("port") || port.attribute(u"name") != L1("DeSMSServiceSoap"))
                continue;
            if (const XmlElement* soapAddress = port.child(u"address")) {
                const QString location = soapAddress->attribute(u"location").trimmed();
                // Checked after trimming, and by the same rule as the configured address. A
                // location that fails ends the search with an error; later ports are not tried.
                checkAddress(location);
                return location;
            }
        }
    }
    throw setupError(QStringLiteral("SMS servis tanımında DeSMSService / DeSMSServiceSoap bulunamadı."));
}

// Implements the service methods as thin wrappers that differ in operation name, arguments and
// result record. Arguments are matched to the operation's parameters by position, so the order in
// each list matters and must not be rearranged.
class SoapClient final : public DeSMSServiceSoap {
public:
    SoapClient(QString endpoint, QString serviceNamespace, std::shared_ptr<Transport> transport)
        : m_endpoint(std::move(endpoint)), m_namespace(std::move(serviceNamespace)), m_transport(std::move(transport))
    { }

    OriginatorResult GetOriginatorList(const QString& username, const QString& password) override
    {
        return call<OriginatorResult>(L1("GetOriginatorList"), {username, password});
    }
    SmsResult SendInstantSMS(const QString& username, const QString& password, const QString& originator,
                             const QString& message_, const QString& receipients, int division_time,
                             int division_receiver_count) override
    {
        return call<SmsResult>(
            L1("SendInstantSMS"),
            {username, password, originator, message_, receipients, division_time, division_receiver_count});
    }
    SmsResult SendInstantSMSMessage(const QString& username, const QString& password, const QString& originator,
                                    const QString& message_, const QString& receipients,
                                    const QString& receiver_address_book_groups, int division_time,
                                    int division_receiver_count, bool turkish) override
    {
        return call<SmsResult>(L1("SendInstantSMSMessage"),
                               {username, password, originator, message_, receipients, receiver_address_book_groups,
                                division_time, division_receiver_count, turkish});
    }
    SmsResult SendInstantSMSSendEndTimeLimited(const QString& username, const QString& password,
                                               const QString& originator, const QString& message_,
                                               const QString& receipients, const QString& send_end_time,
                                               int division_time, int division_receiver_count) override
    {
        return call<SmsResult>(L1("SendInstantSMSSendEndTimeLimited"),
                               {username, password, originator, message_, receipients, send_end_time, division_time,
                                division_receiver_count});
    }
    SmsResult SendInstantSMSMessageSendEndTimeLimited(const QString& username, const QString& password,
                                                      const QString& originator, const QString& message_,
                                                      const QString& receipients,
                                                      const QString& receiver_address_book_groups,
                                                      const QString& send_end_time, int division_time,
                                                      int division_receiver_count, bool turkish) override
    {
        return call<SmsResult>(L1("SendInstantSMSMessageSendEndTimeLimited"),
                               {username, password, originator, message_, receipients, receiver_address_book_groups,
                                send_end_time, division_time, division_receiver_count, turkish});
    }
    SmsResult SendFutureSMS(const QString& username, const QString& password, const QString& originator,
                            const QString& message_, const QString& receipients, const QString& send_start_time,
                            const QString& send_end_time, int division_time, int division_receiver_count) override
    {
        return call<SmsResult>(L1("SendFutureSMS"),
                               {username, password, originator, message_, receipients, send_start_time, send_end_time,
                                division_time, division_receiver_count});
    }
    SmsResult SendFutureSMSMessage(const QString& username, const QString& password, const QString& originator,
                                   const QString& message_, const QString& receipients,
                                   const QString& receiver_address_book_groups, const QString& send_start_time,
                                   const QString& send_end_time, int division_time, int division_receiver_count,
                                   bool turkish) override
    {
        return call<SmsResult>(L1("SendFutureSMSMessage"),
                               {username, password, originator, message_, receipients, receiver_address_book_groups,
                                send_start_time, send_end_time, division_time, division_receiver_count, turkish});
    }
    // Here the end time comes before the recipients, the other way round than in the
    // SendInstantSMS and SendFutureSMS methods. Both are strings, so the compiler would not notice
    // if they were swapped.
    SmsResult SendOTPSMS(const QString& username, const QString& password, const QString& originator,
                         const QString& message_, const QString& send_end_time, const QString& receipients,
                         bool turkish) override
    {
        return call<SmsResult>(L1("SendOTPSMS"),
                               {username, password, originator, message_, send_end_time, receipients, turkish});
    }
    SmsResult SendOTPSMSMessage(const QString& username, const QString& password, const QString& originator,
                                const QString& message_, const QString& send_end_time, const QString& receipients,
                                const QString& receiver_address_book_groups, bool turkish) override
    {
        return call<SmsResult>(L1("SendOTPSMSMessage"),
                               {username, password, originator, message_, send_end_time, receipients,
                                receiver_address_book_groups, turkish});
    }
    AddressBookGroupResult GetAddressBookGroupList(const QString& username, const QString& password) override
    {
        return call<AddressBookGroupResult>(L1("GetAddressBookGroupList"), {username, password});
    }
    AddressBookListResult GetAddressBookList(const QString& username, const QString& password,
                                             int address_book_groupID) override
    {
        return call<AddressBookListResult>(L1("GetAddressBookList"), {username, password, address_book_groupID});
    }
    Result AddToBlackList(const QString& username, const QString& password, const QString& gsm_numbers) override
    {
        return call<Result>(L1("AddToBlackList"), {username, password, gsm_numbers});
    }
    Result CancelSms(const QString& username, const QString& password, int smsID) override
    {
        return call<Result>(L1("CancelSms"), {username, password, smsID});
    }

private:
    // Common path of all service methods; R selects the record that the reply is read into. The
    // try block spans sending as well as reading, so an error from either step has the password
    // masked before it leaves the client.
    template <typename R> R call(L1 name, const QList<Value>& arguments)
    {
        const Operation& op = operation(name);
        try {
            return readRecord<R>(invoke(op, arguments));
        } catch (const SmsError& e) {
            throw withoutSecret(e, secretOf(op, arguments));
        }
    }

    // Sends one request and returns the reply element for the operation. The namespace goes into
    // both the body and the SOAP action, so the two always agree.
    XmlElement invoke(const Operation& op, const QList<Value>& arguments)
    {
        const QByteArray request = buildRequest(op, m_namespace, arguments);
        const HttpReply reply = m_transport->post(m_endpoint, soapAction(m_namespace, op), request);
        if (reply.status < 200 || reply.status > 299) {
            // SOAP 1.1 services send faults with HTTP status 500, so the body is searched before
            // the status is judged. A 500 with a fault reports the service's own explanation; a
            // 502 with a plain page has none and is reported as "HTTP 502".
            SoapFault fault;
            if (findSoapFault(reply.body, &fault))
                throw faultError(fault, reply.status);
            const dispatch::TransportFailure failure =
                dispatch::httpStatusFailure(reply.status, QStringLiteral("HTTP %1").arg(reply.status));
            throw SmsError(SmsError::Kind::HttpStatus, failure.text(), failure.kind, reply.status);
        }
        return readReply(reply.body, op);
    }

    // Finds the password by its position among the operation's parameters. For arguments starting
    // with username and password that is index 1. An operation without such a parameter gives an
    // empty string, for which withoutSecret() returns the error unchanged.
    static QString secretOf(const Operation& op, const QList<Value>& arguments)
    {
        for (size_t i = 0; i < op.parameters.size(); ++i) {
            if (op.parameters[i].name == L1("password"))
                return std::get<QString>(arguments[qsizetype(i)]);
        }
        return {};
    }

    // Already passed checkAddress(), either as the given target or as the location from the
    // service description.
    QString m_endpoint;
    QString m_namespace;
    // Shared ownership keeps the transport alive as long as the client, and a caller that passed
    // one in may hold on to it too.
    std::shared_ptr<Transport> m_transport;
};

} // namespace

GatewaySettings GatewaySettings::fromLocal(const LocalSettings& settings)
{
    GatewaySettings s;
    // Trimmed, so an entry made only of blanks counts as empty and meets the "not defined" errors
    // instead of failing later as a malformed address.
    s.address = settings.smsGatewayAddress().trimmed();
    s.serviceNamespace = settings.smsGatewayNamespace().trimmed();
    s.connectTimeout = settings.smsConnectTimeout();
    s.callTimeout = settings.smsCallTimeout();
    return s;
}

// Throws before any network traffic if the address or the namespace is missing or the address is
// malformed. Only with useWsdl does creating a client contact the service.
std::shared_ptr<DeSMSServiceSoap> CreateSmsServiceClient(const GatewaySettings& settings, bool useWsdl,
                                                         const QString& address, std::shared_ptr<Transport> transport)
{
    QString target = address;
    // A given address wins and is taken as it stands. The "?wsdl" suffix is added only to the
    // configured address, and only when the description is to be read.
    if (target.isEmpty()) {
        if (settings.address.isEmpty())
            throw setupError(
                QStringLiteral("SMS servis adresi tanımlı değil. Yerel ayarlar dosyasına SmsGatewayAddress "
                               "değerini giriniz."));
        target = useWsdl ? settings.address + L1("?wsdl") : settings.address;
    }
    checkAddress(target);
    if (settings.serviceNamespace.isEmpty())
        throw setupError(
            QStringLiteral("SMS servis ad alanı tanımlı değil. Yerel ayarlar dosyasına SmsGatewayNamespace "
                           "değerini giriniz."));
    // A transport passed in is used as it is, and the timeouts from the settings then have no
    // effect here. They apply only to the one created on this line.
    if (!transport)
        transport = std::make_shared<CurlTransport>(settings.connectTimeout, settings.callTimeout);
    // Has to be its own step before the return: reading the description still needs the transport,
    // which is then moved into the client.
    const QString endpoint = useWsdl ? endpointFromDescription(*transport, target) : target;
    return std::make_shared<SoapClient>(endpoint, settings.serviceNamespace, std::move(transport));
}

std::shared_ptr<DeSMSServiceSoap> CreateSmsServiceClient(bool useWsdl, const QString& address,
                                                         std::shared_ptr<Transport> transport)
{
    // The local settings are read anew for each client and not kept here.
    return CreateSmsServiceClient(GatewaySettings::fromLocal(LocalSettings::current()), useWsdl, address,
                                  std::move(transport));
}

// Only the exact code "00" counts as accepted. A reply without a code, or with "0", is a refusal.
bool isAccepted(const SmsResult& reply)
{
    return reply.result_code.specified() && *reply.result_code == L1("00");
}

// Returns false when the gateway answers but refuses, and throws SmsError when setup, transport or
// reply fails. Callers need to handle both.
bool SendOrderSms(const Account& account, const QString& gsm, const QString& text, const GatewaySettings& settings,
                  SmsResult* replyOut)
{
    // Checked here although CreateSmsServiceClient() has the same test: with the suffix added
    // below, the address passed on is never empty, so that test would not catch a missing setting.
    if (settings.address.isEmpty())
        throw setupError(QStringLiteral("SMS servis adresi tanımlı değil. Yerel ayarlar dosyasına SmsGatewayAddress "
                                        "değerini giriniz."));
    // With useWsdl false the address is posted to directly, suffix included, and no description is
    // fetched.
    const std::shared_ptr<DeSMSServiceSoap> client =
        CreateSmsServiceClient(settings, false, settings.address + L1("?wsdl"));
    // The prefix "90" is always added, so gsm must come without it: 555 goes out as 90555. The
    // values after it are, in order, the address book groups, the division time, the division
    // receiver count and the turkish flag.
    const SmsResult reply =
        client->SendInstantSMSMessage(account.username, account.password, orderSmsOriginator, text,
                                      QStringLiteral("90") + gsm, QStringLiteral("-1"), 0, 0, false);
    // Filled for refusals as well, so the caller can pass the reply to refusalFailure(). If the
    // call throws, it is left untouched.
    if (replyOut)
        *replyOut = reply;
    return isAccepted(reply);
}

QString refusalText(const SmsResult& reply)
{
    return refusalFailure(reply).text();
}

// Describes a reply that isAccepted() turned down. The verdict is not checked again here, so an
// accepted reply would be described as a refusal too.
dispatch::TransportFailure refusalFailure(const SmsResult& reply)
{
    const QString code = reply.result_code.specified() ? reply.result_code->trimmed() : QString();
    const QString description = reply.result_description.specified() ? reply.result_description->trimmed() : QString();
    // A missing and a blank code are treated alike. Code " 05 " with description "x" gives "yanıt
    // kodu 05, x"; with neither, only "yanıt kodu yok" remains.
    QString detail = code.isEmpty() ? QStringLiteral("yanıt kodu yok") : QStringLiteral("yanıt kodu ") + code;
    if (!description.isEmpty())
        detail += QStringLiteral(", ") + description;
    // The advice for the user and the gateway's own code and description are kept in separate
    // fields, and the failure kind marks this as a refusal, as opposed to an HTTP failure.
    return dispatch::TransportFailure{QStringLiteral("SMS servisi mesajı kabul etmedi. SMS bakiyesini ve Ayarlar'daki "
                                                     "SMS kullanıcı adını ve şifresini kontrol ediniz."),
                                      detail, dispatch::FailureKind::GatewayRefused};
}

} // namespace vt::sms
