#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVector>

namespace vt::reports {

// A range of whole days, both ends included. Queries read it as the half-open
// range [first 00:00, the day after last 00:00), so the time of day never moves
// an order into or out of the range.
struct DateRange {
    QDate first;
    QDate last;
    bool isValid() const { return first.isValid() && last.isValid() && first <= last; }
    bool operator==(const DateRange& other) const = default;
};

// The quick choices of the date range. Weeks start on Monday.
enum class RangePreset { Today, ThisWeek, LastWeek, ThisMonth, LastMonth, ThisYear };
QList<RangePreset> allPresets();
QString presetCaption(RangePreset preset);
DateRange presetRange(RangePreset preset, const QDate& today);

// The period columns of a cross-tab.
enum class Period { None, Day, Week, Month };
QList<Period> allPeriods();
QString periodCaption(Period period);
// The first day of the period holding `date` (Monday for weeks).
QDate periodStart(const QDate& date, Period period);
// Every period that touches the range, by its first day, in order.
QVector<QDate> periodStarts(const DateRange& range, Period period);
// A period's column caption: "03.03.2025", "03.03.2025 haftası", "Mart 2025".
QString periodLabel(const QDate& start, Period period);
// A short caption for a chart axis: "03.03", "03.03" (the week's Monday), "Mar 2025".
QString periodShortLabel(const QDate& start, Period period);
// The range as a caption line: "01.03.2025 - 31.03.2025".
QString rangeText(const DateRange& range);

} // namespace vt::reports
