// Start-up to the login window on the embedded database, against a bare Qt
// window's start measured in the same run.
#include "app/DataModule.h"
#include "app/FirstRun.h"
#include "app/LoginForm.h"
#include "app/MainForm.h"
#include "ui/AppSetup.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>

#include <benchmark/benchmark.h>

using namespace vt;

namespace {

void showAndSettle(QWidget& w)
{
    w.show();
    QApplication::processEvents();
    w.repaint(); // both windows are painted once, synchronously
}

void BM_BareWindow(benchmark::State& state)
{
    for (auto _ : state) {
        QWidget window;
        window.resize(409, 324);
        showAndSettle(window);
        benchmark::DoNotOptimize(window.isVisible());
    }
}
BENCHMARK(BM_BareWindow)->Unit(benchmark::kMillisecond);

void BM_MainWindowOnly(benchmark::State& state)
{
    for (auto _ : state) {
        TMain main;
        benchmark::DoNotOptimize(main.isVisible());
    }
}
BENCHMARK(BM_MainWindowOnly)->Unit(benchmark::kMillisecond);

// Main window, data module on the embedded database, login window shown.
// Arg 0: an existing database with the demo catalogue; arg 1: a first start that
// creates the database file and its tables.
void BM_StartToLoginWindow(benchmark::State& state)
{
    QTemporaryDir dir;
    const bool fresh = state.range(0) == 1;
    DataModuleOptions options;
    options.settings = LocalSettings(dir.filePath(QStringLiteral("none.ini")));
    options.databaseFile = dir.filePath(QStringLiteral("existing.sqlite"));
    {
        TDm seed;
        seed.DataModuleCreate(options);
        FillDemoData(seed.Data());
    }
    int run = 0;
    for (auto _ : state) {
        if (fresh)
            options.databaseFile = dir.filePath(QStringLiteral("fresh-%1.sqlite").arg(++run));
        TMain main;
        TDm dm;
        if (!dm.DataModuleCreate(options)) {
            state.SkipWithError("the embedded database did not open");
            return;
        }
        main.setData(dm.Data());
        TLoginForm login(main, dm.Data());
        showAndSettle(login);
        benchmark::DoNotOptimize(login.isVisible());
    }
}
BENCHMARK(BM_StartToLoginWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    applyApplicationDefaults(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
