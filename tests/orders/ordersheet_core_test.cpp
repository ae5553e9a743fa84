// The order sheet's layout and texts, without a window or a paint device.
#include "orders/OrderSheet.h"
#include "output/OutputFile.h"
#include "output/QuantityText.h"

#include <QVector>

#include <gtest/gtest.h>

using namespace vt::orders;

namespace {

// Each case lists group sizes and the bands expected on the pages. Heights are in millimetres: the
// page header takes 14.817, a group bar 9.79 and a detail row 6.35, so a page with one bar has
// room for 40 rows (14.817 + 9.79 + 40 * 6.35 = 278.607 of 284.3).
TEST(OrderSheetLayout, GroupsStayTogetherWhereTheyFit)
{
    auto sheetOf = [](const QVector<int>& groupSizes) {
        OrderSheet sheet;
        for (int g = 0; g < groupSizes.size(); ++g)
            for (int i = 0; i < groupSizes[g]; ++i)
                sheet.lines.append({QStringLiteral("D%1").arg(g), QStringLiteral("P%1").arg(i), {}, 1, {}});
        return sheet;
    };
    // A4 height less a 6.35 mm margin at top and bottom, which leaves 284.3 mm.
    const double a4 = 297 - 2 * 6.35;
    struct Case {
        const char* name;
        QVector<int> groups;
        QVector<QVector<QString>> pages; // per page: G<first line> / D<line>, header omitted
    };
    // Appends the rows from..to-1 to the bands given, so a group bar can be passed in as the start
    // of the list.
    const auto detail = [](int from, int to, QVector<QString> out = {}) {
        for (int i = from; i < to; ++i)
            out << QStringLiteral("D%1").arg(i);
        return out;
    };
    // After 30 rows a page is filled to 215.107 mm. A 20-row group (136.79 with its bar) doesn't
    // fit there but fits a fresh page, so it moves whole. A 60-row group fits no page, so it
    // starts at once with 9 rows. After 39 rows the bar alone would still fit (282.047), but not
    // with a row under it (288.397), so both move on.
    const Case cases[] = {
        {"OneSmallGroup", {2}, {{QStringLiteral("G0"), QStringLiteral("D0"), QStringLiteral("D1")}}},
        {"SecondGroupMovesWhole",
         {30, 20},
         {detail(0, 30, {QStringLiteral("G0")}), detail(30, 50, {QStringLiteral("G30")})}},
        {"GroupLongerThanAPageStartsAtOnce",
         {30, 60},
         {detail(0, 30, {QStringLiteral("G0")}) + detail(30, 39, {QStringLiteral("G30")}),
          detail(39, 79, {QStringLiteral("G30")}), detail(79, 90, {QStringLiteral("G30")})}},
        {"NoOrphanGroupBar",
         {39, 60},
         {detail(0, 39, {QStringLiteral("G0")}), detail(39, 79, {QStringLiteral("G39")}),
          detail(79, 99, {QStringLiteral("G39")})}},
    };
    for (const Case& c : cases) {
        const QVector<SheetPage> pages = PaginateOrderSheet(sheetOf(c.groups), a4);
        QVector<QVector<QString>> got;
        for (const SheetPage& page : pages) {
            QVector<QString> bands;
            EXPECT_EQ(page.first().kind, SheetBand::PageHeader) << c.name;
            double bottom = 0;
            for (const SheetBand& band : page) {
                if (band.kind == SheetBand::GroupHeader)
                    bands << QStringLiteral("G%1").arg(band.line);
                else if (band.kind == SheetBand::Detail)
                    bands << QStringLiteral("D%1").arg(band.line);
                // Ends up as the lower edge of the last band on the page; the check below allows a
                // tiny excess for floating-point sums.
                bottom = band.top
                    + (band.kind == SheetBand::Detail            ? 6.35
                           : band.kind == SheetBand::GroupHeader ? 9.79
                                                                 : 14.817);
            }
            EXPECT_LE(bottom, a4 + 1e-6) << c.name;
            got << bands;
        }
        EXPECT_EQ(got, c.pages) << c.name;
    }
}

TEST(OrderSheetFormat, QuantityInTurkishFormat)
{
    // Dot between thousands, comma before two decimals. A value that rounds to zero loses its
    // minus sign: -0.001 gives "0,00", not "-0,00".
    const struct {
        double value;
        const char* text;
    } rows[] = {{2.5, "2,50"},    {1000, "1.000,00"}, {1234.5, "1.234,50"},         {0, "0,00"},
                {-3.25, "-3,25"}, {-0.001, "0,00"},   {1234567.891, "1.234.567,89"}};
    for (const auto& row : rows)
        EXPECT_EQ(vt::output::SheetQuantityText(row.value).toStdString(), row.text) << row.value;
}

TEST(OrderSheetFiles, ExtensionRule)
{
    // The extension is matched case-sensitively, so "siparis.PDF" still gets ".pdf" added, while a
    // doubled ".pdf.pdf" shrinks to one. An extension inside a folder name has no effect, and a
    // different extension is kept in front of the new one.
    const struct {
        const char* chosen;
        const char* extension;
        const char* target;
    } rows[] = {
        {"/home/ayse/siparis", ".pdf", "/home/ayse/siparis.pdf"},
        {"/home/ayse/siparis.pdf", ".pdf", "/home/ayse/siparis.pdf"},
        {"/home/ayse/siparis.PDF", ".pdf", "/home/ayse/siparis.PDF.pdf"},
        {"/home/ayse/fis.pdf.pdf", ".pdf", "/home/ayse/fis.pdf"},
        {"/home/ayse/arsiv.pdf/siparis", ".pdf", "/home/ayse/arsiv.pdf/siparis.pdf"},
        {"/home/ayse/arsiv.pdf/siparis.pdf", ".pdf", "/home/ayse/arsiv.pdf/siparis.pdf"},
        {"siparis", ".xls", "siparis.xls"},
        {"/tmp/siparis.xls", ".xls", "/tmp/siparis.xls"},
        {"/tmp/siparis.pdf", ".xls", "/tmp/siparis.pdf.xls"},
        {"/tmp/Sipariş Fişi.XLS", ".xls", "/tmp/Sipariş Fişi.XLS.xls"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(
            vt::output::WithExtension(QString::fromUtf8(row.chosen), QString::fromUtf8(row.extension)).toStdString(),
            row.target)
            << row.chosen;
}

} // namespace
