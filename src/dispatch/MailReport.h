#pragma once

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
    explicit MailReportError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The order list's geometry in millimetres (A4 portrait).
namespace mailreport {
inline constexpr double pageWidth = 210.0;
inline constexpr double pageHeight = 297.0;
inline constexpr double margin = 6.35;
inline constexpr double headerHeight = 75.406;
inline constexpr double groupHeaderHeight = 5.027;
inline constexpr double detailHeight = 5.292;
// Room for group headers and detail rows below the header band.
inline constexpr double bodyHeight = pageHeight - 2 * margin - headerHeight;
} // namespace mailreport

// One line of the order list, in print order.
struct MailReportRow {
    QString sube;
    QString urun;
    double miktar = 0;
    QString birim;
};

// What goes where: one band of the page body.
struct MailReportBand {
    enum class Kind { GroupHeader, Detail };
    Kind kind = Kind::Detail;
    int row = 0;       // index into the rows
    double top = 0;    // from the top of the body (below the header band), mm
};

using MailReportPage = QVector<MailReportBand>;

// Page breaks: a new group starts whenever SUBE changes; a group that fits on a
// page is moved whole to the next page when it does not fit on the current one;
// a longer group is split between detail rows, and a group header is never left
// at the foot of a page without its first row.
QVector<MailReportPage> layoutMailReport(const QVector<MailReportRow>& rows);

// The rows of the in-memory mail table (SUBE, URUN, MIKTAR, BIRIM) in table order.
QVector<MailReportRow> mailReportRows(const db::RowSet& dxMail);

// Quantity in its shortest decimal form with the locale's decimal separator.
QString quantityText(double value);
// The date as every screen shows it (dd.MM.yyyy, DateText.h).
QString shortDateText(const QDate& date);

// Renders the order list to a PDF file (overwritten); raises MailReportError
// when the file cannot be written.
void renderMailReport(const QVector<MailReportRow>& rows, const QString& pdfPath,
                      const QDate& date = QDate::currentDate());

} // namespace vt::dispatch
