// The SMS gateway's XML: building an order request with a long message and
// reading a large address book reply.
#include "dispatch/SmsSoap.h"

#include <benchmark/benchmark.h>

using namespace vt::sms;

namespace {

// Measures the two directions of the SMS gateway's XML in memory, with no network involved: one
// benchmark turns an operation and its arguments into a request, the other parses a reply into a
// typed record. Both prepare their input before the timed loop, so only the XML work is measured,
// and both use this namespace.
const QString ns = QStringLiteral("http://sms.velmora.test/");

void BM_BuildOrderRequest(benchmark::State& state)
{
    QString text = QStringLiteral("15.12.2026 TARIHLI SIPARISLER\r\nŞişli SUBESI:\r\n");
    // The ampersand and angle brackets have to be escaped in XML, and the Turkish letters take
    // more than one byte in UTF-8, so each line exercises both.
    for (int i = 0; i < state.range(0); ++i)
        text += QStringLiteral("Çiğ Köfte & <Acı> Sos %1 2,5 KG\r\n").arg(i);
    const Operation& op = operation(QLatin1String("SendInstantSMSMessage"));
    // The values carry no names, so their order matters.
    const QList<Value> args = {QStringLiteral("velmora"),
                               QStringLiteral("parola"),
                               QStringLiteral("VELMORAGIDA"),
                               text,
                               QStringLiteral("905321234567"),
                               QStringLiteral("-1"),
                               0,
                               0,
                               false};
    for (auto _ : state)
        benchmark::DoNotOptimize(buildRequest(op, ns, args));
    // Items are message lines, which makes the rates of the three sizes comparable.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildOrderRequest)->Arg(10)->Arg(1000)->Arg(20000);

void BM_ReadAddressBookReply(benchmark::State& state)
{
    QByteArray items;
    for (int i = 0; i < state.range(0); ++i) {
        items += "<AddressBookList><ID>" + QByteArray::number(i)
            + "</ID><name>Ayşe</name><surname>Öztürk</surname><gsm_number>5321234567</gsm_number>"
              "</AddressBookList>";
    }
    // The result element is wrapped in the operation's response element, as in a SOAP reply, with
    // the entries in between.
    const QByteArray body =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
        "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><GetAddressBookListResponse xmlns=\""
        + ns.toUtf8() + "\"><GetAddressBookListResult><address_book_list>" + items
        + "</address_book_list><result_code>00</result_code></GetAddressBookListResult></GetAddressBookListResponse>"
          "</soap:Body></soap:Envelope>";
    const Operation& op = operation(QLatin1String("GetAddressBookList"));
    // Parsing and filling the record are timed together.
    for (auto _ : state) {
        const AddressBookListResult r = readRecord<AddressBookListResult>(readReply(body, op));
        benchmark::DoNotOptimize(r.address_book_list->size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadAddressBookReply)->Arg(10)->Arg(1000)->Arg(20000);

} // namespace

BENCHMARK_MAIN();
