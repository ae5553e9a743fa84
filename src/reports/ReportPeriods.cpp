/*
 * Works out the dates and Turkish captions of a report's date choices. A quick choice becomes a
 * range of days, and a range becomes the list of days on which its periods start; both go through
 * periodStart, which moves a date back to the first day of its period. The label functions turn
 * those first days into text. Results depend on the arguments alone, today's date included.
 */
#include "reports/ReportPeriods.h"

#include "db/DateText.h"

#include <QLocale>

namespace vt::reports {

QList<RangePreset> allPresets()
{
    return {RangePreset::Today,     RangePreset::ThisWeek,  RangePreset::LastWeek,
            RangePreset::ThisMonth, RangePreset::LastMonth, RangePreset::ThisYear};
}

QString presetCaption(RangePreset preset)
{
    switch (preset) {
    case RangePreset::Today:
        return QStringLiteral("Bugün");
    case RangePreset::ThisWeek:
        return QStringLiteral("Bu Hafta");
    case RangePreset::LastWeek:
        return QStringLiteral("Geçen Hafta");
    case RangePreset::ThisMonth:
        return QStringLiteral("Bu Ay");
    case RangePreset::LastMonth:
        return QStringLiteral("Geçen Ay");
    case RangePreset::ThisYear:
        return QStringLiteral("Bu Yıl");
    }
    return {};
}

// For Wednesday 05.03.2025 the week starts on 03.03, so LastWeek is 24.02 to 02.03 and LastMonth
// is 01.02 to 28.02.
DateRange presetRange(RangePreset preset, const QDate& today)
{
    const QDate monday = periodStart(today, Period::Week);
    const QDate monthStart = periodStart(today, Period::Month);
    switch (preset) {
    case RangePreset::Today:
        return {today, today};
    case RangePreset::ThisWeek:
        return {monday, monday.addDays(6)};
    case RangePreset::LastWeek:
        return {monday.addDays(-7), monday.addDays(-1)};
    case RangePreset::ThisMonth:
        // The day before the next month's first is the last of this month, whatever its length.
        return {monthStart, monthStart.addMonths(1).addDays(-1)};
    case RangePreset::LastMonth:
        return {monthStart.addMonths(-1), monthStart.addDays(-1)};
    case RangePreset::ThisYear:
        return {QDate(today.year(), 1, 1), QDate(today.year(), 12, 31)};
    }
    return {};
}

QList<Period> allPeriods()
{
    return {Period::None, Period::Day, Period::Week, Period::Month};
}

QString periodCaption(Period period)
{
    switch (period) {
    case Period::None:
        return QStringLiteral("Dönem Yok");
    case Period::Day:
        return QStringLiteral("Günlük");
    case Period::Week:
        return QStringLiteral("Haftalık");
    case Period::Month:
        return QStringLiteral("Aylık");
    }
    return {};
}

QDate periodStart(const QDate& date, Period period)
{
    switch (period) {
    case Period::None:
    case Period::Day:
        return date;
    case Period::Week:
        // Sunday is 7, so 09.03.2025 moves back by six days to Monday 03.03.2025.
        return date.addDays(1 - date.dayOfWeek()); // Qt: Monday is 1
    case Period::Month:
        return QDate(date.year(), date.month(), 1);
    }
    return date;
}

// The first entry can lie before range.first: 05.03.2025 to 12.03.2025 by week gives 03.03 and
// 10.03. Period::None is turned away here because the loop's default branch would step it by
// months.
QVector<QDate> periodStarts(const DateRange& range, Period period)
{
    QVector<QDate> starts;
    if (!range.isValid() || period == Period::None)
        return starts;
    for (QDate d = periodStart(range.first, period); d <= range.last;) {
        starts << d;
        switch (period) {
        case Period::Day:
            d = d.addDays(1);
            break;
        case Period::Week:
            d = d.addDays(7);
            break;
        // Only Month gets here, and d is then the first of a month, so addMonths never has to
        // shorten the day.
        default:
            d = d.addMonths(1);
            break;
        }
    }
    return starts;
}

QString periodLabel(const QDate& start, Period period)
{
    switch (period) {
    case Period::Week:
        return QStringLiteral("%1 haftası").arg(dateText(start));
    case Period::Month:
        // The locale is fixed so that month names stay Turkish on a machine set to another
        // language.
        return QLocale(QLocale::Turkish, QLocale::Turkey).toString(start, QStringLiteral("MMMM yyyy"));
    default:
        return dateText(start);
    }
}

QString periodShortLabel(const QDate& start, Period period)
{
    if (period == Period::Month)
        return QLocale(QLocale::Turkish, QLocale::Turkey).toString(start, QStringLiteral("MMM yyyy"));
    return start.toString(QStringLiteral("dd.MM"));
}

QString rangeText(const DateRange& range)
{
    return QStringLiteral("%1 - %2").arg(dateText(range.first), dateText(range.last));
}

} // namespace vt::reports
