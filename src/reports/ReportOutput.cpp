/*
 * Lays a ReportTable out on paged A4 output and draws it, with an optional chart image on a page
 * of its own. Column widths are first measured from the text in millimetres; that natural total
 * picks portrait or landscape, and is then fitted to the width the page really has. Both steps
 * start from the same paper copy of the table, without the columns marked off paper. The
 * orientation has to be set before drawing starts, because the drawing takes its area from the
 * device. A page that can't be started ends the drawing with false.
 */
#include "reports/ReportOutput.h"

#include "output/Fonts.h"
#include "output/Page.h"
#include "output/PdfDocument.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

namespace vt::reports {

namespace {

// Millimetres, like every x, y, width and height here until MmPainter turns them into device
// units.
constexpr double titleHeight = 8.0;
constexpr double criteriaLineHeight = 4.5;
constexpr double columnBarHeight = 6.35;
constexpr double detailHeight = 6.35;
constexpr double cellPadding = 1.0;

using output::PageFont;

// Decides both the alignment and who gives way on a narrow page: dates count as text, so they
// stand left and shrink with the text columns.
bool isNumeric(ColumnType type)
{
    return type != ColumnType::Text && type != ColumnType::Date;
}

// Natural widths in millimetres: the widest of caption, cells and total, at 9 pt.
QVector<double> naturalWidths(const ReportTable& table)
{
    const QFontMetricsF plain(PageFont(9));
    const QFontMetricsF bold(PageFont(9, true));
    const double mmPerPoint = 25.4 / 72.0;
    // Metrics without a device count in pixels of fontDpi, so this comes down to 25.4 / fontDpi:
    // at 96 dpi a text 100 px wide takes about 26.5 mm.
    const double scale = mmPerPoint * 72.0 / plain.fontDpi();
    QVector<double> widths;
    for (int c = 0; c < table.columns.size(); ++c) {
        double w = bold.horizontalAdvance(table.columns[c].caption);
        // Only the first 500 rows are measured, which bounds the work on long tables; a wider text
        // further down is shrunk or elided by cellText.
        for (int r = 0; r < table.rows.size() && r < 500; ++r)
            w = std::max(w, plain.horizontalAdvance(table.cellText(r, c)));
        // A total wider than its column (the totals of several units) goes under the table.
        if (!table.footer.value(table.columns[c].field).contains(QLatin1Char(';')))
            w = std::max(w, bold.horizontalAdvance(table.footer.value(table.columns[c].field)));
        widths << w * scale + 2 * cellPadding;
    }
    return widths;
}

double totalOf(const QVector<double>& v)
{
    double t = 0;
    for (double x : v)
        t += x;
    return t;
}

// The table as paper shows it: without the columns kept for the grid and the .xls.
ReportTable paperTable(const ReportTable& table)
{
    ReportTable paper = table;
    // From the last column to the first, so that a removal doesn't shift the indexes still to be
    // visited. The footer entry goes first, while the column's field can still be read.
    for (int c = int(paper.columns.size()) - 1; c >= 0; --c) {
        if (paper.columns[c].onPaper)
            continue;
        paper.footer.remove(paper.columns[c].field);
        paper.columns.removeAt(c);
        for (auto& row : paper.rows)
            if (c < row.size())
                row.removeAt(c);
    }
    return paper;
}

// The widths returned add up to `available`: wider tables are narrowed, narrower ones stretched to
// the full page. Without columns the total is 0 and nothing is divided.
QVector<double> fittedWidths(const ReportTable& table, double available)
{
    QVector<double> widths = naturalWidths(table);
    const double total = totalOf(widths);
    if (total > available && total > 0) {
        // Text columns give way first; numbers keep their width where they can.
        double textTotal = 0, numberTotal = 0;
        for (int c = 0; c < widths.size(); ++c)
            (isNumeric(table.columns[c].type) ? numberTotal : textTotal) += widths[c];
        const double excess = total - available;
        // Text columns absorb the whole excess only if they keep more than 10 mm each on average.
        // With 150 mm of text in two columns, 60 mm of numbers and 180 mm available, the excess is
        // 30; 150 > 30 + 20, so text shrinks by 120 / 150 = 0.8. Otherwise all columns shrink
        // alike.
        if (textTotal
            > excess + 10 * std::count_if(table.columns.begin(), table.columns.end(), [](const ReportColumn& c) {
                           return !isNumeric(c.type);
                       })) {
            const double f = (textTotal - excess) / textTotal;
            for (int c = 0; c < widths.size(); ++c)
                if (!isNumeric(table.columns[c].type))
                    widths[c] *= f;
        } else {
            for (double& w : widths)
                w *= available / total;
        }
    } else if (total > 0) {
        for (double& w : widths)
            w *= available / total;
    }
    return widths;
}

// A cell's text: a text too wide for its cell is set smaller, down to a size
// still read on paper; what is still too wide loses its middle, so that both
// ends stay ("BEŞİ…ŞUBESİ", "SEB…(KG)"): two columns of one department, or two
// branches of one district, never read the same.
void cellText(output::MmPainter& mm, const QFont& font, double x, double y, double w, double h, const QString& s,
              Qt::Alignment align)
{
    QPainter& p = mm.painter();
    const QRectF r = mm.rect(x + cellPadding, y, w - 2 * cellPadding, h);
    QFont used = font;
    constexpr double smallest = 6.5;
    // Measured against the painter's device, whose resolution the cell's rectangle uses too. A 9
    // pt text goes down by half points to 6.5 at the least.
    while (QFontMetricsF(used, p.device()).horizontalAdvance(s) > r.width() && used.pointSizeF() > smallest)
        used.setPointSizeF(qMax(smallest, used.pointSizeF() - 0.5));
    p.setFont(used);
    const QString shown = QFontMetricsF(used, p.device()).elidedText(s, Qt::ElideMiddle, r.width());
    p.drawText(r, int(align | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
}

} // namespace

void SetUpReportPage(QPagedPaintDevice& device, const ReportTable& table)
{
    // Judged on the paper columns alone, so that a breakdown kept for the grid doesn't turn the
    // page.
    const bool landscape = totalOf(naturalWidths(paperTable(table))) > output::printableWidth;
    output::SetUpA4Page(device, landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

bool RenderReport(QPagedPaintDevice& device, const ReportTable& whole, const QImage& chart)
{
    const ReportTable table = paperTable(whole);
    output::MmPainter mm(device);
    if (!mm.isActive())
        return false;
    QPainter& painter = mm.painter();
    const double pageWidth = mm.areaWidth();
    const double pageHeight = mm.areaHeight();
    const QVector<double> widths = fittedWidths(table, pageWidth);
    QVector<double> left;
    double x = 0;
    for (double w : widths) {
        left << x;
        x += w;
    }
    const QFont plain = PageFont(9);
    const QFont bold = PageFont(9, true);
    const QFont heading = PageFont(9, true, true);
    auto alignOf = [&](int c) { return isNumeric(table.columns[c].type) ? Qt::AlignRight : Qt::AlignLeft; };

    double y = 0;
    // Starts `y` afresh below the heading, so it must follow every new page before anything else
    // is placed.
    auto pageHeader = [&](bool columns) {
        painter.setPen(Qt::black);
        cellText(mm, PageFont(14, true, true), 0, 0, pageWidth, titleHeight, table.title, Qt::AlignHCenter);
        y = titleHeight;
        for (const QString& line : table.criteria) {
            cellText(mm, PageFont(10), 0, y, pageWidth, criteriaLineHeight, line, Qt::AlignLeft);
            y += criteriaLineHeight;
        }
        y += 1.5;
        if (!columns)
            return;
        // The bar of the order sheet's group header, carrying the column titles.
        mm.headerBar(0, y, x, columnBarHeight);
        for (int c = 0; c < table.columns.size(); ++c)
            cellText(mm, heading, left[c], y, widths[c], columnBarHeight, table.columns[c].caption, alignOf(c));
        y += columnBarHeight;
    };
    pageHeader(true);
    QStringList spelledOut; // totals too wide for their column, in full under the table
    // One turn more than there are rows: the last draws the totals, under the same page-break
    // check, and an empty table still gets that row.
    for (int r = 0; r <= table.rows.size(); ++r) {
        // The small tolerance keeps rounding in the summed heights from pushing a row that just
        // fits onto the next page.
        if (y + detailHeight > pageHeight + 1e-6) {
            if (!mm.newPage())
                return false;
            pageHeader(true);
        }
        mm.frame(0, y, x, detailHeight);
        for (int c = 0; c < table.columns.size(); ++c) {
            if (r < table.rows.size()) {
                cellText(mm, plain, left[c], y, widths[c], detailHeight, table.cellText(r, c), alignOf(c));
                continue;
            }
            const QString total = table.footer.value(table.columns[c].field);
            const double room = (widths[c] - 2 * cellPadding) * mm.unitsPerMmX();
            // A field without a total gives an empty text, which fits and leaves the cell blank.
            if (QFontMetricsF(bold, painter.device()).horizontalAdvance(total) <= room) {
                cellText(mm, bold, left[c], y, widths[c], detailHeight, total, alignOf(c));
            } else {
                cellText(mm, bold, left[c], y, widths[c], detailHeight, QStringLiteral("*"), alignOf(c));
                spelledOut << QStringLiteral("* %1: %2").arg(table.columns[c].caption, total);
            }
        }
        y += detailHeight;
    }
    // Lines under the table; one going over the page's foot starts a page with the header alone.
    auto linesUnderTable = [&](const QFont& font, const QStringList& lines) {
        for (const QString& line : lines) {
            if (y + criteriaLineHeight > pageHeight + 1e-6) {
                if (!mm.newPage())
                    return false;
                pageHeader(false);
            }
            cellText(mm, font, 0, y + 1, pageWidth, criteriaLineHeight, line, Qt::AlignLeft);
            y += criteriaLineHeight;
        }
        return true;
    };
    if (!linesUnderTable(bold, spelledOut))
        return false;
    y += table.paperNotes.isEmpty() ? 0 : 2;
    if (!linesUnderTable(plain, table.paperNotes))
        return false;
    if (!chart.isNull()) {
        if (!mm.newPage())
            return false;
        pageHeader(false);
        const QRectF area = mm.rect(0, y + 2, pageWidth, pageHeight - y - 2);
        QSizeF size = chart.size();
        // Fills the area in one direction and keeps the proportions: 1200 x 600 in an area of 1000
        // x 900 becomes 1000 x 500, set at the top left.
        size.scale(area.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRectF(area.topLeft(), size), chart);
    }
    return mm.end();
}

QByteArray ReportPdf(const ReportTable& table, const QImage& chart)
{
    return output::PdfDocument(table.title, [&](QPdfWriter& writer) {
        SetUpReportPage(writer, table);
        return RenderReport(writer, table, chart);
    });
}

} // namespace vt::reports
