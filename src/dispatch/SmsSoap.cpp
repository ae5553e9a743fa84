/*
 * Turns service calls into SOAP 1.1 requests and reply bodies back into typed records. A table of
 * operations gives the parameters that a request is written from, in order, and the result element
 * looked up in the reply. Replies are first parsed into a tree of elements, then checked for
 * envelope, body and fault, and at last copied into a record through a table of fields for its
 * type. Replies that break the expected form raise SmsError, while misuse by the calling code
 * raises std::logic_error.
 */
#include "dispatch/SmsSoap.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <functional>
#include <stdexcept>

namespace vt::sms {

namespace {

using L1 = QLatin1String;

constexpr L1 xsiNamespace{"http://www.w3.org/2001/XMLSchema-instance"};

Parameter text(const char* name)
{
    return {L1(name), L1(name), ValueType::Text};
}
Parameter integer(const char* name)
{
    return {L1(name), L1(name), ValueType::Integer};
}
Parameter boolean(const char* name)
{
    return {L1(name), L1(name), ValueType::Boolean};
}
// The one parameter whose two names differ; the helpers above use a single name for both.
Parameter message()
{
    return {L1("message_"), L1("message"), ValueType::Text};
}

// The order inside each parameter list is the order in which buildRequest takes arguments and
// writes elements, so it must agree with the callers. It varies between operations: the OTP calls
// put the end time before the recipients, the time-limited instant calls after them. The spelling
// "receipients" is part of the element name sent, so correcting it would change the request.
std::vector<Operation> buildOperations()
{
    const Parameter user = text("username");
    const Parameter pass = text("password");
    const Parameter orig = text("originator");
    const Parameter msg = message();
    const Parameter rcpt = text("receipients");
    const Parameter groups = text("receiver_address_book_groups");
    const Parameter endTime = text("send_end_time");
    const Parameter startTime = text("send_start_time");
    const Parameter divTime = integer("division_time");
    const Parameter divCount = integer("division_receiver_count");
    const Parameter turkish = boolean("turkish");
    using R = RecordType;
    return {
        {L1("GetOriginatorList"), {user, pass}, R::OriginatorResult},
        {L1("SendInstantSMS"), {user, pass, orig, msg, rcpt, divTime, divCount}, R::SmsResult},
        {L1("SendInstantSMSMessage"), {user, pass, orig, msg, rcpt, groups, divTime, divCount, turkish}, R::SmsResult},
        {L1("SendInstantSMSSendEndTimeLimited"),
         {user, pass, orig, msg, rcpt, endTime, divTime, divCount},
         R::SmsResult},
        {L1("SendInstantSMSMessageSendEndTimeLimited"),
         {user, pass, orig, msg, rcpt, groups, endTime, divTime, divCount, turkish},
         R::SmsResult},
        {L1("SendFutureSMS"), {user, pass, orig, msg, rcpt, startTime, endTime, divTime, divCount}, R::SmsResult},
        {L1("SendFutureSMSMessage"),
         {user, pass, orig, msg, rcpt, groups, startTime, endTime, divTime, divCount, turkish},
         R::SmsResult},
        {L1("SendOTPSMS"), {user, pass, orig, msg, endTime, rcpt, turkish}, R::SmsResult},
        {L1("SendOTPSMSMessage"), {user, pass, orig, msg, endTime, rcpt, groups, turkish}, R::SmsResult},
        {L1("GetAddressBookGroupList"), {user, pass}, R::AddressBookGroupResult},
        {L1("GetAddressBookList"), {user, pass, integer("address_book_groupID")}, R::AddressBookListResult},
        {L1("AddToBlackList"), {user, pass, text("gsm_numbers")}, R::Result},
        {L1("CancelSms"), {user, pass, integer("smsID")}, R::Result},
    };
}

// Builds the error without throwing it, so that callers write the throw themselves and the
// compiler sees that the path ends there.
SmsError notSoap(const QString& detail)
{
    return SmsError(SmsError::Kind::NotSoap,
                    QStringLiteral("SMS servisinin yanıtı geçerli bir SOAP yanıtı değil: %1").arg(detail));
}

// Carriage returns are written as character references: a raw CR would reach
// the gateway's XML parser and be folded into the line feed after it.
void writeText(QXmlStreamWriter& w, const QString& ns, L1 element, const QString& value)
{
    w.writeStartElement(ns, element);
    qsizetype from = 0;
    for (;;) {
        const qsizetype cr = value.indexOf(QLatin1Char('\r'), from);
        // A length of -1 takes the rest of the text. For "a", CR, "b" the first pass writes "a"
        // and the reference, and the second starts at index 2, writes "b" and stops.
        w.writeCharacters(value.mid(from, cr < 0 ? -1 : cr - from));
        if (cr < 0)
            break;
        w.writeEntityReference(QStringLiteral("#13"));
        from = cr + 1;
    }
    w.writeEndElement();
}

// Expects the reader on a start tag and leaves it on the matching end tag. Character data directly
// inside the element is joined into one text, even when children split it. On malformed input the
// loop stops with a partial element, and parseXml finds the error still set on the reader.
XmlElement readElement(QXmlStreamReader& r)
{
    XmlElement e;
    e.name = r.name().toString();
    e.namespaceUri = r.namespaceUri().toString();
    const QStringView nil = r.attributes().value(xsiNamespace, QStringLiteral("nil"));
    // Both spellings of true in XML Schema count; a missing attribute gives an empty value and so
    // false.
    e.nil = nil == QLatin1String("true") || nil == QLatin1String("1");
    e.attributes = r.attributes();
    while (r.readNext() != QXmlStreamReader::Invalid) {
        if (r.isEndElement())
            break;
        if (r.isStartElement())
            e.children.append(readElement(r));
        else if (r.isCharacters())
            e.text += r.text();
    }
    return e;
}

// Compares the namespace as well as the local name, so the prefix the server chose does not
// matter.
bool isSoap(const XmlElement& e, L1 localName)
{
    return e.name == localName && e.namespaceUri == soapEnvelopeNamespace;
}

const XmlElement* firstChild(const XmlElement& e)
{
    return e.children.isEmpty() ? nullptr : &e.children.first();
}

// The element inside Body; nullptr when the body is empty.
const XmlElement* bodyContent(const XmlElement& root)
{
    if (!isSoap(root, L1("Envelope")))
        throw notSoap(QStringLiteral("kök öğe \"%1\"").arg(root.name));
    // Other envelope children, such as a Header, are passed over. The returned pointer leads into
    // root, which must outlive it.
    for (const XmlElement& child : root.children) {
        if (isSoap(child, L1("Body")))
            return firstChild(child);
    }
    throw notSoap(QStringLiteral("Body öğesi yok"));
}

// Record members by element name.
template <typename R> using Reader = std::function<void(R&, const XmlElement&)>;
// Ties an element name to the function that stores that element in a record of type R.
template <typename R> struct Field {
    L1 element;
    Reader<R> read;
};

// Surrounding blanks are allowed, so " 12 " gives 12. Empty text, "12a" or a number outside the
// range of int makes the whole reply count as invalid.
int readInteger(const XmlElement& e)
{
    bool ok = false;
    const int v = e.text.trimmed().toInt(&ok);
    if (!ok)
        throw notSoap(QStringLiteral("\"%1\" tamsayı değil").arg(e.name));
    return v;
}

// The lambda holds a pointer to member, not to a record, so one static table can fill any number
// of records. The text is stored untrimmed.
template <typename R> Field<R> textField(L1 element, SpecifiedText R::*member)
{
    return {element, [member](R& r, const XmlElement& e) {
                if (e.nil)
                    (r.*member).clear();
                else
                    r.*member = e.text;
            }};
}

// A nil element gives 0 without being parsed, since its empty text would otherwise raise an error.
template <typename R> Field<R> integerField(L1 element, int R::*member)
{
    return {element, [member](R& r, const XmlElement& e) { r.*member = e.nil ? 0 : readInteger(e); }};
}

// List items are read as records of their own type; the specialisation for QString below takes the
// element's text instead.
template <typename Item> Item readItem(const XmlElement& e)
{
    return readRecord<Item>(e);
}
template <> QString readItem<QString>(const XmlElement& e)
{
    return e.text;
}

// A nil element clears the member, while an element that is present without items assigns an empty
// list.
template <typename R, typename Item> Field<R> arrayField(L1 element, Specified<QList<Item>> R::*member, L1 itemElement)
{
    return {element, [member, itemElement](R& r, const XmlElement& e) {
                if (e.nil) {
                    (r.*member).clear();
                    return;
                }
                QList<Item>& items = (r.*member).assign();
                // Emptied first so that a repeated list element replaces the earlier items instead
                // of adding to them.
                items.clear();
                for (const XmlElement& item : e.children) {
                    if (item.name == itemElement)
                        items.append(readItem<Item>(item));
                }
            }};
}

// Left undefined on purpose of the lookup: a record type needs its own specialisation below before
// readRecord can be used with it.
template <typename R> const std::vector<Field<R>>& fields();

template <> const std::vector<Field<SmsResult>>& fields()
{
    using R = SmsResult;
    static const std::vector<Field<R>> f{
        textField(L1("smsID"), &R::smsID),
        textField(L1("result_code"), &R::result_code),
        textField(L1("result_description"), &R::result_description),
    };
    return f;
}

template <> const std::vector<Field<Result>>& fields()
{
    using R = Result;
    static const std::vector<Field<R>> f{
        textField(L1("result_code"), &R::result_code),
        textField(L1("result_description"), &R::result_description),
    };
    return f;
}

// The originators are plain texts in elements named "string", so their items go through the
// QString version of readItem.
template <> const std::vector<Field<OriginatorResult>>& fields()
{
    using R = OriginatorResult;
    static const std::vector<Field<R>> f{
        arrayField(L1("originator_list"), &R::originator_list, L1("string")),
        textField(L1("result_code"), &R::result_code),
        textField(L1("result_description"), &R::result_description),
    };
    return f;
}

template <> const std::vector<Field<AddressBookGroup>>& fields()
{
    using R = AddressBookGroup;
    static const std::vector<Field<R>> f{
        integerField(L1("ID"), &R::ID),
        textField(L1("name"), &R::name_),
        integerField(L1("record_count"), &R::record_count),
    };
    return f;
}

template <> const std::vector<Field<AddressBookList>>& fields()
{
    using R = AddressBookList;
    static const std::vector<Field<R>> f{
        integerField(L1("ID"), &R::ID),
        textField(L1("name"), &R::name_),
        textField(L1("surname"), &R::surname),
        textField(L1("gsm_number"), &R::gsm_number),
    };
    return f;
}

template <> const std::vector<Field<AddressBookGroupResult>>& fields()
{
    using R = AddressBookGroupResult;
    static const std::vector<Field<R>> f{
        arrayField(L1("address_book_group_list"), &R::address_book_group_list, L1("AddressBookGroup")),
        textField(L1("result_code"), &R::result_code),
        textField(L1("result_description"), &R::result_description),
    };
    return f;
}

template <> const std::vector<Field<AddressBookListResult>>& fields()
{
    using R = AddressBookListResult;
    static const std::vector<Field<R>> f{
        arrayField(L1("address_book_list"), &R::address_book_list, L1("AddressBookList")),
        textField(L1("result_code"), &R::result_code),
        textField(L1("result_description"), &R::result_description),
    };
    return f;
}

} // namespace

// The table is built on first use and lives until the program ends, so references returned by
// operation() stay valid.
const std::vector<Operation>& operations()
{
    static const std::vector<Operation> table = buildOperations();
    return table;
}

// An unknown name is a mistake in the calling code, not in a reply, hence logic_error and not
// SmsError.
const Operation& operation(QLatin1String name)
{
    for (const Operation& op : operations()) {
        if (op.name == name)
            return op;
    }
    throw std::logic_error("SMS service operation not declared: " + std::string(name.data(), name.size()));
}

// The name is appended with no separator, so the namespace must bring its own trailing slash. The
// quotation marks are part of the header value.
QByteArray soapAction(const QString& serviceNamespace, const Operation& op)
{
    return '"' + (serviceNamespace + op.name).toUtf8() + '"';
}

// Arguments are matched to parameters by position alone. Their number is checked here, and
// std::get throws when an argument holds another type than its parameter declares.
QByteArray buildRequest(const Operation& op, const QString& serviceNamespace, const QList<Value>& arguments)
{
    if (arguments.size() != qsizetype(op.parameters.size()))
        throw std::logic_error("SMS service call with a wrong number of arguments");

    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    w.writeNamespace(soapEnvelopeNamespace, QStringLiteral("soap"));
    w.writeStartElement(soapEnvelopeNamespace, QStringLiteral("Envelope"));
    w.writeStartElement(soapEnvelopeNamespace, QStringLiteral("Body"));
    // The service namespace as the default one on the operation element, so
    // that the parameters are qualified without a prefix.
    w.writeStartElement(op.name);
    w.writeDefaultNamespace(serviceNamespace);
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const Parameter& p = op.parameters[size_t(i)];
        const Value& v = arguments[i];
        switch (p.type) {
        case ValueType::Text:
            writeText(w, serviceNamespace, p.element, std::get<QString>(v));
            break;
        case ValueType::Integer:
            w.writeTextElement(serviceNamespace, p.element, QString::number(std::get<int>(v)));
            break;
        case ValueType::Boolean:
            w.writeTextElement(serviceNamespace, p.element,
                               std::get<bool>(v) ? QStringLiteral("true") : QStringLiteral("false"));
            break;
        }
    }
    // Closes the operation, Body and Envelope elements that are still open.
    w.writeEndDocument();
    return out;
}

// Finds the first direct child by local name, whatever its namespace. The pointer is valid as long
// as this element's children are unchanged.
const XmlElement* XmlElement::child(QStringView localName) const
{
    for (const XmlElement& c : children) {
        if (c.name == localName)
            return &c;
    }
    return nullptr;
}

// Matches attributes without a namespace. An empty result can mean a missing attribute or one with
// an empty value.
QString XmlElement::attribute(QStringView localName) const
{
    for (const QXmlStreamAttribute& a : attributes) {
        if (a.name() == localName && a.namespaceUri().isEmpty())
            return a.value().toString();
    }
    return {};
}

XmlElement parseXml(const QByteArray& body)
{
    QXmlStreamReader r(body);
    XmlElement root;
    bool haveRoot = false;
    // Reading goes on past the root's end tag, so that stray content after it is reported as an
    // error too.
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            root = readElement(r);
            haveRoot = true;
        }
    }
    if (r.hasError())
        throw notSoap(QStringLiteral("%1 (satır %2)").arg(r.errorString()).arg(r.lineNumber()));
    if (!haveRoot)
        throw notSoap(QStringLiteral("boş yanıt"));
    return root;
}

namespace {
// Accepts null content, as an empty Body yields, and reports no fault for it. A fault member
// absent from the reply leaves the matching field of the output as it was.
bool faultOf(const XmlElement* content, SoapFault* fault)
{
    if (!content || !isSoap(*content, L1("Fault")))
        return false;
    // SOAP 1.1 fault members are unqualified.
    if (const XmlElement* code = content->child(u"faultcode"))
        fault->code = code->text.trimmed();
    if (const XmlElement* text = content->child(u"faultstring"))
        fault->text = text->text.trimmed();
    return true;
}
} // namespace

bool findSoapFault(const QByteArray& body, SoapFault* fault)
{
    try {
        // The parsed tree is a temporary that lives to the end of this full expression, long
        // enough for the pointer taken from it. A body that is not SOAP counts as having no fault.
        return faultOf(bodyContent(parseXml(body)), fault);
    } catch (const SmsError&) {
        return false;
    }
}

SmsError faultError(const SoapFault& fault, int httpStatus)
{
    return SmsError(SmsError::Kind::Fault,
                    QStringLiteral("SMS servisi hata bildirdi: %1 (%2)").arg(fault.text, fault.code), httpStatus);
}

// The fault test comes first, because a Fault element has no result child and would otherwise pass
// for an empty result. The name of the element around the result is not checked.
XmlElement readReply(const QByteArray& body, const Operation& op)
{
    const XmlElement root = parseXml(body);
    const XmlElement* content = bodyContent(root);
    SoapFault fault;
    if (faultOf(content, &fault))
        throw faultError(fault);
    if (!content)
        throw notSoap(QStringLiteral("Body boş"));
    // Returned as a copy, since the tree it sits in is destroyed on return.
    if (const XmlElement* result = content->child(op.resultElement()))
        return *result;
    XmlElement empty;
    empty.name = op.resultElement();
    return empty;
}

// Goes through the children in reply order and looks each one up by local name, so the order of
// elements does not matter. Unknown elements are skipped, members without an element keep their
// initial values, and a repeated element overwrites the earlier one.
template <typename R> R readRecord(const XmlElement& element)
{
    R record;
    if (element.nil)
        return record;
    for (const XmlElement& child : element.children) {
        for (const Field<R>& f : fields<R>()) {
            if (child.name == f.element) {
                f.read(record, child);
                break;
            }
        }
    }
    return record;
}

// The template's body is in this source file, so code elsewhere can link against the types
// instantiated here. A new record type needs a line here and a field table above.
template SmsResult readRecord<SmsResult>(const XmlElement&);
template Result readRecord<Result>(const XmlElement&);
template OriginatorResult readRecord<OriginatorResult>(const XmlElement&);
template AddressBookGroupResult readRecord<AddressBookGroupResult>(const XmlElement&);
template AddressBookListResult readRecord<AddressBookListResult>(const XmlElement&);
template AddressBookGroup readRecord<AddressBookGroup>(const XmlElement&);
template AddressBookList readRecord<AddressBookList>(const XmlElement&);

} // namespace vt::sms
