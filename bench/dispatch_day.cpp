// The dispatch window's day statements on an embedded database of five years:
// 200,000 orders with 1,000,000 lines (30 branches, 200 suppliers, 3,000
// products), generated the same way every run. Each statement is read through
// the program's data layer and, in the same run, fetched bare by the sqlite3
// tool (the floor; its process start included). The query plans are printed
// first, and the data layer's time against the tool's at the end.
//
//   build/bench/bench_dispatch_day --benchmark_min_time=1
#include "db/Query.h"
#include "dispatch/DispatchRun.h"
#include "dispatch/DispatchViews.h"

#include <QCoreApplication>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace vt;

namespace {

// Shared by every benchmark here. The directory is declared before the connection because members
// are destroyed in reverse order: the connection goes first, then the folder with the file in it.
// The day must lie within the generated range, which ends on 2026-12-31.
struct World {
    QTemporaryDir dir;
    QString file;
    db::Connection connection;
    QDate day{2026, 6, 15};
    int supplier = 0;
};

void exec(const db::Connection& connection, const QString& sql)
{
    db::Query q(connection, sql);
    q.execute();
}

// Built on the first call by the lambda and kept until exit. The inner w hides the static one;
// nothing called inside the lambda may call world() again, because the static is still being
// initialized.
World& world()
{
    static World w = [] {
        World w;
        w.file = w.dir.filePath(QStringLiteral("tedarik.db"));
        w.connection = db::Connection::openSqlite(w.file, QStringLiteral("bench"));
        w.connection.createSchema();
        const db::Connection& c = w.connection;
        c.inTransaction([&] {
            // N yields the numbers 1 up to the argument, and each INSERT below takes one row from
            // each number. Later statements compute ids from these numbers, so they rely on fresh
            // tables numbering their rows from 1.
            const QString numbers =
                QStringLiteral("WITH RECURSIVE N(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM N WHERE i<%1) ");
            exec(c,
                 numbers.arg(30)
                     + QStringLiteral("INSERT INTO SUBELER (SUBE,PASSW,BASKAGOR,BASKATEKRAR) "
                                      "SELECT 'ŞUBE ' || i, '', 0, 0 FROM N"));
            exec(c,
                 numbers.arg(200)
                     + QStringLiteral(
                         "INSERT INTO TEDARIKCI (UNVAN,MAIL,MAIL2,GSM,ADRES,YONTEM) SELECT 'TEDARİKÇİ ' || i, "
                         "'t' || i || '@firma.test', '', '5320000000', 'ADRES', CASE WHEN i % 2 = 0 THEN 'Mail' "
                         "ELSE 'Sms' END FROM N"));
            exec(c,
                 numbers.arg(3000)
                     + QStringLiteral("INSERT INTO URUNLER (ADI,BIRIM,TED_ID,DEPARTMAN) SELECT "
                                      "'ÜRÜN ' || i, 'KG', 1 + i % 200, 'BÖLÜM ' || (i % 12) FROM N"));
            // Five years from 2022-01-01, about 110 orders a day between 06:00 and 21:00.
            exec(c,
                 numbers.arg(200000)
                     + QStringLiteral(
                         "INSERT INTO SIPARIS (SUBEID,TARIH,TEKRARSAYI,NOTLAR,ISLENDI,SIPARISNO,KAYDEDEN) SELECT "
                         "1 + (i * 7) % 30, strftime('%Y-%m-%d %H:%M:%S', '2022-01-01 06:00:00', '+' || (i % 1826) "
                         "|| ' days', '+' || ((i * 37) % 900) || ' minutes'), 0, 'not', 0, 'S-' || i, 'KASA' FROM N"));
            exec(c,
                 numbers.arg(200000)
                     + QStringLiteral(
                         "INSERT INTO SIPHAR (SIPARISID,URUNID,MIKTAR,TED_ID,DURUM) SELECT i, 1 + (i * 7 + l * 13) "
                         "% 3000, l, 1 + (1 + (i * 7 + l * 13) % 3000) % 200, 0 FROM N, (SELECT 1 AS l UNION ALL "
                         "SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4 UNION ALL SELECT 5)"));
        });
        // Takes the supplier from the first row of the same day's list, so that the supplier
        // statement is measured with one that occurs on that day.
        db::Query first(c, dispatch::TedListSql(c.dialect()));
        dispatch::BindDay(first, w.day);
        first.open();
        w.supplier = first.integer(QStringLiteral("TED_ID"));
        db::Query count(c, QStringLiteral("SELECT (SELECT COUNT(*) FROM SIPARIS), (SELECT COUNT(*) FROM SIPHAR)"));
        count.open();
        std::printf("orders %lld, lines %lld, day %s, supplier %d\n", count.valueAt(0, 0).toLongLong(),
                    count.valueAt(0, 1).toLongLong(), qUtf8Printable(w.day.toString(Qt::ISODate)), w.supplier);
        return w;
    }();
    return w;
}

// A statement with its parameters written in, for the sqlite3 tool. The tool
// has no Turkish collation; the order terms fall back to its own.
QString literal(QString sql)
{
    const World& w = world();
    const SqlDialect& d = w.connection.dialect();
    // Works on plain text: the collation goes because the tool would reject a name it does not
    // know, and dates get quotes to be SQL strings. For 2026-06-15, :ERTESI becomes the start of
    // 2026-06-16.
    sql.replace(QStringLiteral(" COLLATE ") + SqlDialect::turkishCollationName(), QString());
    sql.replace(QStringLiteral(":GUN"), QLatin1Char('\'') + d.dayStart(w.day).toString() + QLatin1Char('\''));
    sql.replace(QStringLiteral(":ERTESI"),
                QLatin1Char('\'') + d.dayStart(w.day.addDays(1)).toString() + QLatin1Char('\''));
    sql.replace(QStringLiteral(":TED_ID"), QString::number(w.supplier));
    return sql;
}

// The file and the statement are passed as separate arguments without a shell, so the quotes in
// the SQL need no escaping. Waits without a time limit and returns standard output only.
QString sqlite3(const QString& statement)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {world().file, statement});
    p.waitForFinished(-1);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The name becomes part of both benchmark names and is the key under which main looks up their
// times, so it must be unique.
struct Case {
    const char* name;
    QString sql;
};

QList<Case> cases()
{
    const SqlDialect& d = world().connection.dialect();
    return {{"day_orders", dispatch::SipListSql(d)},
            {"day_suppliers", dispatch::TedListSql(d)},
            {"day_supplier_lines", dispatch::TedHarSql(d)},
            {"day_all_lines", dispatch::DayLinesSql(d)}};
}

// Constructing, binding and opening the query all happen inside the loop and count towards the
// time. The supplier is bound only where the SQL has that parameter.
void throughDataLayer(benchmark::State& state, const QString& sql)
{
    World& w = world();
    int rows = 0;
    for (auto _ : state) {
        db::Query q(w.connection, sql);
        dispatch::BindDay(q, w.day);
        if (sql.contains(QLatin1String(":TED_ID")))
            q.setParam(QStringLiteral("TED_ID"), w.supplier);
        q.open();
        rows = q.recordCount();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = rows;
}

void bareWithSqlite3(benchmark::State& state, const QString& sql)
{
    // Written out before the loop so that the text replacement is not timed.
    const QString statement = literal(sql);
    int rows = 0;
    for (auto _ : state) {
        // The tool prints a row per line, so the line breaks give the row count. This holds as
        // long as no value contains a line break; the generated ones have none.
        rows = int(sqlite3(statement).count(QLatin1Char('\n')));
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = rows;
}

// Keeps each run's time to print the data layer against the tool.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // The key is the function name alone, without the real-time suffix the console shows, so main
    // can look it up by the registered name. Aggregates and failed runs are left out; with
    // repetitions the last one stays.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                times[QString::fromStdString(run.run_name.function_name)] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    QMap<QString, double> times;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty()) {
        std::fprintf(stderr, "sqlite3 tool not found\n");
        return 1;
    }
    // Fills the database now, so that its cost does not land in the first benchmark.
    world();
    for (const Case& c : cases()) {
        std::printf("\n== %s\n%s", c.name,
                    qUtf8Printable(sqlite3(QStringLiteral("EXPLAIN QUERY PLAN ") + literal(c.sql))));
        // The lambda holds its own copy of the SQL: the benchmarks run only after this loop, when
        // the list c refers to is gone.
        benchmark::RegisterBenchmark(QByteArray(QByteArray("data_layer/") + c.name).constData(),
                                     [sql = c.sql](benchmark::State& s) { throughDataLayer(s, sql); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(QByteArray(QByteArray("sqlite3/") + c.name).constData(),
                                     [sql = c.sql](benchmark::State& s) { bareWithSqlite3(s, sql); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    std::fflush(stdout);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\ndata layer / sqlite3 tool (target: within 2x)\n");
    for (const Case& c : cases()) {
        const QString name = QString::fromLatin1(c.name);
        const double layer = reporter.times.value(QStringLiteral("data_layer/") + name);
        const double floor = reporter.times.value(QStringLiteral("sqlite3/") + name);
        // A benchmark that was filtered out or failed has no entry and reads as 0, so its ratio is
        // skipped. Otherwise 12 ms against 8 ms prints 1.50.
        if (layer > 0 && floor > 0)
            std::printf("%-20s %.2f\n", c.name, layer / floor);
    }
    benchmark::Shutdown();
    return 0;
}
