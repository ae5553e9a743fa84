/*
 * Compares an order's stored lines with the planned updates and deletes, and brings the waiting
 * rows of DEGISIKLIK in line with them. It first reads two quantities per line, the last accepted
 * one into `told` and the one noted but not yet told into `waiting`. Three passes over the plan
 * follow: undone changes lose their note, changed lines get one, and deleted lines get a
 * cancellation. The passes leave `waiting` as it was read, and the second relies on that.
 */
#include "orders/LineChanges.h"

#include "db/Query.h"
#include "schema/Schema.h"

#include <QHash>
#include <QSet>
#include <QSqlDatabase>

namespace vt::orders {

namespace {

bool hasTable(const QStringList& tables, const QString& name)
{
    // Databases report names in different cases; PostgreSQL, for one, folds unquoted names to
    // lower case.
    return tables.contains(name, Qt::CaseInsensitive);
}

QStringList changeTableStatements(const SqlDialect& dialect)
{
    QStringList all = dialect.isPostgreSql() ? schema::recordPostgreSqlStatements()
        : dialect.isSqlServer()              ? schema::recordSqlServerStatements()
                                             : schema::recordSqliteStatements();
    QStringList out;
    for (const QString& st : std::as_const(all)) {
        // The name must stand between two spaces: a statement with a bracket or quote right
        // against it is not picked.
        if (st.contains(QLatin1String(" DEGISIKLIK ")))
            out << st;
    }
    return out;
}

} // namespace

void NoteChangesForSuppliers(const db::Connection& connection, const OrderDraft& order, int branchId,
                             const QVector<StoredLine>& stored, const LinePlan& plan)
{
    // Only updates with `clearSent` can need a new note; the others still matter to the undo pass,
    // so they too keep the routine going.
    QList<int> changed;
    for (const LinePlan::Update& u : plan.updates) {
        if (u.clearSent)
            changed << u.id;
    }
    if (changed.isEmpty() && plan.deletes.isEmpty() && plan.updates.isEmpty())
        return;
    const SqlDialect& dialect = connection.dialect();
    const QStringList tables = connection.database().tables();
    if (!hasTable(tables, QStringLiteral("DEGISIKLIK"))) {
        for (const QString& st : changeTableStatements(dialect))
            connection.execute(st);
    }

    // What each line's supplier has: the record's last accepted message first
    // (the order's lines reached through the SIPHARID indexes).
    QHash<qlonglong, double> told;
    // The join needs both tables; without them `told` stays empty and `has` falls back on the
    // waiting note or the stored line.
    if (hasTable(tables, QStringLiteral("ILETIMHAR")) && hasTable(tables, QStringLiteral("ILETIM"))) {
        db::Query record(
            connection,
            QStringLiteral("SELECT H.SIPHARID, H.MIKTAR FROM ILETIMHAR H INNER JOIN ILETIM I ON "
                           "I.ID=H.ILETIMID WHERE I.KABUL=1 AND H.SIPHARID IN (SELECT ID FROM SIPHAR WHERE "
                           "SIPARISID=:ID) ORDER BY I.ID, H.ID"));
        record.setParam(QStringLiteral("ID"), order.id);
        record.open();
        // Rows come by rising message ID and insert replaces, so the last one wins: 10 in message
        // 4 and 12 in message 9 leave 12.
        for (bool more = record.first(); more; more = record.next())
            told.insert(record.value(QStringLiteral("SIPHARID")).toLongLong(), record.number(QStringLiteral("MIKTAR")));
        record.close();
    }
    QHash<qlonglong, double> waiting; // changes noted before and not told yet
    db::Query pending(connection,
                      QStringLiteral("SELECT SIPHARID, MIKTAR FROM DEGISIKLIK WHERE IPTAL=:IPTAL AND "
                                     "ILETIMID IS NULL AND SIPHARID IN (SELECT ID FROM SIPHAR WHERE "
                                     "SIPARISID=:ID)"));
    pending.setParam(QStringLiteral("IPTAL"), dialect.bind(false));
    pending.setParam(QStringLiteral("ID"), order.id);
    pending.open();
    for (bool more = pending.first(); more; more = pending.next())
        waiting.insert(pending.value(QStringLiteral("SIPHARID")).toLongLong(),
                       pending.number(QStringLiteral("MIKTAR")));
    pending.close();

    QHash<int, const StoredLine*> byId;
    for (const StoredLine& s : stored)
        byId.insert(s.id, &s);
    // The accepted message comes before the waiting note, and the note before the stored quantity,
    // which for a line changed since already holds the newer figure. On false the supplier has
    // nothing of the line and `quantity` is left untouched.
    const auto has = [&](const StoredLine& s, double* quantity) {
        if (told.contains(s.id))
            *quantity = told.value(s.id);
        else if (waiting.contains(s.id))
            *quantity = waiting.value(s.id);
        else if (s.sent)
            *quantity = s.quantity;
        else
            return false;
        return true;
    };

    db::Query note(connection,
                   QStringLiteral("INSERT INTO DEGISIKLIK (SIPHARID,SIPARISID,SUBEID,GUN,TED_ID,URUNID,MIKTAR,IPTAL,"
                                  "TARIH,KULLANICI) VALUES (:SIPHARID,:SIPARISID,:SUBEID,:GUN,:TED_ID,:URUNID,:MIKTAR,"
                                  ":IPTAL,%1,:KULLANICI)")
                       .arg(dialect.now()));
    const auto write = [&](const StoredLine& s, double quantity, bool cancelled) {
        note.setParam(QStringLiteral("SIPHARID"), s.id);
        note.setParam(QStringLiteral("SIPARISID"), order.id);
        note.setParam(QStringLiteral("SUBEID"), branchId);
        note.setParam(QStringLiteral("GUN"), dialect.dayStart(order.date.date()));
        note.setParam(QStringLiteral("TED_ID"), s.supplierId.isNull() ? QVariant(-1) : s.supplierId);
        note.setParam(QStringLiteral("URUNID"), s.productId.isNull() ? QVariant(0) : s.productId);
        note.setParam(QStringLiteral("MIKTAR"), quantity);
        note.setParam(QStringLiteral("IPTAL"), dialect.bind(cancelled));
        note.setParam(QStringLiteral("KULLANICI"), order.savedBy);
        note.execute();
    };
    // A line whose noted change is undone before it was told: its supplier has
    // it as it is, so it is sent again and the note goes.
    db::Query undo(connection, QStringLiteral("UPDATE SIPHAR SET DURUM=1 WHERE ID=:ID"));
    db::Query forget(
        connection,
        QStringLiteral("DELETE FROM DEGISIKLIK WHERE SIPHARID=:SIPHARID AND ILETIMID IS NULL AND IPTAL=:IPTAL"));
    // A line sent with 10 and then saved as 12 has a waiting 10; saving it as 10 again matches the
    // note, so the line is marked and the note deleted.
    for (const LinePlan::Update& u : plan.updates) {
        const StoredLine* s = byId.value(u.id);
        if (!s || s->sent || !waiting.contains(u.id) || waiting.value(u.id) != u.quantity)
            continue;
        // If the last accepted message carried 12, going back to 10 is still a change for the
        // supplier, so the note stays.
        if (told.contains(u.id) && told.value(u.id) != u.quantity)
            continue;
        undo.setParam(QStringLiteral("ID"), u.id);
        undo.execute();
        forget.setParam(QStringLiteral("SIPHARID"), u.id);
        forget.setParam(QStringLiteral("IPTAL"), dialect.bind(false));
        forget.execute();
    }
    // A sent line going from 10 to 12 is noted with 10, not 12. A line settled by the undo pass is
    // still in `waiting`, so it gets no new note here.
    for (int id : std::as_const(changed)) {
        const StoredLine* s = byId.value(id);
        double quantity = 0;
        // A change noted before keeps the quantity the supplier has.
        if (s && !waiting.contains(id) && has(*s, &quantity))
            write(*s, quantity, false);
    }
    db::Query drop(
        connection,
        QStringLiteral("DELETE FROM DEGISIKLIK WHERE SIPHARID=:SIPHARID AND ILETIMID IS NULL AND IPTAL=:IPTAL"));
    for (int id : plan.deletes) {
        const StoredLine* s = byId.value(id);
        double quantity = 0;
        // A line the supplier does not have, or has at 0, leaves nothing to cancel.
        if (!s || !has(*s, &quantity) || quantity == 0)
            continue;
        // The waiting change gives way to the cancellation.
        drop.setParam(QStringLiteral("SIPHARID"), id);
        drop.setParam(QStringLiteral("IPTAL"), dialect.bind(false));
        drop.execute();
        // A line sent with 10, changed to 12 and then deleted is cancelled with 10.
        write(*s, quantity, true);
    }
}

} // namespace vt::orders
