#include "orders/OrderSheetOutput.h"

#include "orders/OrderSheet.h"
#include "output/OutputFile.h"
#include "ui/Prompts.h"

#include <QDir>
#include <QPrinter>

namespace vt::orders {

namespace {

const QString pdfFilter = QStringLiteral("Adobe Pdf Dosyaları|*.pdf");
const QString xlsFilter = QStringLiteral("Excel Dosyaları|*.xls");

QString nativePath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

void reportWriteFailure(QWidget* parent, const QString& path)
{
    Prompts::instance().error(parent, QStringLiteral("Dosya kaydedilemedi: %1\nKlasörün var olduğunu, dosyanın "
                                                     "başka bir programda açık olmadığını ve yazma izninizin "
                                                     "bulunduğunu kontrol ediniz.")
                                          .arg(nativePath(path)));
}

// The common road of the two file outputs.
void SaveOrderSheet(QWidget* parent, const db::Connection& connection, int currentOrderId, const QString& filter,
                    const QString& extension, QByteArray (*produce)(const OrderSheet&))
{
    if (currentOrderId < 1)
        return;
    const OrderSheet sheet = LoadOrderSheet(connection, currentOrderId);
    const QString chosen = Prompts::instance().saveFileName(parent, QStringLiteral("Farklı Kaydet"), filter, QString());
    if (chosen.isEmpty())
        return;
    const QString target = output::WithExtension(chosen, extension);
    const QByteArray content = produce(sheet);
    if (content.isEmpty() || !output::WriteFileReplacing(target, content))
        reportWriteFailure(parent, target);
}

} // namespace

void PrintOrderSheet(QWidget* parent, const db::Connection& connection, int currentOrderId)
{
    QPrinter printer(QPrinter::HighResolution);
    PrintOrderSheet(parent, connection, currentOrderId, printer);
}

void PrintOrderSheet(QWidget* parent, const db::Connection& connection, int currentOrderId, QPrinter& printer)
{
    if (currentOrderId < 1)
        return;
    const OrderSheet sheet = LoadOrderSheet(connection, currentOrderId);
    SetUpSheetPage(printer);
    printer.setDocName(sheet.orderNumber);
    if (!Prompts::instance().printDialog(parent, printer))
        return;
    if (!RenderOrderSheet(printer, sheet) || printer.printerState() == QPrinter::Error)
        Prompts::instance().error(parent, QStringLiteral("Sipariş fişi yazıcıya gönderilemedi."));
}

void SaveOrderSheetPdf(QWidget* parent, const db::Connection& connection, int currentOrderId)
{
    SaveOrderSheet(parent, connection, currentOrderId, pdfFilter, QStringLiteral(".pdf"), &OrderSheetPdf);
}

void SaveOrderSheetExcel(QWidget* parent, const db::Connection& connection, int currentOrderId)
{
    SaveOrderSheet(parent, connection, currentOrderId, xlsFilter, QStringLiteral(".xls"), &OrderSheetXls);
}

} // namespace vt::orders
