// The dispatch window's day queries and the order picker on a shared
// PostgreSQL 15 database of 1,000,000 order lines (100,000 orders of 10 lines
// over a year, 20 branches, 50 suppliers, 2,000 products), each read through
// the program's data layer and, in the same run, fetched bare with psql. The
// target: the data layer within 2x of psql, with the indexes used (the plans are
// printed first). Starts its own PostgreSQL in a temporary folder.
//
//   build/bench/bench_postgresql_day --benchmark_min_time=2
#include "db/Query.h"
#include "dispatch/DispatchRun.h"
#include "dispatch/DispatchViews.h"
#include "orders/OrderRights.h"

#include "PostgresServer.h"

#include <QCoreApplication>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace vt;

namespace {

// The day, supplier and branch are kept here so that the data layer and psql ask for the same
// rows.
struct World {
    test::PostgresServer* server = nullptr;
    db::PostgreSqlServer target;
    db::Connection connection;
    QString day = QStringLiteral("2026-06-15");
    int supplier = 7;
    int branch = 3;
};

// Built once, by the lambda, on the first call. Code run inside that lambda must not call world()
// or literal(), as that would enter the static's initialisation again. Without a server the
// program ends with code 1.
World& world()
{
    static World w = [] {
        World w;
        QString error;
        w.server = test::PostgresServer::shared(&error);
        if (!w.server) {
            std::fprintf(stderr, "no PostgreSQL: %s\n", qUtf8Printable(error));
            std::exit(1);
        }
        w.target = w.server->createDatabase(QStringLiteral("bench"));
        w.connection = db::Connection::openPostgreSql(w.target, QStringLiteral("bench"));
        w.connection.createSchema();
        const QString db = w.target.database;
        w.server->psql(
            db,
            QStringLiteral(
                "INSERT INTO SUBELER (SUBE,PASSW,BASKAGOR,BASKATEKRAR) SELECT 'ŞUBE ' || i, '', 0, 0 FROM "
                "generate_series(1,20) i;"
                "INSERT INTO TEDARIKCI (UNVAN,MAIL,MAIL2,GSM,ADRES,YONTEM) SELECT 'TEDARİKÇİ ' || i, 't' || i || "
                "'@firma.test', '', "
                "'5320000000', 'ADRES', CASE WHEN i % 2 = 0 THEN 'Mail' ELSE 'Sms' END FROM generate_series(1,50) i;"
                "INSERT INTO URUNLER (ADI,BIRIM,TED_ID,DEPARTMAN) SELECT 'ÜRÜN ' || i, 'KG', 1 + i % 50, 'BÖLÜM ' || "
                "(i % 12) "
                "FROM generate_series(1,2000) i;"
                "INSERT INTO SIPARIS (SUBEID,TARIH,TEKRARSAYI,NOTLAR,ISLENDI,SIPARISNO,KAYDEDEN) SELECT 1 + i % 20, "
                "timestamp '2026-01-01 06:00' + (i % 365) * interval '1 day' + (i % 600) * interval '1 minute', 0, "
                "'not', "
                "0, 'ŞUBE-' || i, 'KASA' FROM generate_series(1,100000) i;"
                "INSERT INTO SIPHAR (SIPARISID,URUNID,MIKTAR,TED_ID,DURUM) SELECT o, 1 + (o * 7 + l * 13) % 2000, 1 + "
                "l, "
                "1 + (1 + (o * 7 + l * 13) % 2000) % 50, 0 FROM generate_series(1,100000) o, generate_series(1,10) l;"
                "ANALYZE;"));
        std::printf("SIPHAR lines: %s\n",
                    qUtf8Printable(w.server->psql(db, QStringLiteral("SELECT COUNT(*) FROM SIPHAR"))));
        return w;
    }();
    return w;
}

// A statement with its parameters written in, for psql and EXPLAIN.
QString literal(QString sql)
{
    const World& w = world();
    sql.replace(QStringLiteral(":GUN"), QStringLiteral("timestamp '%1'").arg(w.day));
    // The next day as upper bound: 2026-06-15 gives 2026-06-16.
    sql.replace(
        QStringLiteral(":ERTESI"),
        QStringLiteral("timestamp '%1'").arg(QDate::fromString(w.day, Qt::ISODate).addDays(1).toString(Qt::ISODate)));
    sql.replace(QStringLiteral(":TED_ID"), QString::number(w.supplier));
    sql.replace(QStringLiteral(":SUBEID"), QString::number(w.branch));
    return sql;
}

// The name becomes the second part of two benchmark names, one for each way of reading.
struct Case {
    const char* name;
    QString sql;
};

// The statements keep their parameter marks; throughDataLayer binds values to them and literal()
// writes the values in.
QList<Case> cases()
{
    const SqlDialect d(SqlDialect::PostgreSql);
    return {{"day_orders", dispatch::SipListSql(d)},
            {"day_suppliers", dispatch::TedListSql(d)},
            {"day_supplier_lines", dispatch::TedHarSql(d)},
            {"picker_branch", orders::OrderListStatement(false)},
            {"picker_all", orders::OrderListStatement(true)}};
}

void throughDataLayer(benchmark::State& state, const QString& sql)
{
    World& w = world();
    int rows = 0;
    for (auto _ : state) {
        // A new query in each iteration, so that setting it up, binding and reading are all timed.
        db::Query q(w.connection, sql);
        // The cases take different parameters, so each is set only where the statement names it.
        if (sql.contains(QLatin1String(":GUN")))
            dispatch::BindDay(q, QDate::fromString(w.day, Qt::ISODate));
        if (sql.contains(QLatin1String(":TED_ID")))
            q.setParam(QStringLiteral("TED_ID"), w.supplier);
        if (sql.contains(QLatin1String(":SUBEID")))
            q.setParam(QStringLiteral("SUBEID"), w.branch);
        q.open();
        rows = q.recordCount();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = rows;
}

// Each iteration starts a psql process, which connects, runs the statement and ends; all of that
// is in the time. The statement text is made once, before the loop.
void bareWithPsql(benchmark::State& state, const QString& sql)
{
    World& w = world();
    const QString statement = literal(sql);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Passed through the environment so that psql doesn't stop to ask for it.
    env.insert(QStringLiteral("PGPASSWORD"), w.server->password());
    for (auto _ : state) {
        QProcess p;
        p.setProcessEnvironment(env);
        // The rows are still fetched and formatted, but no time goes into passing them to this
        // process.
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(test::PostgresServer::binDir() + QStringLiteral("/psql"),
                {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                 QString::number(w.server->port()), QStringLiteral("-U"), w.server->superUser(), QStringLiteral("-d"),
                 w.target.database, QStringLiteral("-XAtq"), QStringLiteral("-c"), statement});
        // Waits without a time limit; the default would give up after 30 seconds.
        p.waitForFinished(-1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Makes and fills the database now, so that no benchmark has this in its time.
    World& w = world();
    for (const Case& c : cases()) {
        std::printf("\n== %s\n%s\n", c.name,
                    qUtf8Printable(w.server->psql(w.target.database, QStringLiteral("EXPLAIN ") + literal(c.sql))));
        // The pair is named alike, as data_layer/day_orders and psql/day_orders, so a filter on
        // the case picks both. The lambdas hold their own copy of the statement, because the list
        // from cases() is gone by the time the benchmarks run.
        benchmark::RegisterBenchmark(QByteArray(QByteArray("data_layer/") + c.name).constData(),
                                     [sql = c.sql](benchmark::State& s) { throughDataLayer(s, sql); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(QByteArray(QByteArray("psql/") + c.name).constData(),
                                     [sql = c.sql](benchmark::State& s) { bareWithPsql(s, sql); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    // Gets the plans out ahead of the benchmark results.
    std::fflush(stdout);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Closed by hand while the application object still exists; the static World outlives main.
    w.connection.remove();
    return 0;
}
