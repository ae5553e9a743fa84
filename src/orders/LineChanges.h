#pragma once

// What an edited order's save ("Bildirim" answered "Evet") leaves for the
// suppliers' change notices: a sent line whose quantity changed keeps the
// quantity its supplier has (DEGISIKLIK, IPTAL 0) until a message telling the
// change is accepted; a deleted line its supplier has becomes a cancellation
// (IPTAL 1). What a supplier has is the quantity of the last accepted message
// that carried the line (the dispatch record), or for a line sent before the
// record kept quantities its stored quantity.

#include "db/Connection.h"
#include "orders/OrderSaving.h"

namespace vt::orders {

// In the save's transaction, before the lines are written. Creates the table
// of waiting changes in a database made before it.
void NoteChangesForSuppliers(const db::Connection& connection, const OrderDraft& order, int branchId,
                             const QVector<StoredLine>& stored, const LinePlan& plan);

} // namespace vt::orders
