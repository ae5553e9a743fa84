// Rendering the supplier order list to PDF.
#include "dispatch/MailReport.h"
#include "ui/AppSetup.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace vt::dispatch;

namespace {

// The branch changes every 12 lines and quantities cycle from 0.5 to 20 in steps of 0.5. With 100
// lines there are nine branches, the last holding four lines.
QVector<MailReportRow> orderLines(int count)
{
    QVector<MailReportRow> rows;
    for (int i = 0; i < count; ++i)
        rows.append({QStringLiteral("Şube %1").arg(i / 12), QStringLiteral("Ürün numarası %1").arg(i),
                     0.5 * (i % 40 + 1), QStringLiteral("ADET")});
    return rows;
}

// The rows are made before the loop, so only rendering is timed; each iteration writes to the same
// path.
void BM_RenderOrderList(benchmark::State& state)
{
    QTemporaryDir dir;
    const auto rows = orderLines(int(state.range(0)));
    const QString pdf = dir.filePath(QStringLiteral("1234567.pdf"));
    for (auto _ : state)
        renderMailReport(rows, pdf);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RenderOrderList)->Arg(100)->Unit(benchmark::kMillisecond);

// Measures the layout without producing a PDF; the two sizes show how its time grows with the
// number of lines.
void BM_LayoutOrderList(benchmark::State& state)
{
    const auto rows = orderLines(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(layoutMailReport(rows));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LayoutOrderList)->Arg(100)->Arg(10000);

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform when constructed. A value already
    // set wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    vt::applyApplicationDefaults(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
