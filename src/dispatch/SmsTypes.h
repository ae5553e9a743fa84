#pragma once

// Records of the SMS gateway's SOAP service and the error its client raises.

#include "dispatch/RunSummary.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>
#include <utility>

namespace vt::sms {

// An optional member of a gateway record: left out of the XML unless it was
// assigned, by the program or by reading a reply.
template <typename T> class Specified {
public:
    Specified() = default;
    Specified(T value) : m_value(std::move(value)), m_specified(true) { }
    Specified& operator=(T value)
    {
        m_value = std::move(value);
        m_specified = true;
        return *this;
    }

    const T& value() const { return m_value; }
    const T& operator*() const { return m_value; }
    const T* operator->() const { return &m_value; }
    bool specified() const { return m_specified; }
    void clear()
    {
        m_value = T();
        m_specified = false;
    }
    // Mutable access marks the member assigned (an array being filled in).
    T& assign()
    {
        m_specified = true;
        return m_value;
    }

private:
    T m_value{};
    bool m_specified = false;
};

using SpecifiedText = Specified<QString>;

struct AddressBookGroup {
    int ID = 0;
    SpecifiedText name_; // element "name"
    int record_count = 0;
};

struct AddressBookList {
    int ID = 0;
    SpecifiedText name_; // element "name"
    SpecifiedText surname;
    SpecifiedText gsm_number;
};

struct SmsResult {
    SpecifiedText smsID;
    SpecifiedText result_code;
    SpecifiedText result_description;
};

struct Result {
    SpecifiedText result_code;
    SpecifiedText result_description;
};

struct OriginatorResult {
    Specified<QStringList> originator_list; // ArrayOfString, items "string"
    SpecifiedText result_code;
    SpecifiedText result_description;
};

struct AddressBookGroupResult {
    Specified<QList<AddressBookGroup>> address_book_group_list; // ArrayOfAddressBookGroup
    SpecifiedText result_code;
    SpecifiedText result_description;
};

struct AddressBookListResult {
    Specified<QList<AddressBookList>> address_book_list; // ArrayOfAddressBookList
    SpecifiedText result_code;
    SpecifiedText result_description;
};

// A gateway call that did not produce a reply record: no connection, an HTTP
// error status, a reply that is not a SOAP envelope, or a SOAP fault. The text
// never carries the account's credentials.
class SmsError : public std::runtime_error {
public:
    enum class Kind { Setup, Transport, HttpStatus, NotSoap, Fault };

    SmsError(Kind kind, const QString& message, int httpStatus = 0)
        : std::runtime_error(message.toStdString()), m_kind(kind), m_message(message), m_httpStatus(httpStatus),
          m_failureKind(defaultFailureKind(kind))
    { }
    // With the failure's kind as the transport found it.
    SmsError(Kind kind, const QString& message, dispatch::FailureKind failureKind, int httpStatus = 0)
        : std::runtime_error(message.toStdString()), m_kind(kind), m_message(message), m_httpStatus(httpStatus),
          m_failureKind(failureKind)
    { }

    Kind kind() const { return m_kind; }
    // Why in the summary's terms: settings missing for a set-up fault, the
    // transport's finding, else a fault of the gateway.
    dispatch::FailureKind failureKind() const { return m_failureKind; }
    QString message() const { return m_message; }
    // The HTTP status of the reply, 0 when none arrived.
    int httpStatus() const { return m_httpStatus; }

private:
    static dispatch::FailureKind defaultFailureKind(Kind kind)
    {
        if (kind == Kind::Setup)
            return dispatch::FailureKind::SettingsMissing;
        if (kind == Kind::Transport)
            return dispatch::FailureKind::Unreachable;
        return dispatch::FailureKind::GatewayFault;
    }

    Kind m_kind;
    QString m_message;
    int m_httpStatus;
    dispatch::FailureKind m_failureKind;
};

} // namespace vt::sms
