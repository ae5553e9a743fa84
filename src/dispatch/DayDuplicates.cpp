/*
 * Finds products that a branch has in more than one order of the same day. One statement reads the
 * day's lines, which are grouped in memory by branch and product; each line is then compared with
 * its group, and the text naming the other orders is stored under its line ID.
 */
#include "dispatch/DayDuplicates.h"

#include "db/Query.h"
#include "output/QuantityText.h"

#include <QMap>
#include <QVector>

namespace vt::dispatch {

QString DayDuplicatesSql()
{
    // The end is exclusive, so an order with a time of day, such as 23:59, still belongs to its
    // day.
    return QStringLiteral("SELECT H.ID, H.SIPARISID, H.URUNID, H.MIKTAR, S.SUBEID, S.SIPARISNO FROM SIPARIS S "
                          "INNER JOIN SIPHAR H ON H.SIPARISID=S.ID WHERE S.TARIH>=:GUN AND S.TARIH<:ERTESI");
}

QHash<qlonglong, QString> ReadDayDuplicates(const db::Connection& connection, const QDate& day)
{
    const SqlDialect& dialect = connection.dialect();
    db::Query q(connection, DayDuplicatesSql());
    q.setParam(QStringLiteral("GUN"), dialect.dayStart(day));
    q.setParam(QStringLiteral("ERTESI"), dialect.dayStart(day.addDays(1)));
    q.open();
    struct Line {
        qlonglong id;
        int order;
        QString number;
        double quantity;
    };
    // Lines by branch and product.
    QMap<QPair<int, int>, QVector<Line>> groups;
    for (int r = 0; r < q.recordCount(); ++r) {
        q.setCurrentRow(r);
        groups[{q.integer(QStringLiteral("SUBEID")), q.integer(QStringLiteral("URUNID"))}]
            << Line{q.value(QStringLiteral("ID")).toLongLong(), q.integer(QStringLiteral("SIPARISID")),
                    q.text(QStringLiteral("SIPARISNO")), q.number(QStringLiteral("MIKTAR"))};
    }
    QHash<qlonglong, QString> out;
    for (const QVector<Line>& lines : std::as_const(groups)) {
        for (const Line& line : lines) {
            // The other orders, each with its quantity of the product.
            QMap<int, QPair<QString, double>> others;
            for (const Line& other : lines) {
                // Repeated lines within one order are not duplicates of each other.
                if (other.order == line.order)
                    continue;
                // A new entry starts at 0, so the lines of one order add up. If order 7 has 2 and
                // 3 and order 9 has 4, the line of order 9 shows 5 for order 7, and both lines of
                // order 7 show 4.
                auto& o = others[other.order];
                o.first = other.number;
                o.second += other.quantity;
            }
            if (others.isEmpty())
                continue;
            QStringList parts;
            for (const auto& o : std::as_const(others))
                parts << QStringLiteral("%1: %2").arg(o.first, output::SupplierQuantityText(o.second));
            out.insert(line.id, parts.join(QStringLiteral("; ")));
        }
    }
    return out;
}

} // namespace vt::dispatch
