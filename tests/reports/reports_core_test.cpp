/*
 * Compares preset ranges, periods, unit totals, report tables, charts and XLS and PDF output with
 * fixed expected values. The database tests share one path: a ReportFilter goes to a Load
 * function, its report becomes a ReportTable or ChartData, and column() reads table cells back as
 * formatted text. Reports gives a test its database and orders; SupplierRecord derives from it and
 * adds the dispatch record in SetUp, so the supplier figures differ between the two. The numbers
 * in different tests describe the same few orders, so a change to the fixture data shows up in
 * many of them at once. The preset, period, unit total and paper tests use no fixture.
 */
#include "business/BusinessContext.h"
#include "dispatch/RunSummary.h"
#include "reports/ReportData.h"
#include "reports/ReportOutput.h"
#include "reports/ReportPeriods.h"

#include "../output/OutputReaders.h"
#include "ReportFixture.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vt;
using namespace vt::reports;

namespace {

QDate d(int y, int m, int day)
{
    return QDate(y, m, day);
}

// ---------------------------------------------------------------- ranges

struct PresetCase {
    const char* label;
    // Passed to presetRange in place of the clock, so a case gives the same range on whatever day
    // the tests run.
    QDate today;
    RangePreset preset;
    // Both ends belong to the range: a single day has the same date twice.
    DateRange expected;
};

class Presets : public ::testing::TestWithParam<PresetCase> { };

TEST_P(Presets, GiveWholeDaysWithWeeksFromMonday)
{
    const PresetCase& c = GetParam();
    // The label and the range actually computed go into the failure message, because all the cases
    // share this one assertion.
    EXPECT_EQ(presetRange(c.preset, c.today), c.expected)
        << c.label << ": " << rangeText(presetRange(c.preset, c.today)).toStdString();
}

// The three "this week" cases take a middle day, the Monday and the Sunday of one week, and each
// must give 10 to 16 March; a week starting on Sunday would fail the last. 2 January 2025 is a
// Thursday, its week starts on 30 December, so last week is 23 to 29 December. Going back a month
// from 31 March 2024 has to end on 29 February, as there is no 31st.
INSTANTIATE_TEST_SUITE_P(
    Days, Presets,
    ::testing::Values(
        PresetCase{"today", d(2025, 3, 12), RangePreset::Today, {d(2025, 3, 12), d(2025, 3, 12)}},
        PresetCase{"this week, wednesday", d(2025, 3, 12), RangePreset::ThisWeek, {d(2025, 3, 10), d(2025, 3, 16)}},
        PresetCase{"this week, monday", d(2025, 3, 10), RangePreset::ThisWeek, {d(2025, 3, 10), d(2025, 3, 16)}},
        PresetCase{"this week, sunday", d(2025, 3, 16), RangePreset::ThisWeek, {d(2025, 3, 10), d(2025, 3, 16)}},
        PresetCase{"last week over a year end",
                   d(2025, 1, 2),
                   RangePreset::LastWeek,
                   {d(2024, 12, 23), d(2024, 12, 29)}},
        PresetCase{"this month", d(2025, 3, 12), RangePreset::ThisMonth, {d(2025, 3, 1), d(2025, 3, 31)}},
        PresetCase{"last month, february of a leap year",
                   d(2024, 3, 31),
                   RangePreset::LastMonth,
                   {d(2024, 2, 1), d(2024, 2, 29)}},
        PresetCase{"last month in january", d(2025, 1, 15), RangePreset::LastMonth, {d(2024, 12, 1), d(2024, 12, 31)}},
        PresetCase{"this year", d(2025, 3, 12), RangePreset::ThisYear, {d(2025, 1, 1), d(2025, 12, 31)}}));

TEST(Periods, CoverTheRangeWithTurkishCaptions)
{
    const DateRange march{d(2025, 3, 1), d(2025, 3, 31)};
    const QVector<QDate> weeks = periodStarts(march, Period::Week);
    // A week counts as soon as one of its days is in the range, so March has the Mondays 24
    // February and 3, 10, 17, 24 and 31 March. The first start therefore lies before the range,
    // and the last week has only one day in it.
    ASSERT_EQ(weeks.size(), 6);
    EXPECT_EQ(weeks.first(), d(2025, 2, 24)); // 1 March 2025 is a Saturday
    EXPECT_EQ(weeks.last(), d(2025, 3, 31));
    EXPECT_EQ(periodStarts(march, Period::Day).size(), 31);
    // A month, like a week, is identified by its first day, and that date is also what periodLabel
    // takes.
    EXPECT_EQ(periodStarts(march, Period::Month), QVector<QDate>{d(2025, 3, 1)});
    EXPECT_EQ(periodLabel(d(2025, 3, 10), Period::Week), QStringLiteral("10.03.2025 haftası"));
    EXPECT_EQ(periodLabel(d(2025, 8, 1), Period::Month), QStringLiteral("Ağustos 2025"));
    EXPECT_EQ(periodLabel(d(2025, 3, 9), Period::Day), QStringLiteral("09.03.2025"));
}

TEST(UnitTotals, NeverAddDifferentUnitsAndFollowTheUnitList)
{
    // The input order is KOLİ, ADET, KG and the output order ADET, KG, KOLİ, so the text doesn't
    // depend on how the totals were collected. Numbers have a point for thousands, a comma for
    // decimals and two decimals: 1234.5 becomes 1.234,50.
    EXPECT_EQ(
        unitTotalsText({{QStringLiteral("KOLİ"), 5}, {QStringLiteral("ADET"), 1234.5}, {QStringLiteral("KG"), 2}}),
        QStringLiteral("1.234,50 ADET; 2,00 KG; 5,00 KOLİ"));
    // No totals give an empty text, not a zero, since a zero would need a unit.
    EXPECT_EQ(unitTotalsText({}), QString());
}

// ---------------------------------------------------------------- reports

class Reports : public ::testing::Test {
protected:
    // Must stay declared before data: members are initialised in the order of declaration, and
    // data is built from this database's connection.
    test::ReportDatabase db;
    // Holds the ids that tests filter by, such as ayranAdet, cankaya and izmir. The test framework
    // builds a new fixture object for each test, so a test starts from newly written orders.
    test::ReportFixture data{db.connection()};
    ReportFilter march()
    {
        // Only the range is set. Tests take this filter and change one further field, so a
        // difference in the result comes from that field alone.
        ReportFilter f;
        f.range = {d(2025, 3, 1), d(2025, 3, 31)};
        return f;
    }
    // Returns one field's cells from top to bottom as the table formats them, so expectations are
    // texts such as "15,00". Total rows that belong to t.rows are included, which is why the
    // cross-tab test cuts them off with mid(5); the footer is separate and never appears here.
    static QStringList column(const ReportTable& t, const QString& field)
    {
        QStringList values;
        const int c = t.columnIndex(field);
        for (int r = 0; r < t.rows.size(); ++r)
            values << t.cellText(r, c);
        return values;
    }
};

TEST_F(Reports, ProductsPerProductAndUnitInTurkishOrder)
{
    // Period::None gives one row per product without period columns.
    const ReportTable t = ProductTable(LoadProductReport(db.connection(), march(), Period::None));
    // AYRAN appears twice because it is ordered in two units, each under its own product id.
    // Sorting by character code would put ÇAY and ŞEKER after UN; the Turkish alphabet has Ç after
    // C and Ş after S.
    EXPECT_EQ(column(t, QStringLiteral("ADI")),
              (QStringList{QStringLiteral("AYRAN"), QStringLiteral("AYRAN"), QStringLiteral("ÇAY"),
                           QStringLiteral("ŞEKER"), QStringLiteral("UN")}));
    EXPECT_EQ(column(t, QStringLiteral("BIRIM")),
              (QStringList{QStringLiteral("ADET"), QStringLiteral("KOLİ"), QStringLiteral("KG"), QStringLiteral("KG"),
                           QStringLiteral("KG")}));
    EXPECT_EQ(column(t, QStringLiteral("MIKTAR")),
              (QStringList{QStringLiteral("15,00"), QStringLiteral("5,00"), QStringLiteral("1,50"),
                           QStringLiteral("7,50"), QStringLiteral("25,00")}));
    EXPECT_EQ(column(t, QStringLiteral("SIPARIS")),
              (QStringList{QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("2"),
                           QStringLiteral("1")}));
    EXPECT_EQ(column(t, QStringLiteral("SUBE")),
              (QStringList{QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("2"),
                           QStringLiteral("1")}));
    // A supplier that no longer exists is shown by its number, so its product row stays in the
    // report instead of dropping out.
    EXPECT_EQ(column(t, QStringLiteral("TEDARIKCI")),
              (QStringList{QStringLiteral("ÇİFTLİK SÜT"), QStringLiteral("ÇİFTLİK SÜT"),
                           QStringLiteral("(Silinmiş tedarikçi, no 9)"), QStringLiteral("ŞEKERCİ A.Ş."),
                           QStringLiteral("UNCU LTD")}));
    // The two orders for this row are one minute apart on either side of midnight; the next test
    // relies on the same pair.
    EXPECT_EQ(t.cellText(0, t.columnIndex(QStringLiteral("ILK"))), QStringLiteral("10.03.2025 23:59"));
    EXPECT_EQ(t.cellText(0, t.columnIndex(QStringLiteral("SON"))), QStringLiteral("11.03.2025 00:00"));
    // Quantities are added within a unit only: the 34,00 KG are 1,5 of ÇAY, 7,5 of ŞEKER and 25 of
    // UN.
    EXPECT_EQ(t.footer.value(QStringLiteral("MIKTAR")), QStringLiteral("15,00 ADET; 34,00 KG; 5,00 KOLİ"));
    // Counts the rows, so AYRAN counts once for each of its two units.
    EXPECT_EQ(t.footer.value(QStringLiteral("ADI")), QStringLiteral("5 ürün"));
}

TEST_F(Reports, TheTimeOfDayNeverMovesAnOrderToAnotherDay)
{
    struct Row {
        QDate day;
        // An empty text stands for "no row expected", not for a row with an empty cell.
        QString ayranAdet;
    };
    for (const Row& r : {Row{d(2025, 3, 10), QStringLiteral("10,00")}, Row{d(2025, 3, 11), QStringLiteral("5,00")},
                         Row{d(2025, 3, 9), QString()}}) {
        ReportFilter f;
        // A range of one day must take in the whole day. The order of 10.03 at 23:59 belongs to
        // the 10th with 10 ADET and the one of 11.03 at 00:00 to the 11th with 5; an end taken as
        // midnight would lose the first or gain the second.
        f.range = {r.day, r.day};
        // Narrows the table to one product, so the column holds one cell or none.
        f.productId = data.ayranAdet;
        const ReportTable t = ProductTable(LoadProductReport(db.connection(), f, Period::None));
        EXPECT_EQ(column(t, QStringLiteral("MIKTAR")), r.ayranAdet.isEmpty() ? QStringList() : QStringList{r.ayranAdet})
            << r.day.toString(Qt::ISODate).toStdString();
    }
}

TEST_F(Reports, CrossTabPutsEachPeriodInItsColumn)
{
    struct Case {
        Period period;
        // The column's field name: "P_" and the first day of the period in ISO form. For a week
        // that is the Monday, for a month the 1st.
        QString field;
        QString ayranAdet, ayranKoli;
        QStringList unitTotals; // the TOPLAM rows: ADET, KG, KOLİ
        QString footer; // only where one unit was ordered in the period
    };
    // The cases check each other. The KG of 10.03 and 11.03 are 5,00 and 26,50, which make the
    // 31,50 of their week; with the 2,50 of the week of 17.03 that gives the month's 34,00. A
    // period in which a product wasn't ordered has an empty cell, not 0,00.
    for (const Case& c : {Case{Period::Day,
                               QStringLiteral("P_2025-03-11"),
                               QStringLiteral("5,00"),
                               QString(),
                               {QStringLiteral("5,00"), QStringLiteral("26,50"), QString()},
                               QString()},
                          Case{Period::Week,
                               QStringLiteral("P_2025-03-10"),
                               QStringLiteral("15,00"),
                               QStringLiteral("2,00"),
                               {QStringLiteral("15,00"), QStringLiteral("31,50"), QStringLiteral("2,00")},
                               QString()},
                          Case{Period::Week,
                               QStringLiteral("P_2025-03-17"),
                               QString(),
                               QStringLiteral("3,00"),
                               {QString(), QStringLiteral("2,50"), QStringLiteral("3,00")},
                               QString()},
                          Case{Period::Day,
                               QStringLiteral("P_2025-03-10"),
                               QStringLiteral("10,00"),
                               QStringLiteral("2,00"),
                               {QStringLiteral("10,00"), QStringLiteral("5,00"), QStringLiteral("2,00")},
                               QString()},
                          Case{Period::Day,
                               QStringLiteral("P_2025-03-17"),
                               QString(),
                               QStringLiteral("3,00"),
                               {QString(), QStringLiteral("2,50"), QStringLiteral("3,00")},
                               QString()},
                          Case{Period::Month,
                               QStringLiteral("P_2025-03-01"),
                               QStringLiteral("15,00"),
                               QStringLiteral("5,00"),
                               {QStringLiteral("15,00"), QStringLiteral("34,00"), QStringLiteral("5,00")},
                               QString()}}) {
        const ReportTable t = ProductTable(LoadProductReport(db.connection(), march(), c.period));
        const int col = t.columnIndex(c.field);
        // Stops the test here if the period has no column, because the lines below use the index
        // to read cells.
        ASSERT_GE(col, 0) << c.field.toStdString();
        // Rows 0 and 1 are AYRAN in ADET and in KOLİ, the order fixed by the product test above.
        EXPECT_EQ(t.cellText(0, col), c.ayranAdet) << c.field.toStdString();
        EXPECT_EQ(t.cellText(1, col), c.ayranKoli) << c.field.toStdString();
        // Five product rows, then one TOPLAM row for each of the three units. A period column has
        // no room for several units in one footer cell, so the totals by unit become rows of the
        // table.
        ASSERT_EQ(t.rows.size(), 5 + 3);
        EXPECT_EQ(column(t, QStringLiteral("ADI")).mid(5), QStringList(3, QStringLiteral("TOPLAM")));
        EXPECT_EQ(column(t, QStringLiteral("BIRIM")).mid(5),
                  (QStringList{QStringLiteral("ADET"), QStringLiteral("KG"), QStringLiteral("KOLİ")}));
        EXPECT_EQ(column(t, c.field).mid(5), c.unitTotals) << c.field.toStdString();
        // The total column doesn't depend on the period: whether split by day, week or month, the
        // quantities add up to the same totals as without a split.
        EXPECT_EQ(column(t, QStringLiteral("MIKTAR")).mid(5),
                  (QStringList{QStringLiteral("15,00"), QStringLiteral("34,00"), QStringLiteral("5,00")}));
        EXPECT_EQ(t.footer.value(QStringLiteral("MIKTAR")), QStringLiteral("15,00 ADET; 34,00 KG; 5,00 KOLİ"));
    }
    // One unit in a period: its total fits the footer.
    ReportFilter onlyKg = march();
    // This department has only KG products, ŞEKER and UN. In the week of 10.03 they make 5 + 25 =
    // 30; the 1,50 KG of ÇAY belong to another department.
    onlyKg.department = QStringLiteral("KURU GIDA");
    const ReportTable kg = ProductTable(LoadProductReport(db.connection(), onlyKg, Period::Week));
    EXPECT_EQ(kg.footer.value(QStringLiteral("P_2025-03-10")), QStringLiteral("30,00 KG"));
    // The week of 3 March lies in the range but has no orders, so its footer stays empty.
    EXPECT_EQ(kg.footer.value(QStringLiteral("P_2025-03-03")), QString());

    const ReportTable weeks = ProductTable(LoadProductReport(db.connection(), march(), Period::Week));
    EXPECT_EQ(weeks.columns[2].caption, QStringLiteral("24.02.2025 haftası"));
    // ADI, BIRIM and MIKTAR besides the six weeks. Weeks without an order keep their column, so
    // the time axis has no gaps.
    EXPECT_EQ(weeks.columns.size(), 2 + 6 + 1);
}

TEST_F(Reports, ProductChartsCountOrdersAndFollowOneProduct)
{
    const ProductReport report = LoadProductReport(db.connection(), march(), Period::Week);
    const ChartData top = TopProductsChart(report, 3);
    // The chart ranks by number of orders, because quantities in different units can't be
    // compared. By quantity UN would lead with its 25 KG, but it was ordered once, and the three
    // shown were ordered twice each.
    EXPECT_EQ(
        top.categories,
        (QStringList{QStringLiteral("AYRAN (ADET)"), QStringLiteral("AYRAN (KOLİ)"), QStringLiteral("ŞEKER (KG)")}));
    ASSERT_EQ(top.series.size(), 1);
    EXPECT_EQ(top.series[0].values, (QVector<double>{2, 2, 2}));
    const ChartData trend = ProductTrendChart(report, data.ayranKoli);
    EXPECT_EQ(trend.valueTitle, QStringLiteral("Miktar (KOLİ)"));
    ASSERT_EQ(trend.series.size(), 1);
    // One value per week of the range, with 0 where the product wasn't ordered. The table leaves
    // such cells empty, but a line in a chart needs a number at every point.
    EXPECT_EQ(trend.series[0].values, (QVector<double>{0, 0, 2, 3, 0, 0}));
    EXPECT_EQ(trend.categories,
              (QStringList{QStringLiteral("24.02"), QStringLiteral("03.03"), QStringLiteral("10.03"),
                           QStringLiteral("17.03"), QStringLiteral("24.03"), QStringLiteral("31.03")}));
    EXPECT_EQ(periodShortLabel(d(2025, 8, 1), Period::Month), QStringLiteral("Ağu 2025"));
}

TEST_F(Reports, FiltersNarrowEveryReport)
{
    ReportFilter f = march();
    f.branchId = data.cankaya;
    // The ÇANKAYA order has three lines: AYRAN in both units and ŞEKER.
    EXPECT_EQ(LoadProductReport(db.connection(), f, Period::None).rows.size(), 3);
    // Each part starts again from march(), as otherwise the field set before would narrow the next
    // result too.
    f = march();
    f.department = QStringLiteral("KURU GIDA");
    EXPECT_EQ(column(ProductTable(LoadProductReport(db.connection(), f, Period::None)), QStringLiteral("ADI")),
              (QStringList{QStringLiteral("ŞEKER"), QStringLiteral("UN")}));
    f = march();
    // Filtering works on the supplier id kept with the order line, so it finds lines whose
    // supplier has been deleted.
    f.supplierId = test::ReportFixture::DeletedSupplierId;
    const ReportTable suppliers = SupplierTable(LoadSupplierReport(db.connection(), f));
    EXPECT_EQ(column(suppliers, QStringLiteral("ADI")), QStringList{QStringLiteral("ÇAY")});
    // A value that looks like SQL is only a value.
    f = march();
    f.department = QStringLiteral("X' OR '1'='1");
    EXPECT_TRUE(LoadBranchReport(db.connection(), f, business::BusinessContext(db.connection()).refresh().cutOff)
                    .rows.isEmpty());
}

TEST_F(Reports, BranchesWithQuantitiesPerDepartmentAndUnit)
{
    // The cut-off time is an argument of the loader and comes from a refreshed BusinessContext. It
    // bears on the GEC column below, where only ÇANKAYA, whose order is from 23:59, has a 1.
    const BranchReport report =
        LoadBranchReport(db.connection(), march(), business::BusinessContext(db.connection()).refresh().cutOff);
    const ReportTable t = BranchTable(report);
    // Turkish order again: by character code KADIKÖY would come before ÇANKAYA and İZMİR.
    EXPECT_EQ(column(t, QStringLiteral("SUBE")),
              (QStringList{QStringLiteral("ÇANKAYA"), QStringLiteral("İZMİR"), QStringLiteral("KADIKÖY")}));
    EXPECT_EQ(column(t, QStringLiteral("SIPARIS")),
              (QStringList{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")}));
    EXPECT_EQ(column(t, QStringLiteral("SATIR")),
              (QStringList{QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(column(t, QStringLiteral("GEC")),
              (QStringList{QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0")}));
    QStringList captions;
    // Skips the five leading columns. After them comes one column per pair of department and unit
    // that was ordered, with the fields Q_0, Q_1 and so on in that order.
    for (int c = 5; c < t.columns.size(); ++c)
        captions << t.columns[c].caption;
    EXPECT_EQ(captions,
              (QStringList{QStringLiteral("İÇECEK (ADET)"), QStringLiteral("İÇECEK (KG)"),
                           QStringLiteral("İÇECEK (KOLİ)"), QStringLiteral("KURU GIDA (KG)")}));
    // İZMİR ordered nothing in this pair, so its cell is empty.
    EXPECT_EQ(column(t, QStringLiteral("Q_0")),
              (QStringList{QStringLiteral("10,00"), QString(), QStringLiteral("5,00")}));
    EXPECT_EQ(column(t, QStringLiteral("Q_3")),
              (QStringList{QStringLiteral("5,00"), QStringLiteral("2,50"), QStringLiteral("25,00")}));
    EXPECT_EQ(t.footer.value(QStringLiteral("SIPARIS")), QStringLiteral("3"));
    EXPECT_EQ(t.footer.value(QStringLiteral("SATIR")), QStringLiteral("8"));
    // A quantity column has one unit by construction, so its footer can be a plain sum: 5 + 2,5 +
    // 25 = 32,50 KG.
    EXPECT_EQ(t.footer.value(QStringLiteral("Q_3")), QStringLiteral("32,50 KG"));
    EXPECT_EQ(t.footer.value(QStringLiteral("Q_0")), QStringLiteral("15,00 ADET"));

    const ChartData chart = BranchChart(report);
    EXPECT_EQ(chart.categories, (QStringList{QStringLiteral("İÇECEK"), QStringLiteral("KURU GIDA")}));
    ASSERT_EQ(chart.series.size(), 3);
    EXPECT_EQ(chart.series[0].name, QStringLiteral("ÇANKAYA"));
    // The values are order lines, not quantities, as a department can mix units. ÇANKAYA has two
    // lines in İÇECEK and one in KURU GIDA; over the three branches the values add up to the 8 of
    // SATIR.
    EXPECT_EQ(chart.series[0].values, (QVector<double>{2, 1}));
    EXPECT_EQ(chart.series[1].values, (QVector<double>{1, 1}));
    EXPECT_EQ(chart.series[2].values, (QVector<double>{2, 1}));
}

TEST_F(Reports, SuppliersSentOnTheDayLateAndNotSent)
{
    const SupplierReport report = LoadSupplierReport(db.connection(), march());
    const ReportTable t = SupplierTable(report);
    // One row per supplier and product, so ÇİFTLİK SÜT has two. The deleted supplier comes after
    // the named ones.
    EXPECT_EQ(column(t, QStringLiteral("UNVAN")),
              (QStringList{QStringLiteral("ÇİFTLİK SÜT"), QStringLiteral("ÇİFTLİK SÜT"), QStringLiteral("ŞEKERCİ A.Ş."),
                           QStringLiteral("UNCU LTD"), QStringLiteral("(Silinmiş tedarikçi, no 9)")}));
    EXPECT_EQ(column(t, QStringLiteral("ILETILEN")),
              (QStringList{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("1"),
                           QStringLiteral("0")}));
    // Together with ILETILEN this covers every line: 5 sent and 3 not sent make the 8 of SATIR.
    EXPECT_EQ(column(t, QStringLiteral("ILETILMEYEN")),
              (QStringList{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0"),
                           QStringLiteral("1")}));
    // The share is taken of all lines, including those not sent: ŞEKERCİ has 1 of 2, and the
    // footer 2 of 8 = %25,0. Of the sent lines alone it would be 2 of 5, or 40 percent.
    EXPECT_EQ(column(t, QStringLiteral("AYNIGUN")),
              (QStringList{QStringLiteral("%0,0"), QStringLiteral("%0,0"), QStringLiteral("%50,0"),
                           QStringLiteral("%100,0"), QStringLiteral("%0,0")}));
    // Hours from order to sending, averaged over the sent lines only. ŞEKERCİ's lines took 8 and 1
    // hours, so 4,5; a row with nothing sent has no average and stays empty.
    EXPECT_EQ(column(t, QStringLiteral("ORTALAMA")),
              (QStringList{QStringLiteral("8,0"), QStringLiteral("8,0"), QStringLiteral("4,5"), QStringLiteral("2,0"),
                           QString()}));
    EXPECT_EQ(column(t, QStringLiteral("ENUZUN")),
              (QStringList{QStringLiteral("8,0"), QStringLiteral("8,0"), QStringLiteral("8,0"), QStringLiteral("2,0"),
                           QString()}));
    EXPECT_EQ(t.footer.value(QStringLiteral("SATIR")), QStringLiteral("8"));
    EXPECT_EQ(t.footer.value(QStringLiteral("ILETILEN")), QStringLiteral("5"));
    EXPECT_EQ(t.footer.value(QStringLiteral("ILETILMEYEN")), QStringLiteral("3"));
    EXPECT_EQ(t.footer.value(QStringLiteral("AYNIGUN")), QStringLiteral("%25,0"));
    // The average over the five sent lines, (8 + 8 + 8 + 1 + 2) / 5 = 5,4. Averaging the four row
    // averages would give 5,6, so the footer can't be worked out from the rows' cells.
    EXPECT_EQ(t.footer.value(QStringLiteral("ORTALAMA")), QStringLiteral("5,4"));
    EXPECT_EQ(t.footer.value(QStringLiteral("ENUZUN")), QStringLiteral("8,0"));
    EXPECT_EQ(t.footer.value(QStringLiteral("MIKTAR")), QStringLiteral("15,00 ADET; 34,00 KG; 5,00 KOLİ"));
    // Counts suppliers, not rows: ÇİFTLİK SÜT has two rows and counts once.
    EXPECT_EQ(t.footer.value(QStringLiteral("UNVAN")), QStringLiteral("4 tedarikçi"));

    const ChartData chart = SupplierChart(report);
    EXPECT_EQ(chart.categories,
              (QStringList{QStringLiteral("ÇİFTLİK SÜT"), QStringLiteral("ŞEKERCİ A.Ş."), QStringLiteral("UNCU LTD"),
                           QStringLiteral("(Silinmiş tedarikçi, no 9)")}));
    ASSERT_EQ(chart.series.size(), 3);
    // The series are lines sent on the day of the order, sent later and not sent. Here a
    // supplier's products are added up, so ÇİFTLİK SÜT has 0 + 2 + 2 for its four lines, and all
    // values together make 8.
    EXPECT_EQ(chart.series[0].values, (QVector<double>{0, 1, 1, 0}));
    EXPECT_EQ(chart.series[1].values, (QVector<double>{2, 1, 0, 0}));
    EXPECT_EQ(chart.series[2].values, (QVector<double>{2, 0, 0, 1}));
}

// Reads the literals as UTF-8, so Turkish letters survive. An empty literal compares equal to the
// null QString of an empty cell.
QStringList texts(std::initializer_list<const char*> values)
{
    QStringList list;
    for (const char* v : values)
        list << QString::fromUtf8(v);
    return list;
}

class SupplierRecord : public Reports {
protected:
    // Runs after db and data are built and before the test body. Tests on plain Reports never get
    // this record, which is why their supplier figures come out differently.
    void SetUp() override { data.writeDispatchRecord(); }
    static QString caption(dispatch::FailureKind kind) { return dispatch::failureKindCaption(kind); }
    // The reason columns are named after the code of the failure kind, while their captions come
    // from failureKindCaption; tests use the first to find a column and the second to check its
    // heading.
    static QString field(dispatch::FailureKind kind)
    {
        return QStringLiteral("NEDEN_") + dispatch::failureKindCode(kind);
    }
};

TEST_F(SupplierRecord, FailedAttemptsByReasonOncePerSupplierWithTotals)
{
    using dispatch::FailureKind;
    const SupplierReport report = LoadSupplierReport(db.connection(), march());
    const ReportTable t = SupplierTable(report);
    // The reasons that occurred, in the order of the reasons, after the total.
    QStringList captions;
    // The check for c >= 0 covers a missing column: captions then stays empty and the comparison
    // below fails, instead of the loop reading a negative index.
    for (int c = t.columnIndex(QStringLiteral("BASARISIZ")); c >= 0 && c < t.columns.size(); ++c)
        captions << t.columns[c].caption;
    EXPECT_EQ(captions,
              (QStringList{QStringLiteral("Başarısız Deneme"), caption(FailureKind::NoRecipient),
                           caption(FailureKind::LoginRefused), caption(FailureKind::Unreachable),
                           caption(FailureKind::TimedOut), caption(FailureKind::GatewayRefused)}));
    EXPECT_EQ(column(t, QStringLiteral("UNVAN")),
              (QStringList{QStringLiteral("ÇİFTLİK SÜT"), QStringLiteral("ÇİFTLİK SÜT"), QStringLiteral("ŞEKERCİ A.Ş."),
                           QStringLiteral("UNCU LTD"), QStringLiteral("ZEYTİNCİ"),
                           QStringLiteral("(Silinmiş tedarikçi, no 9)")}));
    // On the supplier's first row only: the attempts are the supplier's, not a product's.
    const struct {
        QString field;
        QStringList values;
        QString footer;
    } cases[] = {
        {QStringLiteral("BASARISIZ"), texts({"2", "", "2", "0", "1", "1"}), QStringLiteral("6")},
        {field(FailureKind::GatewayRefused), texts({"2", "", "0", "0", "0", "0"}), QStringLiteral("2")},
        {field(FailureKind::LoginRefused), texts({"0", "", "1", "0", "0", "0"}), QStringLiteral("1")},
        {field(FailureKind::TimedOut), texts({"0", "", "1", "0", "0", "0"}), QStringLiteral("1")},
        // April's attempt lies outside the range.
        {field(FailureKind::Unreachable), texts({"0", "", "0", "0", "1", "0"}), QStringLiteral("1")},
        {field(FailureKind::NoRecipient), texts({"0", "", "0", "0", "0", "1"}), QStringLiteral("1")},
        // A supplier known only by its failed attempt has no line figures.
        {QStringLiteral("SATIR"), texts({"2", "2", "2", "1", "", "1"}), QStringLiteral("8")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(column(t, c.field), c.values) << c.field.toStdString();
        EXPECT_EQ(t.footer.value(c.field), c.footer) << c.field.toStdString();
    }
    // One more than without the record: ZEYTİNCİ has no order line in the range, but a failed
    // attempt.
    EXPECT_EQ(t.footer.value(QStringLiteral("UNVAN")), QStringLiteral("5 tedarikçi"));

    const ChartData chart = SupplierFailureChart(report);
    // UNCU LTD had no failed attempt and is left out of the chart, though it has a row in the
    // table.
    EXPECT_EQ(chart.categories,
              (QStringList{QStringLiteral("ÇİFTLİK SÜT"), QStringLiteral("ŞEKERCİ A.Ş."), QStringLiteral("ZEYTİNCİ"),
                           QStringLiteral("(Silinmiş tedarikçi, no 9)")}));
    ASSERT_EQ(chart.series.size(), 5);
    // One series per reason, in the same order as the table's columns, so index 1 is the second
    // reason and index 4 the last.
    EXPECT_EQ(chart.series[1].name, caption(FailureKind::LoginRefused));
    EXPECT_EQ(chart.series[1].values, (QVector<double>{0, 1, 0, 0}));
    EXPECT_EQ(chart.series[4].values, (QVector<double>{2, 0, 0, 0}));
}

TEST_F(SupplierRecord, SendTimesComeFromTheFirstAcceptedAttemptThatMarkedTheLine)
{
    // ŞEKERCİ's line of 10.03 23:59 says 11.03 08:00, but the record shows it
    // accepted at 01:59 (the 00:30 attempt carried it changed, unmarked; the
    // resend of 12.03 is later): 2 hours. Its line of 17.03 has no record and
    // keeps ILETIM_TARIHI: 1 hour.
    const ReportTable t = SupplierTable(LoadSupplierReport(db.connection(), march()));
    // For ŞEKERCİ (2 + 1) / 2 = 1,5 instead of the 4,5 without the record. The last two rows,
    // ZEYTİNCİ and the deleted supplier, have no sent line and stay empty.
    EXPECT_EQ(column(t, QStringLiteral("ORTALAMA")),
              (QStringList{QStringLiteral("8,0"), QStringLiteral("8,0"), QStringLiteral("1,5"), QStringLiteral("2,0"),
                           QString(), QString()}));
    EXPECT_EQ(column(t, QStringLiteral("ENUZUN")),
              (QStringList{QStringLiteral("8,0"), QStringLiteral("8,0"), QStringLiteral("2,0"), QStringLiteral("2,0"),
                           QString(), QString()}));
    // Unchanged by the shorter time: the line was ordered on 10.03 and accepted at 01:59 on 11.03,
    // which is still another day.
    EXPECT_EQ(column(t, QStringLiteral("AYNIGUN"))[2], QStringLiteral("%50,0"));
}

TEST_F(SupplierRecord, FiltersKeepTheAttemptsThatCarriedSuchALine)
{
    using dispatch::FailureKind;
    // ZEYTİNCİ and the deleted supplier show whether attempts are filtered as well: they have
    // failures in March, yet must be missing wherever no attempt of theirs carried a matching
    // line.
    const struct {
        const char* label;
        ReportFilter filter;
        QStringList suppliers;
        QStringList failed;
    } cases[] = {
        {"İzmir: only the time-out carried İzmir's line",
         [&] {
             ReportFilter f = march();
             f.branchId = data.izmir;
             return f;
         }(),
         texts({"ÇİFTLİK SÜT", "ŞEKERCİ A.Ş."}), texts({"0", "1"})},
        {"one supplier",
         [&] {
             ReportFilter f = march();
             f.supplierId = test::ReportFixture::SekerciId;
             return f;
         }(),
         texts({"ŞEKERCİ A.Ş."}), texts({"2"})},
        {"a product",
         [&] {
             ReportFilter f = march();
             f.productId = data.ayranAdet;
             return f;
         }(),
         texts({"ÇİFTLİK SÜT"}), texts({"2"})},
        {"lines without a supplier",
         [&] {
             ReportFilter f = march();
             // The value -1 asks for lines without any supplier. A deleted supplier's line still
             // has its number, so it doesn't match and the table is empty.
             f.supplierId = -1;
             return f;
         }(),
         {},
         {}},
    };
    for (const auto& c : cases) {
        const ReportTable t = SupplierTable(LoadSupplierReport(db.connection(), c.filter));
        EXPECT_EQ(column(t, QStringLiteral("UNVAN")), c.suppliers) << c.label;
        EXPECT_EQ(column(t, QStringLiteral("BASARISIZ")), c.failed) << c.label;
    }
}

TEST_F(SupplierRecord, XlsCarriesTheReasonsAndTheirTotals)
{
    using dispatch::FailureKind;
    ReportTable t = SupplierTable(LoadSupplierReport(db.connection(), march()));
    // Set before ReportXls is called and from the same filter. The criteria take up a row above
    // the captions, and the fixed row numbers below count on it.
    t.criteria = CriteriaLines(db.connection(), march());
    const QString xls = QDir(db.dir()).filePath(QStringLiteral("tedarikci.xls"));
    ASSERT_TRUE(test::writeAll(xls, ReportXls(t)));
    const QJsonArray rows = test::readXls(xls).value(QStringLiteral("rows")).toArray();
    // Stops the test on a wrong row count, since the lines below read rows by position up to 10.
    ASSERT_EQ(rows.size(), 11); // title, criteria, blank, captions, 6 rows, totals
    const int failed = t.columnIndex(QStringLiteral("BASARISIZ"));
    const int refused = t.columnIndex(field(FailureKind::GatewayRefused));
    EXPECT_EQ(rows[3].toArray()[failed].toObject()[QStringLiteral("value")].toString(),
              QStringLiteral("Başarısız Deneme"));
    EXPECT_EQ(rows[3].toArray()[refused].toObject()[QStringLiteral("value")].toString(),
              caption(FailureKind::GatewayRefused));
    // Row 4 is the first data row, ÇİFTLİK SÜT. Its count is read as a number, while the total in
    // row 10 is compared as text.
    EXPECT_DOUBLE_EQ(rows[4].toArray()[refused].toObject()[QStringLiteral("value")].toDouble(), 2.0);
    EXPECT_EQ(rows[10].toArray()[failed].toObject()[QStringLiteral("value")].toString(), QStringLiteral("6"));
}

TEST_F(Reports, XlsHoldsTheGridWithNumbersDatesAndTotals)
{
    ReportTable t = ProductTable(LoadProductReport(db.connection(), march(), Period::None));
    t.criteria = CriteriaLines(db.connection(), march());
    const QString file = QDir(db.dir()).filePath(QStringLiteral("urun.xls"));
    ASSERT_TRUE(test::writeAll(file, ReportXls(t)));
    const QJsonObject book = test::readXls(file);
    const QJsonArray rows = book.value(QStringLiteral("rows")).toArray();
    // Title, criteria, blank row and captions are rows 0 to 3, the five products 4 to 8 and the
    // totals 9.
    ASSERT_GE(rows.size(), 10);
    EXPECT_EQ(rows[0].toArray()[0].toObject()[QStringLiteral("value")].toString(),
              QStringLiteral("Ürün Tedarik Analiz Raporu"));
    EXPECT_EQ(rows[1].toArray()[0].toObject()[QStringLiteral("value")].toString(),
              QStringLiteral("Tarih Aralığı: 01.03.2025 - 31.03.2025"));
    const QJsonArray header = rows[3].toArray();
    EXPECT_EQ(header[4].toObject()[QStringLiteral("value")].toString(), QStringLiteral("Toplam Miktar"));
    // ÇAY is the third product, so row 4 + 2 = 6.
    const QJsonArray cay = rows[6].toArray();
    EXPECT_EQ(cay[0].toObject()[QStringLiteral("value")].toString(), QStringLiteral("ÇAY"));
    // The reader reports a type for each cell: 2 for this quantity and 3 for the date below.
    // Checking it makes sure that the sheet holds real numbers and dates that can be calculated
    // with, and not the formatted texts of the grid.
    EXPECT_EQ(cay[4].toObject()[QStringLiteral("type")].toInt(), 2);
    EXPECT_DOUBLE_EQ(cay[4].toObject()[QStringLiteral("value")].toDouble(), 1.5);
    EXPECT_EQ(cay[7].toObject()[QStringLiteral("type")].toInt(), 3);
    EXPECT_EQ(cay[7].toObject()[QStringLiteral("date")].toArray()[3].toInt(), 0); // 11.03.2025 00:00
    const QJsonArray totals = rows[9].toArray();
    // The total is a text here, because one number can't hold sums in three units.
    EXPECT_EQ(totals[4].toObject()[QStringLiteral("value")].toString(),
              QStringLiteral("15,00 ADET; 34,00 KG; 5,00 KOLİ"));
}

} // namespace

// A wide branch report on paper: a name or caption too wide for its column is
// set smaller and then loses its middle, never its end, so two columns of one
// department and two branches of one district stay distinct.
TEST(ReportPaper, WideTablesKeepBothEndsOfEveryText)
{
    ReportTable t;
    t.title = QStringLiteral("Şube Tedarik Analiz Raporu");
    t.columns << ReportColumn{QStringLiteral("SUBE"), QStringLiteral("Şube"), ColumnType::Text};
    const QStringList departments{QStringLiteral("SEBZE"),        QStringLiteral("MEYVE"),
                                  QStringLiteral("KURU GIDA"),    QStringLiteral("İÇECEK"),
                                  QStringLiteral("SÜT ÜRÜNLERİ"), QStringLiteral("ET VE TAVUK"),
                                  QStringLiteral("TEMİZLİK")};
    QStringList captions;
    for (const QString& d : departments) {
        // Two units for each of the seven departments give 14 quantity columns beside the branch
        // name, and captions that differ only at their end.
        for (const QString& unit : {QStringLiteral("KG"), QStringLiteral("ADET")}) {
            captions << QStringLiteral("%1 (%2)").arg(d, unit);
            // The caption is already in the list at this point, so the fields run from Q_1 to
            // Q_14.
            t.columns << ReportColumn{QStringLiteral("Q_%1").arg(captions.size()), captions.last(),
                                      ColumnType::Quantity};
        }
    }
    const QStringList branches{QStringLiteral("BEŞİKTAŞ ŞUBESİ"), QStringLiteral("BEŞİKTAŞ ÇARŞI ŞUBESİ"),
                               QStringLiteral("KADIKÖY MODA ŞUBESİ")};
    for (const QString& b : branches) {
        QVector<QVariant> row{b};
        // Starts at 1 because the branch name fills column 0; each row then has one cell per
        // column.
        for (int c = 1; c < t.columns.size(); ++c)
            row << 12.5;
        t.rows << row;
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("rapor.pdf"));
    {
        // The inner block closes the file at its end, which writes out buffered data before
        // pdfText opens the same path.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray pdf = ReportPdf(t);
        ASSERT_FALSE(pdf.isEmpty());
        f.write(pdf);
    }
    const QString text = test::pdfText(file);
    for (const QString& s : captions + branches) {
        // Whole, or its first letters, the ellipsis and its last letters.
        const QRegularExpression shown(QRegularExpression::escape(s.left(2)) + QStringLiteral("[^\\n]*\u2026[^\\n]*")
                                       + QRegularExpression::escape(s.right(3)));
        // The whole extracted text goes into the message, so a failure shows how the caption was
        // really set.
        EXPECT_TRUE(text.contains(s) || text.contains(shown)) << s.toStdString() << "\n" << text.toStdString();
    }
}
