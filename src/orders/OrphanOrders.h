#pragma once

#include "db/Connection.h"

namespace vt::orders {

// Gives a database of an older version what a long history needs (the branch
// order index and the orphan table with its triggers, schema::history*), once:
// a database that has them is left alone after one look at its catalogue. The
// orphans already present are listed in the same transaction.
void EnsureHistoryObjects(const db::Connection& connection);

// Removes orders without lines and lines without their order, the rows these
// two statements remove:
//   DELETE FROM SIPARIS WHERE ID NOT IN (SELECT SIPARISID FROM SIPHAR)
//   DELETE FROM SIPHAR WHERE SIPARISID NOT IN (SELECT ID FROM SIPARIS)
// (so a line without an order number keeps every order, and is itself removed
// only when no order is left), but reads only the orphans the triggers listed:
// its cost does not grow with the history, and it writes nothing when there is
// nothing to remove. A database without the list is given it first
// (EnsureHistoryObjects). Returns the number of rows removed.
int RemoveOrphanOrders(const db::Connection& connection);

} // namespace vt::orders
