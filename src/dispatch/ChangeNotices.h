#pragma once

// Change notices: what a supplier is told of order lines edited after it got
// them. The dispatch record keeps, per line, the quantity each accepted
// message carried; the line's last one is what the supplier has. A run tells
// a supplier only what differs from it: an unsent line it already has at
// another quantity (a change: sent -> now), a line deleted after it went (a
// cancellation, kept in DEGISIKLIK until a message telling it is accepted),
// and new lines as before. The order window's save writes DEGISIKLIK when
// "Bildirim" is answered "Evet".

#include "db/Connection.h"
#include "dispatch/RunSummary.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QVector>

#include <functional>

namespace vt::output {
class MmPainter;
}

namespace vt::dispatch {

// What the suppliers of a day have been told, and the cancellations waiting.
struct DayNotices {
    // SIPHAR.ID -> the quantity its supplier has: the last accepted message
    // that carried the line (or the order window's note of it for a line sent
    // before the record kept quantities).
    QHash<qlonglong, double> told;
    // TED_ID -> the lines deleted after they went, not told yet (cancelled,
    // `before` the quantity the supplier has, names as now).
    QHash<int, QList<CarriedLine>> cancellations;

    // The supplier's change of an unsent line, when it has another quantity.
    bool changed(qlonglong lineId, double quantity) const
    {
        return told.contains(lineId) && told.value(lineId) != quantity;
    }
};

// Reads them for `day` (ILETIM.GUN, DEGISIKLIK.GUN). Raises db::DbError.
DayNotices ReadDayNotices(const db::Connection& connection, const QDate& day);

// The suppliers (TED_ID) with cancellations of `day` waiting, in number order.
QList<int> SuppliersWithCancellations(const db::Connection& connection, const QDate& day);

// The SMS lines of the changes, after the new lines: "DEĞİŞİKLİK <branch>:
// <product> <sent> -> <now> <unit>", "İPTAL <branch>: <product> <sent> <unit>".
QStringList ChangeSmsLines(const QList<CarriedLine>& changes);

// A row of the order list's "Değişiklikler" section.
struct ChangeRow {
    QString product;
    QString branch;
    QString unit;
    double sent = 0;
    double now = 0;
    bool cancelled = false;
};
QVector<ChangeRow> ChangeRows(const QList<CarriedLine>& changes);
// "+2", "-5", "0": the difference now - sent.
QString DifferenceText(double sent, double now);

// Paints the section below `top` (millimetres on the page, a new page first
// when it does not fit; `pageTop` where a new page's body starts); false when
// the device refuses a page. `startPage`, when given, starts each new page
// (and paints its furniture) instead of a bare new page.
bool PaintChangeSection(output::MmPainter& mm, const QVector<ChangeRow>& rows, double top, double pageTop,
                        double pageBottom, const std::function<bool()>& startPage = {});
// The pages the section adds below `top`, by the same rules.
int ChangeSectionNewPages(int rowCount, double top, double pageTop, double pageBottom);

} // namespace vt::dispatch
