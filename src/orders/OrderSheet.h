#pragma once

#include "db/Connection.h"

#include <QByteArray>
#include <QDateTime>
#include <QFont>
#include <QString>
#include <QVector>

class QPagedPaintDevice;

namespace vt::orders {

// One line of the order sheet, as the sheet query gives it.
struct OrderSheetLine {
    QString department;  // DEPARTMAN
    QString productName; // URUNADI
    QString unit;        // BIRIM
    double quantity = 0; // MIKTAR
    QString supplier;    // UNVAN
};

// A stored order as printed: header values and its lines ordered by department,
// then product name.
struct OrderSheet {
    int orderId = 0;
    QString branchName;  // SUBEADI
    QString savedBy;     // KAYDEDEN
    QString orderNumber; // SIPARISNO
    QDateTime date;      // TARIH
    QVector<OrderSheetLine> lines;
};

// The sheet query `sipfis`, parameter :ID.
QString OrderSheetSql(const SqlDialect& dialect);

// Runs the sheet query for one order; raises db::DbError.
OrderSheet LoadOrderSheet(const db::Connection& connection, int orderId);

// The quantity as the sheet shows it: "#,0.00" in the current locale's separators
// (1000 -> "1.000,00" in Turkish).
QString FormatSheetQuantity(double quantity);

// The printed pages' font: Arial where installed, else Liberation Sans (Arial's
// metrics), drawn as outlines.
QFont ReportFont(double points, bool bold = false, bool underline = false);

// Where the bands of the sheet fall, in millimetres from the top of the printable area.
struct SheetBand {
    enum Kind { PageHeader, GroupHeader, Detail };
    Kind kind = PageHeader;
    double top = 0;
    int line = -1; // the line shown (Detail) or the group's first line (GroupHeader)
};
using SheetPage = QVector<SheetBand>;

// Splits the sheet into pages of `printableHeight` millimetres: the page header on
// every page; a department group kept on one page where it fits on one, and its
// header repeated when it goes on over a page break.
QVector<SheetPage> PaginateOrderSheet(const OrderSheet& sheet, double printableHeight);

// A4 portrait with 6.35 mm margins on every side.
void SetUpSheetPage(QPagedPaintDevice& device);

// Draws the sheet on a device whose page is already set up; false when painting
// could not start or the device reported an error.
bool RenderOrderSheet(QPagedPaintDevice& device, const OrderSheet& sheet);

// The sheet as a PDF document (fonts embedded) and as an .xls workbook with a
// title row and one row per line.
QByteArray OrderSheetPdf(const OrderSheet& sheet);
QByteArray OrderSheetXls(const OrderSheet& sheet);

// The file name rule of the save dialogs: the chosen name loses every occurrence
// of `extension` (exact case) and gets it appended; the folder stays as chosen.
QString WithExtension(const QString& chosenPath, const QString& extension);

// Replaces `path` with `content` through a temporary file in the same folder, so
// a failed write leaves neither a partial file nor a changed old one. On failure
// returns false and sets `error` to the reason.
bool WriteFileReplacing(const QString& path, const QByteArray& content, QString* error = nullptr);

} // namespace vt::orders
