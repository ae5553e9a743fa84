#include "orders/OrderSheet.h"

#include "db/DateText.h"
#include "db/Query.h"
#include "orders/XlsWriter.h"

#include <QBuffer>
#include <QDir>
#include <QFontDatabase>
#include <QLocale>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace vt::orders {

QFont ReportFont(double points, bool bold, bool underline)
{
    // Liberation Sans has Arial's metrics where Arial is not installed.
    static const QString family = QFontDatabase::hasFamily(QStringLiteral("Arial")) ? QStringLiteral("Arial")
                                                                                     : QStringLiteral("Liberation Sans");
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setUnderline(underline);
    font.setStyleStrategy(QFont::PreferOutline);
    return font;
}

namespace {

// Layout of the sheet in millimetres.
constexpr double pageMargin = 6.35;
constexpr double pageHeaderHeight = 14.817;
constexpr double groupHeaderHeight = 9.79;
constexpr double detailHeight = 6.35;
constexpr double epsilon = 1e-6;

QFont reportFont(double points, bool bold = false, bool underline = false)
{
    return ReportFont(points, bold, underline);
}

class MmPainter {
public:
    MmPainter(QPainter& painter, const QPaintDevice& device)
        : p(painter), sx(device.logicalDpiX() / 25.4), sy(device.logicalDpiY() / 25.4)
    {
    }

    QRectF rect(double x, double y, double w, double h) const { return QRectF(x * sx, y * sy, w * sx, h * sy); }

    // A label: its text clipped to the box, as a fixed-width report field shows it.
    void text(const QFont& font, double x, double y, double w, double h, const QString& s,
              Qt::Alignment align = Qt::AlignLeft, bool clip = true)
    {
        p.setFont(font);
        int flags = int(align | Qt::AlignTop) | Qt::TextSingleLine;
        if (!clip)
            flags |= Qt::TextDontClip;
        p.drawText(rect(x, y, w, h), flags, s);
    }

    QPainter& p;
    double sx, sy;
};

void drawPageHeader(MmPainter& mm, const OrderSheet& sheet, double top)
{
    mm.text(reportFont(14, true, true), 69.056, top + 1.852, 56.092, 6.35, sheet.branchName, Qt::AlignHCenter);
    const double row = top + 10.319;
    const QFont bold = reportFont(10, true);
    const QFont plain = reportFont(10);
    mm.text(bold, 0.529, row, 19.05, 4.233, QStringLiteral("Kaydeden :"), Qt::AlignLeft, false);
    mm.text(plain, 23.548, row, 47.361, 4.233, sheet.savedBy);
    mm.text(bold, 77.258, row, 19.315, 4.233, QStringLiteral("Sipariş No :"), Qt::AlignLeft, false);
    // The number may use the free space up to "Tarih :": a cut order number is no use on paper.
    mm.text(plain, 97.367, row, 156.369 - 97.367 - 1.0, 4.233, sheet.orderNumber);
    mm.text(bold, 156.369, row, 10.848, 4.233, QStringLiteral("Tarih :"), Qt::AlignLeft, false);
    mm.text(plain, 168.011, row, 29.104, 4.233,
            dateText(sheet.date.date()));
}

void drawGroupHeader(MmPainter& mm, const QString& department, double top)
{
    // The colour of inactive title-bar gradients on the workstations' desktop theme.
    mm.p.fillRect(mm.rect(0, top + 0.265, 197.113, 4.763), QColor(0xD7, 0xE4, 0xF2));
    const QFont title = reportFont(12, true);
    mm.text(title, 0, top + 0.265, 27.517, 4.763, QStringLiteral("Ürün Grubu :"), Qt::AlignLeft, false);
    mm.text(title, 28.31, top + 0.265, 125.413, 4.763, department);
    const double row = top + 5.821;
    const QFont column = reportFont(9, true, true);
    mm.text(column, 7.673, row, 55.563, 3.969, QStringLiteral("Ürün Adı"), Qt::AlignLeft, false);
    mm.text(column, 65.088, row, 15.346, 3.969, QStringLiteral("Birim"), Qt::AlignLeft, false);
    mm.text(column, 89.694, row, 9.525, 3.969, QStringLiteral("Miktar"), Qt::AlignHCenter, false);
    mm.text(column, 106.627, row, 88.106, 3.969, QStringLiteral("Tedarikçi"), Qt::AlignHCenter, false);
}

void drawDetail(MmPainter& mm, const OrderSheetLine& line, double top)
{
    QPen pen(Qt::black);
    pen.setWidthF(0.2 * mm.sx);
    mm.p.setPen(pen);
    mm.p.setBrush(Qt::NoBrush);
    mm.p.drawRect(mm.rect(3.175, top, 193.935, detailHeight));
    const QFont font = reportFont(9);
    const double row = top + 1.058;
    mm.text(font, 4.233, row, 59.002, 3.969, line.productName);
    mm.text(font, 65.088, row, 15.346, 3.969, line.unit);
    mm.text(font, 83.079, row, 22.754, 3.969, FormatSheetQuantity(line.quantity), Qt::AlignHCenter);
    mm.text(font, 109.802, row, 84.931, 3.969, line.supplier, Qt::AlignHCenter);
}

} // namespace

QString OrderSheetSql(const SqlDialect& dialect)
{
    return QStringLiteral(
        "SELECT *, (SELECT ADI FROM URUNLER WHERE URUNLER.ID=H.URUNID) AS URUNADI, "
        "(SELECT DEPARTMAN FROM URUNLER WHERE URUNLER.ID=H.URUNID) AS DEPARTMAN, "
        "(SELECT BIRIM FROM URUNLER WHERE URUNLER.ID=H.URUNID) AS BIRIM, "
        "(SELECT UNVAN FROM TEDARIKCI WHERE TEDARIKCI.ID=H.TED_ID) AS UNVAN, "
        "(SELECT SUBE FROM SUBELER WHERE SUBELER.ID=S.SUBEID) AS SUBEADI "
        "FROM SIPHAR H LEFT JOIN SIPARIS S ON S.ID=H.SIPARISID WHERE SIPARISID=:ID "
        "ORDER BY %1 ASC, %2 ASC")
        .arg(dialect.textOrder(QStringLiteral("(SELECT DEPARTMAN FROM URUNLER WHERE URUNLER.ID=H.URUNID)")),
             dialect.textOrder(QStringLiteral("(SELECT ADI FROM URUNLER WHERE URUNLER.ID=H.URUNID)")));
}

OrderSheet LoadOrderSheet(const db::Connection& connection, int orderId)
{
    db::Query sipfis(connection, OrderSheetSql(connection.dialect()));
    sipfis.setParam(QStringLiteral("ID"), orderId);
    sipfis.open();
    OrderSheet sheet;
    sheet.orderId = orderId;
    for (int row = 0; row < sipfis.recordCount(); ++row) {
        sipfis.setCurrentRow(row);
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

QString FormatSheetQuantity(double quantity)
{
    const QLocale locale;
    QString text = locale.toString(quantity, 'f', 2);
    // "#,0.00;-#,0.00" gives no sign to a value that rounds to zero.
    if (text.startsWith(locale.negativeSign()) && locale.toString(0.0, 'f', 2) == text.mid(locale.negativeSign().size()))
        text = text.mid(locale.negativeSign().size());
    return text;
}

QVector<SheetPage> PaginateOrderSheet(const OrderSheet& sheet, double printableHeight)
{
    QVector<SheetPage> pages;
    double y = 0;
    auto newPage = [&] {
        pages.append(SheetPage{SheetBand{SheetBand::PageHeader, 0, -1}});
        y = pageHeaderHeight;
    };
    auto fits = [&](double height) { return y + height <= printableHeight + epsilon; };
    newPage();

    const auto& lines = sheet.lines;
    for (int first = 0; first < lines.size();) {
        int end = first + 1;
        while (end < lines.size() && lines[end].department == lines[first].department)
            ++end;
        const double groupHeight = groupHeaderHeight + (end - first) * detailHeight;
        const bool pageHasGroups = pages.last().size() > 1;
        if (pageHasGroups && !fits(groupHeight)) {
            const bool fitsOnFreshPage = pageHeaderHeight + groupHeight <= printableHeight + epsilon;
            if (fitsOnFreshPage || !fits(groupHeaderHeight + detailHeight))
                newPage();
        }
        pages.last().append(SheetBand{SheetBand::GroupHeader, y, first});
        y += groupHeaderHeight;
        for (int i = first; i < end; ++i) {
            if (!fits(detailHeight)) {
                newPage();
                pages.last().append(SheetBand{SheetBand::GroupHeader, y, first});
                y += groupHeaderHeight;
            }
            pages.last().append(SheetBand{SheetBand::Detail, y, i});
            y += detailHeight;
        }
        first = end;
    }
    return pages;
}

void SetUpSheetPage(QPagedPaintDevice& device)
{
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(pageMargin, pageMargin, pageMargin, pageMargin),
                                     QPageLayout::Millimeter));
}

bool RenderOrderSheet(QPagedPaintDevice& device, const OrderSheet& sheet)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    MmPainter mm(painter, device);
    const double printableHeight = device.height() / mm.sy;
    const QVector<SheetPage> pages = PaginateOrderSheet(sheet, printableHeight);
    for (qsizetype p = 0; p < pages.size(); ++p) {
        if (p > 0 && !device.newPage())
            return false;
        for (const SheetBand& band : pages[p]) {
            painter.setPen(Qt::black);
            switch (band.kind) {
            case SheetBand::PageHeader:
                drawPageHeader(mm, sheet, band.top);
                break;
            case SheetBand::GroupHeader:
                drawGroupHeader(mm, sheet.lines[band.line].department, band.top);
                break;
            case SheetBand::Detail:
                drawDetail(mm, sheet.lines[band.line], band.top);
                break;
            }
        }
    }
    return painter.end();
}

QByteArray OrderSheetPdf(const OrderSheet& sheet)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Velmora Tedarik"));
        writer.setTitle(sheet.orderNumber);
        writer.setResolution(600);
        SetUpSheetPage(writer);
        if (!RenderOrderSheet(writer, sheet))
            return {};
    }
    return buffer.data();
}

QByteArray OrderSheetXls(const OrderSheet& sheet)
{
    XlsWriter xls(QStringLiteral("Sipariş"));
    const QStringList titles = {QStringLiteral("Şube"),       QStringLiteral("Kaydeden"), QStringLiteral("Sipariş No"),
                                QStringLiteral("Tarih"),      QStringLiteral("Ürün Grubu"), QStringLiteral("Ürün Adı"),
                                QStringLiteral("Birim"),      QStringLiteral("Miktar"),   QStringLiteral("Tedarikçi")};
    const double widths[] = {20, 14, 24, 11, 20, 36, 8, 12, 36};
    for (int c = 0; c < titles.size(); ++c) {
        xls.setText(0, c, titles[c], true);
        xls.setColumnWidth(c, widths[c]);
    }
    auto text = [&xls](int row, int column, const QString& value) {
        if (!value.isEmpty())
            xls.setText(row, column, value);
    };
    int row = 1;
    for (const OrderSheetLine& line : sheet.lines) {
        text(row, 0, sheet.branchName);
        text(row, 1, sheet.savedBy);
        text(row, 2, sheet.orderNumber);
        xls.setDate(row, 3, sheet.date);
        text(row, 4, line.department);
        text(row, 5, line.productName);
        text(row, 6, line.unit);
        xls.setNumber(row, 7, line.quantity, XlsWriter::NumberFormat::TwoDecimals);
        text(row, 8, line.supplier);
        ++row;
    }
    return xls.toXls();
}

QString WithExtension(const QString& chosenPath, const QString& extension)
{
    qsizetype slash = chosenPath.lastIndexOf(QLatin1Char('/'));
#ifdef Q_OS_WIN
    slash = std::max(slash, chosenPath.lastIndexOf(QLatin1Char('\\')));
#endif
    const QString folder = chosenPath.left(slash + 1);
    QString name = chosenPath.mid(slash + 1);
    name.remove(extension, Qt::CaseSensitive);
    return folder + name + extension;
}

bool WriteFileReplacing(const QString& path, const QByteArray& content, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (file.write(content) != content.size()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace vt::orders
