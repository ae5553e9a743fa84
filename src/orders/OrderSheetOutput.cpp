/*
 * Prints the stored order or saves it as PDF or Excel. Each path reloads the order by its ID, so
 * changes on screen that are not yet saved do not appear.
 */
#include "orders/OrderSheetOutput.h"

#include "orders/OrderSheet.h"
#include "ui/Prompts.h"
#include "ui/SaveOutputFile.h"

#include <QPrinter>

namespace vt::orders {

namespace {

// The common road of the two file outputs: the stored order is read before the
// file is asked for.
void SaveOrderSheet(QWidget* parent, const db::Connection& connection, int currentOrderId, OutputFileKind kind,
                    QByteArray (*produce)(const OrderSheet&))
{
    if (currentOrderId < 1)
        return;
    const OrderSheet sheet = LoadOrderSheet(connection, currentOrderId);
    // The function refers to the local `sheet`, so it has to be called before SaveOrderSheet
    // returns.
    SaveOutputFile(parent, kind, [&] { return produce(sheet); });
}

} // namespace

void PrintOrderSheet(QWidget* parent, const db::Connection& connection, int currentOrderId)
{
    // The ID is checked in the overload called next, which works on whatever printer it is given.
    QPrinter printer(QPrinter::HighResolution);
    PrintOrderSheet(parent, connection, currentOrderId, printer);
}

void PrintOrderSheet(QWidget* parent, const db::Connection& connection, int currentOrderId, QPrinter& printer)
{
    if (currentOrderId < 1)
        return;
    const OrderSheet sheet = LoadOrderSheet(connection, currentOrderId);
    // Page and document name are set before the dialog, so it opens with them; rendering
    // afterwards follows what the user chose there.
    SetUpSheetPage(printer);
    printer.setDocName(sheet.orderNumber);
    if (!Prompts::instance().printDialog(parent, printer))
        return;
    // The printer's state is asked as well, since a job can fail although painting reported
    // success.
    if (!RenderOrderSheet(printer, sheet) || printer.printerState() == QPrinter::Error)
        Prompts::instance().error(parent, QStringLiteral("Sipariş fişi yazıcıya gönderilemedi."));
}

void SaveOrderSheetPdf(QWidget* parent, const db::Connection& connection, int currentOrderId)
{
    SaveOrderSheet(parent, connection, currentOrderId, OutputFileKind::Pdf, &OrderSheetPdf);
}

void SaveOrderSheetExcel(QWidget* parent, const db::Connection& connection, int currentOrderId)
{
    SaveOrderSheet(parent, connection, currentOrderId, OutputFileKind::Excel, &OrderSheetXls);
}

} // namespace vt::orders
