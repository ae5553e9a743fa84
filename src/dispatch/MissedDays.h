#pragma once

// The days a scheduled run sends: every day from the oldest with a line still
// unsent, within the look-back, up to today. A run missed while the machine
// was off is so made up by the next one; the marks (DURUM) keep a day's lines
// from going twice.

#include "db/Connection.h"

#include <QDate>
#include <QList>

namespace vt::dispatch {

// The look-back's bounds in days (the local setting DispatchLookBackDays).
inline constexpr int defaultLookBackDays = 7;
inline constexpr int maxLookBackDays = 366;

// The days from `today - lookBackDays` to `today` that hold an order with an
// unsent line, in order, and `today` last whatever it holds. Raises db::DbError.
QList<QDate> DaysToDispatch(const db::Connection& connection, const QDate& today, int lookBackDays);

} // namespace vt::dispatch
