// The three analysis reports over a full year of a generated database of
// 1,000,000 order lines, each next to its aggregate query run bare in the
// standard sqlite3 tool in the same run (the same statement with the values
// written in and without the Turkish ordering, which that tool lacks), with the
// query plans printed. A report should open within twice its bare aggregate.
#include "business/BusinessContext.h"
#include "db/Connection.h"
#include "reports/ReportData.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

using namespace vt;
using namespace vt::reports;

namespace {

// Fills a temporary SQLite file with generated orders, then times how long each report takes to
// load and build its table, and how long a separate sqlite3 process takes over its aggregates. The
// rows have to be committed before any timing, because the tool opens the file itself and sees
// committed data only. Bound statements become plain text on the way to the tool, and both sides
// are timed by the same best-of-three helper.
constexpr int branches = 40, suppliers = 60, products = 800, orders = 100000, linesPerOrder = 10;

void run(const db::Connection& c, const QString& sql)
{
    QSqlQuery q(c.database());
    if (!q.exec(sql)) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(sql), qPrintable(q.lastError().text()));
        std::exit(1);
    }
}

// A year of orders spread over 2025 at any time of day, ten lines each; a third
// of the lines sent, some of them on a later day; a few lines of a deleted supplier.
void generate(const db::Connection& c)
{
    run(c, QStringLiteral("BEGIN"));
    run(c,
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) "
                       "INSERT INTO SUBELER (SUBE) SELECT 'ŞUBE ' || i FROM n")
            .arg(branches));
    run(c,
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) "
                       "INSERT INTO TEDARIKCI (UNVAN, YONTEM) SELECT 'TEDARİKÇİ ' || i, 'Mail' FROM n")
            .arg(suppliers));
    // Supplier IDs here run from 1 to 62 while 60 suppliers are inserted. The space in "i % 4"
    // keeps QString::arg from reading it as a place marker.
    run(c,
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) "
                       "INSERT INTO URUNLER (ADI, BIRIM, TED_ID, DEPARTMAN) SELECT 'ÜRÜN ' || i, "
                       "CASE i % 4 WHEN 0 THEN 'KG' WHEN 1 THEN 'ADET' WHEN 2 THEN 'KOLİ' ELSE 'LİTRE' END, "
                       "1 + i % %2, 'DEPARTMAN ' || (i % 12) FROM n")
            .arg(products)
            .arg(suppliers + 2));
    // 7919 shares no factor with 31536000, the seconds in 365 days, so the 100000 orders get
    // different times, all inside 2025. Order 1 falls 7919 seconds after midnight, at 02:11:59 on
    // 1 January.
    run(c,
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) "
                       "INSERT INTO SIPARIS (SUBEID, TARIH, TEKRARSAYI, NOTLAR, ISLENDI, SIPARISNO, KAYDEDEN) "
                       "SELECT 1 + i % %2, strftime('%Y-%m-%d %H:%M:%S', '2025-01-01', '+' || ((i * 7919) % 31536000) "
                       "|| ' seconds'), 0, '', 0, 'NO-' || i, 'AHMET' FROM n")
            .arg(orders)
            .arg(branches));
    // Counting from 0 lets integer division group the lines: i from 0 to 9 gives order 1, and the
    // last, 999999, gives order 100000. This relies on order IDs running from 1 without gaps. The
    // supplier follows from the product number, so it is the same on each line of a product.
    run(c,
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i+1 FROM n WHERE i<%1) "
                       "INSERT INTO SIPHAR (SIPARISID, URUNID, MIKTAR, TED_ID, DURUM, ILETIM_TARIHI) "
                       "SELECT 1 + i / %2, 1 + (i * 37) % %3, 1 + (i % 9) * 0.5, 1 + ((i * 37) % %3) % %4, "
                       "CASE WHEN i % 3 = 0 THEN 1 ELSE 0 END, NULL FROM n")
            .arg(orders * linesPerOrder - 1)
            .arg(linesPerOrder)
            .arg(products)
            .arg(suppliers + 2));
    // Has to follow both inserts, as it adds 0 to 39 hours to the time of the line's own order.
    // Lines with DURUM 0 keep NULL.
    run(c,
        QStringLiteral("UPDATE SIPHAR SET ILETIM_TARIHI = (SELECT strftime('%Y-%m-%d %H:%M:%S', S.TARIH, '+' || "
                       "(SIPHAR.ID % 40) || ' hours') FROM SIPARIS S WHERE S.ID = SIPHAR.SIPARISID) WHERE DURUM = 1"));
    run(c, QStringLiteral("COMMIT"));
    // The statistics are stored in the file itself, so the tool's planner can use them as well as
    // the program's.
    run(c, QStringLiteral("ANALYZE"));
}

// The statement as the sqlite3 tool runs it: the bound values written in.
QString bare(const BoundSql& bound)
{
    QString sql = bound.sql;
    QStringList names = bound.params.keys();
    // Longest names first, since replacement is by plain text: with names such as day and dayEnd,
    // replacing :day first would spoil :dayEnd.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& name : names) {
        // Null is tested before the type, because a null value can still carry one. Quotes inside
        // text are doubled, so A'B becomes 'A''B'.
        const QVariant v = bound.params.value(name);
        QString literal;
        if (v.isNull())
            literal = QStringLiteral("NULL");
        else if (v.typeId() == QMetaType::QDateTime)
            literal =
                QLatin1Char('\'') + v.toDateTime().toString(SqlDialect::sqliteDateTimeFormat()) + QLatin1Char('\'');
        else if (v.typeId() == QMetaType::QString)
            literal =
                QLatin1Char('\'') + v.toString().replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
        else
            literal = v.toString();
        sql.replace(QLatin1Char(':') + name, literal);
    }
    return sql;
}

// Closing the write channel gives the tool its end of input; without it the tool would keep
// waiting, and so would waitForFinished, which has no time limit here.
QByteArray sqlite3(const QString& file, const QString& sql)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {file});
    p.write((sql + QStringLiteral(";\n")).toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(-1);
    if (p.exitCode() != 0)
        std::fprintf(stderr, "sqlite3: %s\n", p.readAllStandardError().constData());
    return p.readAllStandardOutput();
}

// Returns the shortest run in milliseconds, since other load on the machine tends to lengthen a
// run.
double bestOf(int runs, const std::function<void()>& work)
{
    double best = 1e18;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("year.sqlite"));
    db::Connection c = db::Connection::openSqlite(file, QStringLiteral("bench"));
    c.createSchema();
    QElapsedTimer made;
    made.start();
    generate(c);
    std::printf("generated %d order lines in %.1f s\n\n", orders * linesPerOrder, made.elapsed() / 1000.0);

    ReportFilter year;
    year.range = {QDate(2025, 1, 1), QDate(2025, 12, 31)};
    const SqlDialect plain(SqlDialect::Sqlite, false);
    struct Report {
        const char* name;
        std::function<void()> load;
        QList<BoundSql> aggregates;
    };
    // The loads capture c and year by reference and run later, so both must outlive the list. The
    // branch load also refreshes a BusinessContext in every timed run.
    const QList<Report> reports{
        {"Ürün Tedarik Analiz Raporu",
         [&] { ProductTable(LoadProductReport(c, year, Period::None)); },
         {ProductAggregateSql(plain, year)}},
        {"Ürün, aylık dönemler",
         [&] { ProductTable(LoadProductReport(c, year, Period::Month)); },
         {ProductAggregateSql(plain, year), ProductByDaySql(plain, year)}},
        {"Şube Tedarik Analiz Raporu",
         [&] { BranchTable(LoadBranchReport(c, year, business::BusinessContext(c).refresh().cutOff)); },
         {BranchAggregateSql(plain, year), BranchOrdersSql(plain, year, QStringLiteral("17:00:00"))}},
        {"Tedarikçi Analiz Raporu",
         [&] { SupplierTable(LoadSupplierReport(c, year)); },
         {SupplierAggregateSql(plain, year)}},
    };
    std::printf("%-30s %12s %12s %8s\n", "report (a year)", "report ms", "sqlite3 ms", "ratio");
    for (const Report& r : reports) {
        const double report = bestOf(3, r.load);
        QString script;
        for (const BoundSql& b : r.aggregates)
            script += bare(b) + QStringLiteral(";\n");
        // Each run starts a new process, so the tool's time includes its start and all of the
        // report's statements together.
        const double tool = bestOf(3, [&] { sqlite3(file, script); });
        std::printf("%-30s %12.1f %12.1f %8.2f\n", r.name, report, tool, report / tool);
    }
    std::printf("\nquery plans:\n");
    for (const Report& r : reports) {
        // EXPLAIN QUERY PLAN covers just the statement it precedes, so each aggregate is sent by
        // itself.
        for (const BoundSql& b : r.aggregates) {
            std::printf("-- %s\n%s", r.name,
                        sqlite3(file, QStringLiteral("EXPLAIN QUERY PLAN ") + bare(b)).constData());
        }
    }
    c.remove();
    return 0;
}
