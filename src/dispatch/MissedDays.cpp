/*
 * Collects the distinct earlier days that still have unsent lines, oldest first, and puts today at
 * the end.
 */
#include "dispatch/MissedDays.h"

#include "db/Query.h"
#include "schema/SqlDialect.h"

#include <QSet>

#include <algorithm>

namespace vt::dispatch {

QList<QDate> DaysToDispatch(const db::Connection& connection, const QDate& today, int lookBackDays)
{
    const SqlDialect& dialect = connection.dialect();
    // A look-back of 7 on 15 March starts at 8 March; 400 is cut to 366, and a negative value
    // becomes 0, which leaves only today.
    const QDate first = today.addDays(-std::clamp(lookBackDays, 0, maxLookBackDays));
    // The orders of the range (IX_SIPARIS_TARIH) with a line still unsent.
    db::Query q(connection,
                QStringLiteral("SELECT S.TARIH FROM SIPARIS S WHERE S.TARIH>=:GUN AND S.TARIH<:ERTESI "
                               "AND EXISTS (SELECT 1 FROM SIPHAR H WHERE H.SIPARISID=S.ID AND "
                               "H.DURUM=0)"));
    q.setParam(QStringLiteral("GUN"), dialect.dayStart(first));
    q.setParam(QStringLiteral("ERTESI"), dialect.dayStart(today));
    q.open();
    QSet<QDate> days;
    for (bool more = q.first(); more; more = q.next())
        days.insert(SqlDialect::readDateTime(q.value(QStringLiteral("TARIH"))).date());
    q.close();
    QList<QDate> out(days.cbegin(), days.cend());
    // A date that could not be read is null and is dropped here.
    out.removeAll(QDate());
    std::sort(out.begin(), out.end());
    // The query stops before today, so this adds it once and keeps the order.
    out << today;
    return out;
}

} // namespace vt::dispatch
