#include "reports/ReportOutput.h"

#include "orders/OrderSheet.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

namespace vt::reports {

namespace {

constexpr double pageMargin = 6.35;
constexpr double titleHeight = 8.0;
constexpr double criteriaLineHeight = 4.5;
constexpr double columnBarHeight = 6.35;
constexpr double detailHeight = 6.35;
constexpr double cellPadding = 1.0;

// The order sheet's report font, so both kinds of pages look alike.
QFont reportFont(double points, bool bold = false, bool underline = false)
{
    return orders::ReportFont(points, bold, underline);
}

bool isNumeric(ColumnType type)
{
    return type != ColumnType::Text && type != ColumnType::Date;
}

// Natural widths in millimetres: the widest of caption, cells and total, at 9 pt.
QVector<double> naturalWidths(const ReportTable& table)
{
    const QFontMetricsF plain(reportFont(9));
    const QFontMetricsF bold(reportFont(9, true));
    const double mmPerPoint = 25.4 / 72.0;
    const double scale = mmPerPoint * 72.0 / plain.fontDpi();
    QVector<double> widths;
    for (int c = 0; c < table.columns.size(); ++c) {
        double w = bold.horizontalAdvance(table.columns[c].caption);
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

const double portraitWidth = 210.0 - 2 * pageMargin;

// The table as paper shows it: without the columns kept for the grid and the .xls.
ReportTable paperTable(const ReportTable& table)
{
    ReportTable paper = table;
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
        if (textTotal > excess + 10 * std::count_if(table.columns.begin(), table.columns.end(),
                                                    [](const ReportColumn& c) { return !isNumeric(c.type); })) {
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

class Painter {
public:
    Painter(QPainter& painter, const QPaintDevice& device)
        : p(painter), sx(device.logicalDpiX() / 25.4), sy(device.logicalDpiY() / 25.4)
    {
    }
    QRectF rect(double x, double y, double w, double h) const { return QRectF(x * sx, y * sy, w * sx, h * sy); }
    // A text too wide for its cell is set smaller, down to a size still read
    // on paper; what is still too wide loses its middle, so that both ends
    // stay ("BEŞİ…ŞUBESİ", "SEB…(KG)"): two columns of one department, or two
    // branches of one district, never read the same.
    void text(const QFont& font, double x, double y, double w, double h, const QString& s, Qt::Alignment align)
    {
        const QRectF r = rect(x + cellPadding, y, w - 2 * cellPadding, h);
        QFont used = font;
        constexpr double smallest = 6.5;
        while (QFontMetricsF(used, p.device()).horizontalAdvance(s) > r.width() && used.pointSizeF() > smallest)
            used.setPointSizeF(qMax(smallest, used.pointSizeF() - 0.5));
        p.setFont(used);
        const QString shown = QFontMetricsF(used, p.device()).elidedText(s, Qt::ElideMiddle, r.width());
        p.drawText(r, int(align | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
    }
    QPainter& p;
    double sx, sy;
};

} // namespace

void SetUpReportPage(QPagedPaintDevice& device, const ReportTable& table)
{
    const bool landscape = totalOf(naturalWidths(paperTable(table))) > portraitWidth;
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                     landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(pageMargin, pageMargin, pageMargin, pageMargin),
                                     QPageLayout::Millimeter));
}

bool RenderReport(QPagedPaintDevice& device, const ReportTable& whole, const QImage& chart)
{
    const ReportTable table = paperTable(whole);
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    Painter mm(painter, device);
    const double pageWidth = device.width() / mm.sx;
    const double pageHeight = device.height() / mm.sy;
    const QVector<double> widths = fittedWidths(table, pageWidth);
    QVector<double> left;
    double x = 0;
    for (double w : widths) {
        left << x;
        x += w;
    }
    const QFont plain = reportFont(9);
    const QFont bold = reportFont(9, true);
    const QFont heading = reportFont(9, true, true);
    auto alignOf = [&](int c) { return isNumeric(table.columns[c].type) ? Qt::AlignRight : Qt::AlignLeft; };

    double y = 0;
    auto pageHeader = [&](bool columns) {
        painter.setPen(Qt::black);
        mm.text(reportFont(14, true, true), 0, 0, pageWidth, titleHeight, table.title, Qt::AlignHCenter);
        y = titleHeight;
        for (const QString& line : table.criteria) {
            mm.text(reportFont(10), 0, y, pageWidth, criteriaLineHeight, line, Qt::AlignLeft);
            y += criteriaLineHeight;
        }
        y += 1.5;
        if (!columns)
            return;
        // The bar of the order sheet's group header, carrying the column titles.
        painter.fillRect(mm.rect(0, y, x, columnBarHeight), QColor(0xD7, 0xE4, 0xF2));
        for (int c = 0; c < table.columns.size(); ++c)
            mm.text(heading, left[c], y, widths[c], columnBarHeight, table.columns[c].caption, alignOf(c));
        y += columnBarHeight;
    };
    auto frame = [&](double top) {
        QPen pen(Qt::black);
        pen.setWidthF(0.2 * mm.sx);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(mm.rect(0, top, x, detailHeight));
        painter.setPen(Qt::black);
    };
    pageHeader(true);
    QStringList spelledOut; // totals too wide for their column, in full under the table
    for (int r = 0; r <= table.rows.size(); ++r) {
        if (y + detailHeight > pageHeight + 1e-6) {
            if (!device.newPage())
                return false;
            pageHeader(true);
        }
        frame(y);
        for (int c = 0; c < table.columns.size(); ++c) {
            if (r < table.rows.size()) {
                mm.text(plain, left[c], y, widths[c], detailHeight, table.cellText(r, c), alignOf(c));
                continue;
            }
            const QString total = table.footer.value(table.columns[c].field);
            const double room = (widths[c] - 2 * cellPadding) * mm.sx;
            if (QFontMetricsF(bold, painter.device()).horizontalAdvance(total) <= room) {
                mm.text(bold, left[c], y, widths[c], detailHeight, total, alignOf(c));
            } else {
                mm.text(bold, left[c], y, widths[c], detailHeight, QStringLiteral("*"), alignOf(c));
                spelledOut << QStringLiteral("* %1: %2").arg(table.columns[c].caption, total);
            }
        }
        y += detailHeight;
    }
    for (const QString& line : spelledOut) {
        if (y + criteriaLineHeight > pageHeight + 1e-6) {
            if (!device.newPage())
                return false;
            pageHeader(false);
        }
        mm.text(bold, 0, y + 1, pageWidth, criteriaLineHeight, line, Qt::AlignLeft);
        y += criteriaLineHeight;
    }
    y += table.paperNotes.isEmpty() ? 0 : 2;
    for (const QString& line : table.paperNotes) {
        if (y + criteriaLineHeight > pageHeight + 1e-6) {
            if (!device.newPage())
                return false;
            pageHeader(false);
        }
        mm.text(plain, 0, y + 1, pageWidth, criteriaLineHeight, line, Qt::AlignLeft);
        y += criteriaLineHeight;
    }
    if (!chart.isNull()) {
        if (!device.newPage())
            return false;
        pageHeader(false);
        const QRectF area = mm.rect(0, y + 2, pageWidth, pageHeight - y - 2);
        QSizeF size = chart.size();
        size.scale(area.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRectF(area.topLeft(), size), chart);
    }
    return painter.end();
}

QByteArray ReportPdf(const ReportTable& table, const QImage& chart)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Velmora Tedarik"));
        writer.setTitle(table.title);
        writer.setResolution(600);
        SetUpReportPage(writer, table);
        if (!RenderReport(writer, table, chart))
            return {};
    }
    return buffer.data();
}

} // namespace vt::reports
