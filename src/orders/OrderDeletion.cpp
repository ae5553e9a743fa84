/*
 * Removes an order or a single line with plain deletes by ID; an ID that matches no row deletes
 * nothing.
 */
#include "orders/OrderDeletion.h"

#include "db/Query.h"

namespace vt::orders {

void DeleteOrder(const db::Connection& connection, qlonglong orderId)
{
    connection.inTransaction([&] {
        // Both deletes share one transaction, so a failure in the second also brings the lines
        // back.
        db::Query lines(connection, QStringLiteral("DELETE FROM SIPHAR WHERE SIPARISID=:ID"));
        lines.setParam(QStringLiteral("ID"), orderId);
        lines.execute();
        db::Query header(connection, QStringLiteral("DELETE FROM SIPARIS WHERE ID=:ID"));
        header.setParam(QStringLiteral("ID"), orderId);
        header.execute();
    });
}

void DeleteOrderLine(const db::Connection& connection, qlonglong lineId)
{
    // The order's header stays, even when this was its last line.
    db::Query line(connection, QStringLiteral("DELETE FROM SIPHAR WHERE ID=:ID"));
    line.setParam(QStringLiteral("ID"), lineId);
    line.execute();
}

} // namespace vt::orders
