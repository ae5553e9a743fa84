// The batch run against slow servers: 200 suppliers (half by e-mail with its
// PDF order list, half by SMS), each with five lines of the day, the real TLS
// SMTP test server and the gateway double each holding every answer 100 ms.
// Each run sends all 200 messages; the floor is what the waiting alone costs
// at the run's limit (messages x 100 ms / parallel), printed against the
// measured time at the end (target: within 1.5x). The PDF order list of one
// supplier is rendered alone too (target: under 20 ms). The runs at 4 and 8 go
// once more with a second process keeping one core busy. The processor time of
// this process per e-mail besides its PDF is measured on a run of the mail
// suppliers alone (target: under 5 ms): the run's processor time less that of
// rendering their PDFs alone, divided by their number.
//
//   build/bench/bench_dispatch_parallel
#include "SmsGatewayDouble.h"
#include "SmtpTestServer.h"
#include "TempDatabase.h"

#include "db/Query.h"
#include "dispatch/DispatchRun.h"
#include "dispatch/MailReport.h"
#include "ui/AppSetup.h"

#include <QApplication>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>

using namespace vt;
using namespace vt::dispatch;
using namespace vt::test;

namespace {

constexpr int supplierCount = 200;
constexpr int linesPerSupplier = 5;
constexpr int serverDelayMs = 100;
const QDate day(2026, 12, 15);
const QString smsNamespace = QStringLiteral("http://sms.velmora.test/");

struct World {
    TestPki pki;
    TempDatabase db;
    SmsGatewayDouble gateway;
    std::unique_ptr<SmtpTestServer> smtp;
    QTemporaryDir pdfDir;

    World()
    {
        SmtpTestServer::Options o;
        o.certFile = pki.certFile();
        o.keyFile = pki.keyFile();
        o.user = QStringLiteral("siparis@velmora.test");
        o.password = QStringLiteral("Mail-Gizli-7");
        o.delayMs = serverDelayMs;
        smtp = std::make_unique<SmtpTestServer>(o);
        QString error;
        if (!smtp->start(&error))
            std::fprintf(stderr, "SMTP test server: %s\n", qUtf8Printable(error));
        gateway.setDelayMs(serverDelayMs);
        gateway.setDefaultReply(ScriptedReply::xml(SmsGatewayDouble::operationReply(
            smsNamespace, QStringLiteral("SendInstantSMSMessage"),
            "<smsID>1</smsID><result_code>00</result_code><result_description>x</result_description>")));
        db.exec(QStringLiteral("INSERT INTO AYARLAR (SMSUSER,SMSPASS,MAILUSER,MAILPASS,MAILSMTP,MAILPORT) VALUES "
                               "('velmora','Sms-Gizli-9','siparis@velmora.test','Mail-Gizli-7','localhost',%1)")
                    .arg(smtp->port()));
        const int branch = db.addBranch(QStringLiteral("Merkez"));
        const int order = db.addOrder(branch, QStringLiteral("M-1"), QStringLiteral("2026-12-15 09:30:00"));
        db.connection().inTransaction([&] {
            for (int s = 1; s <= supplierCount; ++s) {
                const int id = db.addSupplier(QStringLiteral("TEDARİKÇİ %1").arg(s, 3, 10, QLatin1Char('0')),
                                              s % 2 ? QStringLiteral("Sms") : QStringLiteral("Mail"),
                                              QStringLiteral("t%1@firma.test").arg(s), QStringLiteral("5320000000"));
                for (int l = 0; l < linesPerSupplier; ++l)
                    db.addLine(order,
                               db.addProduct(QStringLiteral("ÜRÜN %1-%2").arg(s).arg(l), QStringLiteral("SEBZE"), id,
                                             QStringLiteral("KG")),
                               1 + l, id);
            }
        });
    }

    RunSettings settings() const
    {
        RunSettings s;
        s.gateway.address = gateway.url();
        s.gateway.serviceNamespace = smsNamespace;
        s.smtp.caBundle = pki.caFile();
        s.pdfFolder = pdfDir.path();
        return s;
    }
};

World& world()
{
    static World w;
    return w;
}

// A process that keeps one core busy while it lives.
struct BusyCore {
    QProcess process;
    explicit BusyCore(bool on)
    {
        if (on) {
            process.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
            process.waitForStarted();
        }
    }
    ~BusyCore()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
};

double processorMs()
{
    return 1000.0 * double(std::clock()) / CLOCKS_PER_SEC;
}

void BM_BatchRun(benchmark::State& state)
{
    World& w = world();
    const BusyCore busy(state.range(1) != 0);
    RunOptions options;
    options.parallel = int(state.range(0));
    options.journalPath = w.pdfDir.filePath(QStringLiteral("journal.jsonl"));
    int accepted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        w.db.exec(QStringLiteral("UPDATE SIPHAR SET DURUM=0, ILETIM_TARIHI=NULL"));
        w.db.exec(QStringLiteral("UPDATE SIPARIS SET ISLENDI=0"));
        state.ResumeTiming();
        DispatchRun run(w.db.connection(), day, QStringLiteral("15.12.2026"), w.settings());
        const RunSummary summary = run.Batch(options);
        accepted = 0;
        for (const SupplierOutcome& s : summary.suppliers)
            accepted += s.allAccepted() ? 1 : 0;
    }
    state.counters["accepted"] = accepted;
    if (accepted != supplierCount)
        state.SkipWithError("not every supplier accepted");
}

void BM_RenderSupplierPdf(benchmark::State& state)
{
    QTemporaryDir dir;
    QVector<MailReportRow> rows;
    for (int l = 0; l < linesPerSupplier; ++l)
        rows.append({QStringLiteral("Merkez"), QStringLiteral("ÜRÜN 1-%1").arg(l), 1.0 + l, QStringLiteral("KG")});
    const QString pdf = dir.filePath(QStringLiteral("1234567.pdf"));
    for (auto _ : state)
        renderMailReport(rows, pdf);
}

// Processor time of this process per e-mail besides its PDF: a run of the mail
// suppliers only (the SMS suppliers' lines marked sent first), less the
// processor time of rendering their PDFs alone.
double g_mailCpuMs = 0;
void BM_MailProcessor(benchmark::State& state)
{
    World& w = world();
    const int mails = supplierCount / 2;
    QVector<MailReportRow> rows;
    for (int l = 0; l < linesPerSupplier; ++l)
        rows.append({QStringLiteral("Merkez"), QStringLiteral("ÜRÜN 1-%1").arg(l), 1.0 + l, QStringLiteral("KG")});
    QTemporaryDir dir;
    for (auto _ : state) {
        state.PauseTiming();
        w.db.exec(QStringLiteral("UPDATE SIPHAR SET DURUM=0, ILETIM_TARIHI=NULL"));
        w.db.exec(
            QStringLiteral("UPDATE SIPHAR SET DURUM=1 WHERE TED_ID IN (SELECT ID FROM TEDARIKCI WHERE YONTEM='Sms')"));
        w.db.exec(QStringLiteral("UPDATE SIPARIS SET ISLENDI=0"));
        state.ResumeTiming();
        RunOptions options;
        options.parallel = 4;
        options.journalPath = w.pdfDir.filePath(QStringLiteral("journal.jsonl"));
        const double before = processorMs();
        DispatchRun run(w.db.connection(), day, QStringLiteral("15.12.2026"), w.settings());
        const RunSummary summary = run.Batch(options);
        const double runMs = processorMs() - before;
        const double pdfBefore = processorMs();
        for (int i = 0; i < mails; ++i)
            renderMailReport(rows, dir.filePath(QStringLiteral("%1.pdf").arg(i)));
        const double pdfMs = processorMs() - pdfBefore;
        g_mailCpuMs = (runMs - pdfMs) / mails;
        int accepted = 0;
        for (const SupplierOutcome& s : summary.suppliers)
            accepted += s.allAccepted() ? 1 : 0;
        if (accepted != mails)
            state.SkipWithError("not every mail supplier accepted");
    }
    state.counters["cpu_ms_per_mail"] = g_mailCpuMs;
}

const QList<int> limits{1, 4, 8};

// Keeps each benchmark's best repetition to print it against the floor (the
// machine's other work only ever adds to a run).
class FloorReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            const QString name = QString::fromStdString(run.run_name.function_name + "/" + run.run_name.args);
            const double t = run.GetAdjustedRealTime();
            times[name] = times.contains(name) ? std::min(times[name], t) : t;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    QMap<QString, double> times; // milliseconds, by function name and arguments
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    applyApplicationDefaults(app);
    benchmark::Initialize(&argc, argv);
    if (!world().pki.isValid()) {
        std::fprintf(stderr, "test certificates: %s\n", qUtf8Printable(world().pki.error()));
        return 1;
    }
    for (const auto& [limit, busy] :
         {std::pair(1, 0), std::pair(4, 0), std::pair(8, 0), std::pair(4, 1), std::pair(8, 1)})
        benchmark::RegisterBenchmark("BatchRun", BM_BatchRun)
            ->Args({limit, busy})
            ->Iterations(1)
            ->Repetitions(2)
            ->ReportAggregatesOnly(false)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    benchmark::RegisterBenchmark("RenderSupplierPdf", BM_RenderSupplierPdf)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("MailProcessor", BM_MailProcessor)->Iterations(1)->Unit(benchmark::kMillisecond);
    FloorReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%d messages, each answer held %d ms\n", supplierCount, serverDelayMs);
    std::printf("%-10s %12s %12s %8s  (target: within 1.5x)\n", "parallel", "measured ms", "floor ms", "ratio");
    for (int limit : limits) {
        for (int busy : {0, 1}) {
            const double measured = reporter.times.value(QStringLiteral("BatchRun/%1/%2").arg(limit).arg(busy));
            const double floor = double(supplierCount) * serverDelayMs / limit;
            if (measured > 0)
                std::printf(
                    "%-10s %12.0f %12.0f %8.2f\n",
                    qUtf8Printable(QStringLiteral("%1%2").arg(limit).arg(busy ? QStringLiteral(" busy") : QString())),
                    measured, floor, measured / floor);
        }
    }
    std::printf("processor per e-mail in a batch besides its PDF (claim, record, marks, journal, exchange): %.2f ms "
                "(the exchange alone: bench_mail_send BM_SmtpExchange)\n",
                g_mailCpuMs);
    if (const double pdf = reporter.times.value(QStringLiteral("RenderSupplierPdf/")); pdf > 0)
        std::printf("PDF per supplier: %.2f ms (target: under 20 ms)\n", pdf);
    benchmark::Shutdown();
    return 0;
}
