/*
 * Finds the branches without an order on a day, together with their last earlier order, and words
 * the result as text. The reader binds the statement's three parameters, runs it once and turns
 * each row into a MissingBranch.
 */
#include "dispatch/MissingBranches.h"

#include "db/DateText.h"
#include "db/Query.h"

namespace vt::dispatch {

QString MissingBranch::lastOrderText() const
{
    return lastOrder.isValid() ? QStringLiteral("son sipariş %1").arg(dateText(lastOrder.date()))
                               : QStringLiteral("hiç siparişi yok");
}

QString MissingBranchesSql(const SqlDialect& dialect)
{
    // The day is a range that includes its start and excludes the next day's, so an order at any
    // hour counts. MAX gives null for a branch that never ordered before, and the ID settles the
    // order of equal names.
    return QStringLiteral("SELECT B.ID, B.SUBE, (SELECT MAX(P.TARIH) FROM SIPARIS P WHERE P.SUBEID=B.ID AND "
                          "P.TARIH<:ONCE) AS SONTARIH FROM SUBELER B WHERE NOT EXISTS (SELECT S.ID FROM SIPARIS S "
                          "WHERE S.SUBEID=B.ID AND S.TARIH>=:GUN AND S.TARIH<:ERTESI) ORDER BY %1 ASC, B.ID ASC")
        .arg(dialect.textOrder(QStringLiteral("B.SUBE")));
}

QVector<MissingBranch> ReadMissingBranches(const db::Connection& connection, const QDate& day)
{
    const SqlDialect& dialect = connection.dialect();
    db::Query q(connection, MissingBranchesSql(dialect));
    q.setParam(QStringLiteral("GUN"), dialect.dayStart(day));
    q.setParam(QStringLiteral("ERTESI"), dialect.dayStart(day.addDays(1)));
    // For 15 March both GUN and ONCE are the start of the 15th and ERTESI that of the 16th, so
    // later orders never count as the last one.
    q.setParam(QStringLiteral("ONCE"), dialect.dayStart(day));
    q.open();
    QVector<MissingBranch> out;
    for (int r = 0; r < q.recordCount(); ++r) {
        q.setCurrentRow(r);
        MissingBranch b;
        b.id = q.integer(QStringLiteral("ID"));
        b.name = q.text(QStringLiteral("SUBE"));
        const QVariant last = q.value(QStringLiteral("SONTARIH"));
        // Otherwise lastOrder stays invalid, which lastOrderText words as never ordered.
        if (!last.isNull() && !last.toString().isEmpty())
            b.lastOrder = SqlDialect::readDateTime(last);
        out << b;
    }
    return out;
}

QString MissingBranchesText(const QVector<MissingBranch>& branches, const QDate& day)
{
    if (branches.isEmpty())
        return QStringLiteral("%1 günü her şubenin siparişi var.").arg(dateText(day));
    QStringList lines;
    lines << QStringLiteral("%1 günü siparişi olmayan şubeler (%2); iletimden önce aranabilir:")
                 .arg(dateText(day))
                 .arg(branches.size());
    for (const MissingBranch& b : branches)
        lines << QStringLiteral("  %1: %2").arg(b.name, b.lastOrderText());
    return lines.join(QLatin1Char('\n'));
}

} // namespace vt::dispatch
