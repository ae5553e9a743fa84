// The order picker on a long history: the time until its first rows are on
// screen, against the floor (the same statement's first row read bare), and the
// memory the process gains while the list is scrolled to its end. The database
// (200,000 orders over five years, 30 branches) is generated from a fixed seed.
#include "db/Connection.h"
#include "db/Query.h"
#include "orders/FSipSec.h"
#include "orders/OrderRights.h"
#include "schema/Codes.h"
#include "session/CurrentLogin.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr int orderCount = 200000;
constexpr int branchCount = 30;
// Set in main before the first call of connection(), which opens whatever path it holds at that
// moment.
QString g_file;

void prepareDatabase(const QString& file)
{
    vt::db::Connection c = vt::db::Connection::openSqlite(file, QStringLiteral("bench-setup"));
    c.createSchema();
    QSqlDatabase db = c.database();
    // One transaction around all the inserts; outside it SQLite would commit each of the 200,000
    // orders on its own, and set-up would take far longer.
    db.transaction();
    QSqlQuery branch(db);
    branch.prepare(QStringLiteral("INSERT INTO SUBELER (SUBE,PASSW,BASKAGOR,BASKATEKRAR) VALUES (:SUBE,'',0,0)"));
    for (int b = 1; b <= branchCount; ++b) {
        branch.bindValue(QStringLiteral(":SUBE"), QStringLiteral("ŞUBE %1").arg(b, 2, 10, QLatin1Char('0')));
        branch.exec();
    }
    // The fixed seed gives the same branches and dates in each run, so figures from two runs
    // compare.
    QRandomGenerator random(20261215);
    const QDateTime start(QDate(2021, 12, 15), QTime(0, 0));
    // The five years in seconds, about 157.8 million (1,826 days). The upper bound of bounded() is
    // exclusive, so the latest order falls one second before 15 December 2026.
    const qint64 span = start.secsTo(QDateTime(QDate(2026, 12, 15), QTime(0, 0)));
    QSqlQuery order(db);
    order.prepare(QStringLiteral("INSERT INTO SIPARIS (SUBEID,TARIH,TEKRARSAYI,NOTLAR,ISLENDI,SIPARISNO,KAYDEDEN) "
                                 "VALUES (:SUBEID,:TARIH,0,:NOTLAR,1,:SIPARISNO,'KASA')"));
    for (int i = 1; i <= orderCount; ++i) {
        // bounded(30) gives 0 to 29, so the 1 added brings it to the branch loop's range, 1 to 30.
        const int b = int(random.bounded(branchCount)) + 1;
        order.bindValue(QStringLiteral(":SUBEID"), b);
        order.bindValue(QStringLiteral(":TARIH"),
                        start.addSecs(random.bounded(span)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        // Each seventh order has a note (28,571 of them); the rest bind a null string, stored as
        // NULL and not as empty text.
        order.bindValue(QStringLiteral(":NOTLAR"), i % 7 == 0 ? QStringLiteral("SABAH TESLİM") : QString());
        order.bindValue(QStringLiteral(":SIPARISNO"), QStringLiteral("ŞUBE %1-KASA-%2").arg(b).arg(i));
        order.exec();
    }
    db.commit();
    c.remove();
}

vt::CurrentLogin administrator()
{
    vt::CurrentLogin login;
    login.UserName = QStringLiteral("YÖNETİCİ");
    login.BranchId = 1;
    login.Role = vt::codes::RoleAdministrator;
    return login;
}

// The second field of statm is the resident set in pages, so 25,600 pages of 4,096 bytes make 100
// MB. Gives 0 when the file can't be read.
double residentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// The floor and the pickers share this connection. The first call opens it, and main makes that
// call before the benchmarks run, so their times leave the opening out.
vt::db::Connection& connection()
{
    static vt::db::Connection c = vt::db::Connection::openSqlite(g_file, QStringLiteral("bench-picker"));
    return c;
}

// The floor: the picker's statement run bare until its first row.
double floorMilliseconds()
{
    // The clock starts before the query is built, so parsing and execution count along with the
    // first row.
    const auto begin = std::chrono::steady_clock::now();
    QSqlQuery q(connection().database());
    q.setForwardOnly(true);
    q.exec(vt::orders::OrderListStatement(true));
    q.next();
    benchmark::DoNotOptimize(q.value(0));
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
}

void FirstRows(benchmark::State& state)
{
    // Starts above any real time, so the first measurement replaces it; the lowest floor of all
    // iterations is kept.
    double floor = 1e9;
    double picked = 0;
    int shown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        floor = std::min(floor, floorMilliseconds());
        state.ResumeTiming();
        // A clock of its own, stopped once the rows are up. The framework's time also holds the
        // picker's destruction at the end of the loop body.
        const auto begin = std::chrono::steady_clock::now();
        vt::orders::TSipSec picker(connection(), administrator());
        picker.FormCreate();
        picker.show();
        // show() only queues work; the window is laid out and painted while events are processed.
        QApplication::processEvents();
        shown = picker.findChild<vt::DataGrid*>(QStringLiteral("ordersGrid"))->visibleRowCount();
        picked += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
        state.PauseTiming();
        picker.hide();
        state.ResumeTiming();
    }
    state.counters["rows_shown"] = shown;
    state.counters["floor_ms"] = floor;
    // The mean of the pickers is set against the lowest floor: 30 ms over a floor of 2 ms gives a
    // ratio of 15.
    const double mean = state.iterations() > 0 ? picked / double(state.iterations()) : 0;
    state.counters["ratio"] = floor > 0 ? mean / floor : 0;
    std::printf("first rows on screen: %.2f ms, %d rows shown; floor %.3f ms; ratio %.1f\n", mean, shown, floor,
                floor > 0 ? mean / floor : 0);
}
BENCHMARK(FirstRows)->Unit(benchmark::kMillisecond)->UseRealTime();

// Scrolls the list to its very end, a scroll bar drag at a time, and reports
// the process's resident memory gained on the way.
void ScrollToEnd(benchmark::State& state)
{
    double growth = 0;
    int rows = 0;
    for (auto _ : state) {
        vt::orders::TSipSec picker(connection(), administrator());
        picker.FormCreate();
        picker.show();
        QApplication::processEvents();
        const double before = residentMegabytes();
        QTableView* view = picker.findChild<vt::DataGrid*>(QStringLiteral("ordersGrid"))->view();
        auto* list = picker.findChild<vt::db::Query*>(QStringLiteral("SipQ"));
        // The -1 forces a first pass. Each jump to the end may read more rows, which moves the
        // maximum on; the loop stops at the first jump that leaves the count as it was.
        for (int previous = -1; previous != list->recordCount();) {
            previous = list->recordCount();
            view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
            QApplication::processEvents();
        }
        rows = list->recordCount();
        // Taken while the picker is still alive, so the rows it holds are counted.
        growth = residentMegabytes() - before;
    }
    state.counters["rows"] = rows;
    state.counters["growth_MB"] = growth;
    state.counters["MB_per_10k_rows"] = rows > 0 ? growth * 10000.0 / rows : 0;
    std::printf("scrolled to the end: %d rows read, resident memory grew by %.1f MB\n", rows, growth);
}
// One iteration only: a second would start with memory the allocator kept from the first, and show
// less growth.
BENCHMARK(ScrollToEnd)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    // Has to come before QApplication, which picks its platform plugin when constructed. A value
    // set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    g_file = dir.filePath(QStringLiteral("picker.sqlite"));
    prepareDatabase(g_file);
    const double first = floorMilliseconds();
    std::printf("floor, the bare statement's first row: %.3f ms (%d orders)\n", first, orderCount);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
