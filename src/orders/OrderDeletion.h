#pragma once

// Deleting what the order management window deletes: a whole order, or one
// of its lines.

#include "db/Connection.h"

namespace vt::orders {

// Deletes an order with all its lines (together or not at all). Raises db::DbError.
void DeleteOrder(const db::Connection& connection, qlonglong orderId);
// Deletes one order line. Raises db::DbError.
void DeleteOrderLine(const db::Connection& connection, qlonglong lineId);

} // namespace vt::orders
