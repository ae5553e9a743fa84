#pragma once

#include "db/Connection.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVector>

class QPagedPaintDevice;

namespace vt::orders {

// One line of the order sheet, as the sheet query gives it.
struct OrderSheetLine {
    QString department; // DEPARTMAN
    QString productName; // URUNADI
    QString unit; // BIRIM
    double quantity = 0; // MIKTAR
    QString supplier; // UNVAN
};

// A stored order as printed: header values and its lines ordered by department,
// then product name.
struct OrderSheet {
    int orderId = 0;
    QString branchName; // SUBEADI
    QString savedBy; // KAYDEDEN
    QString orderNumber; // SIPARISNO
    QDateTime date; // TARIH
    QVector<OrderSheetLine> lines;
};

// The sheet query `sipfis`, parameter :ID.
QString OrderSheetSql(const SqlDialect& dialect);

// Runs the sheet query for one order; raises db::DbError.
OrderSheet LoadOrderSheet(const db::Connection& connection, int orderId);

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

// A4 portrait with the page margin on every side.
void SetUpSheetPage(QPagedPaintDevice& device);

// Draws the sheet on a device whose page is already set up; false when painting
// could not start or the device reported an error.
bool RenderOrderSheet(QPagedPaintDevice& device, const OrderSheet& sheet);

// The sheet as a PDF document (fonts embedded) and as an .xls workbook with a
// title row and one row per line.
QByteArray OrderSheetPdf(const OrderSheet& sheet);
QByteArray OrderSheetXls(const OrderSheet& sheet);

} // namespace vt::orders
