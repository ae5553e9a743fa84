#pragma once

#include "db/Connection.h"

#include <QDate>
#include <QHash>
#include <QString>

namespace vt::dispatch {

// The day's lines whose product the same branch ordered in another order of
// the same day too (twice ordered by mistake, or on purpose: the manager
// decides), each with what it says about the others: "KADIKÖY-AYŞE-3: 5".
// By SIPHAR.ID; one statement over the day's orders (by the TARIH index).
// Raises db::DbError.
QHash<qlonglong, QString> ReadDayDuplicates(const db::Connection& connection, const QDate& day);

// The statement (parameters :GUN, :ERTESI).
QString DayDuplicatesSql();

} // namespace vt::dispatch
