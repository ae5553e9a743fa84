// Prints the SQL Server and PostgreSQL forms of the dialect, each inside a
// statement as the program uses it, as JSON lines for the syntax check
// ({"where", "sql", "database"}).
#include "orders/OrderSaving.h"
#include "reports/ReportData.h"
#include "schema/SqlDialect.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTextStream>

#include <cstdio>

namespace {

// Compact JSON has no line breaks of its own and escapes those within the SQL, so each call writes
// exactly one line that can be parsed alone.
void print(const QString& where, const QString& sql, const QString& database)
{
    const QJsonObject o{{QStringLiteral("where"), where},
                        {QStringLiteral("sql"), sql},
                        {QStringLiteral("database"), database}};
    std::fputs(QJsonDocument(o).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputc('\n', stdout);
}

// The report statements as the reports build them, with every filter and with
// none; parameters as the drivers send them.
void printReports(const vt::SqlDialect& d, const QString& database)
{
    using namespace vt::reports;
    ReportFilter none;
    none.range = {QDate(2026, 12, 1), QDate(2026, 12, 31)};
    // Copied after the range is set, so both filters cover December 2026; "no filter" still limits
    // the dates.
    ReportFilter all = none;
    all.branchId = 3;
    all.department = QStringLiteral("KURU GIDA");
    all.supplierId = 7;
    all.productId = 11;
    // Turns the named parameters into the @ form: ":TARIH" becomes "@TARIH". The lookbehind leaves
    // a PostgreSQL cast such as "x::date" alone, because its second colon follows a colon, and its
    // first is not followed by a letter.
    const auto bound = [](QString sql) {
        return sql.replace(QRegularExpression(QStringLiteral("(?<![:\\w]):([A-Za-z_][A-Za-z0-9_]*)")),
                           QStringLiteral("@\\1"));
    };
    // Each report is printed once per filter, and the filter's name goes into "where", so that a
    // syntax error can be traced to the variant that caused it.
    for (const auto& [name, filter] :
         {std::pair(QStringLiteral("every filter"), all), std::pair(QStringLiteral("no filter"), none)}) {
        const auto w = [&](const char* what) -> QString {
            return QStringLiteral("reports::") + QLatin1String(what) + QStringLiteral(", ") + name;
        };
        print(w("ProductAggregateSql"), bound(ProductAggregateSql(d, filter).sql), database);
        print(w("ProductByDaySql"), bound(ProductByDaySql(d, filter).sql), database);
        print(w("BranchAggregateSql"), bound(BranchAggregateSql(d, filter).sql), database);
        print(w("BranchOrdersSql"), bound(BranchOrdersSql(d, filter, QVariant(QStringLiteral("16:30"))).sql), database);
        print(w("SupplierAggregateSql"), bound(SupplierAggregateSql(d, filter).sql), database);
        print(w("SupplierAggregateSql without the record"), bound(SupplierAggregateSql(d, filter, false).sql),
              database);
        print(w("SupplierFailuresSql"), bound(SupplierFailuresSql(d, filter).sql), database);
    }
}

} // namespace

// Takes both dialects through the same list of calls. The dialect gives many of its forms as
// expressions, which are no statements by themselves, so these are set into a small statement
// first. Nothing is executed here; the text is only written to stdout.
int main()
{
    // Pairs each dialect with the name that goes into the "database" field of its lines.
    const struct {
        vt::SqlDialect dialect;
        QString database;
    } servers[] = {{vt::SqlDialect(vt::SqlDialect::SqlServer), QStringLiteral("transactsql")},
                   {vt::SqlDialect(vt::SqlDialect::PostgreSql), QStringLiteral("postgresql")}};
    for (const auto& [d, database] : servers) {
        const auto w = [&](const char* what) -> QString {
            return QStringLiteral("SqlDialect::") + QLatin1String(what);
        };
        print(w("dayOf"), QStringLiteral("SELECT * FROM SIPARIS WHERE %1=@TARIH").arg(d.dayOf(QStringLiteral("TARIH"))),
              database);
        // Tries the sort form on a plain column and on a subquery, since it has to be valid around
        // both. The two-argument arg() fills both places in one pass, so a percent sign in the
        // first expression is not taken for a place.
        print(w("textOrder"),
              QStringLiteral("SELECT * FROM SUBELER ORDER BY %1 ASC, %2")
                  .arg(d.textOrder(QStringLiteral("SUBE")),
                       d.textOrder(QStringLiteral("(SELECT UNVAN FROM TEDARIKCI WHERE ID=TED_ID)"))),
              database);
        print(w("now"), QStringLiteral("UPDATE SIPHAR SET DURUM=1,ILETIM_TARIHI=%1 WHERE ID=5").arg(d.now()), database);
        print(w("serverTimeStatement"), d.serverTimeStatement(), database);
        print(w("hourMinuteOf"),
              QStringLiteral("SELECT *,%1 AS SAATI FROM AYARLAR").arg(d.hourMinuteOf(QStringLiteral("SONSAAT"))),
              database);
        print(w("roleCaption"), QStringLiteral("SELECT ADI,%1 AS YETKIADI FROM KULLANICILAR").arg(d.roleCaption()),
              database);
        print(w("updateOneRow"),
              d.updateOneRow(QStringLiteral("AYARLAR"), QStringLiteral("SMSUSER=@SMSUSER"), QStringLiteral("1=1")),
              database);
        // The text has an apostrophe, which would end the literal early if it were not escaped,
        // and letters outside ASCII.
        print(w("textLiteral"), QStringLiteral("SELECT %1 AS A").arg(d.textLiteral(QStringLiteral("Şube'nin ğüşıöç"))),
              database);
        print(w("beginTransaction"), d.beginTransaction(), database);
        {
            // The order statements name their parameters with a colon as well, so they get the
            // same rewriting as the reports.
            const auto bound = [](QString sql) {
                return sql.replace(QRegularExpression(QStringLiteral("(?<![:\\w]):([A-Za-z_][A-Za-z0-9_]*)")),
                                   QStringLiteral("@\\1"));
            };
            const auto o = [](const char* what) -> QString { return QStringLiteral("orders::") + QLatin1String(what); };
            // The text depends on the number of lines. One line gives the shortest form; three
            // also show how the parts for several lines are joined.
            for (int rows : {1, 3}) {
                print(o("InsertLinesSql"), bound(vt::orders::InsertLinesSql(rows)), database);
                print(o("UpdateLinesSql"), bound(vt::orders::UpdateLinesSql(rows, false)), database);
                print(o("UpdateLinesSql, not sent"), bound(vt::orders::UpdateLinesSql(rows, true)), database);
                print(o("DeleteLinesSql"), bound(vt::orders::DeleteLinesSql(rows)), database);
            }
        }
        // The lock and the transaction statements are printed as separate lines, each checked by
        // itself, so their order here carries no meaning.
        print(w("writeLock"), d.writeLock(), database);
        print(w("commitTransaction"), d.commitTransaction(), database);
        print(w("rollbackTransaction"), d.rollbackTransaction(), database);
        const QString insert = QStringLiteral("INSERT INTO SIPARIS (SUBEID,SIPARISNO) VALUES (@SUBEID,@SIPARISNO)");
        // On SQL Server the new ID comes from a batch, written out here by hand: it has to be
        // changed together with Query::insertReturningId. NOCOUNT keeps the INSERT's row count out
        // of the results, which leaves the SELECT's ID as the result to read.
        if (d.isSqlServer()) {
            // Query::insertReturningId's batch.
            print(QStringLiteral("Query::insertReturningId"),
                  QStringLiteral("SET NOCOUNT ON; ") + insert + QStringLiteral("; SELECT SCOPE_IDENTITY()"), database);
        } else {
            print(w("insertReturningId"), d.insertReturningId(insert), database);
        }
        printReports(d, database);
    }
    return 0;
}
