/*
 * Turns one stored order into a printed sheet, a PDF or an .xls workbook. LoadOrderSheet runs the
 * query and fills an OrderSheet, which the outputs then read without going back to the database.
 * For paper and PDF, PaginateOrderSheet first works out where the bands fall, and RenderOrderSheet
 * then draws them at those places, so the layout constants must match what the draw functions use.
 * The workbook skips pagination and writes one row per line. The device's page has to be set up
 * before rendering, because the page height comes from the device.
 */
#include "orders/OrderSheet.h"

#include "db/DateText.h"
#include "db/Query.h"
#include "output/Fonts.h"
#include "output/GroupedPages.h"
#include "output/Page.h"
#include "output/PdfDocument.h"
#include "output/QuantityText.h"
#include "output/XlsWriter.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

namespace vt::orders {

namespace {

// Layout of the sheet in millimetres.
constexpr double pageHeaderHeight = 14.817;
// Reaches exactly to the foot of the column titles in drawGroupHeader: they start at 5.821 and are
// 3.969 high, which makes 9.79. Change these together, or the first line's frame overlaps the
// titles.
constexpr double groupHeaderHeight = 9.79;
// Serves both as the pagination step and as the height of the frame in drawDetail, so the frames
// of consecutive lines touch without overlapping.
constexpr double detailHeight = 6.35;

// Horizontal places are fixed, vertical ones count from `top`. The lower row ends at 10.319 +
// 4.233 = 14.552 mm, just inside pageHeaderHeight (14.817), where the body begins; anything placed
// lower needs a larger constant.
void drawPageHeader(output::MmPainter& mm, const OrderSheet& sheet, double top)
{
    using output::PageFont;
    mm.text(PageFont(14, true, true), 69.056, top + 1.852, 56.092, 6.35, sheet.branchName, Qt::AlignHCenter);
    const double row = top + 10.319;
    const QFont bold = PageFont(10, true);
    const QFont plain = PageFont(10);
    mm.text(bold, 0.529, row, 19.05, 4.233, QStringLiteral("Kaydeden :"), Qt::AlignLeft, false);
    mm.text(plain, 23.548, row, 47.361, 4.233, sheet.savedBy);
    mm.text(bold, 77.258, row, 19.315, 4.233, QStringLiteral("Sipariş No :"), Qt::AlignLeft, false);
    // The number may use the free space up to "Tarih :": a cut order number is no use on paper.
    mm.text(plain, 97.367, row, 156.369 - 97.367 - 1.0, 4.233, sheet.orderNumber);
    mm.text(bold, 156.369, row, 10.848, 4.233, QStringLiteral("Tarih :"), Qt::AlignLeft, false);
    mm.text(plain, 168.011, row, 29.104, 4.233, dateText(sheet.date.date()));
}

// Draws the bar with the department and, below it, the column titles for the lines that follow.
// The bar ends at 0.265 + 4.763 = 5.028 mm, which leaves a small gap before the titles at 5.821.
void drawGroupHeader(output::MmPainter& mm, const QString& department, double top)
{
    using output::PageFont;
    mm.headerBar(0, top + 0.265, 197.113, 4.763);
    const QFont title = PageFont(12, true);
    mm.text(title, 0, top + 0.265, 27.517, 4.763, QStringLiteral("Ürün Grubu :"), Qt::AlignLeft, false);
    mm.text(title, 28.31, top + 0.265, 125.413, 4.763, department);
    const double row = top + 5.821;
    const QFont column = PageFont(9, true, true);
    mm.text(column, 7.673, row, 55.563, 3.969, QStringLiteral("Ürün Adı"), Qt::AlignLeft, false);
    mm.text(column, 65.088, row, 15.346, 3.969, QStringLiteral("Birim"), Qt::AlignLeft, false);
    // This box is narrower than the quantity box in drawDetail but has the same centre, about
    // 94.456 mm (89.694 + 9.525 / 2 and 83.079 + 22.754 / 2), so title and figures line up. Move
    // both together.
    mm.text(column, 89.694, row, 9.525, 3.969, QStringLiteral("Miktar"), Qt::AlignHCenter, false);
    mm.text(column, 106.627, row, 88.106, 3.969, QStringLiteral("Tedarikçi"), Qt::AlignHCenter, false);
}

void drawDetail(output::MmPainter& mm, const OrderSheetLine& line, double top)
{
    // The frame's right edge, 3.175 + 193.935 = 197.11 mm, meets the end of the group header's
    // bar; only the left side is indented.
    mm.frame(3.175, top, 193.935, detailHeight);
    const QFont font = output::PageFont(9);
    const double row = top + 1.058;
    mm.text(font, 4.233, row, 59.002, 3.969, line.productName);
    mm.text(font, 65.088, row, 15.346, 3.969, line.unit);
    mm.text(font, 83.079, row, 22.754, 3.969, output::SheetQuantityText(line.quantity), Qt::AlignHCenter);
    mm.text(font, 109.802, row, 84.931, 3.969, line.supplier, Qt::AlignHCenter);
}

} // namespace

QString OrderSheetSql(const SqlDialect& dialect)
{
    // Names come from subqueries and the order header from a left join, so a line whose product or
    // supplier row is gone still appears, with null names. Sorting by department first puts the
    // lines of a group next to each other. Both sort expressions go through one arg() call, which
    // does not look for place markers in the text it has just inserted.
    return QStringLiteral("SELECT *, (SELECT ADI FROM URUNLER WHERE URUNLER.ID=H.URUNID) AS URUNADI, "
                          "(SELECT DEPARTMAN FROM URUNLER WHERE URUNLER.ID=H.URUNID) AS DEPARTMAN, "
                          "(SELECT BIRIM FROM URUNLER WHERE URUNLER.ID=H.URUNID) AS BIRIM, "
                          "(SELECT UNVAN FROM TEDARIKCI WHERE TEDARIKCI.ID=H.TED_ID) AS UNVAN, "
                          "(SELECT SUBE FROM SUBELER WHERE SUBELER.ID=S.SUBEID) AS SUBEADI "
                          "FROM SIPHAR H LEFT JOIN SIPARIS S ON S.ID=H.SIPARISID WHERE SIPARISID=:ID "
                          "ORDER BY %1 ASC, %2 ASC")
        .arg(dialect.textOrder(QStringLiteral("(SELECT DEPARTMAN FROM URUNLER WHERE URUNLER.ID=H.URUNID)")),
             dialect.textOrder(QStringLiteral("(SELECT ADI FROM URUNLER WHERE URUNLER.ID=H.URUNID)")));
}

// The query starts from the lines, so an order without lines gives no rows: the sheet then has its
// ID but an empty branch name, number and date as well.
OrderSheet LoadOrderSheet(const db::Connection& connection, int orderId)
{
    db::Query sipfis(connection, OrderSheetSql(connection.dialect()));
    sipfis.setParam(QStringLiteral("ID"), orderId);
    sipfis.open();
    OrderSheet sheet;
    sheet.orderId = orderId;
    for (int row = 0; row < sipfis.recordCount(); ++row) {
        sipfis.setCurrentRow(row);
        // The header values are the same on each row of the order, so the first row is enough.
        if (row == 0) {
            sheet.branchName = sipfis.text(QStringLiteral("SUBEADI"));
            sheet.savedBy = sipfis.text(QStringLiteral("KAYDEDEN"));
            sheet.orderNumber = sipfis.text(QStringLiteral("SIPARISNO"));
            sheet.date = sipfis.dateTime(QStringLiteral("TARIH"));
        }
        OrderSheetLine line;
        line.department = sipfis.text(QStringLiteral("DEPARTMAN"));
        line.productName = sipfis.text(QStringLiteral("URUNADI"));
        line.unit = sipfis.text(QStringLiteral("BIRIM"));
        line.quantity = sipfis.number(QStringLiteral("MIKTAR"));
        line.supplier = sipfis.text(QStringLiteral("UNVAN"));
        sheet.lines.append(line);
    }
    return sheet;
}

QVector<SheetPage> PaginateOrderSheet(const OrderSheet& sheet, double printableHeight)
{
    // One entry per line, in line order, so that a row number coming back from the pagination is
    // also an index into sheet.lines.
    QStringList departments;
    departments.reserve(sheet.lines.size());
    for (const OrderSheetLine& line : sheet.lines)
        departments << line.department;
    output::GroupedLayout layout;
    // The body starts below the page header, so the band tops that come back already count from
    // the top of the printable area and are used without an offset.
    layout.bodyTop = pageHeaderHeight;
    layout.bodyBottom = printableHeight;
    layout.groupHeaderHeight = groupHeaderHeight;
    layout.detailHeight = detailHeight;
    layout.repeatHeaderAfterBreak = true;
    QVector<SheetPage> pages;
    for (const output::GroupedPage& body : output::PaginateGroups(departments, layout)) {
        // The page header goes first, at the top of the page. Its line is -1 because it belongs to
        // no line, so it must not be used as an index.
        SheetPage page{SheetBand{SheetBand::PageHeader, 0, -1}};
        for (const output::GroupedBand& band : body)
            page.append(SheetBand{band.kind == output::GroupedBand::Kind::GroupHeader ? SheetBand::GroupHeader
                                                                                      : SheetBand::Detail,
                                  band.top, band.row});
        pages.append(page);
    }
    return pages;
}

void SetUpSheetPage(QPagedPaintDevice& device)
{
    output::SetUpA4Page(device);
}

bool RenderOrderSheet(QPagedPaintDevice& device, const OrderSheet& sheet)
{
    output::MmPainter mm(device);
    if (!mm.isActive())
        return false;
    // The height is taken from the device being painted, so the page breaks follow the paper and
    // margins set on it.
    const QVector<SheetPage> pages = PaginateOrderSheet(sheet, mm.areaHeight());
    for (qsizetype p = 0; p < pages.size(); ++p) {
        // The painter already stands on the first page; a new one is asked for only from the
        // second on, otherwise the output would begin with a blank sheet.
        if (p > 0 && !mm.newPage())
            return false;
        for (const SheetBand& band : pages[p]) {
            // Set again for each band, so that none depends on the pen left by the one drawn
            // before.
            mm.painter().setPen(Qt::black);
            switch (band.kind) {
            case SheetBand::PageHeader:
                drawPageHeader(mm, sheet, band.top);
                break;
            case SheetBand::GroupHeader:
                // band.line is a line of the group, so its department is the group's title.
                drawGroupHeader(mm, sheet.lines[band.line].department, band.top);
                break;
            case SheetBand::Detail:
                drawDetail(mm, sheet.lines[band.line], band.top);
                break;
            }
        }
    }
    // Finishing the output can fail too, so its result counts as the result of the whole
    // rendering.
    return mm.end();
}

QByteArray OrderSheetPdf(const OrderSheet& sheet)
{
    return output::PdfDocument(sheet.orderNumber, [&sheet](QPdfWriter& writer) {
        // Must come before RenderOrderSheet, which reads the page height as soon as its painter
        // has started.
        SetUpSheetPage(writer);
        return RenderOrderSheet(writer, sheet);
    });
}

QByteArray OrderSheetXls(const OrderSheet& sheet)
{
    output::XlsWriter xls(QStringLiteral("Sipariş"));
    const QStringList titles = {QStringLiteral("Şube"),  QStringLiteral("Kaydeden"),   QStringLiteral("Sipariş No"),
                                QStringLiteral("Tarih"), QStringLiteral("Ürün Grubu"), QStringLiteral("Ürün Adı"),
                                QStringLiteral("Birim"), QStringLiteral("Miktar"),     QStringLiteral("Tedarikçi")};
    // Matches `titles` entry by entry, nine of each; a new column needs an entry in both and a
    // cell in the loop below.
    const double widths[] = {20, 14, 24, 11, 20, 36, 8, 12, 36};
    for (int c = 0; c < titles.size(); ++c) {
        xls.setText(0, c, titles[c], true);
        xls.setColumnWidth(c, widths[c]);
    }
    // Leaves the cell unwritten when there is no text, for example for a line without a supplier.
    auto text = [&xls](int row, int column, const QString& value) {
        if (!value.isEmpty())
            xls.setText(row, column, value);
    };
    // Row 0 holds the titles. The order's header values are repeated on each row, so a row keeps
    // its meaning when the table is sorted or filtered.
    int row = 1;
    for (const OrderSheetLine& line : sheet.lines) {
        text(row, 0, sheet.branchName);
        text(row, 1, sheet.savedBy);
        text(row, 2, sheet.orderNumber);
        xls.setDate(row, 3, sheet.date);
        text(row, 4, line.department);
        text(row, 5, line.productName);
        text(row, 6, line.unit);
        // Written as a number and not as text, so the spreadsheet can calculate with it; the
        // format only sets the decimals shown.
        xls.setNumber(row, 7, line.quantity, output::XlsWriter::NumberFormat::TwoDecimals);
        text(row, 8, line.supplier);
        ++row;
    }
    return xls.toXls();
}

} // namespace vt::orders
