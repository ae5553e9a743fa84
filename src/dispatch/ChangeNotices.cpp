/*
 * Works out what suppliers already know about a day's order lines and words the differences for
 * them. Reading comes first: accepted messages are replayed into a map of told quantities, then
 * the waiting notes fill its gaps and supply the cancellations. The carried lines of a run then go
 * two ways, to SMS text or to table rows painted on the order list. The page counter repeats the
 * painter's arithmetic without drawing, so the two must be changed together.
 */
#include "dispatch/ChangeNotices.h"

#include "db/Query.h"
#include "output/Fonts.h"
#include "output/Page.h"
#include "output/QuantityText.h"

#include <algorithm>

namespace vt::dispatch {

// Two passes whose order matters: the waiting notes may only fill lines that the replay of
// accepted messages left without a quantity.
DayNotices ReadDayNotices(const db::Connection& connection, const QDate& day)
{
    DayNotices notices;
    const QVariant gun = connection.dialect().dayStart(day);
    // In the order they were written: the last accepted message of a line wins.
    db::Query record(connection,
                     QStringLiteral("SELECT H.SIPHARID, H.MIKTAR, H.IPTAL FROM ILETIM I INNER JOIN ILETIMHAR H ON "
                                    "H.ILETIMID=I.ID WHERE I.GUN=:GUN AND I.KABUL=1 ORDER BY I.ID, H.ID"));
    record.setParam(QStringLiteral("GUN"), gun);
    record.open();
    for (bool more = record.first(); more; more = record.next()) {
        const qlonglong line = record.value(QStringLiteral("SIPHARID")).toLongLong();
        // A cancelled line is forgotten, so a later message can tell it anew: 5, cancelled, 3 ends
        // at 3, while 5, cancelled leaves no entry and changed() answers false for it.
        if (record.value(QStringLiteral("IPTAL")).toBool())
            notices.told.remove(line);
        else
            notices.told.insert(line, record.number(QStringLiteral("MIKTAR")));
    }
    record.close();

    db::Query waiting(connection,
                      QStringLiteral("SELECT D.SIPHARID, D.SIPARISID, D.TED_ID, D.URUNID, D.MIKTAR, D.IPTAL, (SELECT "
                                     "ADI FROM URUNLER WHERE ID=D.URUNID) AS URUNADI, (SELECT BIRIM FROM URUNLER "
                                     "WHERE ID=D.URUNID) AS BIRIM, (SELECT SUBE FROM SUBELER WHERE ID=D.SUBEID) AS "
                                     "SUBESI FROM DEGISIKLIK D WHERE D.GUN=:GUN AND D.ILETIMID IS NULL ORDER BY D.ID"));
    waiting.setParam(QStringLiteral("GUN"), gun);
    waiting.open();
    for (bool more = waiting.first(); more; more = waiting.next()) {
        const qlonglong line = waiting.value(QStringLiteral("SIPHARID")).toLongLong();
        const double before = waiting.number(QStringLiteral("MIKTAR"));
        // A row without IPTAL only notes the quantity the supplier had. Rows come by ID, so the
        // earliest note of a line fills the gap and later ones find it there.
        if (!waiting.value(QStringLiteral("IPTAL")).toBool()) {
            // The record knows better when it has the line.
            if (!notices.told.contains(line))
                notices.told.insert(line, before);
            continue;
        }
        CarriedLine l;
        l.lineId = line;
        l.orderId = waiting.value(QStringLiteral("SIPARISID")).toLongLong();
        l.productId = waiting.integer(QStringLiteral("URUNID"));
        l.product = waiting.text(QStringLiteral("URUNADI"));
        l.unit = waiting.text(QStringLiteral("BIRIM"));
        l.branch = waiting.text(QStringLiteral("SUBESI"));
        l.quantity = 0;
        l.before = before;
        l.cancelled = true;
        QList<CarriedLine>& of = notices.cancellations[waiting.integer(QStringLiteral("TED_ID"))];
        // Several rows can wait for one deleted line; the one with the lowest ID is kept, so the
        // supplier reads the cancellation once.
        const bool listed = std::any_of(of.cbegin(), of.cend(), [&](const CarriedLine& c) { return c.lineId == line; });
        if (!listed)
            of << l;
    }
    waiting.close();
    return notices;
}

QList<int> SuppliersWithCancellations(const db::Connection& connection, const QDate& day)
{
    db::Query q(connection,
                QStringLiteral("SELECT DISTINCT TED_ID FROM DEGISIKLIK WHERE GUN=:GUN AND IPTAL=1 AND "
                               "ILETIMID IS NULL ORDER BY TED_ID"));
    q.setParam(QStringLiteral("GUN"), connection.dialect().dayStart(day));
    q.open();
    QList<int> ids;
    for (bool more = q.first(); more; more = q.next())
        ids << q.integer(QStringLiteral("TED_ID"));
    return ids;
}

QStringList ChangeSmsLines(const QList<CarriedLine>& changes)
{
    QStringList lines;
    for (const CarriedLine& c : changes) {
        // The texts go into one arg() call, which fills the places in a single pass; chained calls
        // would also replace a "%1" inside a product name. trimmed() drops the space left at the
        // end by an empty unit.
        if (c.cancelled) {
            lines << QStringLiteral("İPTAL %1: %2 %3 %4")
                         .arg(c.branch, c.product, output::SupplierQuantityText(c.before), c.unit)
                         .trimmed();
        } else {
            lines << QStringLiteral("DEĞİŞİKLİK %1: %2 %3 -> %4 %5")
                         .arg(c.branch, c.product, output::SupplierQuantityText(c.before),
                              output::SupplierQuantityText(c.quantity), c.unit)
                         .trimmed();
        }
    }
    return lines;
}

QVector<ChangeRow> ChangeRows(const QList<CarriedLine>& changes)
{
    QVector<ChangeRow> rows;
    // A cancelled line counts as 0 now, whatever its quantity field holds, so its difference is
    // the whole quantity sent.
    for (const CarriedLine& c : changes)
        rows.append({c.product, c.branch, c.unit, c.before, c.cancelled ? 0.0 : c.quantity, c.cancelled});
    return rows;
}

QString DifferenceText(double sent, double now)
{
    // The sign is written here and only the magnitude is formatted: sent 8 and now 5 give d = -3,
    // written as a minus and the text of 3.
    const double d = now - sent;
    if (d > 0)
        return QLatin1Char('+') + output::SupplierQuantityText(d);
    if (d < 0)
        return QLatin1Char('-') + output::SupplierQuantityText(-d);
    return QStringLiteral("0");
}

namespace {
// Columns (left, width) in millimetres.
constexpr double rowHeight = 5.292;
constexpr double titleHeight = 8.0;
// Each column starts 1 mm after the previous one ends: 0 + 62 leads to 63, 63 + 45 to 109. The
// last ends at 163 + 26 = 189, which is also the width of the title bar.
constexpr double productX = 0, productW = 62;
constexpr double branchX = 63, branchW = 45;
constexpr double sentX = 109, sentW = 26;
constexpr double nowX = 136, nowW = 26;
constexpr double diffX = 163, diffW = 26;

void columnTitles(output::MmPainter& mm, const QFont& bold, double top)
{
    mm.headerBar(productX, top, diffX + diffW - productX, rowHeight);
    mm.text(bold, productX + 1, top + 0.5, productW - 1, rowHeight - 0.5, QStringLiteral("Ürün"));
    mm.text(bold, branchX, top + 0.5, branchW, rowHeight - 0.5, QStringLiteral("Şube"));
    mm.text(bold, sentX, top + 0.5, sentW, rowHeight - 0.5, QStringLiteral("Gönderilen"), Qt::AlignRight);
    mm.text(bold, nowX, top + 0.5, nowW, rowHeight - 0.5, QStringLiteral("Şimdi"), Qt::AlignRight);
    mm.text(bold, diffX, top + 0.5, diffW - 1, rowHeight - 0.5, QStringLiteral("Fark"), Qt::AlignRight);
}
} // namespace

// Follows PaintChangeSection step by step. With top 250, pageTop 20 and pageBottom 280, the first
// row starts at 254 + 8 + 5.292 = 267.292; two rows end at 277.876 and add no page, while a third
// would end at 283.168 and adds one.
int ChangeSectionNewPages(int rowCount, double top, double pageTop, double pageBottom)
{
    if (rowCount <= 0)
        return 0;
    int pages = 0;
    double y = top + 4;
    if (y + titleHeight + 2 * rowHeight > pageBottom) {
        ++pages;
        y = pageTop;
    }
    y += titleHeight + rowHeight;
    for (int r = 0; r < rowCount; ++r) {
        if (y + rowHeight > pageBottom) {
            ++pages;
            // A continued page repeats the column titles but not the section title, so only one
            // row height is used up before its first row.
            y = pageTop + rowHeight;
        }
        y += rowHeight;
    }
    return pages;
}

bool PaintChangeSection(output::MmPainter& mm, const QVector<ChangeRow>& rows, double top, double pageTop,
                        double pageBottom, const std::function<bool()>& startPage)
{
    // Without rows nothing is drawn, not even the title, and no page is started.
    if (rows.isEmpty())
        return true;
    const auto newPage = [&] { return startPage ? startPage() : mm.newPage(); };
    const QFont regular = output::PageFont(10);
    const QFont bold = output::PageFont(10, true);
    const QFont heading = output::PageFont(12, true, true);
    double y = top + 4;
    // The title, the column titles and a first row stay together.
    if (y + titleHeight + 2 * rowHeight > pageBottom) {
        // A refused page ends the painting at once; what was drawn before stays on the device.
        if (!newPage())
            return false;
        y = pageTop;
    }
    mm.text(heading, productX, y, 120, titleHeight, QStringLiteral("Değişiklikler"));
    y += titleHeight;
    columnTitles(mm, bold, y);
    y += rowHeight;
    for (const ChangeRow& r : rows) {
        // Tested before each row is drawn, so a row is never split over two pages. The first row
        // passes, unless the page body itself is too short, because the test above reserved its
        // height.
        if (y + rowHeight > pageBottom) {
            if (!newPage())
                return false;
            y = pageTop;
            columnTitles(mm, bold, y);
            y += rowHeight;
        }
        // The space belongs to the unit, so a product without one gets no trailing blank in the
        // right-aligned columns.
        const QString unit = r.unit.isEmpty() ? QString() : QLatin1Char(' ') + r.unit;
        mm.text(regular, productX + 1, y + 0.5, productW - 1, rowHeight - 0.5, r.product);
        mm.text(regular, branchX, y + 0.5, branchW, rowHeight - 0.5, r.branch);
        mm.text(regular, sentX, y + 0.5, sentW, rowHeight - 0.5, output::SupplierQuantityText(r.sent) + unit,
                Qt::AlignRight);
        mm.text(regular, nowX, y + 0.5, nowW, rowHeight - 0.5,
                r.cancelled ? QStringLiteral("İptal") : output::SupplierQuantityText(r.now) + unit, Qt::AlignRight);
        // A cancelled row shows a word under the current quantity but still a number here: 8 sent
        // gives a difference of minus 8.
        mm.text(regular, diffX, y + 0.5, diffW - 1, rowHeight - 0.5, DifferenceText(r.sent, r.now), Qt::AlignRight);
        y += rowHeight;
    }
    return true;
}

} // namespace vt::dispatch
