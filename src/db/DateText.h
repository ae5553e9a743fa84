#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace vt {

// The one way every window, sheet and mail shows a date (dd.MM.yyyy, the Turkish
// short date with a two-digit day) and a date with its time (dd.MM.yyyy HH:mm).
QString dateFormat();
QString dateTimeFormat();

QString dateText(const QDate& date);
QString dateTimeText(const QDateTime& dateTime);

// Stored values, whichever way the database hands them over (date-time, date or
// text); empty for null. A value that is no date is shown as it came.
QString dateTextOf(const QVariant& value);
QString dateTimeTextOf(const QVariant& value);

} // namespace vt
