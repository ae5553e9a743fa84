#include "dispatch/DispatchRecord.h"

#include "db/Query.h"
#include "schema/Schema.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace vt::dispatch {

namespace {

QStringList recordStatements(const SqlDialect& dialect)
{
    if (dialect.isPostgreSql())
        return schema::recordPostgreSqlStatements();
    if (dialect.isSqlServer())
        return schema::recordSqlServerStatements();
    return schema::recordSqliteStatements();
}

// The table a CREATE TABLE or CREATE INDEX statement is about.
QString tableOf(const QString& statement)
{
    static const QRegularExpression target(QStringLiteral("\\b(?:TABLE|ON)\\s+(\\w+)\\s*\\("));
    return target.match(statement).captured(1);
}

// The columns every history statement gives, newest attempt first.
const QString historyColumns = QStringLiteral(
    "I.ID, I.CALISMA, I.TARIH, I.GUN, I.KULLANICI, I.TED_ID, I.UNVAN, I.KANAL, I.ALICI, I.KABUL, I.NEDENKODU, "
    "I.NEDEN, I.TEKNIK, I.KOD");

} // namespace

void EnsureRecordTables(const db::Connection& connection)
{
    const QStringList present = connection.database().tables();
    QStringList missing;
    for (const QString& table : schema::recordTableNames()) {
        if (!present.contains(table, Qt::CaseInsensitive))
            missing << table;
    }
    if (missing.isEmpty())
        return;
    connection.inTransaction([&] {
        for (const QString& statement : recordStatements(connection.dialect())) {
            if (missing.contains(tableOf(statement), Qt::CaseInsensitive))
                connection.execute(statement);
        }
    });
}

qlonglong WriteAttempt(const db::Connection& connection, const QString& runId, const QDate& day,
                       const QString& user, int supplierId, const QString& supplierTitle,
                       const ChannelAttempt& attempt, bool atServerTime)
{
    const SqlDialect& dialect = connection.dialect();
    const QString when = atServerTime || !attempt.at.isValid() ? dialect.now() : QStringLiteral(":TARIH");
    QHash<QString, QVariant> params{
        {QStringLiteral("CALISMA"), runId},
        {QStringLiteral("GUN"), dialect.dayStart(day)},
        {QStringLiteral("KULLANICI"), user},
        {QStringLiteral("TED_ID"), supplierId},
        {QStringLiteral("UNVAN"), supplierTitle},
        {QStringLiteral("KANAL"), channelCode(attempt.channel)},
        {QStringLiteral("ALICI"), attempt.recipients.join(QStringLiteral(", ")).left(1000)},
        {QStringLiteral("KABUL"), attempt.accepted},
        {QStringLiteral("NEDENKODU"), failureKindCode(attempt.kind)},
        {QStringLiteral("NEDEN"), attempt.reason.left(1000)},
        {QStringLiteral("TEKNIK"), attempt.technical.left(2000)},
        {QStringLiteral("KOD"), attempt.code.left(250)},
    };
    if (when == QLatin1String(":TARIH"))
        params.insert(QStringLiteral("TARIH"), dialect.bindDateTime(attempt.at));
    const qlonglong id = db::Query::insertReturningId(
        connection,
        QStringLiteral("INSERT INTO ILETIM (CALISMA,TARIH,GUN,KULLANICI,TED_ID,UNVAN,KANAL,ALICI,KABUL,NEDENKODU,"
                       "NEDEN,TEKNIK,KOD) VALUES (:CALISMA,%1,:GUN,:KULLANICI,:TED_ID,:UNVAN,:KANAL,:ALICI,:KABUL,"
                       ":NEDENKODU,:NEDEN,:TEKNIK,:KOD)")
            .arg(when),
        params);
    db::Query line(connection, QStringLiteral("INSERT INTO ILETIMHAR (ILETIMID,SIPHARID,SIPARISID,MIKTAR,ISARETLENDI) "
                                              "VALUES (:ILETIMID,:SIPHARID,:SIPARISID,:MIKTAR,:ISARETLENDI)"));
    for (const CarriedLine& l : attempt.lines) {
        line.setParam(QStringLiteral("ILETIMID"), id);
        line.setParam(QStringLiteral("SIPHARID"), l.lineId);
        line.setParam(QStringLiteral("SIPARISID"), l.orderId);
        line.setParam(QStringLiteral("MIKTAR"), l.quantity);
        line.setParam(QStringLiteral("ISARETLENDI"), l.marked);
        line.execute();
    }
    return id;
}

int MarkAndRecord(const db::Connection& connection, QList<ChannelAttempt>& attempts, QList<CarriedLine>& changed,
                  const QString& runId, const QDate& day, const QString& user, int supplierId,
                  const QString& supplierTitle, bool fromJournal)
{
    const SqlDialect& dialect = connection.dialect();
    QSet<qlonglong> marked;
    QList<qlonglong> orders;
    QHash<qlonglong, CarriedLine> notMarked;
    for (ChannelAttempt& a : attempts) {
        if (!a.accepted)
            continue;
        const QString when = fromJournal && a.at.isValid() ? QStringLiteral(":ZAMAN") : dialect.now();
        for (CarriedLine& l : a.lines) {
            l.marked = false;
            if (marked.contains(l.lineId))
                continue; // marked by the supplier's earlier message of this run
            // The line must still hold what went: the order window's save
            // rewrites a line in place (UPDATE ... WHERE ID) or deletes it.
            db::Query mark(connection, QStringLiteral("UPDATE SIPHAR SET DURUM=1,ILETIM_TARIHI=%1 WHERE ID=:ID AND "
                                                      "URUNID=:URUNID AND MIKTAR=:MIKTAR")
                                           .arg(when));
            mark.setParam(QStringLiteral("ID"), l.lineId);
            mark.setParam(QStringLiteral("URUNID"), l.productId);
            mark.setParam(QStringLiteral("MIKTAR"), l.quantity);
            if (when == QLatin1String(":ZAMAN"))
                mark.setParam(QStringLiteral("ZAMAN"), dialect.bindDateTime(a.at));
            if (mark.execute() > 0) {
                l.marked = true;
                marked.insert(l.lineId);
                notMarked.remove(l.lineId);
                if (!orders.contains(l.orderId))
                    orders << l.orderId;
            } else {
                notMarked.insert(l.lineId, l);
            }
        }
    }
    db::Query unsent(connection, QStringLiteral("SELECT DURUM FROM SIPHAR WHERE DURUM=0 AND SIPARISID=:ID"));
    db::Query close(connection, QStringLiteral("UPDATE SIPARIS SET ISLENDI=1 WHERE ID=:ID"));
    for (qlonglong order : std::as_const(orders)) {
        unsent.close();
        unsent.setParam(QStringLiteral("ID"), order);
        unsent.open();
        if (unsent.isEmpty()) {
            close.setParam(QStringLiteral("ID"), order);
            close.execute();
        }
    }
    unsent.close();
    for (ChannelAttempt& a : attempts)
        a.recordId = WriteAttempt(connection, runId, day, user, supplierId, supplierTitle, a, !fromJournal);
    for (const ChannelAttempt& a : std::as_const(attempts)) {
        for (const CarriedLine& l : a.lines) {
            if (a.accepted && notMarked.contains(l.lineId)) {
                changed << l;
                notMarked.remove(l.lineId);
            }
        }
    }
    return int(marked.size());
}

// Served by IX_ILETIM_TED_ID (TED_ID, TARIH).
QString SupplierHistorySql(const SqlDialect&)
{
    return QStringLiteral("SELECT %1, (SELECT COUNT(*) FROM ILETIMHAR H WHERE H.ILETIMID=I.ID) AS SATIR FROM ILETIM I "
                          "WHERE I.TED_ID=:TED_ID AND I.TARIH>=:BAS AND I.TARIH<:BIT ORDER BY I.TARIH DESC, I.ID DESC")
        .arg(historyColumns);
}

// Served by IX_ILETIMHAR_SIPHARID, then the record's key.
QString LineHistorySql(const SqlDialect&)
{
    return QStringLiteral("SELECT %1, H.MIKTAR, H.ISARETLENDI FROM ILETIMHAR H INNER JOIN ILETIM I ON I.ID=H.ILETIMID "
                          "WHERE H.SIPHARID=:SIPHARID ORDER BY I.TARIH DESC, I.ID DESC")
        .arg(historyColumns);
}

// Served by IX_ILETIM_GUN.
QString DayHistorySql(const SqlDialect&)
{
    return QStringLiteral("SELECT %1, (SELECT COUNT(*) FROM ILETIMHAR H WHERE H.ILETIMID=I.ID) AS SATIR FROM ILETIM I "
                          "WHERE I.GUN=:GUN ORDER BY I.TARIH DESC, I.ID DESC")
        .arg(historyColumns);
}

} // namespace vt::dispatch
