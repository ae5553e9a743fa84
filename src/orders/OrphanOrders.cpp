#include "orders/OrphanOrders.h"

#include "db/DbError.h"
#include "db/Query.h"
#include "schema/Schema.h"

#include <QMutex>
#include <QSet>
#include <QSqlDatabase>

namespace vt::orders {

namespace {

QStringList historyStatements(const SqlDialect& dialect)
{
    if (dialect.isPostgreSql())
        return schema::historyPostgreSqlStatements();
    if (dialect.isSqlServer())
        return schema::historySqlServerStatements();
    return schema::historySqliteStatements();
}

// How many of the two history objects the catalogue knows.
int presentHistoryObjects(const db::Connection& connection)
{
    const SqlDialect& dialect = connection.dialect();
    QString sql;
    if (dialect.isPostgreSql())
        sql = QStringLiteral("SELECT COUNT(*) AS ADET FROM pg_class WHERE relname IN (:A,:B) "
                             "AND pg_table_is_visible(oid)");
    else if (dialect.isSqlServer())
        sql = QStringLiteral("SELECT (SELECT COUNT(*) FROM sys.indexes WHERE name=:A) + "
                             "(SELECT COUNT(*) FROM sys.tables WHERE name=:B) AS ADET");
    else
        sql = QStringLiteral("SELECT COUNT(*) AS ADET FROM sqlite_master WHERE name IN (:A,:B)");
    db::Query q(connection, sql);
    const bool lower = dialect.isPostgreSql(); // unquoted names are kept in lower case
    const auto name = [lower](const char* n) {
        const QString s = QLatin1String(n);
        return lower ? s.toLower() : s;
    };
    q.setParam(QStringLiteral("A"), name(schema::branchOrdersIndexName));
    q.setParam(QStringLiteral("B"), name(schema::orphanTableName));
    q.open();
    return q.value(QStringLiteral("ADET")).toInt();
}

// Connections already looked at in this process (by name and generation).
QMutex checkedMutex;
QSet<QString> checked;

QString keyOf(const db::Connection& connection)
{
    const QSqlDatabase db = connection.database();
    return db.connectionName() + QLatin1Char('#') + db.databaseName() + QLatin1Char('#')
        + QString::number(connection.generation());
}

} // namespace

void EnsureHistoryObjects(const db::Connection& connection)
{
    const QString key = keyOf(connection);
    {
        QMutexLocker lock(&checkedMutex);
        if (checked.contains(key))
            return;
    }
    if (presentHistoryObjects(connection) < 2) {
        connection.inTransaction([&] {
            // Looked at again inside the write lock: another workstation may have done it.
            if (presentHistoryObjects(connection) >= 2)
                return;
            for (const QString& statement : historyStatements(connection.dialect()))
                connection.execute(statement);
            connection.execute(schema::orphanSeedStatement());
        });
    }
    QMutexLocker lock(&checkedMutex);
    checked.insert(key);
}

int RemoveOrphanOrders(const db::Connection& connection)
{
    // One read decides: the orphans listed, whether a line has no order number,
    // whether any order is left. Both index probes are on SIPHAR.SIPARISID and
    // the primary key.
    db::Query look(connection,
                   QStringLiteral("SELECT (SELECT COUNT(*) FROM YETIMADAY) AS ADAY, "
                                  "(SELECT COUNT(*) FROM YETIMADAY WHERE EXISTS (SELECT 1 FROM SIPARIS WHERE "
                                  "SIPARIS.ID=YETIMADAY.SIPARISID)) AS BASLIK, "
                                  "(CASE WHEN EXISTS (SELECT 1 FROM SIPHAR WHERE SIPARISID IS NULL) THEN 1 ELSE 0 END) "
                                  "AS NUMARASIZ, "
                                  "(CASE WHEN EXISTS (SELECT 1 FROM SIPARIS) THEN 1 ELSE 0 END) AS SIPARISVAR"));
    // The look itself tells whether the database has the orphan list (no
    // catalogue read on the way, which a far server would make a round trip
    // more): an older database refuses it, is given the list, and is asked again.
    try {
        look.open();
    } catch (const db::DbError& e) {
        if (e.isConnectionLost() || e.isBusy())
            throw;
        EnsureHistoryObjects(connection);
        look.close();
        look.open();
    }
    const int listed = look.value(QStringLiteral("ADAY")).toInt();
    const int headers = look.value(QStringLiteral("BASLIK")).toInt();
    const bool unnumbered = look.value(QStringLiteral("NUMARASIZ")).toInt() != 0;
    const bool anyOrder = look.value(QStringLiteral("SIPARISVAR")).toInt() != 0;
    look.close();
    // Listed keys with an order are orders without lines (kept while a line has
    // no order number); the others are keys of lines without their order.
    const bool ordersToGo = headers > 0 && !unnumbered;
    const bool linesToGo = listed > headers;
    const bool unnumberedToGo = unnumbered && !anyOrder;
    if (!ordersToGo && !linesToGo && !unnumberedToGo)
        return 0;
    int removed = 0;
    connection.inTransaction([&] {
        removed = 0;
        if (ordersToGo) {
            db::Query orders(connection,
                             QStringLiteral("DELETE FROM SIPARIS WHERE ID IN (SELECT SIPARISID FROM YETIMADAY) AND NOT "
                                            "EXISTS (SELECT 1 FROM SIPHAR WHERE SIPHAR.SIPARISID=SIPARIS.ID) AND NOT "
                                            "EXISTS (SELECT 1 FROM SIPHAR WHERE SIPHAR.SIPARISID IS NULL)"));
            removed += orders.execute();
        }
        if (linesToGo) {
            db::Query lines(connection,
                            QStringLiteral("DELETE FROM SIPHAR WHERE SIPARISID IN (SELECT SIPARISID FROM YETIMADAY) "
                                           "AND NOT EXISTS (SELECT 1 FROM SIPARIS WHERE SIPARIS.ID=SIPHAR.SIPARISID)"));
            removed += lines.execute();
        }
        if (unnumberedToGo) {
            db::Query lines(connection,
                            QStringLiteral("DELETE FROM SIPHAR WHERE SIPARISID IS NULL AND NOT EXISTS "
                                           "(SELECT 1 FROM SIPARIS)"));
            removed += lines.execute();
        }
    });
    return removed;
}

} // namespace vt::orders
