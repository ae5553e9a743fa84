// The order window's one statement for the suggestions and the branch's other
// orders of the day (BranchHistory::read: the statement, the rows into the
// data layer, the medians), on the one- and ten-year databases of
// bench_make_history (made here when missing), for every branch in turn;
// against, as the floor, the same statement with the same values run bare
// (QSqlQuery, forward only, every column of every row read). Prints the query
// plan, then the medians of the rounds, their ratio (goal: within 2x of the
// floor) and ten years against one (goal: flat with the history).
//
//   build/bench/bench_order_suggestions [FOLDER]   (FOLDER: where the databases are)
#include "history/History.h"

#include "orders/OrderSuggestions.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

using namespace vt;

namespace {

constexpr int rounds = 9;
constexpr int branches = 30;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Time {
    double wall = 0, cpu = 0;
};

// Milliseconds of `body` for one branch (wall clock and processor), the
// medians of the rounds over every branch.
Time time(const std::function<void(int branch)>& body)
{
    std::vector<double> wall, cpu;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        const double c = cpuMs();
        for (int b = 1; b <= branches; ++b)
            body(b);
        wall.push_back(double(t.nsecsElapsed()) / 1e6 / branches);
        cpu.push_back((cpuMs() - c) / branches);
    }
    return {median(wall), median(cpu)};
}

struct Figures {
    Time program, bare;
    double rows = 0, suggested = 0;
};

Figures measure(const QString& file)
{
    db::Connection c = db::Connection::openSqlite(file, QStringLiteral("bench-suggestions"));
    const QDate today = QDate::currentDate();
    const SqlDialect& d = c.dialect();
    Figures f;
    {
        QSqlQuery plan(c.database());
        plan.exec(QStringLiteral("EXPLAIN QUERY PLAN ")
                  + orders::BranchHistory::statement()
                        .replace(QStringLiteral(":SUBEID"), QStringLiteral("1"))
                        .replace(QStringLiteral(":BASLA"), QStringLiteral("'2026-01-01'"))
                        .replace(QStringLiteral(":BITIS"), QStringLiteral("'2026-02-01'")));
        while (plan.next())
            std::printf("  plan: %s\n", qUtf8Printable(plan.value(3).toString()));
    }
    // Warm the file's pages once.
    for (int b = 1; b <= branches; ++b)
        orders::BranchHistory::read(c, b, today);
    double rows = 0, suggested = 0;
    f.program = time([&](int b) {
        const orders::BranchHistory h = orders::BranchHistory::read(c, b, today);
        suggested += h.suggestions().size();
    });
    f.bare = time([&](int b) {
        QSqlQuery q(c.database());
        q.setForwardOnly(true);
        q.prepare(orders::BranchHistory::statement());
        q.bindValue(QStringLiteral(":SUBEID"), b);
        q.bindValue(QStringLiteral(":BASLA"), d.dayStart(today.addDays(-7 * orders::lookBackWeeks)));
        q.bindValue(QStringLiteral(":BITIS"), d.dayStart(today.addDays(1)));
        q.exec();
        const int columns = q.record().count();
        while (q.next()) {
            for (int i = 0; i < columns; ++i)
                q.value(i);
            rows += 1;
        }
    });
    f.rows = rows / rounds / branches;
    f.suggested = suggested / rounds / branches;
    c.remove();
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    Figures one, ten;
    for (int years : {1, 10}) {
        const QString file = QDir(folder).filePath(bench::historyFileName(years));
        if (!bench::makeHistory(file, years)) {
            std::fprintf(stderr, "%s could not be made\n", qUtf8Printable(file));
            return 1;
        }
        std::printf("%2d years:\n", years);
        const Figures f = measure(file);
        std::printf("  suggestions of one branch: %.2f ms, processor %.2f ms (bare statement %.2f ms, processor "
                    "%.2f ms; %.2fx, processor %.2fx; %.0f rows, %.0f products suggested)\n",
                    f.program.wall, f.program.cpu, f.bare.wall, f.bare.cpu, f.program.wall / f.bare.wall,
                    f.program.cpu / f.bare.cpu, f.rows, f.suggested);
        std::fflush(stdout);
        (years == 1 ? one : ten) = f;
    }
    std::printf("ten years / one year: %.2fx, processor %.2fx (goal: within 2x of the bare statement, flat with "
                "the history)\n",
                ten.program.wall / one.program.wall, ten.program.cpu / one.program.cpu);
    return 0;
}
