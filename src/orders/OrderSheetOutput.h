#pragma once

#include "db/Connection.h"

class QPrinter;
class QWidget;

namespace vt::orders {

// The three items of the order entry window's "Yazdır" menu. They do nothing
// while the order on screen was never stored (currentOrderId < 1), read the
// stored order again, and report a failed output through Prompts. Database
// errors are raised to the caller's handler guard.
void PrintOrderSheet(QWidget* parent, const db::Connection& connection, int currentOrderId);
void PrintOrderSheet(QWidget* parent, const db::Connection& connection, int currentOrderId, QPrinter& printer);
void SaveOrderSheetPdf(QWidget* parent, const db::Connection& connection, int currentOrderId);
void SaveOrderSheetExcel(QWidget* parent, const db::Connection& connection, int currentOrderId);

} // namespace vt::orders
