/*
 * Formats dates for display; storedText does the shared reading of database values, and the two
 * functions after it pass in the formatter that picks date alone or date with time.
 */
#include "db/DateText.h"

#include "schema/SqlDialect.h"

namespace vt {

QString dateFormat()
{
    return QStringLiteral("dd.MM.yyyy");
}

QString dateTimeFormat()
{
    return QStringLiteral("dd.MM.yyyy HH:mm");
}

QString dateText(const QDate& date)
{
    // An invalid QDate, such as a default-constructed one, gives an empty string.
    return date.isValid() ? date.toString(dateFormat()) : QString();
}

QString dateTimeText(const QDateTime& dateTime)
{
    return dateTime.isValid() ? dateTime.toString(dateTimeFormat()) : QString();
}

namespace {
template <typename Show> QString storedText(const QVariant& value, Show show)
{
    // Empty text counts as null, so it never reaches the date reader.
    if (value.isNull() || value.toString().isEmpty())
        return QString();
    const QDateTime dt = SqlDialect::readDateTime(value);
    return dt.isValid() ? show(dt) : value.toString();
}
} // namespace

QString dateTextOf(const QVariant& value)
{
    return storedText(value, [](const QDateTime& dt) { return dateText(dt.date()); });
}

QString dateTimeTextOf(const QVariant& value)
{
    return storedText(value, [](const QDateTime& dt) { return dateTimeText(dt); });
}

} // namespace vt
