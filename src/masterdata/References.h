#pragma once

#include "db/Connection.h"

namespace vt::masterdata {

// What keeps a master-data row from being deleted: stored rows that refer to it.
enum class Referrer {
    OrderLinesOfSupplier, // SIPHAR.TED_ID
    OrderLinesOfProduct, // SIPHAR.URUNID
    OrdersOfBranch, // SIPARIS.SUBEID
};

// Whether any stored row refers to the row `id` in the way `referrer` names;
// raises db::DbError.
bool IsReferenced(const db::Connection& connection, Referrer referrer, int id);

} // namespace vt::masterdata
