// Start-up. The whole program from its start to its login window, as a process
// on an X server with a window manager (Xvfb and openbox), against a bare Qt
// window with a label and a line edit (bench/bare) started the same way in the
// same run; the time of each ends when the window manager maps its window. The
// program starts on a small database, on a new file (its first-run window), and
// on the chain's one-, five- and ten-year databases (bench_make_history; made
// when missing), and the check of the embedded file at start is measured on a
// five-year history against SQLite's whole quick_check.
//
// The X server: VT_BENCH_DISPLAY=":N" starts Xvfb and openbox on display N; without
// it an existing DISPLAY is used, and without that a free display from :90 up.
#include "history/History.h"

#include "app/BusinessDatabase.h"
#include "app/FirstRun.h"
#include "db/Connection.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <vector>

#ifdef VT_WITH_X11
#include <X11/Xlib.h>
#include <poll.h>
#endif

using namespace vt;

namespace {

using Clock = std::chrono::steady_clock;

QTemporaryDir& workDir()
{
    static QTemporaryDir dir;
    return dir;
}

QString smallFile()
{
    return workDir().filePath(QStringLiteral("small.sqlite"));
}

QString historyFile()
{
    return workDir().filePath(QStringLiteral("history.sqlite"));
}

QString newFile()
{
    return workDir().filePath(QStringLiteral("new.sqlite"));
}

// The chain's one-, five- and ten-year databases of bench_make_history, in the
// folder VT_BENCH_HISTORY names (default: the temporary folder); made when missing.
QString chainFile(int years)
{
    const QString folder =
        qEnvironmentVariableIsEmpty("VT_BENCH_HISTORY") ? QDir::tempPath() : qEnvironmentVariable("VT_BENCH_HISTORY");
    const QString file = QDir(folder).filePath(bench::historyFileName(years));
    bench::makeHistory(file, years);
    return file;
}

// The demo catalogue and users; with `history`, five years of orders besides
// (200,000 orders of 30 branches, 1,000,000 lines), the same rows every time.
void makeDatabase(const QString& file, bool history)
{
    if (QFileInfo::exists(file))
        return;
    db::Connection c = db::Connection::openSqlite(file, QStringLiteral("bench-startup-fill"));
    c.createSchema();
    FillDemoData(c);
    if (history) {
        QSqlDatabase db = c.database();
        db.transaction();
        QSqlQuery q(db);
        q.exec(QStringLiteral("INSERT INTO SIPARIS (SUBEID,TARIH,TEKRARSAYI,NOTLAR,ISLENDI,SIPARISNO,KAYDEDEN) "
                              "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I+1 FROM N WHERE I<200000) "
                              "SELECT 1+(I%30), datetime('2021-12-15', '+'||((I*7919)%157766400)||' seconds'), 0, "
                              "CASE WHEN I%7=0 THEN 'SABAH TESLİM' END, 1, 'ŞUBE-KASA-'||I, 'KASA' FROM N"));
        q.exec(QStringLiteral("INSERT INTO SIPHAR (SIPARISID,URUNID,MIKTAR,TED_ID,DURUM,ILETIM_TARIHI) "
                              "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I+1 FROM N WHERE I<1000000) "
                              "SELECT 1+(I%200000), 1+(I%3000), 1+(I%10)*0.5, 1+(I%200), 1, NULL FROM N"));
        db.commit();
    }
    c.remove();
}

double megabytes(const QString& file)
{
    return double(QFileInfo(file).size()) / (1024.0 * 1024.0);
}

// ---- the check of the embedded file at start ---------------------------------

std::map<std::string, double> g_checkMs;

void BM_StartCheckOnFiveYears(benchmark::State& state)
{
    makeDatabase(historyFile(), true);
    const bool whole = state.range(0) == 1;
    db::Connection c = db::Connection::openSqlite(historyFile(), QStringLiteral("bench-startup-check"));
    std::vector<double> ms;
    for (auto _ : state) {
        const auto start = Clock::now();
        const QString damage = EmbeddedDamage(c, historyFile(), whole);
        const double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (!damage.isEmpty()) {
            state.SkipWithError("the generated file reads as damaged");
            break;
        }
        ms.push_back(elapsed);
        state.SetIterationTime(elapsed / 1000.0);
    }
    c.remove();
    if (!ms.empty()) {
        std::sort(ms.begin(), ms.end());
        g_checkMs[whole ? "whole" : "start"] = ms[ms.size() / 2];
    }
    state.SetLabel(whole ? "PRAGMA quick_check, the whole file" : "the check at start");
}
BENCHMARK(BM_StartCheckOnFiveYears)->Arg(0)->Arg(1)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- whole processes to their window -------------------------------------------

#ifdef VT_WITH_X11

struct XSession {
    QString display;
    QProcess xvfb;
    QProcess windowManager;
    Display* x = nullptr;

    ~XSession()
    {
        if (x)
            XCloseDisplay(x);
        for (QProcess* p : {&windowManager, &xvfb}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(3000))
                    p->kill();
                p->waitForFinished(3000);
            }
        }
    }

    bool start()
    {
        QString wanted = qEnvironmentVariable("VT_BENCH_DISPLAY");
        if (wanted.isEmpty() && !qEnvironmentVariableIsEmpty("DISPLAY")) {
            display = qEnvironmentVariable("DISPLAY");
        } else {
            if (wanted.isEmpty()) {
                for (int n = 90; n < 100 && wanted.isEmpty(); ++n) {
                    if (!QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))
                        && !QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
                        wanted = QStringLiteral(":%1").arg(n);
                }
            }
            display = wanted;
            xvfb.start(QStringLiteral("Xvfb"),
                       {display, QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1366x800x24"),
                        QStringLiteral("-nolisten"), QStringLiteral("tcp")});
            if (!xvfb.waitForStarted(5000))
                return false;
            const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(display.mid(1));
            for (int i = 0; i < 100 && !QFileInfo::exists(socket); ++i)
                QThread::msleep(50);
        }
        for (int i = 0; i < 100 && !x; ++i) {
            x = XOpenDisplay(display.toLocal8Bit().constData());
            if (!x)
                QThread::msleep(50);
        }
        if (!x)
            return false;
        if (xvfb.state() != QProcess::NotRunning) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("DISPLAY"), display);
            windowManager.setProcessEnvironment(env);
            windowManager.start(QStringLiteral("openbox"), {});
            if (!windowManager.waitForStarted(5000))
                return false;
            QThread::msleep(1000); // openbox takes the screen
        }
        return true;
    }

    // Milliseconds from the start of `program` until a window of it is mapped
    // (its frame, with a window manager); -1 when none comes within 30 s.
    double timeToWindow(const QString& program, const QStringList& arguments, const QProcessEnvironment& env)
    {
        const Window root = DefaultRootWindow(x);
        XSelectInput(x, root, SubstructureNotifyMask);
        XSync(x, True);
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.setStandardOutputFile(QProcess::nullDevice());
        const auto start = Clock::now();
        p.start(program, arguments);
        double ms = -1;
        while (ms < 0) {
            const double waited = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            if (waited > 30000)
                break;
            if (!XPending(x)) {
                pollfd fd{ConnectionNumber(x), POLLIN, 0};
                poll(&fd, 1, 50);
                continue;
            }
            XEvent event;
            XNextEvent(x, &event);
            if (event.type == MapNotify && !event.xmap.override_redirect)
                ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        }
        XSelectInput(x, root, NoEventMask);
        p.terminate();
        if (!p.waitForFinished(5000)) {
            p.kill();
            p.waitForFinished(5000);
        }
        XSync(x, True);
        return ms;
    }
};

XSession& session()
{
    static XSession s;
    static const bool started = s.start();
    if (!started)
        std::fprintf(stderr, "no X server with a window manager could be started\n");
    return s;
}

std::map<std::string, double> g_processMs;
std::map<std::string, double> g_processRatio; // median of the rounds' ratios to the bare window

QProcessEnvironment programEnvironment(const QString& display)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString home = workDir().filePath(QStringLiteral("home"));
    QDir().mkpath(home);
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/state"));
    const QString runtime = home + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return env;
}

// Each round starts the bare window, the program on a small database and the
// program on five years of history, one after the other, so that all three see
// the same load of the machine; the ratios are taken round by round.
void BM_ProcessToWindow(benchmark::State& state)
{
    XSession& x = session();
    if (!x.x) {
        state.SkipWithError("no X server");
        return;
    }
    makeDatabase(smallFile(), false);
    makeDatabase(historyFile(), true);
    const QProcessEnvironment env = programEnvironment(x.display);
    struct Start {
        const char* name;
        QString program;
        QStringList arguments;
        std::vector<double> ms;
    };
    const auto programOn = [](const QString& file) {
        return QStringList{QStringLiteral("--config"), workDir().filePath(QStringLiteral("bench.ini")),
                           QStringLiteral("--database"), file};
    };
    std::vector<Start> starts = {
        {"bare", QStringLiteral(VT_BARE_WINDOW_FILE), {}, {}},
        {"program", QStringLiteral(VT_PROGRAM_FILE), programOn(smallFile()), {}},
        {"program-new", QStringLiteral(VT_PROGRAM_FILE), programOn(newFile()), {}},
        {"program-1y", QStringLiteral(VT_PROGRAM_FILE), programOn(chainFile(1)), {}},
        {"program-5y", QStringLiteral(VT_PROGRAM_FILE), programOn(chainFile(5)), {}},
        {"program-10y", QStringLiteral(VT_PROGRAM_FILE), programOn(chainFile(10)), {}},
    };
    for (Start& s : starts)
        x.timeToWindow(s.program, s.arguments, env); // files and libraries into the page cache
    for (auto _ : state) {
        double round = 0;
        for (Start& s : starts) {
            QFile::remove(newFile()); // a new file every time: the first-run window
            // The bench ends each program by a signal, which leaves its run mark as a
            // crash would; a user's window closes normally and takes the mark away.
            const QDir marks(workDir().filePath(QStringLiteral("home/state/velmora-tedarik")));
            for (const QString& mark : marks.entryList({QStringLiteral("acik-*.lock")}, QDir::Files))
                QFile::remove(marks.filePath(mark));
            const double t = x.timeToWindow(s.program, s.arguments, env);
            if (t < 0) {
                state.SkipWithError("no window within 30 s");
                return;
            }
            s.ms.push_back(t);
            round += t;
        }
        state.SetIterationTime(round / 1000.0);
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    for (const Start& s : starts) {
        g_processMs[s.name] = median(s.ms);
        if (&s == &starts.front())
            continue;
        std::vector<double> ratios;
        for (size_t k = 0; k < s.ms.size(); ++k)
            ratios.push_back(s.ms[k] / starts.front().ms[k]);
        g_processRatio[s.name] = median(ratios);
    }
}
BENCHMARK(BM_ProcessToWindow)->Iterations(21)->UseManualTime()->Unit(benchmark::kMillisecond);

#endif

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nfive-year file: %.0f MB\n", megabytes(historyFile()));
    if (g_checkMs.count("start") && g_checkMs.count("whole")) {
        std::printf("check at start %.2f ms, whole quick_check %.1f ms (%.4fx of it)\n", g_checkMs["start"],
                    g_checkMs["whole"], g_checkMs["start"] / g_checkMs["whole"]);
    }
#ifdef VT_WITH_X11
    if (g_processMs.count("bare")) {
        const double bare = g_processMs["bare"];
        std::printf("median to a mapped window: bare Qt window %.1f ms\n", bare);
        for (const char* name : {"program", "program-new", "program-1y", "program-5y", "program-10y"}) {
            if (g_processMs.count(name))
                std::printf("  %-16s %.1f ms  ratio %.2f (median of the rounds' ratios; goal 1.30)\n", name,
                            g_processMs[name], g_processRatio[name]);
        }
    }
#endif
    return 0;
}
