#include "dispatch/MailReport.h"

#include "db/DateText.h"
#include "db/RowSet.h"
#include "ui/Pictures.h"

#include <QFile>
#include <QFont>
#include <QImage>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>

#include <algorithm>

namespace vt::dispatch {

using namespace mailreport;

namespace {

constexpr double epsilon = 1e-9;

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

// The logo is drawn at its own size as a screen picture (96 pixels an inch).
constexpr double logoPixelsPerInch = 96.0;

class MmPainter {
public:
    MmPainter(QPainter& painter, int dpi) : m_painter(painter), m_scale(dpi / 25.4) {}

    QRectF rect(const QRectF& mm, double dy = 0) const
    {
        return QRectF(mm.x() * m_scale, (mm.y() + dy) * m_scale, mm.width() * m_scale,
                      mm.height() * m_scale);
    }

    void text(const QRectF& mm, double dy, const QString& text, const QFont& font,
              Qt::Alignment align = Qt::AlignLeft)
    {
        const QRectF r = rect(mm, dy);
        m_painter.save();
        m_painter.setClipRect(r);
        m_painter.setFont(font);
        m_painter.drawText(r, int(align | Qt::AlignTop | Qt::TextSingleLine), text);
        m_painter.restore();
    }

    void image(const QRectF& box, const QImage& image)
    {
        if (image.isNull())
            return;
        double w = image.width() * 25.4 / logoPixelsPerInch;
        double h = image.height() * 25.4 / logoPixelsPerInch;
        // Never stretched; only a picture larger than its box is scaled down to fit.
        const double fit = std::min({1.0, box.width() / w, box.height() / h});
        w *= fit;
        h *= fit;
        const QRectF target(box.x() + (box.width() - w) / 2, box.y() + (box.height() - h) / 2, w, h);
        m_painter.drawImage(rect(target), image);
    }

private:
    QPainter& m_painter;
    double m_scale;
};

QFont reportFont(bool bold, bool underline)
{
    QFont font;
    // Liberation Sans has Arial's metrics where Arial itself is not installed.
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(12);
    font.setBold(bold);
    font.setUnderline(underline);
    return font;
}

// QPdfWriter has no author field: add one to the document information by an
// incremental update (a new information object and a cross-reference section
// appended to the file).
bool addPdfAuthor(const QString& path, const QString& author)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const QByteArray pdf = file.readAll();
    const qsizetype trailerAt = pdf.lastIndexOf("trailer");
    const qsizetype startxrefAt = pdf.lastIndexOf("startxref");
    if (trailerAt < 0 || startxrefAt < trailerAt)
        return false;
    const QByteArray trailer = pdf.mid(trailerAt, startxrefAt - trailerAt);
    static const QRegularExpression sizeRe(QStringLiteral("/Size\\s+(\\d+)"));
    static const QRegularExpression rootRe(QStringLiteral("/Root\\s+(\\d+\\s+\\d+\\s+R)"));
    static const QRegularExpression infoRe(QStringLiteral("/Info\\s+(\\d+)\\s+0\\s+R"));
    static const QRegularExpression xrefRe(QStringLiteral("startxref\\s+(\\d+)"));
    const QString trailerText = QString::fromLatin1(trailer);
    const auto size = sizeRe.match(trailerText);
    const auto root = rootRe.match(trailerText);
    const auto xref = xrefRe.match(QString::fromLatin1(pdf.mid(startxrefAt)));
    if (!size.hasMatch() || !root.hasMatch() || !xref.hasMatch())
        return false;

    // Keep the entries of the old information dictionary (title, creator, dates).
    QByteArray entries;
    const auto info = infoRe.match(trailerText);
    if (info.hasMatch()) {
        const QByteArray head = info.captured(1).toLatin1() + " 0 obj";
        const qsizetype objAt = pdf.lastIndexOf(QByteArray("\n" + head));
        if (objAt >= 0) {
            const qsizetype open = pdf.indexOf("<<", objAt);
            const qsizetype close = pdf.indexOf(">>\nendobj", objAt);
            if (open >= 0 && close > open)
                entries = pdf.mid(open + 2, close - open - 2);
        }
    }

    // A UTF-16BE text string with its byte-order mark, written in hex.
    QByteArray authorHex = "<FEFF";
    for (const QChar c : author)
        authorHex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    authorHex += ">";

    const int number = size.captured(1).toInt();
    QByteArray update = "\n";
    const qsizetype objOffset = pdf.size() + update.size();
    update += QByteArray::number(number) + " 0 obj\n<<" + entries + "\n/Author " + authorHex
        + "\n>>\nendobj\n";
    const qsizetype xrefOffset = pdf.size() + update.size();
    update += "xref\n" + QByteArray::number(number) + " 1\n"
        + QByteArray::number(objOffset).rightJustified(10, '0') + " 00000 n \n";
    update += "trailer\n<<\n/Size " + QByteArray::number(number + 1) + "\n/Root "
        + root.captured(1).toLatin1() + "\n/Info " + QByteArray::number(number) + " 0 R\n/Prev "
        + xref.captured(1).toLatin1() + "\n>>\nstartxref\n" + QByteArray::number(xrefOffset)
        + "\n%%EOF\n";
    return file.seek(pdf.size()) && file.write(update) == update.size() && file.flush();
}

} // namespace

QVector<MailReportPage> layoutMailReport(const QVector<MailReportRow>& rows)
{
    QVector<MailReportPage> pages(1);
    double y = 0;
    auto newPage = [&] {
        pages.append(MailReportPage());
        y = 0;
    };
    const int n = int(rows.size());
    for (int i = 0; i < n;) {
        int end = i + 1;
        while (end < n && rows.at(end).sube == rows.at(i).sube)
            ++end;
        const double groupHeight = groupHeaderHeight + (end - i) * detailHeight;
        if (y > 0) {
            const bool fitsOnePage = groupHeight <= bodyHeight + epsilon;
            const double needed = fitsOnePage ? groupHeight : groupHeaderHeight + detailHeight;
            if (y + needed > bodyHeight + epsilon)
                newPage();
        }
        pages.last().append({MailReportBand::Kind::GroupHeader, i, y});
        y += groupHeaderHeight;
        for (int r = i; r < end; ++r) {
            if (y + detailHeight > bodyHeight + epsilon)
                newPage();
            pages.last().append({MailReportBand::Kind::Detail, r, y});
            y += detailHeight;
        }
        i = end;
    }
    return pages;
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
        rows.append({at(sube).toString(), at(urun).toString(), at(miktar).toDouble(),
                     at(birim).toString()});
    }
    return rows;
}

QString quantityText(double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', QLocale::FloatingPointShortest);
}

QString shortDateText(const QDate& date)
{
    return dateText(date);
}

void renderMailReport(const QVector<MailReportRow>& rows, const QString& pdfPath, const QDate& date)
{
    const auto pages = layoutMailReport(rows);
    {
        QPdfWriter writer(pdfPath);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(margin, margin, margin, margin),
                                         QPageLayout::Millimeter));
        writer.setResolution(600);
        writer.setCreator(QStringLiteral("Velmora Tedarik"));
        QPainter painter;
        if (!painter.begin(&writer))
            throw MailReportError(QStringLiteral("PDF dosyası yazılamadı: %1").arg(pdfPath));
        painter.setPen(Qt::black);
        painter.setBrush(Qt::NoBrush);
        MmPainter mm(painter, writer.resolution());

        const QImage logo = pictureImage(QStringLiteral("logo"));
        const QFont regular = reportFont(false, false);
        const QFont bold = reportFont(true, false);
        const QFont heading = reportFont(true, true);
        const QString dateText = shortDateText(date);

        for (qsizetype p = 0; p < pages.size(); ++p) {
            if (p > 0)
                writer.newPage();
            mm.image(logoBox, logo);
            mm.text(dateLabelBox, 0, QStringLiteral("Tarih"), bold);
            mm.text(dateBox, 0, dateText, bold);
            for (const auto& band : pages.at(p)) {
                const double top = headerHeight + band.top;
                const auto& row = rows.at(band.row);
                if (band.kind == MailReportBand::Kind::GroupHeader) {
                    mm.text(subeLabelBox, top, QStringLiteral("ŞUBE :"), heading);
                    mm.text(subeBox, top, row.sube, heading);
                } else {
                    mm.text(urunBox, top, row.urun, regular);
                    mm.text(miktarBox, top, quantityText(row.miktar), regular, Qt::AlignRight);
                    mm.text(birimBox, top, row.birim, regular);
                }
            }
        }
        if (!painter.end())
            throw MailReportError(QStringLiteral("PDF dosyası yazılamadı: %1").arg(pdfPath));
    }
    if (!addPdfAuthor(pdfPath, QStringLiteral("Velmora")))
        throw MailReportError(QStringLiteral("PDF dosyası yazılamadı: %1").arg(pdfPath));
}

} // namespace vt::dispatch
