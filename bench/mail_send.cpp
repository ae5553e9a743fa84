// One full supplier e-mail (settings, PDF, TLS handshake, login, message) to a
// local SMTP server with implicit TLS.
#include "SmtpTestServer.h"
#include "TempDatabase.h"

#include "db/MemTable.h"
#include "dispatch/MailMessage.h"
#include "dispatch/MailSmtp.h"
#include "dispatch/SupplierMail.h"
#include "ui/AppSetup.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace vt;
using namespace vt::dispatch;

namespace {

void BM_SendSupplierMail(benchmark::State& state)
{
    const QString user = QStringLiteral("siparis@velmora.test");
    const QString password = QStringLiteral("bench-parola");
    test::TestPki pki;
    if (!pki.isValid()) {
        state.SkipWithError("openssl failed");
        return;
    }
    test::SmtpTestServer server({test::SmtpTestServer::Mode::Tls, pki.certFile(), pki.keyFile(), user, password, {}});
    if (!server.start()) {
        state.SkipWithError("SMTP test server did not start");
        return;
    }
    test::TempDatabase db;
    db.exec(QStringLiteral("INSERT INTO AYARLAR (MAILSMTP, MAILPORT, MAILUSER, MAILPASS) "
                           "VALUES ('localhost', %1, '%2', '%3')")
                .arg(server.port())
                .arg(user, password));

    db::MemTable dxMail;
    PrepareMailTable(dxMail);
    dxMail.open();
    for (int i = 0; i < int(state.range(0)); ++i) {
        dxMail.insert();
        dxMail.setValue(QStringLiteral("SUBE"), QStringLiteral("Şube %1").arg(i / 12));
        dxMail.setValue(QStringLiteral("URUN"), QStringLiteral("Ürün %1").arg(i));
        dxMail.setValue(QStringLiteral("MIKTAR"), 2.5);
        dxMail.setValue(QStringLiteral("BIRIM"), QStringLiteral("KG"));
        dxMail.post();
    }
    SmtpOptions options;
    options.caBundle = pki.caFile();
    SupplierMail mailer(db.business(), dxMail, options);
    for (auto _ : state) {
        if (!mailer.SendSupplierMail(QStringLiteral("tedarik@firma.test"), QString())) {
            state.SkipWithError(mailer.lastError().toUtf8().constData());
            break;
        }
    }
}
BENCHMARK(BM_SendSupplierMail)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();

// The exchange alone, as a batch's worker does it message after message: the
// message built (a 12 KB PDF attached), TLS with the certificate checked against
// the system's store and an extra CA file, login, the message. The CPU column is
// the processor time of the sending thread per mail (goal: under 5 ms; the PDF
// is drawn once here, see bench_dispatch_parallel for its own time).
void BM_SmtpExchange(benchmark::State& state)
{
    const QString user = QStringLiteral("siparis@velmora.test");
    const QString password = QStringLiteral("bench-parola");
    test::TestPki pki;
    test::SmtpTestServer server({test::SmtpTestServer::Mode::Tls, pki.certFile(), pki.keyFile(), user, password, {}});
    if (!pki.isValid() || !server.start()) {
        state.SkipWithError("SMTP test server did not start");
        return;
    }
    const SmtpAccount account{QStringLiteral("localhost"), server.port(), user, password};
    SmtpOptions options;
    options.caBundle = pki.caFile();
    QByteArray pdf(12 * 1024, 'x');
    for (int i = 0; i < pdf.size(); ++i)
        pdf[i] = char(i * 7919 % 251);
    int n = 0;
    for (auto _ : state) {
        const MailMessage message = buildSupplierMessage(user, QStringLiteral("t%1@firma.test").arg(++n), QString(),
                                                         QStringLiteral("%1.pdf").arg(n), pdf);
        const SmtpResult result = sendSmtpMail(account, options, message);
        if (!result.ok) {
            state.SkipWithError(result.error().toUtf8().constData());
            break;
        }
    }
}
BENCHMARK(BM_SmtpExchange)->Iterations(100)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    vt::applyApplicationDefaults(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
