#pragma once

#include "dispatch/ChangeNotices.h"
#include "output/GroupedPages.h"
#include "output/Page.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <stdexcept>

namespace vt::db {
class RowSet;
}

namespace vt::dispatch {

// A PDF that could not be written (folder missing or not writable).
class MailReportError : public std::runtime_error {
public:
    explicit MailReportError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) { }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The order list's geometry in millimetres (A4 portrait).
namespace mailreport {
inline constexpr double headerHeight = 75.406;
inline constexpr double groupHeaderHeight = 5.027;
inline constexpr double detailHeight = 5.292;
// Room for group headers and detail rows below the header band.
inline constexpr double bodyHeight = output::printableHeight - headerHeight;
} // namespace mailreport

// One line of the order list, in print order.
struct MailReportRow {
    QString sube;
    QString urun;
    double miktar = 0;
    QString birim;
};

// What goes where: one band of the page body (its top from the top of the body,
// below the header band); `row` indexes the rows.
using MailReportBand = output::GroupedBand;
using MailReportPage = output::GroupedPage;

// Page breaks: a new group starts whenever SUBE changes; a group that fits on a
// page is moved whole to the next page when it does not fit on the current one;
// a longer group is split between detail rows, and a group header is never left
// at the foot of a page without its first row.
QVector<MailReportPage> layoutMailReport(const QVector<MailReportRow>& rows);

// The rows of the in-memory mail table (SUBE, URUN, MIKTAR, BIRIM) in table order.
QVector<MailReportRow> mailReportRows(const db::RowSet& dxMail);

// What makes the order list stand alone when the supplier forwards, prints or
// files it: who it is for, the day of the orders, the run that sent it (a
// reference to name on the phone), who sent it and how to reach them. Drawn
// in the header band's free right-hand part with "Sayfa n / m", and the totals
// per unit after the last line.
struct MailPageInfo {
    QString supplier; // TEDARIKCI.UNVAN
    QDate day; // the day of the orders
    QString reference; // the run's reference (RunReference)
    QString sender; // the business's name
    QString contact; // where the supplier answers (the mail account)
};

// The totals per unit of the order list, units in their Turkish order.
struct UnitTotal {
    QString unit;
    double quantity = 0;
};
QVector<UnitTotal> unitTotals(const QVector<MailReportRow>& rows);

// Where the totals go: on the last page of `pages` when they fit under its
// last band, else on a page of their own; `top` as the bands' tops.
struct TotalsPlace {
    int page = 0;
    double top = 0;
};
TotalsPlace placeTotals(const QVector<MailReportPage>& pages, int unitCount);

// Renders the order list to a PDF file (overwritten), the changes since the
// supplier's last accepted message after it ("Değişiklikler", ChangeNotices.h);
// raises MailReportError when the file cannot be written.
void renderMailReport(const QVector<MailReportRow>& rows, const QString& pdfPath,
                      const QDate& date = QDate::currentDate(), const QVector<ChangeRow>& changes = {});
// The same with the page furniture of `page` (MailPageInfo) on every page,
// those of the changes included.
void renderMailReport(const QVector<MailReportRow>& rows, const QString& pdfPath, const QDate& date,
                      const MailPageInfo& page, const QVector<ChangeRow>& changes = {});

} // namespace vt::dispatch
