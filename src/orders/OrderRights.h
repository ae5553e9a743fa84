#pragma once

#include "session/CurrentLogin.h"

#include <QString>

namespace vt::orders {

// What the order picker lets a user do with an order of branch `orderBranchId`.

// Opening for editing: administrators any order, everybody else only their own
// branch's; the right to see other branches does not extend to editing them.
bool CanEditOrder(const vt::CurrentLogin& login, int orderBranchId);

// Repeating into a new order: the own branch's orders, others' with the repeat right.
bool CanRepeatOrder(const vt::CurrentLogin& login, int orderBranchId);

// Showing the lines: the own branch's orders, others' with the right to see them.
bool CanSeeOrderDetails(const vt::CurrentLogin& login, int orderBranchId);

// Whether the picker lists every branch's orders: administrators always, others
// when their branch may currently see other branches (read at the time of listing).
bool ListsAllBranches(const vt::CurrentLogin& login, bool branchSeesOthers);

// The picker's list, newest order first; one branch's list takes the branch
// as the parameter :SUBEID.
QString OrderListStatement(bool allBranches);
// How many orders that list holds: one COUNT over the same rows.
QString OrderCountStatement(bool allBranches);
// The list's columns for `count` orders by ID, bound as :I0, :I1, ...
QString OrderRowsByIdStatement(int count);

} // namespace vt::orders
