#pragma once

#include "db/Connection.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVector>

namespace vt::dispatch {

// A branch without an order on a day, and when it last ordered before it
// (invalid: never), so that the purchasing manager can call it before the run.
struct MissingBranch {
    int id = 0;
    QString name;
    QDateTime lastOrder;
    // "son sipariş 15.12.2026" / "hiç siparişi yok"
    QString lastOrderText() const;
};

// The statement (parameters :GUN, :ERTESI, :ONCE), branches in Turkish order.
QString MissingBranchesSql(const SqlDialect& dialect);

// The branches without an order on `day`, in one statement: each branch's
// order of the day and its last order before it are index probes on
// (SUBEID, TARIH). Raises db::DbError.
QVector<MissingBranch> ReadMissingBranches(const db::Connection& connection, const QDate& day);

// The lines `--dispatch --dry-run` prints.
QString MissingBranchesText(const QVector<MissingBranch>& branches, const QDate& day);

} // namespace vt::dispatch
