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

// Renders the order list to a PDF file (overwritten), the changes since the
// supplier's last accepted message after it ("Değişiklikler", ChangeNotices.h);
// raises MailReportError when the file cannot be written.
void renderMailReport(const QVector<MailReportRow>& rows, const QString& pdfPath,
                      const QDate& date = QDate::currentDate(), const QVector<ChangeRow>& changes = {});

} // namespace vt::dispatch
