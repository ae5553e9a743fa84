/*
 * Turns stored orders into the product, branch and supplier analysis reports. For each report a
 * builder makes SQL text and bound values from a ReportFilter, a Load function runs them and fills
 * a report struct, and the table and chart functions shape that struct without going back to the
 * database. lineConditions() writes the filter text shared by the queries, so the aliases S, H and
 * U must keep their meaning wherever it is inserted. Quantities are summed per unit, since amounts
 * in different units cannot be added. The loaders also settle the row order, which the tables and
 * charts then rely on.
 */
#include "reports/ReportData.h"

#include "db/DateText.h"
#include "db/Query.h"
#include "dispatch/RunSummary.h"
#include "output/QuantityText.h"
#include "output/XlsWriter.h"
#include "schema/Codes.h"

#include <QLocale>
#include <QSet>

#include <climits>

#include <algorithm>

namespace vt::reports {

namespace {

// The inner join drops orders without lines. The left join keeps a line whose product record is
// gone; its U columns are then NULL, and the reports still count it.
const QString fromLines =
    QStringLiteral(" FROM SIPARIS S JOIN SIPHAR H ON H.SIPARISID=S.ID LEFT JOIN URUNLER U ON U.ID=H.URUNID ");

// The range and the filters. Only fixed fragments are added; every value is bound.
QString lineConditions(const ReportFilter& filter, QHash<QString, QVariant>& params, bool withOrderRange = true)
{
    // With the order range the result is never empty, so callers can put it straight after WHERE.
    // Without it the text may be empty, and the caller must then leave out its own AND or EXISTS.
    QStringList parts;
    // The branch goes with the range because both are conditions on the order S. A caller that
    // passes false gets conditions on H and U alone and has to add the branch itself.
    if (withOrderRange) {
        parts << QStringLiteral("S.TARIH>=:BASLANGIC AND S.TARIH<:BITIS");
        params.insert(QStringLiteral("BASLANGIC"), QDateTime(filter.range.first, QTime(0, 0)));
        // The end is exclusive and one day past the last day, so that the whole last day counts:
        // for 1 to 31 March the bound is 1 April 00:00, and an order of 31 March 23:59 is still
        // in.
        params.insert(QStringLiteral("BITIS"), QDateTime(filter.range.last.addDays(1), QTime(0, 0)));
        if (filter.branchId != 0) {
            parts << QStringLiteral("S.SUBEID=:SUBEID");
            params.insert(QStringLiteral("SUBEID"), filter.branchId);
        }
    }
    // A line whose product was deleted has a NULL department, which equals no value, so such lines
    // leave the report as soon as a department is chosen.
    if (!filter.department.isEmpty()) {
        parts << QStringLiteral("U.DEPARTMAN=:DEPARTMAN");
        params.insert(QStringLiteral("DEPARTMAN"), filter.department);
    }
    // An optional and not a zero test, unlike the other ids: the id that stands for no supplier
    // must itself be usable as a filter value.
    if (filter.supplierId) {
        parts << QStringLiteral("H.TED_ID=:TED_ID");
        params.insert(QStringLiteral("TED_ID"), *filter.supplierId);
    }
    if (filter.productId != 0) {
        parts << QStringLiteral("H.URUNID=:URUNID");
        params.insert(QStringLiteral("URUNID"), filter.productId);
    }
    return parts.join(QStringLiteral(" AND "));
}

// Joins the two halves of a BoundSql again. The builders only produce text and values, so a query
// can be changed there without touching how it is run.
void openBound(db::Query& query, const BoundSql& bound)
{
    query.setSql(bound.sql);
    for (auto it = bound.params.begin(); it != bound.params.end(); ++it)
        query.setParam(it.key(), it.value());
    query.open();
}

// Reads the whole table once, so that captions need no query per row. The table and column names
// go into the SQL as plain text and must therefore be fixed names from the code. An id missing
// from the result means a deleted record, which callers test with contains().
QHash<int, QString> names(const db::Connection& connection, const QString& table, const QString& column)
{
    db::Query q(connection, QStringLiteral("SELECT ID, %1 FROM %2").arg(column, table));
    q.open();
    QHash<int, QString> result;
    for (int r = 0; r < q.recordCount(); ++r) {
        q.setCurrentRow(r);
        result.insert(q.integer(QStringLiteral("ID")), q.text(column));
    }
    return result;
}

// Ids of a master table in the Turkish order of their names.
QHash<int, int> turkishRank(const db::Connection& connection, const QString& table, const QString& column)
{
    // The ID as second sort key gives equal names a fixed order, so the ranks do not change
    // between two readings.
    db::Query q(connection,
                QStringLiteral("SELECT ID FROM %1 ORDER BY %2, ID").arg(table, connection.dialect().textOrder(column)));
    q.open();
    QHash<int, int> rank;
    for (int r = 0; r < q.recordCount(); ++r) {
        q.setCurrentRow(r);
        // The rank is the row number, starting at 0. Ids that are not in the table have no rank;
        // callers supply INT_MAX for them and so sort them last.
        rank.insert(q.integer(QStringLiteral("ID")), r);
    }
    return rank;
}

// A unit outside the known list ranks just after it: with 5 known units these have ranks 0 to 4
// and any other unit gets 5.
int unitRank(const QString& unit)
{
    const qsizetype i = codes::units().indexOf(unit);
    return i < 0 ? int(codes::units().size()) : int(i);
}

// A unit seen for the first time starts at 0, because the map creates the missing entry with a
// zero value.
void addQuantity(UnitTotals& totals, const QString& unit, double quantity)
{
    totals[unit] += quantity;
}

// The reports keep durations in minutes and show hours with one decimal: 90 minutes become 1.5,
// with the decimal sign of the default locale.
QString hoursText(double minutes)
{
    return QLocale().toString(minutes / 60.0, 'f', 1);
}

} // namespace

// Gives one amount per unit instead of a single sum: 12 of unit A and 3 of unit B become two parts
// joined by a semicolon. An amount without a unit stands alone, and empty totals give an empty
// text.
QString unitTotalsText(const UnitTotals& totals)
{
    QStringList units = totals.keys();
    // Units outside the known list all share one rank; the stable sort leaves them in the order in
    // which the map listed them.
    std::stable_sort(units.begin(), units.end(),
                     [](const QString& a, const QString& b) { return unitRank(a) < unitRank(b); });
    QStringList parts;
    for (const QString& unit : units)
        parts << (unit.isEmpty() ? output::SheetQuantityText(totals.value(unit))
                                 : QStringLiteral("%1 %2").arg(output::SheetQuantityText(totals.value(unit)), unit));
    return parts.join(QStringLiteral("; "));
}

// A null name means that the supplier's record was not found. The id is then shown, so that
// several deleted suppliers can still be told apart. The test for no supplier comes first because
// that id need not have a record.
QString supplierCaption(int supplierId, const QVariant& name)
{
    if (supplierId == codes::noSupplier)
        return QStringLiteral("(Tedarikçisiz)");
    if (name.isNull())
        return QStringLiteral("(Silinmiş tedarikçi, no %1)").arg(supplierId);
    return name.toString();
}

QString valueText(const QVariant& value, ColumnType type)
{
    // A missing value gives an empty text and not a zero; the tables use this to tell "nothing
    // there" from a real 0.
    if (value.isNull() || !value.isValid())
        return {};
    switch (type) {
    case ColumnType::Text:
        return value.toString();
    case ColumnType::Count:
        return QLocale().toString(value.toLongLong());
    case ColumnType::Quantity:
        return output::SheetQuantityText(value.toDouble());
    // The value is already on the scale of 0 to 100 and the sign goes in front, as Turkish writes
    // it: 62.5 becomes the sign followed by 62.5 in the locale's form.
    case ColumnType::Percent:
        return QStringLiteral("%") + QLocale().toString(value.toDouble(), 'f', 1);
    case ColumnType::Hours:
        return QLocale().toString(value.toDouble(), 'f', 1);
    case ColumnType::Date:
        return dateTimeTextOf(value);
    }
    // Reached only by a type without a case above. The switch has no default, so compilers can
    // warn when a new ColumnType is not handled here.
    return value.toString();
}

QString ReportTable::cellText(int row, int column) const
{
    // Row and column must be in range, since at() does not accept others. A row with fewer values
    // than there are columns gives an empty text for the missing ones.
    return valueText(rows.at(row).value(column), columns.at(column).type);
}

// Returns -1 when the table has no such column. Callers must expect this, because some columns
// depend on the data: TELEFON, for example, is there only when some line was told by telephone.
int ReportTable::columnIndex(const QString& field) const
{
    for (int c = 0; c < columns.size(); ++c)
        if (columns[c].field == field)
            return c;
    return -1;
}

// Sheet layout from the top: title, criteria, an empty row, captions, data, footer. With two
// criteria lines the title is row 0, the criteria are rows 1 and 2, row 3 is empty, the captions
// are row 4 and the data starts at row 5.
QByteArray ReportXls(const ReportTable& table)
{
    output::XlsWriter xls(table.title);
    int row = 0;
    xls.setText(row++, 0, table.title, true);
    for (const QString& line : table.criteria)
        xls.setText(row++, 0, line);
    ++row;
    for (int c = 0; c < table.columns.size(); ++c) {
        xls.setText(row, c, table.columns[c].caption, true);
        // At least 12 wide, otherwise the caption's length plus 2: a caption of 20 characters
        // gives 22. The explicit double is needed because the two arguments have different types,
        // from which std::max cannot deduce one.
        xls.setColumnWidth(c, std::max<double>(12, table.columns[c].caption.size() + 2));
    }
    ++row;
    for (const auto& values : table.rows) {
        // Keeps the sheet's last row for the footer. The last data row can be maxRows - 2, and the
        // increment after it puts the footer on maxRows - 1.
        if (row >= output::XlsWriter::maxRows - 1)
            break;
        for (int c = 0; c < table.columns.size() && c < output::XlsWriter::maxColumns; ++c) {
            const QVariant v = values.value(c);
            // The cell stays empty instead of getting a 0, so a calculation made in the sheet does
            // not take a missing value for a measured one.
            if (v.isNull() || !v.isValid())
                continue;
            switch (table.columns[c].type) {
            case ColumnType::Text:
                xls.setText(row, c, v.toString());
                break;
            case ColumnType::Date:
                xls.setDate(row, c, SqlDialect::readDateTime(v));
                break;
            case ColumnType::Quantity:
                xls.setNumber(row, c, v.toDouble(), output::XlsWriter::NumberFormat::TwoDecimals);
                break;
            // Counts, percentages and hours go out as bare numbers. A percentage keeps its scale
            // of 0 to 100, so 62.5 is written as 62.5 and not as 0.625.
            default:
                xls.setNumber(row, c, v.toDouble());
                break;
            }
        }
        ++row;
    }
    for (int c = 0; c < table.columns.size() && c < output::XlsWriter::maxColumns; ++c) {
        // Footers are looked up by field name and not by position, so a column without a total
        // needs no entry. They are display texts, because one quantity total can hold several
        // units.
        const QString total = table.footer.value(table.columns[c].field);
        if (!total.isEmpty())
            xls.setText(row, c, total, true);
    }
    return xls.toXls();
}

QStringList CriteriaLines(const db::Connection& connection, const ReportFilter& filter)
{
    // The range line is there in every case; the others follow only for filters that are set, so
    // an unfiltered report has exactly one criteria line.
    QStringList lines{QStringLiteral("Tarih Aralığı: %1").arg(rangeText(filter.range))};
    if (filter.branchId != 0)
        lines << QStringLiteral("Şube: %1")
                     .arg(names(connection, QStringLiteral("SUBELER"), QStringLiteral("SUBE")).value(filter.branchId));
    if (!filter.department.isEmpty())
        lines << QStringLiteral("Departman: %1").arg(filter.department);
    if (filter.supplierId) {
        // Looked up with contains() so that a filter on a deleted supplier, or on no supplier,
        // gets the same caption as in the report's rows.
        const auto all = names(connection, QStringLiteral("TEDARIKCI"), QStringLiteral("UNVAN"));
        lines << QStringLiteral("Tedarikçi: %1")
                     .arg(supplierCaption(*filter.supplierId,
                                          all.contains(*filter.supplierId) ? QVariant(all.value(*filter.supplierId))
                                                                           : QVariant()));
    }
    if (filter.productId != 0)
        lines << QStringLiteral("Ürün: %1")
                     .arg(names(connection, QStringLiteral("URUNLER"), QStringLiteral("ADI")).value(filter.productId));
    return lines;
}

// ---------------------------------------------------------------- products

BoundSql ProductAggregateSql(const SqlDialect& dialect, const ReportFilter& filter)
{
    BoundSql b;
    const QString where = lineConditions(filter, b.params);
    // An order with the same product on two lines counts once in SIPARIS, while both lines add to
    // MIKTAR. MAX(TED_ID) names the supplier only where TEDSAYI is not above 1; with more
    // suppliers it is just one of them, and the loader shows the count instead. The product
    // columns are grouped along with the id because SQL wants selected plain columns in the GROUP
    // BY.
    b.sql = QStringLiteral("SELECT H.URUNID, U.ADI, U.BIRIM, U.DEPARTMAN, SUM(H.MIKTAR) AS MIKTAR, "
                           "COUNT(DISTINCT H.SIPARISID) AS SIPARIS, COUNT(DISTINCT S.SUBEID) AS SUBE, "
                           "MIN(S.TARIH) AS ILK, MAX(S.TARIH) AS SON, COUNT(DISTINCT H.TED_ID) AS TEDSAYI, "
                           "MAX(H.TED_ID) AS TED_ID")
        + fromLines + QStringLiteral("WHERE ") + where
        + QStringLiteral(" GROUP BY H.URUNID, U.ADI, U.BIRIM, U.DEPARTMAN ORDER BY %1, %2, H.URUNID")
              .arg(dialect.textOrder(QStringLiteral("U.ADI")), dialect.textOrder(QStringLiteral("U.BIRIM")));
    return b;
}

BoundSql ProductByDaySql(const SqlDialect& dialect, const ReportFilter& filter)
{
    BoundSql b;
    const QString where = lineConditions(filter, b.params);
    // The day expression is repeated in the GROUP BY rather than its alias GUN, since not every
    // database accepts an alias there.
    const QString day = dialect.dayOf(QStringLiteral("S.TARIH"));
    // Sums per day and leaves the step from days to periods to periodStart(), so one query serves
    // every kind of period. It needs no ORDER BY, because the loader finds the target row by
    // product id.
    b.sql = QStringLiteral("SELECT H.URUNID, %1 AS GUN, SUM(H.MIKTAR) AS MIKTAR").arg(day) + fromLines
        + QStringLiteral("WHERE ") + where + QStringLiteral(" GROUP BY H.URUNID, %1").arg(day);
    return b;
}

ProductReport LoadProductReport(const db::Connection& connection, const ReportFilter& filter, Period period)
{
    ProductReport report;
    report.filter = filter;
    report.period = period;
    const auto suppliers = names(connection, QStringLiteral("TEDARIKCI"), QStringLiteral("UNVAN"));
    db::Query q(connection);
    openBound(q, ProductAggregateSql(connection.dialect(), filter));
    // Maps a product id to its index in report.rows, so that the second query can add to the right
    // row. It holds as long as the rows are neither sorted nor removed in between; they arrive
    // from the server in their final order.
    QHash<int, int> rowOf;
    for (int r = 0; r < q.recordCount(); ++r) {
        q.setCurrentRow(r);
        ProductRow row;
        row.productId = q.integer(QStringLiteral("URUNID"));
        row.name = q.text(QStringLiteral("ADI"));
        row.unit = q.text(QStringLiteral("BIRIM"));
        row.department = q.text(QStringLiteral("DEPARTMAN"));
        row.quantity = q.number(QStringLiteral("MIKTAR"));
        row.orders = q.integer(QStringLiteral("SIPARIS"));
        row.branches = q.integer(QStringLiteral("SUBE"));
        row.firstOrder = q.dateTime(QStringLiteral("ILK"));
        row.lastOrder = q.dateTime(QStringLiteral("SON"));
        const int supplierCount = q.integer(QStringLiteral("TEDSAYI"));
        const int supplierId = q.integer(QStringLiteral("TED_ID"));
        // Three different suppliers give "(3 tedarikçi)". Otherwise the one id that the query
        // returned is turned into a name or into the caption for a missing one.
        row.supplier = supplierCount > 1
            ? QStringLiteral("(%1 tedarikçi)").arg(supplierCount)
            : supplierCaption(supplierId,
                              suppliers.contains(supplierId) ? QVariant(suppliers.value(supplierId)) : QVariant());
        rowOf.insert(row.productId, int(report.rows.size()));
        report.rows << row;
    }
    // The day sums are read only when period columns are wanted. The same filter is bound again,
    // so that the period amounts add up to the row's total.
    if (period != Period::None) {
        db::Query days(connection);
        openBound(days, ProductByDaySql(connection.dialect(), filter));
        QHash<QString, QDate> dayOf;
        for (int r = 0; r < days.recordCount(); ++r) {
            days.setCurrentRow(r);
            // The two queries run one after the other, so an order stored in between can bring a
            // product that the first one did not return. It has no row and is passed over.
            const auto it = rowOf.constFind(days.integer(QStringLiteral("URUNID")));
            if (it == rowOf.cend())
                continue;
            // A year has few days but many product-days: read each day text once.
            const QVariant value = days.value(QStringLiteral("GUN"));
            const QString key = value.toString();
            auto cached = dayOf.constFind(key);
            if (cached == dayOf.cend())
                cached = dayOf.insert(key, SqlDialect::readDateTime(value).date());
            const QDate day = *cached;
            // The key is the first day of the period, so all days of one period add to one entry.
            // The table and the trend chart look the amounts up by the dates of periodStarts(),
            // and both functions must therefore agree on where a period begins.
            report.rows[*it].byPeriod[periodStart(day, period)] += days.number(QStringLiteral("MIKTAR"));
        }
    }
    return report;
}

ReportTable ProductTable(const ProductReport& report)
{
    ReportTable t;
    t.title = QStringLiteral("Ürün Tedarik Analiz Raporu");
    const QVector<QDate> periods = periodStarts(report.filter.range, report.period);
    // From here on the order of the columns is a contract: the value rows and the total rows below
    // fill their cells by position and must follow it in both layouts.
    t.columns << ReportColumn{QStringLiteral("ADI"), QStringLiteral("Ürün"), ColumnType::Text}
              << ReportColumn{QStringLiteral("BIRIM"), QStringLiteral("Birim"), ColumnType::Text};
    if (report.period == Period::None) {
        t.columns << ReportColumn{QStringLiteral("DEPARTMAN"), QStringLiteral("Departman"), ColumnType::Text}
                  << ReportColumn{QStringLiteral("TEDARIKCI"), QStringLiteral("Tedarikçi"), ColumnType::Text}
                  << ReportColumn{QStringLiteral("MIKTAR"), QStringLiteral("Toplam Miktar"), ColumnType::Quantity}
                  << ReportColumn{QStringLiteral("SIPARIS"), QStringLiteral("Sipariş Sayısı"), ColumnType::Count}
                  << ReportColumn{QStringLiteral("SUBE"), QStringLiteral("Şube Sayısı"), ColumnType::Count}
                  << ReportColumn{QStringLiteral("ILK"), QStringLiteral("İlk Sipariş"), ColumnType::Date}
                  << ReportColumn{QStringLiteral("SON"), QStringLiteral("Son Sipariş"), ColumnType::Date};
    } else {
        // The field name carries the ISO date, as in P_2024-03-01, and so does not depend on the
        // language of the caption. The footer further down builds the same name to reach its
        // column.
        for (const QDate& start : periods)
            t.columns << ReportColumn{QStringLiteral("P_") + start.toString(Qt::ISODate),
                                      periodLabel(start, report.period), ColumnType::Quantity};
        t.columns << ReportColumn{QStringLiteral("MIKTAR"), QStringLiteral("Toplam Miktar"), ColumnType::Quantity};
    }
    UnitTotals total;
    QHash<QDate, UnitTotals> perPeriod;
    for (const ProductRow& p : report.rows) {
        QVector<QVariant> values{p.name, p.unit};
        if (report.period == Period::None) {
            values << p.department << p.supplier << p.quantity << p.orders << p.branches
                   << SqlDialect::readDateTime(p.firstOrder) << SqlDialect::readDateTime(p.lastOrder);
        } else {
            for (const QDate& start : periods) {
                const double q = p.byPeriod.value(start);
                // A period without orders stays an empty cell. A sum that happens to be 0 is
                // shown, because contains() tests for the entry and not for its amount.
                values << (p.byPeriod.contains(start) ? QVariant(q) : QVariant());
                if (p.byPeriod.contains(start))
                    addQuantity(perPeriod[start], p.unit, q);
            }
            values << p.quantity;
        }
        addQuantity(total, p.unit, p.quantity);
        t.rows << values;
    }
    // Counts report.rows and not t.rows, since the latter also gets the total rows in the period
    // layout.
    t.footer.insert(QStringLiteral("ADI"), QStringLiteral("%1 ürün").arg(report.rows.size()));
    t.footer.insert(QStringLiteral("MIKTAR"), unitTotalsText(total));
    if (report.period != Period::None) {
        // A period's total is one number per unit: one total row per unit under
        // the products, and the footer only where a single unit was ordered.
        QStringList units = total.keys();
        std::stable_sort(units.begin(), units.end(),
                         [](const QString& a, const QString& b) { return unitRank(a) < unitRank(b); });
        for (const QString& unit : units) {
            // A total row has the shape of a product row: text, unit, the periods, then the sum.
            // Rows of the table from index report.rows.size() on are therefore totals and belong
            // to no product.
            QVector<QVariant> values{QStringLiteral("TOPLAM"), unit};
            for (const QDate& start : periods) {
                const UnitTotals& sums = perPeriod[start];
                values << (sums.contains(unit) ? QVariant(sums.value(unit)) : QVariant());
            }
            values << total.value(unit);
            t.rows << values;
        }
        // With 10 of unit A and 4 of unit B in a period its footer stays empty and the two total
        // rows carry the numbers; with unit A alone the footer shows its 10. Periods without
        // orders have no units and get no footer either.
        for (const QDate& start : periods)
            if (perPeriod.value(start).size() == 1)
                t.footer.insert(QStringLiteral("P_") + start.toString(Qt::ISODate),
                                unitTotalsText(perPeriod.value(start)));
    }
    return t;
}

ChartData TopProductsChart(const ProductReport& report, int count)
{
    // Sorts pointers, so the report keeps its order by name and no row is copied. The pointers are
    // used only inside this function, while the report is alive.
    QVector<const ProductRow*> rows;
    for (const ProductRow& p : report.rows)
        rows << &p;
    // Ranks by the number of orders, which can be compared between products; quantities in
    // different units cannot. Products with equal counts keep the order by name.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const ProductRow* a, const ProductRow* b) { return a->orders > b->orders; });
    ChartData c;
    c.title = QStringLiteral("En Çok Sipariş Edilen Ürünler");
    c.valueTitle = QStringLiteral("Sipariş Sayısı");
    ChartSeries s{QStringLiteral("Sipariş Sayısı"), {}};
    // Stops at whichever comes first: a count of 10 with 4 products gives 4 bars.
    for (qsizetype i = 0; i < rows.size() && i < count; ++i) {
        c.categories << (rows[i]->unit.isEmpty() ? rows[i]->name
                                                 : QStringLiteral("%1 (%2)").arg(rows[i]->name, rows[i]->unit));
        s.values << rows[i]->orders;
    }
    c.series << s;
    return c;
}

ChartData ProductTrendChart(const ProductReport& report, int productId)
{
    ChartData c;
    const auto it = std::find_if(report.rows.begin(), report.rows.end(),
                                 [productId](const ProductRow& p) { return p.productId == productId; });
    // An unknown product or a report without periods gives an empty ChartData, with neither title
    // nor series. The caller can ask for any id without checking it first.
    if (it == report.rows.end() || report.period == Period::None)
        return c;
    c.title = QStringLiteral("%1 - Dönemlere Göre Miktar").arg(it->name);
    c.valueTitle = it->unit.isEmpty() ? QStringLiteral("Miktar") : QStringLiteral("Miktar (%1)").arg(it->unit);
    ChartSeries s{it->name, {}};
    for (const QDate& start : periodStarts(report.filter.range, report.period)) {
        c.categories << periodShortLabel(start, report.period);
        // A period without orders counts as 0 here, though the table leaves its cell empty: each
        // category needs a value for the two lists to stay in step.
        s.values << it->byPeriod.value(start);
    }
    c.series << s;
    return c;
}

// ---------------------------------------------------------------- branches

BoundSql BranchAggregateSql(const SqlDialect& dialect, const ReportFilter& filter)
{
    // This query needs neither a day function nor a text order, as LoadBranchReport() sorts the
    // branches itself. The parameter keeps the signature like that of the other builders.
    Q_UNUSED(dialect)
    BoundSql b;
    const QString where = lineConditions(filter, b.params);
    // One row per branch, department and unit, with COUNT(*) counting order lines. Lines of
    // deleted products form a group with NULL department and unit.
    b.sql = QStringLiteral("SELECT S.SUBEID, U.DEPARTMAN, U.BIRIM, COUNT(*) AS SATIR, SUM(H.MIKTAR) AS MIKTAR")
        + fromLines + QStringLiteral("WHERE ") + where + QStringLiteral(" GROUP BY S.SUBEID, U.DEPARTMAN, U.BIRIM");
    return b;
}

BoundSql BranchOrdersSql(const SqlDialect& dialect, const ReportFilter& filter, const QVariant& cutoff)
{
    BoundSql b;
    // Called for the values alone. Its text may name H and U, which the outer query over SIPARIS
    // does not have; the conditions on the order are therefore written again below, under the same
    // parameter names.
    lineConditions(filter, b.params); // the range and branch values
    QHash<QString, QVariant> lineParams;
    const QString lineWhere = lineConditions(filter, lineParams, false);
    b.params.insert(lineParams);
    // When no cut-off is set this binds NULL. A comparison with NULL is not true, so the CASE
    // takes its ELSE branch and GEC is 0 for every branch.
    b.params.insert(QStringLiteral("SONSAAT"), cutoff);
    // Orders counted once each, and only those with a line the filters keep.
    const QString exists = lineWhere.isEmpty()
        ? QString()
        : QStringLiteral(" AND EXISTS (SELECT 1 FROM SIPHAR H LEFT JOIN URUNLER U ON "
                         "U.ID=H.URUNID WHERE H.SIPARISID=S.ID AND %1)")
              .arg(lineWhere);
    QString orderWhere = QStringLiteral("S.TARIH>=:BASLANGIC AND S.TARIH<:BITIS");
    if (filter.branchId != 0)
        orderWhere += QStringLiteral(" AND S.SUBEID=:SUBEID");
    // The line filters are tested with EXISTS and not with a join, which would count an order of 5
    // lines five times. The last EXISTS leaves out orders without any line, so that this count
    // covers the same orders as the line query with its inner join.
    b.sql = QStringLiteral("SELECT S.SUBEID, COUNT(*) AS SIPARIS, "
                           "SUM(CASE WHEN S.TEKRARSAYI>0 THEN 1 ELSE 0 END) AS TEKRAR, "
                           "SUM(CASE WHEN %1>:SONSAAT THEN 1 ELSE 0 END) AS GEC FROM SIPARIS S WHERE ")
                .arg(dialect.timeOfDayOf(QStringLiteral("S.TARIH")))
        + orderWhere + exists + QStringLiteral(" AND EXISTS (SELECT 1 FROM SIPHAR L WHERE L.SIPARISID=S.ID)")
        + QStringLiteral(" GROUP BY S.SUBEID");
    return b;
}

BranchReport LoadBranchReport(const db::Connection& connection, const ReportFilter& filter, const QTime& cutOff)
{
    BranchReport report;
    report.filter = filter;
    const SqlDialect& dialect = connection.dialect();

    // Compared with the orders' time of day as hours and minutes.
    QVariant cutoff(QMetaType(QMetaType::QString));
    // An invalid time means that there is no cut-off, and the value stays a NULL of type string. A
    // valid one is bound as text, 16:30 as "16:30:00"; the SQL compares with >, so an order
    // exactly at the cut-off is not late.
    if (cutOff.isValid()) {
        cutoff = QString(cutOff.toString(QStringLiteral("HH:mm")) + QStringLiteral(":00"));
        report.hasCutoff = true;
    }

    const auto branchNames = names(connection, QStringLiteral("SUBELER"), QStringLiteral("SUBE"));
    const auto branchRank = turkishRank(connection, QStringLiteral("SUBELER"), QStringLiteral("SUBE"));
    QHash<int, int> rowOf;
    // Finds or creates the row of a branch, so that the two queries can fill it in either order.
    // The returned reference points into report.rows and may become invalid at the next call,
    // since a new row can move the list; take it afresh for each record.
    auto rowFor = [&](int branchId) -> BranchRow& {
        auto it = rowOf.constFind(branchId);
        if (it == rowOf.cend()) {
            BranchRow row;
            row.branchId = branchId;
            row.name = branchNames.contains(branchId) ? branchNames.value(branchId)
                                                      : QStringLiteral("(Silinmiş şube, no %1)").arg(branchId);
            it = rowOf.insert(branchId, int(report.rows.size()));
            report.rows << row;
        }
        return report.rows[*it];
    };

    db::Query lines(connection);
    openBound(lines, BranchAggregateSql(dialect, filter));
    QSet<QPair<QString, QString>> pairs;
    QSet<QString> departments;
    for (int r = 0; r < lines.recordCount(); ++r) {
        lines.setCurrentRow(r);
        BranchRow& row = rowFor(lines.integer(QStringLiteral("SUBEID")));
        const QString department = lines.text(QStringLiteral("DEPARTMAN"));
        const QString unit = lines.text(QStringLiteral("BIRIM"));
        const int count = lines.integer(QStringLiteral("SATIR"));
        // Added up, because the line query returns several records per branch, one for each
        // department and unit.
        row.lines += count;
        row.quantity[{department, unit}] += lines.number(QStringLiteral("MIKTAR"));
        // Kept per department without the unit: line counts can be added across units, and the
        // chart draws these.
        row.linesByDepartment[department] += count;
        pairs.insert({department, unit});
        departments.insert(department);
    }
    db::Query orders(connection);
    openBound(orders, BranchOrdersSql(dialect, filter, cutoff));
    for (int r = 0; r < orders.recordCount(); ++r) {
        orders.setCurrentRow(r);
        BranchRow& row = rowFor(orders.integer(QStringLiteral("SUBEID")));
        // Assigned and not added, because this query is grouped by branch alone and gives one
        // record for each.
        row.orders = orders.integer(QStringLiteral("SIPARIS"));
        row.repeated = orders.integer(QStringLiteral("TEKRAR"));
        row.afterCutoff = orders.integer(QStringLiteral("GEC"));
    }
    // Must come after both queries: sorting moves the rows, and the indexes kept for rowFor() no
    // longer match. Deleted branches have no rank and go to the end in the order in which they
    // were found.
    std::stable_sort(report.rows.begin(), report.rows.end(), [&](const BranchRow& a, const BranchRow& b) {
        return branchRank.value(a.branchId, INT_MAX) < branchRank.value(b.branchId, INT_MAX);
    });

    // Departments in the Turkish order the server gives them, units in the unit list's order.
    db::Query deps(connection,
                   QStringLiteral("SELECT DEPARTMAN FROM URUNLER GROUP BY DEPARTMAN ORDER BY %1")
                       .arg(dialect.textOrder(QStringLiteral("DEPARTMAN"))));
    deps.open();
    for (int r = 0; r < deps.recordCount(); ++r) {
        deps.setCurrentRow(r);
        const QString d = deps.text(QStringLiteral("DEPARTMAN"));
        // remove() is true only for a department that occurs in the result and takes it out of the
        // set. Departments without orders in the range thus get no column, and what remains in the
        // set has no product record to place it.
        if (departments.remove(d))
            report.departments << d;
    }
    report.departments << departments.values(); // departments of deleted products (empty name)
    // Makes one column for each department and unit that occur together: a department ordered in
    // two units gets two neighbouring columns.
    for (const QString& d : report.departments) {
        QStringList units;
        for (const auto& p : pairs)
            if (p.first == d)
                units << p.second;
        std::sort(units.begin(), units.end(),
                  [](const QString& a, const QString& b) { return unitRank(a) < unitRank(b); });
        for (const QString& u : units)
            report.departmentUnits << qMakePair(d, u);
    }
    return report;
}

ReportTable BranchTable(const BranchReport& report)
{
    ReportTable t;
    t.title = QStringLiteral("Şube Tedarik Analiz Raporu");
    t.columns << ReportColumn{QStringLiteral("SUBE"), QStringLiteral("Şube"), ColumnType::Text}
              << ReportColumn{QStringLiteral("SIPARIS"), QStringLiteral("Sipariş Sayısı"), ColumnType::Count}
              << ReportColumn{QStringLiteral("SATIR"), QStringLiteral("Satır Sayısı"), ColumnType::Count}
              << ReportColumn{QStringLiteral("TEKRAR"), QStringLiteral("Tekrarlanan Sipariş"), ColumnType::Count}
              << ReportColumn{QStringLiteral("GEC"), QStringLiteral("Son Saatten Sonra"), ColumnType::Count};
    for (int i = 0; i < report.departmentUnits.size(); ++i) {
        const auto& [department, unit] = report.departmentUnits[i];
        const QString caption = unit.isEmpty() ? department : QStringLiteral("%1 (%2)").arg(department, unit);
        // The index in departmentUnits ties everything together: column Q_0, sums[0], used[0] and
        // the footer of Q_0 all belong to the first pair.
        t.columns << ReportColumn{QStringLiteral("Q_%1").arg(i), caption, ColumnType::Quantity};
    }
    int orders = 0, lines = 0, repeated = 0, late = 0;
    QVector<double> sums(report.departmentUnits.size(), 0.0);
    // Kept beside the sums so that a total of 0 from real lines is still written, while a pair
    // that no branch has gets no footer.
    QVector<bool> used(report.departmentUnits.size(), false);
    for (const BranchRow& b : report.rows) {
        QVector<QVariant> values{b.name, b.orders, b.lines, b.repeated, b.afterCutoff};
        for (int i = 0; i < report.departmentUnits.size(); ++i) {
            const auto it = b.quantity.constFind(report.departmentUnits[i]);
            // A branch that ordered nothing of this pair gets an empty cell, not a 0.
            values << (it == b.quantity.cend() ? QVariant() : QVariant(*it));
            if (it != b.quantity.cend()) {
                sums[i] += *it;
                used[i] = true;
            }
        }
        orders += b.orders;
        lines += b.lines;
        repeated += b.repeated;
        late += b.afterCutoff;
        t.rows << values;
    }
    t.footer.insert(QStringLiteral("SUBE"), QStringLiteral("%1 şube").arg(report.rows.size()));
    t.footer.insert(QStringLiteral("SIPARIS"), valueText(orders, ColumnType::Count));
    t.footer.insert(QStringLiteral("SATIR"), valueText(lines, ColumnType::Count));
    t.footer.insert(QStringLiteral("TEKRAR"), valueText(repeated, ColumnType::Count));
    t.footer.insert(QStringLiteral("GEC"), valueText(late, ColumnType::Count));
    for (int i = 0; i < report.departmentUnits.size(); ++i)
        if (used[i])
            t.footer.insert(QStringLiteral("Q_%1").arg(i),
                            unitTotalsText(UnitTotals{{report.departmentUnits[i].second, sums[i]}}));
    return t;
}

// Draws line counts rather than quantities, since those in different units could not share an
// axis. Each branch is a series over the same departments, with 0 where it has no lines, so all
// series are equally long.
ChartData BranchChart(const BranchReport& report)
{
    ChartData c;
    c.title = QStringLiteral("Departmanlara Göre Şube Satırları");
    c.valueTitle = QStringLiteral("Satır Sayısı");
    c.categories = report.departments;
    for (const BranchRow& b : report.rows) {
        ChartSeries s{b.name, {}};
        for (const QString& d : report.departments)
            s.values << b.linesByDepartment.value(d);
        c.series << s;
    }
    return c;
}

// ---------------------------------------------------------------- suppliers

BoundSql SupplierAggregateSql(const SqlDialect& dialect, const ReportFilter& filter, bool withRecord)
{
    BoundSql b;
    // With withRecord false the SQL must not mention ILETIM or ILETIMHAR at all, because a
    // database without these tables would reject the statement. That is why the subqueries are
    // replaced as whole texts.
    const QString where = lineConditions(filter, b.params);
    // When the line went: the first accepted attempt that marked it (a later
    // resend or a re-stamp does not move it); a line sent before the record
    // existed has only its ILETIM_TARIHI.
    const QString sentAt = withRecord
        ? QStringLiteral("COALESCE((SELECT MIN(I.TARIH) FROM ILETIMHAR R INNER JOIN ILETIM I ON I.ID=R.ILETIMID "
                         "WHERE R.SIPHARID=H.ID AND R.ISARETLENDI=1 AND I.KABUL=1), H.ILETIM_TARIHI)")
        : QStringLiteral("H.ILETIM_TARIHI");
    // Told by telephone: the accepted attempt that marked it is of channel TELEFON.
    const QString phoned = withRecord
        ? QStringLiteral("CASE WHEN H.DURUM=1 AND EXISTS (SELECT 1 FROM ILETIMHAR R INNER JOIN ILETIM I ON "
                         "I.ID=R.ILETIMID WHERE R.SIPHARID=H.ID AND R.ISARETLENDI=1 AND I.KABUL=1 AND "
                         "I.KANAL='TELEFON') THEN 1 ELSE 0 END")
        : QStringLiteral("0");
    // One record per order line. GONDERIM stays NULL unless DURUM is 1, so a date left on a line
    // that does not count as sent is ignored.
    const QString lines = QStringLiteral("SELECT H.TED_ID, H.URUNID, U.ADI, U.BIRIM, H.MIKTAR, H.DURUM, "
                                         "S.TARIH AS SIPTARIH, CASE WHEN H.DURUM=1 THEN %1 END AS GONDERIM, "
                                         "%2 AS TELEFONLA")
                              .arg(sentAt, phoned)
        + fromLines + QStringLiteral("WHERE ") + where;
    const QString minutes = dialect.minutesBetween(QStringLiteral("L.SIPTARIH"), QStringLiteral("L.GONDERIM"));
    // A line can count as sent and yet have no send time. It is then in ILETILEN but not in
    // ZAMANLI, and the durations leave it out.
    const QString sentWithTime = QStringLiteral("L.GONDERIM IS NOT NULL");
    // The same day means the same calendar day, not 24 hours: ordered at 23:50 and sent at 00:10
    // is 20 minutes but not AYNIGUN. DAKIKA and ENUZUN have no ELSE, so a group without send times
    // gives NULL there instead of a false duration of 0.
    b.sql = QStringLiteral("SELECT L.TED_ID, L.URUNID, L.ADI, L.BIRIM, COUNT(*) AS SATIR, SUM(L.MIKTAR) AS MIKTAR, "
                           "SUM(CASE WHEN L.DURUM=1 THEN 1 ELSE 0 END) AS ILETILEN, "
                           "SUM(CASE WHEN %1 AND %2=%3 THEN 1 ELSE 0 END) AS AYNIGUN, "
                           "SUM(CASE WHEN %1 THEN 1 ELSE 0 END) AS ZAMANLI, "
                           "SUM(CASE WHEN %1 THEN %4 END) AS DAKIKA, "
                           "MAX(CASE WHEN %1 THEN %4 END) AS ENUZUN, SUM(L.TELEFONLA) AS TELEFON FROM (")
                .arg(sentWithTime, dialect.dayOf(QStringLiteral("L.GONDERIM")),
                     dialect.dayOf(QStringLiteral("L.SIPTARIH")), minutes)
        + lines
        // Kept apart so that each line's send time is looked up once: merged
        // into this query, SQLite and PostgreSQL would repeat the lookup for
        // every column that uses it.
        + (dialect.isEmbedded()         ? QStringLiteral(" LIMIT -1")
               : dialect.isPostgreSql() ? QStringLiteral(" OFFSET 0")
                                        : QString())
        + QStringLiteral(") L GROUP BY L.TED_ID, L.URUNID, L.ADI, L.BIRIM ORDER BY %1, %2, L.URUNID")
              .arg(dialect.textOrder(QStringLiteral("L.ADI")), dialect.textOrder(QStringLiteral("L.BIRIM")));
    return b;
}

BoundSql SupplierFailuresSql(const SqlDialect& dialect, const ReportFilter& filter)
{
    BoundSql b;
    // The range applies to the day of the attempt, not to that of the order, so a failed attempt
    // inside the range counts even when its order is older. The end is exclusive here too.
    QStringList parts{QStringLiteral("I.KABUL=0 AND I.GUN>=:GUNBAS AND I.GUN<:GUNBIT")};
    b.params.insert(QStringLiteral("GUNBAS"), dialect.dayStart(filter.range.first));
    b.params.insert(QStringLiteral("GUNBIT"), dialect.dayStart(filter.range.last.addDays(1)));
    if (filter.supplierId) {
        parts << QStringLiteral("I.TED_ID=:TED_ID");
        b.params.insert(QStringLiteral("TED_ID"), *filter.supplierId);
    }
    // The supplier is stored with the attempt itself. Branch, department and product are known
    // only through the lines it carried, so the longer subquery is added just for these filters.
    if (filter.branchId != 0 || !filter.department.isEmpty() || filter.productId != 0) {
        ReportFilter lineFilter = filter;
        // The supplier is already tested on I.TED_ID and is taken out, so that it is not asked of
        // the lines as well.
        lineFilter.supplierId.reset();
        QHash<QString, QVariant> lineParams;
        QString lineWhere = lineConditions(lineFilter, lineParams, false);
        // lineConditions() gives the branch only together with the order range, which must not
        // apply here, so it is added by hand. The test for an empty text avoids an AND with
        // nothing behind it.
        if (filter.branchId != 0) {
            lineWhere = QStringLiteral("S.SUBEID=:SUBEID")
                + (lineWhere.isEmpty() ? QString() : QStringLiteral(" AND ") + lineWhere);
            lineParams.insert(QStringLiteral("SUBEID"), filter.branchId);
        }
        // EXISTS counts an attempt once, however many of its lines match. An attempt without
        // recorded lines matches none of these filters.
        parts << QStringLiteral("EXISTS (SELECT 1 FROM ILETIMHAR R INNER JOIN SIPHAR H ON H.ID=R.SIPHARID "
                                "INNER JOIN SIPARIS S ON S.ID=H.SIPARISID LEFT JOIN URUNLER U ON U.ID=H.URUNID "
                                "WHERE R.ILETIMID=I.ID AND %1)")
                     .arg(lineWhere);
        for (auto it = lineParams.begin(); it != lineParams.end(); ++it)
            b.params.insert(it.key(), it.value());
    }
    b.sql = QStringLiteral("SELECT I.TED_ID, I.NEDENKODU, COUNT(*) AS SAYI FROM ILETIM I WHERE ")
        + parts.join(QStringLiteral(" AND ")) + QStringLiteral(" GROUP BY I.TED_ID, I.NEDENKODU");
    return b;
}

namespace {

bool hasTable(const db::Connection& connection, const QString& name)
{
    // Compared without regard to case, because databases report names differently; PostgreSQL, for
    // one, turns unquoted names into lower case.
    const QStringList tables = connection.database().tables();
    return std::any_of(tables.cbegin(), tables.cend(),
                       [&](const QString& t) { return t.compare(name, Qt::CaseInsensitive) == 0; });
}

} // namespace

SupplierReport LoadSupplierReport(const db::Connection& connection, const ReportFilter& filter)
{
    SupplierReport report;
    report.filter = filter;
    // Both tables are required, since the queries join them. Without them the report still comes,
    // with send times from the lines alone and no failure figures.
    report.hasRecord =
        hasTable(connection, QStringLiteral("ILETIM")) && hasTable(connection, QStringLiteral("ILETIMHAR"));
    const auto supplierNames = names(connection, QStringLiteral("TEDARIKCI"), QStringLiteral("UNVAN"));
    const auto supplierRank = turkishRank(connection, QStringLiteral("TEDARIKCI"), QStringLiteral("UNVAN"));
    const auto caption = [&](int id) {
        return supplierCaption(id, supplierNames.contains(id) ? QVariant(supplierNames.value(id)) : QVariant());
    };
    db::Query q(connection);
    openBound(q, SupplierAggregateSql(connection.dialect(), filter, report.hasRecord));
    // Suppliers that already have a row. The failure query below adds one only for those still
    // missing.
    QSet<int> withLines;
    for (int r = 0; r < q.recordCount(); ++r) {
        q.setCurrentRow(r);
        SupplierRow row;
        row.supplierId = q.integer(QStringLiteral("TED_ID"));
        row.supplier = caption(row.supplierId);
        row.productId = q.integer(QStringLiteral("URUNID"));
        row.product = q.text(QStringLiteral("ADI"));
        row.unit = q.text(QStringLiteral("BIRIM"));
        row.lines = q.integer(QStringLiteral("SATIR"));
        row.quantity = q.number(QStringLiteral("MIKTAR"));
        row.sent = q.integer(QStringLiteral("ILETILEN"));
        row.sentSameDay = q.integer(QStringLiteral("AYNIGUN"));
        row.phoned = q.integer(QStringLiteral("TELEFON"));
        report.anyPhoned = report.anyPhoned || row.phoned > 0;
        row.timed = q.integer(QStringLiteral("ZAMANLI"));
        row.minutesTotal = q.number(QStringLiteral("DAKIKA"));
        // -1 stands for no timed line, because 0 is a real duration: sent in the same minute as
        // ordered.
        row.longestMinutes = row.timed > 0 ? q.integer(QStringLiteral("ENUZUN")) : -1;
        report.rows << row;
        withLines.insert(row.supplierId);
    }
    q.close();
    if (report.hasRecord) {
        QSet<int> kinds;
        openBound(q, SupplierFailuresSql(connection.dialect(), filter));
        for (int r = 0; r < q.recordCount(); ++r) {
            q.setCurrentRow(r);
            // Codes the program does not know any more count as "other".
            const dispatch::FailureKind kind = dispatch::failureKindFromCode(q.text(QStringLiteral("NEDENKODU")));
            const int supplierId = q.integer(QStringLiteral("TED_ID"));
            // Added up under the code of the recognised kind and not under the stored text: two
            // unknown codes with 3 and 2 attempts become one entry of 5.
            report.failures[supplierId][dispatch::failureKindCode(kind)] += q.integer(QStringLiteral("SAYI"));
            kinds.insert(int(kind));
            // A supplier can have failed attempts in the range without any line ordered in it. It
            // gets a row without product, so that its failures are not lost; the table leaves the
            // line figures of such a row empty.
            if (!withLines.contains(supplierId)) {
                SupplierRow row;
                row.supplierId = supplierId;
                row.supplier = caption(supplierId);
                report.rows << row;
                withLines.insert(supplierId);
            }
        }
        q.close();
        // A set has no fixed order. Sorting by the enum value gives the reason columns and chart
        // series the same sequence each time.
        QList<int> ordered(kinds.cbegin(), kinds.cend());
        std::sort(ordered.begin(), ordered.end());
        for (int kind : ordered)
            report.failureCodes << dispatch::failureKindCode(dispatch::FailureKind(kind));
    }
    // Suppliers in Turkish order (no supplier first, deleted ones last); products
    // keep the server's Turkish order inside each.
    auto rank = [&](int id) {
        if (id == codes::noSupplier)
            return -1;
        return supplierRank.value(id, INT_MAX);
    };
    std::stable_sort(report.rows.begin(), report.rows.end(), [&](const SupplierRow& a, const SupplierRow& b) {
        if (rank(a.supplierId) != rank(b.supplierId))
            return rank(a.supplierId) < rank(b.supplierId);
        // Deleted suppliers all share the rank INT_MAX, so their id decides. Without this their
        // rows could be mixed, but SupplierChart() needs the rows of one supplier next to each
        // other. Rows of the same supplier compare equal and keep their product order.
        return rank(a.supplierId) == INT_MAX && a.supplierId < b.supplierId;
    });
    return report;
}

namespace {

// Totals for the footer. Minutes and timed lines are summed apart so that the mean is weighted by
// lines: 2 lines with 60 minutes together and 1 line with 300 give 360 / 3 = 120 minutes, where
// the mean of the two rows' means would be 165.
struct SupplierSums {
    int lines = 0, sent = 0, sameDay = 0, timed = 0, phoned = 0;
    double minutes = 0;
    int longest = -1;
    UnitTotals quantity;
};

} // namespace

ReportTable SupplierTable(const SupplierReport& report)
{
    ReportTable t;
    t.title = QStringLiteral("Tedarikçi Analiz Raporu");
    t.columns << ReportColumn{QStringLiteral("UNVAN"), QStringLiteral("Tedarikçi"), ColumnType::Text}
              << ReportColumn{QStringLiteral("ADI"), QStringLiteral("Ürün"), ColumnType::Text}
              << ReportColumn{QStringLiteral("BIRIM"), QStringLiteral("Birim"), ColumnType::Text}
              << ReportColumn{QStringLiteral("SATIR"), QStringLiteral("Satır"), ColumnType::Count}
              << ReportColumn{QStringLiteral("MIKTAR"), QStringLiteral("Miktar"), ColumnType::Quantity}
              << ReportColumn{QStringLiteral("ILETILEN"), QStringLiteral("İletilen"), ColumnType::Count};
    // Lines told by telephone are a channel of their own, shown when some were.
    if (report.anyPhoned)
        t.columns << ReportColumn{QStringLiteral("TELEFON"), QStringLiteral("Telefonla İletilen"), ColumnType::Count};
    // This part follows the optional telephone column, and the value rows below repeat the same
    // condition at the same place. Changing one side alone would shift every cell after it.
    t.columns << ReportColumn{QStringLiteral("ILETILMEYEN"), QStringLiteral("İletilmeyen"), ColumnType::Count}
              << ReportColumn{QStringLiteral("AYNIGUN"), QStringLiteral("Aynı Gün İletilen"), ColumnType::Percent}
              << ReportColumn{QStringLiteral("ORTALAMA"), QStringLiteral("Ortalama Süre (saat)"), ColumnType::Hours}
              << ReportColumn{QStringLiteral("ENUZUN"), QStringLiteral("En Uzun Süre (saat)"), ColumnType::Hours};
    if (report.hasRecord) {
        t.columns << ReportColumn{QStringLiteral("BASARISIZ"), QStringLiteral("Başarısız Deneme"), ColumnType::Count};
        for (const QString& code : report.failureCodes)
            t.columns << ReportColumn{QStringLiteral("NEDEN_") + code,
                                      dispatch::failureKindCaption(dispatch::failureKindFromCode(code)),
                                      ColumnType::Count, false};
    }
    SupplierSums all;
    QSet<int> suppliers;
    QMap<QString, int> failedByCode;
    for (const SupplierRow& s : report.rows) {
        // From minutes to hours per timed line: 270 minutes over 3 lines give 1.5. Without timed
        // lines the cell stays empty, which also avoids a division by zero.
        const QVariant mean = s.timed > 0 ? QVariant(s.minutesTotal / s.timed / 60.0) : QVariant();
        const QVariant longest = s.longestMinutes >= 0 ? QVariant(s.longestMinutes / 60.0) : QVariant();
        // A row without lines exists only to carry failed attempts, so its line figures are left
        // empty rather than shown as 0.
        QVector<QVariant> values{s.supplier,
                                 s.product,
                                 s.unit,
                                 s.lines > 0 ? QVariant(s.lines) : QVariant(),
                                 s.lines > 0 ? QVariant(s.quantity) : QVariant(),
                                 s.lines > 0 ? QVariant(s.sent) : QVariant()};
        if (report.anyPhoned)
            values << (s.lines > 0 ? QVariant(s.phoned) : QVariant());
        // The share is taken of all lines, not only of those sent: of 10 lines with 6 sent the
        // same day, 2 later and 2 not at all, it is 60.
        values << QVector<QVariant>{s.lines > 0 ? QVariant(s.notSent()) : QVariant(),
                                    s.lines > 0 ? QVariant(100.0 * s.sentSameDay / s.lines) : QVariant(), mean,
                                    longest};
        if (report.hasRecord) {
            // The supplier's attempts once, on its first row.
            const bool first = !suppliers.contains(s.supplierId);
            const QMap<QString, int> failed = first ? report.failures.value(s.supplierId) : QMap<QString, int>();
            int total = 0;
            for (int n : failed)
                total += n;
            values << (first ? QVariant(total) : QVariant());
            for (const QString& code : report.failureCodes) {
                values << (first ? QVariant(failed.value(code)) : QVariant());
                // On later rows of a supplier the map is empty and adds 0, so its attempts enter
                // the totals once even when it has many products.
                failedByCode[code] += failed.value(code);
            }
        }
        t.rows << values;
        suppliers.insert(s.supplierId);
        all.lines += s.lines;
        all.sent += s.sent;
        all.phoned += s.phoned;
        all.sameDay += s.sentSameDay;
        all.minutes += s.minutesTotal;
        all.timed += s.timed;
        // Rows without a time bring -1, which never beats a real duration; the total stays -1 when
        // no line was timed.
        all.longest = std::max(all.longest, s.longestMinutes);
        // Without this test a row that has only failed attempts would put an entry with an empty
        // unit into the quantity total.
        if (s.lines > 0)
            addQuantity(all.quantity, s.unit, s.quantity);
    }
    // Counts different suppliers, not rows; the set was filled while the rows were built.
    t.footer.insert(QStringLiteral("UNVAN"), QStringLiteral("%1 tedarikçi").arg(suppliers.size()));
    t.footer.insert(QStringLiteral("SATIR"), valueText(all.lines, ColumnType::Count));
    t.footer.insert(QStringLiteral("MIKTAR"), unitTotalsText(all.quantity));
    t.footer.insert(QStringLiteral("ILETILEN"), valueText(all.sent, ColumnType::Count));
    if (report.anyPhoned)
        t.footer.insert(QStringLiteral("TELEFON"), valueText(all.phoned, ColumnType::Count));
    t.footer.insert(QStringLiteral("ILETILMEYEN"), valueText(all.lines - all.sent, ColumnType::Count));
    // Without lines there is no share to give, and the footer entry is left out instead of
    // dividing by zero. The durations below do the same without timed lines.
    if (all.lines > 0)
        t.footer.insert(QStringLiteral("AYNIGUN"), valueText(100.0 * all.sameDay / all.lines, ColumnType::Percent));
    if (all.timed > 0) {
        t.footer.insert(QStringLiteral("ORTALAMA"), hoursText(all.minutes / all.timed));
        t.footer.insert(QStringLiteral("ENUZUN"), hoursText(all.longest));
    }
    if (report.hasRecord) {
        int total = 0;
        for (const QString& code : report.failureCodes) {
            t.footer.insert(QStringLiteral("NEDEN_") + code, valueText(failedByCode.value(code), ColumnType::Count));
            total += failedByCode.value(code);
        }
        t.footer.insert(QStringLiteral("BASARISIZ"), valueText(total, ColumnType::Count));
        // On paper the reasons per supplier go under the table.
        const auto reasons = [&](const QMap<QString, int>& counts) {
            QStringList parts;
            for (const QString& code : report.failureCodes)
                if (counts.value(code) > 0)
                    parts << QStringLiteral("%1 %2")
                                 .arg(dispatch::failureKindCaption(dispatch::failureKindFromCode(code)))
                                 .arg(counts.value(code));
            return parts.join(QStringLiteral("; "));
        };
        if (total > 0) {
            t.paperNotes << QStringLiteral("Başarısız denemelerin nedenleri:");
            QSet<int> noted;
            for (const SupplierRow& s : report.rows) {
                // A supplier has a row per product but gets one note, at its first row, so the
                // notes follow the order of the table. Suppliers without failures get none.
                if (noted.contains(s.supplierId) || report.failures.value(s.supplierId).isEmpty())
                    continue;
                noted.insert(s.supplierId);
                t.paperNotes << QStringLiteral("%1: %2").arg(s.supplier, reasons(report.failures.value(s.supplierId)));
            }
            t.paperNotes << QStringLiteral("Toplam: %1").arg(reasons(failedByCode));
        }
    }
    return t;
}

ChartData SupplierChart(const SupplierReport& report)
{
    ChartData c;
    c.title = QStringLiteral("Tedarikçilere İletim");
    c.valueTitle = QStringLiteral("Satır Sayısı");
    ChartSeries onTime{QStringLiteral("Aynı Gün İletilen"), {}};
    ChartSeries late{QStringLiteral("Geç İletilen"), {}};
    ChartSeries notSent{QStringLiteral("İletilmeyen"), {}};
    // A start value that differs from the supplier ids, so that the first row opens a category.
    int last = INT_MIN;
    for (const SupplierRow& s : report.rows) {
        // Opens a new category when the id changes and adds the following rows to it: three
        // product rows of one supplier become one group of bars. This works because the loader
        // keeps the rows of a supplier together.
        if (s.supplierId != last) {
            c.categories << s.supplier;
            onTime.values << 0;
            late.values << 0;
            notSent.values << 0;
            last = s.supplierId;
        }
        onTime.values.last() += s.sentSameDay;
        // Everything sent but not on the same day, which includes sent lines without a known send
        // time.
        late.values.last() += s.sent - s.sentSameDay;
        notSent.values.last() += s.notSent();
    }
    c.series << onTime << late << notSent;
    return c;
}

ChartData SupplierFailureChart(const SupplierReport& report)
{
    ChartData c;
    c.title = QStringLiteral("Başarısız Denemeler");
    c.valueTitle = QStringLiteral("Deneme Sayısı");
    // A list and not a set, because position matters: the supplier at index i belongs to category
    // i, and every series below is filled in this order.
    QList<int> suppliers;
    for (const SupplierRow& s : report.rows) {
        // Suppliers without failed attempts are left out of the axis altogether. The first test is
        // needed because a supplier's rows repeat for each product.
        if (!suppliers.contains(s.supplierId) && !report.failures.value(s.supplierId).isEmpty()) {
            suppliers << s.supplierId;
            c.categories << s.supplier;
        }
    }
    // One series per reason. A supplier without that reason gets 0, which keeps all series as long
    // as the category list.
    for (const QString& code : report.failureCodes) {
        ChartSeries series{dispatch::failureKindCaption(dispatch::failureKindFromCode(code)), {}};
        for (int id : suppliers)
            series.values << report.failures.value(id).value(code);
        c.series << series;
    }
    // An empty chart uses its title to say why: either no attempt failed, or the database has no
    // record of attempts at all.
    if (c.series.isEmpty())
        c.title = report.hasRecord ? QStringLiteral("Başarısız deneme yok") : QStringLiteral("Gönderim kaydı yok");
    return c;
}

} // namespace vt::reports
