/*
 * Turns order rows into an A4 PDF. Rows are first split into pages of group and detail bands, then
 * painted at millimetre positions, and the bytes are written to the target file last. Band and
 * totals positions count from the top of the page body, so painting adds headerHeight to them.
 * Totals and page furniture are drawn only when a MailPageInfo is given, and the number of pages
 * is settled before painting because the furniture prints it. Painting functions report failure by
 * returning false; writeMailReport turns a failed result into MailReportError.
 */
#include "dispatch/MailReport.h"

#include "db/DateText.h"
#include "db/RowSet.h"
#include "output/Fonts.h"
#include "output/OutputFile.h"
#include "output/PdfDocument.h"
#include "output/QuantityText.h"
#include "ui/Pictures.h"

#include <QCollator>
#include <QImage>
#include <QLocale>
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

// The page furniture: the header band's right-hand part, beside the logo and
// above the date (labels, then values), and the page number at its top right.
constexpr double furnitureLeft = 92.0;
constexpr double furnitureLabelWidth = 32.0;
constexpr double furnitureValueLeft = furnitureLeft + furnitureLabelWidth;
constexpr double furnitureLineHeight = 6.0;
constexpr double furnitureTop = 8.0;
constexpr QRectF pageNumberBox{furnitureLeft, 0, output::printableWidth - furnitureLeft, 4.763};

// A total's row sits where a detail row does; its label in the product column.
constexpr double totalsGap = detailHeight;

// For example, 0.1 + 0.2 is held as 0.30000000000000004; scaled and rounded it becomes 300000,
// which divides back to 0.3.
QString totalText(double quantity)
{
    // Sums of decimals keep no binary noise: six places are more than any unit needs.
    return output::SupplierQuantityText(double(qRound64(quantity * 1e6)) / 1e6);
}

// With all five values present the lines start at 8, 14, 20, 26 and 32 mm, so the last one ends at
// 36.763, well above the date at 69.321.
void paintPageFurniture(output::MmPainter& mm, const MailPageInfo& page, int pageNumber, int pageCount)
{
    const QFont regular = output::PageFont(fontPoints);
    const QFont bold = output::PageFont(fontPoints, true);
    mm.text(regular, pageNumberBox, QStringLiteral("Sayfa %1 / %2").arg(pageNumber).arg(pageCount), Qt::AlignRight);
    const QList<std::pair<QString, QString>> items{
        {QStringLiteral("Tedarikçi:"), page.supplier},
        {QStringLiteral("Sipariş günü:"), page.day.isValid() ? dateText(page.day) : QString()},
        {QStringLiteral("Gönderim no:"), page.reference},
        {QStringLiteral("Gönderen:"), page.sender},
        {QStringLiteral("İletişim:"), page.contact},
    };
    double top = furnitureTop;
    for (const auto& [label, value] : items) {
        // The skip comes before `top` moves, so an empty value leaves no gap: without a reference
        // the sender is drawn at 20 mm instead of 26.
        if (value.isEmpty())
            continue;
        mm.text(bold, QRectF(furnitureLeft, top, furnitureLabelWidth, 4.763), label);
        // The supplier's value is picked out by its label, so this text has to stay the same as
        // the one in the list above.
        mm.text(label == QStringLiteral("Tedarikçi:") ? bold : regular,
                QRectF(furnitureValueLeft, top, output::printableWidth - furnitureValueLeft, 4.763), value);
        top += furnitureLineHeight;
    }
}

// Here `top` is a page position with the header height already added. The steps taken, one group
// header and then one detail row for each unit, have to add up to the height that placeTotals
// reserves.
void paintTotals(output::MmPainter& mm, const QVector<UnitTotal>& totals, double top)
{
    const QFont regular = output::PageFont(fontPoints);
    const QFont heading = output::PageFont(fontPoints, true, true);
    mm.text(heading, subeLabelBox.translated(0, top), QStringLiteral("TOPLAM (birime göre)"), Qt::AlignLeft, false);
    top += groupHeaderHeight;
    for (const UnitTotal& t : totals) {
        mm.text(regular, urunBox.translated(0, top), QStringLiteral("Toplam"));
        mm.text(regular, miktarBox.translated(0, top), totalText(t.quantity), Qt::AlignRight);
        mm.text(regular, birimBox.translated(0, top), t.unit);
        top += detailHeight;
    }
}

// A null `page` leaves out both totals and furniture. The result is false when the painter does
// not start, a new page cannot be opened, the change section fails or the painter cannot finish.
bool paintMailReport(QPdfWriter& writer, const QVector<MailReportRow>& rows, const QDate& date,
                     const MailPageInfo* page, const QVector<ChangeRow>& changes)
{
    // The page is set up before the painter exists, because a QPdfWriter's layout should not
    // change while a page is being painted.
    output::SetUpA4Page(writer);
    output::MmPainter mm(writer);
    if (!mm.isActive())
        return false;

    const QImage logo = pictureImage(QStringLiteral("logo"));
    const QFont regular = output::PageFont(fontPoints);
    const QFont bold = output::PageFont(fontPoints, true);
    const QFont heading = output::PageFont(fontPoints, true, true);
    const QString day = dateText(date);

    QVector<MailReportPage> pages = layoutMailReport(rows);
    QVector<UnitTotal> totals;
    TotalsPlace totalsAt;
    if (page) {
        totals = unitTotals(rows);
        // placeTotals answers with an index one past the end when the totals need their own page.
        // The empty page appended for it makes the painting loop below visit that page; it also
        // gives a report without any bands one page with a header.
        totalsAt = placeTotals(pages, int(totals.size()));
        if (totalsAt.page >= pages.size())
            pages.append(MailReportPage());
    }
    // The changes follow the last band (or the totals) of the last page; the
    // pages they add count in "Sayfa n / m" and carry the same header.
    double lastEnd = 0;
    if (!pages.isEmpty()) {
        for (const MailReportBand& band : pages.last())
            lastEnd = std::max(
                lastEnd,
                band.top + (band.kind == MailReportBand::Kind::GroupHeader ? groupHeaderHeight : detailHeight));
        // Example: a last detail row at 10.319 ends at 15.611, the totals start one gap lower at
        // 20.903, and with one unit they end at 20.903 + 5.027 + 5.292 = 31.222. The changes start
        // from there.
        if (page && totalsAt.page == pages.size() - 1 && !totals.isEmpty())
            lastEnd = std::max(lastEnd, totalsAt.top + groupHeaderHeight + totals.size() * detailHeight);
    }
    // The count starts at one even without bands, since the writer opens with a page. The
    // positions passed here have to match those given to PaintChangeSection below, or the printed
    // page count would differ from the pages made.
    const int pageCount = int(std::max<qsizetype>(pages.size(), 1))
        + ChangeSectionNewPages(int(changes.size()), headerHeight + lastEnd, headerHeight, output::printableHeight);
    int pageNumber = 0;
    // The page number is the number of calls made so far, so this has to run exactly once on each
    // page, right after the page is opened.
    const auto paintHeader = [&] {
        ++pageNumber;
        mm.picture(logoBox, logo);
        mm.text(bold, dateLabelBox, QStringLiteral("Tarih"));
        mm.text(bold, dateBox, day);
        if (page)
            paintPageFurniture(mm, *page, pageNumber, pageCount);
    };
    // Without bands the loop below never runs, so the first page, which the changes will use, gets
    // its header here.
    if (pages.isEmpty() && !changes.isEmpty())
        paintHeader();
    for (qsizetype p = 0; p < pages.size(); ++p) {
        // The painter already stands on the first page; only the later ones have to be opened.
        if (p > 0 && !mm.newPage())
            return false;
        paintHeader();
        if (page && p == totalsAt.page && !totals.isEmpty())
            paintTotals(mm, totals, headerHeight + totalsAt.top);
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
        }
    }
    // PaintChangeSection gets this as a callback for opening pages, so the pages it adds carry the
    // same header and go on with the same numbering.
    const auto startPage = [&] {
        if (!mm.newPage())
            return false;
        paintHeader();
        return true;
    };
    if (!PaintChangeSection(mm, changes, headerHeight + lastEnd, headerHeight, output::printableHeight, startPage))
        return false;
    return mm.end();
}

} // namespace

// One branch name is passed for each row, in row order, so that a band's `row` can be used
// directly as an index into `rows`. Rows of one branch have to stand together, as a branch that
// comes back later gets a second header.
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

// Units are matched by their exact text, so "KG" and "Kg" get separate totals. Rows of 2 KG, 3
// ADET and 1.5 KG give KG 3.5 and ADET 3, which the sort then puts as ADET, KG.
QVector<UnitTotal> unitTotals(const QVector<MailReportRow>& rows)
{
    QVector<UnitTotal> totals;
    for (const MailReportRow& row : rows) {
        auto it = std::find_if(totals.begin(), totals.end(), [&](const UnitTotal& t) { return t.unit == row.birim; });
        if (it == totals.end())
            totals.append({row.birim, row.miktar});
        else
            it->quantity += row.miktar;
    }
    // Comparing by character code would put Ç after Z; the Turkish collator puts it between C and
    // D. The stable sort keeps units that compare equal in the order they first appeared.
    const QCollator turkish(QLocale(QLocale::Turkish, QLocale::Turkey));
    std::stable_sort(totals.begin(), totals.end(),
                     [&](const UnitTotal& a, const UnitTotal& b) { return turkish.compare(a.unit, b.unit) < 0; });
    return totals;
}

TotalsPlace placeTotals(const QVector<MailReportPage>& pages, int unitCount)
{
    const double height = groupHeaderHeight + unitCount * detailHeight;
    TotalsPlace place;
    place.page = int(pages.size()) - 1;
    double bottom = 0;
    // Without pages, or with an empty last page, `bottom` stays 0 and the gap below is left out
    // too.
    if (place.page >= 0 && !pages.last().isEmpty()) {
        const MailReportBand& last = pages.last().last();
        bottom = last.top + (last.kind == MailReportBand::Kind::GroupHeader ? groupHeaderHeight : detailHeight);
    }
    place.top = bottom + (bottom > 0 ? totalsGap : 0);
    // The small tolerance keeps rounding in the sums from pushing out a block that ends exactly at
    // the foot of the page. Otherwise the returned page is one past the last, and the caller has
    // to append it before painting.
    if (place.page < 0 || place.top + height > bodyHeight + 1e-9) {
        place.page = int(pages.size());
        place.top = 0;
    }
    return place;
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
        // A column that the table lacks has index -1 and yields an invalid QVariant, which reads
        // as empty text or as quantity 0 instead of failing.
        auto at = [&](int column) { return column >= 0 ? row.value(column) : QVariant(); };
        rows.append({at(sube).toString(), at(urun).toString(), at(miktar).toDouble(), at(birim).toString()});
    }
    return rows;
}

namespace {

void writeMailReport(const QVector<MailReportRow>& rows, const QString& pdfPath, const QDate& date,
                     const MailPageInfo* page, const QVector<ChangeRow>& changes)
{
    const QString title = page && !page->supplier.isEmpty()
        ? QStringLiteral("Sipariş listesi - %1 - %2").arg(page->supplier, dateText(page->day))
        : QString();
    // The PDF is built in memory and the target path is touched only once there are bytes to
    // write, so a failed rendering leaves an earlier file as it was.
    const QByteArray pdf = output::PdfDocument(
        title, [&](QPdfWriter& writer) { return paintMailReport(writer, rows, date, page, changes); });
    const QByteArray withAuthor = pdf.isEmpty() ? QByteArray() : output::WithPdfAuthor(pdf, QStringLiteral("Velmora"));
    // Failures in painting, in setting the author and in writing all end in this one error, which
    // names the path.
    if (withAuthor.isEmpty() || !output::WriteFileReplacing(pdfPath, withAuthor))
        throw MailReportError(QStringLiteral("PDF dosyası yazılamadı: %1").arg(pdfPath));
}

} // namespace

void renderMailReport(const QVector<MailReportRow>& rows, const QString& pdfPath, const QDate& date,
                      const QVector<ChangeRow>& changes)
{
    writeMailReport(rows, pdfPath, date, nullptr, changes);
}

// Passing the address of `page` is enough, since the painting is finished before this call
// returns.
void renderMailReport(const QVector<MailReportRow>& rows, const QString& pdfPath, const QDate& date,
                      const MailPageInfo& page, const QVector<ChangeRow>& changes)
{
    writeMailReport(rows, pdfPath, date, &page, changes);
}

} // namespace vt::dispatch
