#pragma once

// The SMS gateway's wire format: the table of its operations, the SOAP 1.1
// request each one sends and the reading of its reply. No network here.

#include "dispatch/SmsTypes.h"

#include <QByteArray>
#include <QLatin1String>
#include <QList>
#include <QString>
#include <QXmlStreamAttributes>

#include <variant>
#include <vector>

namespace vt::sms {

inline constexpr QLatin1String soapEnvelopeNamespace{"http://schemas.xmlsoap.org/soap/envelope/"};

enum class ValueType { Text, Integer, Boolean };
using Value = std::variant<QString, int, bool>;

struct Parameter {
    QLatin1String name;
    QLatin1String element; // the name on the wire (message_ travels as "message")
    ValueType type;
};

enum class RecordType { SmsResult, Result, OriginatorResult, AddressBookGroupResult, AddressBookListResult };

struct Operation {
    QLatin1String name;
    std::vector<Parameter> parameters;
    RecordType result;

    QString resultElement() const { return name + QLatin1String("Result"); }
};

// The service's operations in the order of its interface.
const std::vector<Operation>& operations();
// Throws std::logic_error for a name the service does not declare.
const Operation& operation(QLatin1String name);

// The SOAPAction header value: the namespace followed by the operation's name,
// quoted as SOAP 1.1 writes it.
QByteArray soapAction(const QString& serviceNamespace, const Operation& op);

// The request envelope (UTF-8). The arguments follow op.parameters.
QByteArray buildRequest(const Operation& op, const QString& serviceNamespace, const QList<Value>& arguments);

// An element of a reply, read by local name.
struct XmlElement {
    QString name;
    QString namespaceUri;
    QString text;
    bool nil = false;
    QXmlStreamAttributes attributes;
    QList<XmlElement> children;

    const XmlElement* child(QStringView localName) const;
    // An unqualified attribute's value.
    QString attribute(QStringView localName) const;
};

// Reads a reply body into its element tree; SmsError(NotSoap) when it is not
// well-formed XML.
XmlElement parseXml(const QByteArray& body);

// The fault of a SOAP envelope, when the body carries one.
struct SoapFault {
    QString code;
    QString text;
};
bool findSoapFault(const QByteArray& body, SoapFault* fault);
// The error a fault raises (httpStatus 0 when it came with a success status).
SmsError faultError(const SoapFault& fault, int httpStatus = 0);

// The result element of op's reply (an empty element when the reply has none).
// SmsError(NotSoap) for a body that is not a SOAP 1.1 envelope, SmsError(Fault)
// for a SOAP fault.
XmlElement readReply(const QByteArray& body, const Operation& op);

// A result record from its element: members by name, unknown ones ignored.
// SmsError(NotSoap) for an integer member that is not a decimal number.
template <typename R> R readRecord(const XmlElement& element);

} // namespace vt::sms
