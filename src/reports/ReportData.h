#pragma once

#include "db/Connection.h"
#include "reports/ReportPeriods.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <optional>

namespace vt::reports {

// What a report reads: a range of days and the optional filters (0, empty or
// nothing: every branch, department, supplier, product). Supplier -1 is the
// lines that have no supplier.
struct ReportFilter {
    DateRange range;
    int branchId = 0;
    QString department;
    std::optional<int> supplierId;
    int productId = 0;
};

// A statement with its bound values.
struct BoundSql {
    QString sql;
    QHash<QString, QVariant> params;
};

// Quantities summed per unit: never one number over different units.
using UnitTotals = QMap<QString, double>;
// "12,00 ADET; 3,50 KG" (units in the order of the unit list).
QString unitTotalsText(const UnitTotals& totals);
// A supplier's name as the reports show it: lines without a supplier and lines
// of a deleted supplier keep a row of their own with a name that says so.
QString supplierCaption(int supplierId, const QVariant& name);

// ---- The export data: what the grid, the PDF and the .xls show. ----
enum class ColumnType { Text, Count, Quantity, Percent, Hours, Date };
struct ReportColumn {
    QString field;
    QString caption;
    ColumnType type = ColumnType::Text;
    // False: a breakdown for the grid and the .xls that would crowd a page;
    // on paper the table's paperNotes say it instead.
    bool onPaper = true;
};
struct ReportTable {
    QString title;
    QStringList criteria; // range and filters, one line each
    QVector<ReportColumn> columns;
    QVector<QVector<QVariant>> rows; // raw values; texts for Text, numbers otherwise
    QHash<QString, QString> footer; // total text by field
    QStringList paperNotes; // lines under the table on paper
    QString cellText(int row, int column) const;
    int columnIndex(const QString& field) const;
};
QString valueText(const QVariant& value, ColumnType type);
// The table as an .xls workbook: criteria, a title row, the rows and the totals.
QByteArray ReportXls(const ReportTable& table);

// A chart: categories along one axis and one value series per name.
struct ChartSeries {
    QString name;
    QVector<double> values;
};
struct ChartData {
    QString title;
    QString valueTitle;
    QStringList categories;
    QVector<ChartSeries> series;
};

// ---- Ürün Tedarik Analiz Raporu ----
struct ProductRow {
    int productId = 0;
    QString name, unit, department, supplier;
    double quantity = 0;
    int orders = 0, branches = 0;
    QDateTime firstOrder, lastOrder;
    QMap<QDate, double> byPeriod; // period start -> quantity
};
struct ProductReport {
    ReportFilter filter;
    Period period = Period::None;
    QVector<ProductRow> rows; // Turkish order of name, then unit
};
BoundSql ProductAggregateSql(const SqlDialect& dialect, const ReportFilter& filter);
BoundSql ProductByDaySql(const SqlDialect& dialect, const ReportFilter& filter);
// Raises db::DbError. The per-day read runs only for a period cross-tab.
ProductReport LoadProductReport(const db::Connection& connection, const ReportFilter& filter, Period period);
ReportTable ProductTable(const ProductReport& report);
// The products ordered most often (by number of orders: counts over units are sound).
ChartData TopProductsChart(const ProductReport& report, int count = 10);
// One product's quantity over the periods (one unit).
ChartData ProductTrendChart(const ProductReport& report, int productId);

// ---- Şube Tedarik Analiz Raporu ----
struct BranchRow {
    int branchId = 0;
    QString name;
    int orders = 0, lines = 0, repeated = 0, afterCutoff = 0;
    QMap<QPair<QString, QString>, double> quantity; // (department, unit) -> quantity
    QMap<QString, int> linesByDepartment;
};
struct BranchReport {
    ReportFilter filter;
    QVector<BranchRow> rows;
    QVector<QPair<QString, QString>> departmentUnits; // columns, Turkish order
    QStringList departments;
    bool hasCutoff = false;
};
BoundSql BranchAggregateSql(const SqlDialect& dialect, const ReportFilter& filter);
BoundSql BranchOrdersSql(const SqlDialect& dialect, const ReportFilter& filter, const QVariant& cutoff);
// `cutOff`: the business settings' daily cut-off (invalid: unset), for the
// orders saved after it.
BranchReport LoadBranchReport(const db::Connection& connection, const ReportFilter& filter, const QTime& cutOff);
ReportTable BranchTable(const BranchReport& report);
// Branches side by side per department: lines (unit-free) of each branch.
ChartData BranchChart(const BranchReport& report);

// ---- Tedarikçi Analiz Raporu ----
struct SupplierRow {
    int supplierId = 0;
    QString supplier;
    int productId = 0;
    QString product, unit;
    int lines = 0, sent = 0, sentSameDay = 0;
    int phoned = 0; // sent lines marked by "Telefonla İletildi" (record channel TELEFON)
    int timed = 0; // sent lines that carry their sending time
    double quantity = 0;
    double minutesTotal = 0; // over the sent lines
    int longestMinutes = -1;
    int notSent() const { return lines - sent; }
};
struct SupplierReport {
    ReportFilter filter;
    QVector<SupplierRow> rows; // Turkish order of supplier, then product
    // The dispatch record's failed attempts (ILETIM rows with KABUL 0) of the
    // range's days: per supplier, per reason code (ILETIM.NEDENKODU). A supplier
    // with failed attempts and no line in the range still gets a row.
    QHash<int, QMap<QString, int>> failures;
    QStringList failureCodes; // the codes that occur, in the order of the reasons
    bool hasRecord = false; // the database holds the dispatch record
    bool anyPhoned = false; // some line was told by telephone: its own column
};
// The lines per supplier and product. A sent line's time is the first accepted
// attempt of the dispatch record that marked it; lines sent before the record
// existed keep ILETIM_TARIHI. `withRecord` false: ILETIM_TARIHI only.
BoundSql SupplierAggregateSql(const SqlDialect& dialect, const ReportFilter& filter, bool withRecord = true);
// The failed attempts per supplier and reason code of the range's days (ILETIM.GUN);
// with a branch, department or product filter only attempts that carried such a line.
BoundSql SupplierFailuresSql(const SqlDialect& dialect, const ReportFilter& filter);
SupplierReport LoadSupplierReport(const db::Connection& connection, const ReportFilter& filter);
// The grid: the failed attempts of a supplier, in total and per reason, stand on
// its first row (they belong to the supplier, not to one product).
ReportTable SupplierTable(const SupplierReport& report);
// Per supplier: sent on the order's day, sent later, not sent (lines).
ChartData SupplierChart(const SupplierReport& report);
// Per supplier: failed attempts, one series per reason.
ChartData SupplierFailureChart(const SupplierReport& report);

// The criteria lines of a report's heading.
QStringList CriteriaLines(const db::Connection& connection, const ReportFilter& filter);

} // namespace vt::reports
