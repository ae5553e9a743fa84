#include "dispatch/MailReport.h"

#include "db/DateText.h"
#include "db/RowSet.h"
#include "output/Fonts.h"
#include "output/OutputFile.h"
#include "output/PdfDocument.h"
#include "output/QuantityText.h"
#include "ui/Pictures.h"

#include <QImage>
#include <QPdfWriter>

#include <algorithm>

namespace vt::dispatch {

using namespace mailreport;

namespace {

// Header band items (left, top, width, height).
constexpr QRectF logoBox{0, 0, 86.254, 74.348};
constexpr QRectF dateLabelBox{165.365, 69.321, 10.319, 4.763};
constexpr QRectF dateBox{175.948, 69.321, 21.167, 5.027};
// Group header items, relative to the band.
constexpr QRectF subeLabelBox{0, 0.264, 16.404, groupHeaderHeight - 0.264};
constexpr QRectF subeBox{17.198, 0.264, 127.0, groupHeaderHeight - 0.264};
// Detail items, relative to the band.
constexpr QRectF urunBox{7.408, 0.529, 81.756, 4.763};
constexpr QRectF miktarBox{88.900, 0.529, 22.490, 4.763};
constexpr QRectF birimBox{111.919, 0.529, 68.792, 4.763};

constexpr double fontPoints = 12;

bool paintMailReport(QPdfWriter& writer, const QVector<MailReportRow>& rows, const QDate& date,
                     const QVector<ChangeRow>& changes)
{
    output::SetUpA4Page(writer);
    output::MmPainter mm(writer);
    if (!mm.isActive())
        return false;

    const QImage logo = pictureImage(QStringLiteral("logo"));
    const QFont regular = output::PageFont(fontPoints);
    const QFont bold = output::PageFont(fontPoints, true);
    const QFont heading = output::PageFont(fontPoints, true, true);
    const QString day = dateText(date);

    const QVector<MailReportPage> pages = layoutMailReport(rows);
    if (pages.isEmpty() && !changes.isEmpty()) {
        mm.picture(logoBox, logo);
        mm.text(bold, dateLabelBox, QStringLiteral("Tarih"));
        mm.text(bold, dateBox, day);
    }
    double bodyEnd = 0; // below the last band of the last page
    for (qsizetype p = 0; p < pages.size(); ++p) {
        bodyEnd = 0;
        if (p > 0 && !mm.newPage())
            return false;
        mm.picture(logoBox, logo);
        mm.text(bold, dateLabelBox, QStringLiteral("Tarih"));
        mm.text(bold, dateBox, day);
        for (const MailReportBand& band : pages.at(p)) {
            const double top = headerHeight + band.top;
            const MailReportRow& row = rows.at(band.row);
            if (band.kind == MailReportBand::Kind::GroupHeader) {
                mm.text(heading, subeLabelBox.translated(0, top), QStringLiteral("ŞUBE :"));
                mm.text(heading, subeBox.translated(0, top), row.sube);
            } else {
                mm.text(regular, urunBox.translated(0, top), row.urun);
                mm.text(regular, miktarBox.translated(0, top), output::SupplierQuantityText(row.miktar),
                        Qt::AlignRight);
                mm.text(regular, birimBox.translated(0, top), row.birim);
            }
            bodyEnd = std::max(
                bodyEnd,
                band.top + (band.kind == MailReportBand::Kind::GroupHeader ? groupHeaderHeight : detailHeight));
        }
    }
    if (!PaintChangeSection(mm, changes, headerHeight + bodyEnd, 0, output::printableHeight))
        return false;
    return mm.end();
}

} // namespace

QVector<MailReportPage> layoutMailReport(const QVector<MailReportRow>& rows)
{
    QStringList branches;
    branches.reserve(rows.size());
    for (const MailReportRow& row : rows)
        branches << row.sube;
    output::GroupedLayout layout;
    layout.bodyBottom = bodyHeight;
    layout.groupHeaderHeight = groupHeaderHeight;
    layout.detailHeight = detailHeight;
    return output::PaginateGroups(branches, layout);
}

QVector<MailReportRow> mailReportRows(const db::RowSet& dxMail)
{
    const int sube = dxMail.fieldIndex(QStringLiteral("SUBE"));
    const int urun = dxMail.fieldIndex(QStringLiteral("URUN"));
    const int miktar = dxMail.fieldIndex(QStringLiteral("MIKTAR"));
    const int birim = dxMail.fieldIndex(QStringLiteral("BIRIM"));
    QVector<MailReportRow> rows;
    rows.reserve(dxMail.recordCount());
    for (int r = 0; r < dxMail.recordCount(); ++r) {
        const auto& row = dxMail.rowAt(r);
        auto at = [&](int column) { return column >= 0 ? row.value(column) : QVariant(); };
        rows.append({at(sube).toString(), at(urun).toString(), at(miktar).toDouble(), at(birim).toString()});
    }
    return rows;
}

void renderMailReport(const QVector<MailReportRow>& rows, const QString& pdfPath, const QDate& date,
                      const QVector<ChangeRow>& changes)
{
    const QByteArray pdf = output::PdfDocument(
        QString(), [&](QPdfWriter& writer) { return paintMailReport(writer, rows, date, changes); });
    const QByteArray withAuthor = pdf.isEmpty() ? QByteArray() : output::WithPdfAuthor(pdf, QStringLiteral("Velmora"));
    if (withAuthor.isEmpty() || !output::WriteFileReplacing(pdfPath, withAuthor))
        throw MailReportError(QStringLiteral("PDF dosyası yazılamadı: %1").arg(pdfPath));
}

} // namespace vt::dispatch
