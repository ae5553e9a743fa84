// Order sheet outputs on a generated large order: PDF rendering and the .xls
// workbook, so a slow layout or string table shows up before users see it.
#include "orders/OrderSheet.h"
#include "output/XlsWriter.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

// Departments change every 40 lines and suppliers repeat after 17, so 2,000 lines make 50
// departments and the .xls has both repeated and distinct texts.
vt::orders::OrderSheet largeOrder(int lines)
{
    vt::orders::OrderSheet sheet;
    sheet.branchName = QStringLiteral("MERKEZ ŞUBE");
    sheet.savedBy = QStringLiteral("AYŞE");
    sheet.orderNumber = QStringLiteral("MERKEZ ŞUBE-AYŞE-1");
    sheet.date = QDateTime(QDate(2026, 12, 14), QTime(9, 30));
    for (int i = 0; i < lines; ++i)
        sheet.lines.append({QStringLiteral("DEPARTMAN %1").arg(i / 40), QStringLiteral("Ürün çeşidi %1").arg(i),
                            QStringLiteral("KG"), i * 1.25, QStringLiteral("Tedarikçi %1").arg(i % 17)});
    return sheet;
}

void OrderSheetPdf(benchmark::State& state)
{
    // Built once, outside the loop, so only the rendering is timed.
    const auto sheet = largeOrder(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(vt::orders::OrderSheetPdf(sheet));
    // Counts order lines, not sheets: 10 iterations of 2,000 lines are 20,000 items, which makes
    // the rates of both sizes comparable.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(OrderSheetPdf)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond);

void OrderSheetXls(benchmark::State& state)
{
    const auto sheet = largeOrder(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(vt::orders::OrderSheetXls(sheet));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// From 100 to 20,000 lines is 200 times the work; a time that grows much more than that points to
// a step that isn't linear.
BENCHMARK(OrderSheetXls)->Arg(100)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Drawing text needs the fonts that QGuiApplication sets up; no widgets are used.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
