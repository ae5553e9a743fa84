#pragma once

// The SMS gateway's service interface, the client factory and the order SMS
// that the dispatch runs send.

#include "dispatch/SmsHttp.h"
#include "dispatch/SmsTypes.h"
#include "dispatch/TransportFailure.h"

#include <QString>

#include <memory>

namespace vt {
class LocalSettings;
}

namespace vt::sms {

// The installation's gateway settings (time-outs in seconds).
struct GatewaySettings {
    QString address; // http://host/Service/DeSMSService.asmx
    QString serviceNamespace; // http://host/
    int connectTimeout = 15;
    int callTimeout = 60;

    static GatewaySettings fromLocal(const LocalSettings& settings);
};

// The port DeSMSServiceSoap of the service DeSMSService. Every call is
// synchronous: it returns the reply's record or raises SmsError.
class DeSMSServiceSoap {
public:
    virtual ~DeSMSServiceSoap() = default;

    virtual OriginatorResult GetOriginatorList(const QString& username, const QString& password) = 0;
    virtual SmsResult SendInstantSMS(const QString& username, const QString& password, const QString& originator,
                                     const QString& message_, const QString& receipients, int division_time,
                                     int division_receiver_count) = 0;
    virtual SmsResult SendInstantSMSMessage(const QString& username, const QString& password, const QString& originator,
                                            const QString& message_, const QString& receipients,
                                            const QString& receiver_address_book_groups, int division_time,
                                            int division_receiver_count, bool turkish) = 0;
    virtual SmsResult SendInstantSMSSendEndTimeLimited(const QString& username, const QString& password,
                                                       const QString& originator, const QString& message_,
                                                       const QString& receipients, const QString& send_end_time,
                                                       int division_time, int division_receiver_count) = 0;
    virtual SmsResult SendInstantSMSMessageSendEndTimeLimited(const QString& username, const QString& password,
                                                              const QString& originator, const QString& message_,
                                                              const QString& receipients,
                                                              const QString& receiver_address_book_groups,
                                                              const QString& send_end_time, int division_time,
                                                              int division_receiver_count, bool turkish) = 0;
    virtual SmsResult SendFutureSMS(const QString& username, const QString& password, const QString& originator,
                                    const QString& message_, const QString& receipients, const QString& send_start_time,
                                    const QString& send_end_time, int division_time, int division_receiver_count) = 0;
    virtual SmsResult SendFutureSMSMessage(const QString& username, const QString& password, const QString& originator,
                                           const QString& message_, const QString& receipients,
                                           const QString& receiver_address_book_groups, const QString& send_start_time,
                                           const QString& send_end_time, int division_time, int division_receiver_count,
                                           bool turkish) = 0;
    virtual SmsResult SendOTPSMS(const QString& username, const QString& password, const QString& originator,
                                 const QString& message_, const QString& send_end_time, const QString& receipients,
                                 bool turkish) = 0;
    virtual SmsResult SendOTPSMSMessage(const QString& username, const QString& password, const QString& originator,
                                        const QString& message_, const QString& send_end_time,
                                        const QString& receipients, const QString& receiver_address_book_groups,
                                        bool turkish) = 0;
    virtual AddressBookGroupResult GetAddressBookGroupList(const QString& username, const QString& password) = 0;
    virtual AddressBookListResult GetAddressBookList(const QString& username, const QString& password,
                                                     int address_book_groupID) = 0;
    virtual Result AddToBlackList(const QString& username, const QString& password, const QString& gsm_numbers) = 0;
    virtual Result CancelSms(const QString& username, const QString& password, int smsID) = 0;
};

// Binds a client to the gateway. An empty address means the settings' address
// (followed by "?wsdl" when useWsdl). With useWsdl the service description is
// read from the address and requests go to the location it names for the
// port DeSMSServiceSoap; otherwise they go straight to the address. Without a
// transport a new libcurl one with the settings' time-outs is used.
std::shared_ptr<DeSMSServiceSoap> CreateSmsServiceClient(const GatewaySettings& settings, bool useWsdl,
                                                         const QString& address = {},
                                                         std::shared_ptr<Transport> transport = {});
// The same with the settings of this run.
std::shared_ptr<DeSMSServiceSoap> CreateSmsServiceClient(bool useWsdl, const QString& address = {},
                                                         std::shared_ptr<Transport> transport = {});

// The gateway account of the settings row (SMSUSER, SMSPASS).
struct Account {
    QString username;
    QString password;
};

// The fixed sender title of the order SMS.
inline constexpr QLatin1String orderSmsOriginator{"VELMORAGIDA"};

// A reply accepts the message exactly when its result_code is "00".
bool isAccepted(const SmsResult& reply);

// Sends one order SMS to "90" followed by the supplier's GSM as stored, through
// a new client posting to the gateway address with "?wsdl". Returns whether the
// gateway accepted it (the reply goes to `reply` when given); SmsError when the
// call itself failed.
bool SendOrderSms(const Account& account, const QString& gsm, const QString& text, const GatewaySettings& settings,
                  SmsResult* reply = nullptr);

// Why a reply refused the message: a Turkish cause, then its code and
// description for support.
QString refusalText(const SmsResult& reply);
// The same in parts: the cause, the code with its description, GatewayRefused.
dispatch::TransportFailure refusalFailure(const SmsResult& reply);

} // namespace vt::sms
