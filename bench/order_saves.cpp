// Order saves per second on one embedded database file, for one writer and for
// two writers saving at the same moment (each on a connection of its own, as
// two workstations would). Every save takes the write lock at its start and
// waits for the other one, so the second writer shows the cost of waiting.
#include "db/Connection.h"
#include "orders/OrderSaving.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>

namespace {

QString g_file;
std::atomic<int> g_connections{0};
std::atomic<int> g_numbers{0};

void prepareDatabase(const QString& file)
{
    vt::db::Connection c = vt::db::Connection::openSqlite(file, QStringLiteral("bench-setup"));
    c.createSchema();
    c.execute(QStringLiteral("INSERT INTO SUBELER (SUBE,PASSW,BASKAGOR,BASKATEKRAR) VALUES ('MERKEZ ŞUBE','',0,0)"));
    c.execute(QStringLiteral("INSERT INTO TEDARIKCI (UNVAN,YONTEM) VALUES ('ÇINAR TOPTAN','Mail')"));
    for (int i = 0; i < 20; ++i)
        c.execute(QStringLiteral("INSERT INTO URUNLER (ADI,BIRIM,TED_ID,DEPARTMAN) VALUES ('ÜRÜN %1','KG',1,'SEBZE')")
                      .arg(i));
    c.remove();
}

void OrderSaves(benchmark::State& state)
{
    const QString name = QStringLiteral("bench-writer-%1").arg(++g_connections);
    vt::db::Connection c = vt::db::Connection::openSqlite(g_file, name);
    vt::orders::OrderDraft order;
    order.branchName = QStringLiteral("MERKEZ ŞUBE");
    order.savedBy = QStringLiteral("KASA %1").arg(state.thread_index());
    order.date = QDateTime(QDate(2026, 12, 15), QTime(9, 30));
    for (int i = 0; i < int(state.range(0)); ++i)
        order.lines.append({i % 20 + 1, 1.5 + i, 1, false});
    int failed = 0;
    for (auto _ : state) {
        order.number = QStringLiteral("B-%1").arg(++g_numbers);
        try {
            const auto r = vt::orders::StoreOrder(c, order, vt::codes::RoleBranchManager, QTime(), {});
            benchmark::DoNotOptimize(r.orderId);
        } catch (const std::exception&) {
            ++failed;
        }
    }
    c.remove();
    state.SetItemsProcessed(state.iterations());
    state.counters["failed"] = failed;
    if (failed > 0)
        state.SkipWithError("a save was refused");
}
// Argument: lines per order. Threads: writers saving at the same moment.
BENCHMARK(OrderSaves)->Arg(10)->Threads(1)->Threads(2)->UseRealTime()->Unit(benchmark::kMillisecond);

// One order of 100 lines: saved new (header and lines inserted), and saved
// again after an edit (header rewritten, each line matched and one changed), each
// in one write transaction.
void HundredLineOrder(benchmark::State& state)
{
    const bool edit = state.range(0) == 1;
    vt::db::Connection c = vt::db::Connection::openSqlite(g_file, QStringLiteral("bench-hundred-%1").arg(edit));
    vt::orders::OrderDraft order;
    order.branchName = QStringLiteral("MERKEZ ŞUBE");
    order.savedBy = QStringLiteral("KASA");
    order.date = QDateTime(QDate(2026, 12, 15), QTime(9, 30));
    for (int i = 0; i < 100; ++i)
        order.lines.append({i % 20 + 1, 1.5 + i, 1, false});
    if (edit) {
        order.number = QStringLiteral("E-%1").arg(++g_numbers);
        order.id = vt::orders::StoreOrder(c, order, vt::codes::RoleBranchManager, QTime(), {}).orderId;
    }
    int round = 0;
    for (auto _ : state) {
        if (edit)
            order.lines[round % 100].quantity += 1;
        else
            order.number = QStringLiteral("Y-%1").arg(++g_numbers);
        ++round;
        const auto r = vt::orders::StoreOrder(c, order, vt::codes::RoleBranchManager, QTime(), {});
        benchmark::DoNotOptimize(r.orderId);
    }
    c.remove();
    state.SetLabel(edit ? "edit" : "new");
}
BENCHMARK(HundredLineOrder)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    g_file = dir.filePath(QStringLiteral("saves.sqlite"));
    prepareDatabase(g_file);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
