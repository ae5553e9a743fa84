/*
 * Writes each send attempt to ILETIM and ILETIMHAR and, for accepted ones, marks the order lines
 * as sent. The state that ties the functions together is KABUL: NULL means no answer yet, and
 * answers are written only where it is still NULL, so the first one wins. WriteAhead leaves such a
 * row before a message goes, MarkAndRecord answers it or inserts a fresh one, UnknownAttempts
 * lists the rows left open, and ResolveUnknown settles one by the user's choice.
 * EnsureRecordTables and ResolveUnknown open their own transaction; the other writers rely on the
 * caller's.
 */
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
    // Any dialect that is neither of the two above gets the SQLite statements.
    return schema::recordSqliteStatements();
}

// The table a CREATE TABLE or CREATE INDEX statement is about.
QString tableOf(const QString& statement)
{
    // For "CREATE INDEX X ON ILETIM (GUN)" this captures ILETIM, and for "CREATE TABLE ILETIM ("
    // the same. Keywords must be in capitals and the name a plain word followed by a bracket; a
    // statement that does not match yields no name, so EnsureRecordTables passes over it.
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
    // The look happens before any transaction, so a database that is up to date costs only reads.
    // Names are compared without regard to case because databases differ in how they fold unquoted
    // names.
    const QStringList present = connection.database().tables();
    QStringList missing;
    for (const QString& table : schema::recordTableNames()) {
        if (!present.contains(table, Qt::CaseInsensitive))
            missing << table;
    }
    // A record of a version before change notices lacks their columns.
    const auto lacksNoticeColumns = [&] {
        // ONCEKI alone stands for the whole set of notice columns; IPTAL is not looked for
        // separately.
        return !connection.tableColumns(QStringLiteral("ILETIMHAR")).contains(QStringLiteral("ONCEKI"));
    };
    // A missing ILETIMHAR is handled by the create statements, so its columns are not asked for.
    const bool oldLines = !missing.contains(QStringLiteral("ILETIMHAR")) && lacksNoticeColumns();
    if (missing.isEmpty() && !oldLines)
        return;
    connection.inTransaction([&] {
        for (const QString& statement : recordStatements(connection.dialect())) {
            // An index statement is tied to its table: it runs only when that table was found
            // missing, and an index absent from an existing table is not added here.
            if (missing.contains(tableOf(statement), Qt::CaseInsensitive))
                connection.execute(statement);
        }
        if (oldLines) {
            // Without this the second look could be answered from the columns remembered by the
            // first, made before the transaction began.
            connection.forgetColumns(QStringLiteral("ILETIMHAR"));
            // Looked at again inside the write lock: another workstation may have done it.
            if (lacksNoticeColumns()) {
                for (const QString& statement : schema::noticeColumnStatements(connection.dialect().kind()))
                    connection.execute(statement);
            }
        }
    });
    // Column lists remembered from before the change would hide the new columns from later users
    // of this connection. ILETIM is included because it may just have been created.
    connection.forgetColumns(QStringLiteral("ILETIMHAR"));
    connection.forgetColumns(QStringLiteral("ILETIM"));
}

namespace {

// Inserts the attempt; KABUL NULL when `pending` (written ahead of its message).
qlonglong insertAttempt(const db::Connection& connection, const QString& runId, const QDate& day, const QString& user,
                        int supplierId, const QString& supplierTitle, const ChannelAttempt& attempt, bool atServerTime,
                        bool pending)
{
    const SqlDialect& dialect = connection.dialect();
    // This is SQL text, not a value: it fills %1 in the statement below. An attempt without a
    // valid time gets the server's time even when the caller asked for its own.
    const QString when = atServerTime || !attempt.at.isValid() ? dialect.now() : QStringLiteral(":TARIH");
    // Long texts are cut to fixed lengths. For ALICI this means a very long recipient list can
    // lose its end, and UnknownAttempts later reads back only what was kept. A pending row gets a
    // typed NULL in KABUL and the sending code in place of a failure code.
    QHash<QString, QVariant> params{
        {QStringLiteral("CALISMA"), runId},
        {QStringLiteral("GUN"), dialect.dayStart(day)},
        {QStringLiteral("KULLANICI"), user},
        {QStringLiteral("TED_ID"), supplierId},
        {QStringLiteral("UNVAN"), supplierTitle},
        {QStringLiteral("KANAL"), channelCode(attempt.channel)},
        {QStringLiteral("ALICI"), attempt.recipients.join(QStringLiteral(", ")).left(1000)},
        {QStringLiteral("KABUL"),
         pending ? dialect.bind(QVariant(QMetaType(QMetaType::Bool))) : dialect.bind(attempt.accepted)},
        {QStringLiteral("NEDENKODU"), pending ? sendingCode() : failureKindCode(attempt.kind)},
        {QStringLiteral("NEDEN"), attempt.reason.left(1000)},
        {QStringLiteral("TEKNIK"), attempt.technical.left(2000)},
        {QStringLiteral("KOD"), attempt.code.left(250)},
    };
    // The value is bound only when the statement contains its placeholder; with the server's time
    // there is no :TARIH to bind.
    if (when == QLatin1String(":TARIH"))
        params.insert(QStringLiteral("TARIH"), dialect.bindDateTime(attempt.at));
    // The row goes in first because its new ID is the ILETIMID of every line below.
    const qlonglong id = db::Query::insertReturningId(
        connection,
        QStringLiteral("INSERT INTO ILETIM (CALISMA,TARIH,GUN,KULLANICI,TED_ID,UNVAN,KANAL,ALICI,KABUL,NEDENKODU,"
                       "NEDEN,TEKNIK,KOD) VALUES (:CALISMA,%1,:GUN,:KULLANICI,:TED_ID,:UNVAN,:KANAL,:ALICI,:KABUL,"
                       ":NEDENKODU,:NEDEN,:TEKNIK,:KOD)")
            .arg(when),
        params);
    // Prepared once and run for each line. An attempt without lines leaves just its ILETIM row.
    db::Query line(connection,
                   QStringLiteral("INSERT INTO ILETIMHAR (ILETIMID,SIPHARID,SIPARISID,MIKTAR,ISARETLENDI,ONCEKI,IPTAL) "
                                  "VALUES (:ILETIMID,:SIPHARID,:SIPARISID,:MIKTAR,:ISARETLENDI,:ONCEKI,:IPTAL)"));
    for (const CarriedLine& l : attempt.lines) {
        line.setParam(QStringLiteral("ILETIMID"), id);
        line.setParam(QStringLiteral("SIPHARID"), l.lineId);
        line.setParam(QStringLiteral("SIPARISID"), l.orderId);
        line.setParam(QStringLiteral("MIKTAR"), l.quantity);
        // Nothing can be marked before the answer is known, so a pending attempt stores 0 whatever
        // the line says; noteMarkedLines raises it later.
        line.setParam(QStringLiteral("ISARETLENDI"), !pending && l.marked);
        // A new line has no earlier quantity.
        line.setParam(QStringLiteral("ONCEKI"),
                      l.change || l.cancelled ? QVariant(l.before) : QVariant(QMetaType(QMetaType::Double)));
        line.setParam(QStringLiteral("IPTAL"), dialect.bind(l.cancelled));
        line.execute();
    }
    return id;
}

// Gives the answer to an attempt written ahead; false when the row has its
// answer already (another process wrote it from the journal, or a user
// decided about it).
bool answerAttempt(const db::Connection& connection, const ChannelAttempt& attempt, bool atServerTime)
{
    const SqlDialect& dialect = connection.dialect();
    // The time written ahead is replaced by the time of the answer, under the same choice of clock
    // as in insertAttempt.
    const QString when = atServerTime || !attempt.at.isValid() ? dialect.now() : QStringLiteral(":TARIH");
    db::Query q(connection,
                QStringLiteral("UPDATE ILETIM SET TARIH=%1,KABUL=:KABUL,NEDENKODU=:NEDENKODU,NEDEN=:NEDEN,"
                               "TEKNIK=:TEKNIK,KOD=:KOD WHERE ID=:ID AND KABUL IS NULL")
                    .arg(when));
    q.setParam(QStringLiteral("KABUL"), dialect.bind(attempt.accepted));
    q.setParam(QStringLiteral("NEDENKODU"), failureKindCode(attempt.kind));
    q.setParam(QStringLiteral("NEDEN"), attempt.reason.left(1000));
    q.setParam(QStringLiteral("TEKNIK"), attempt.technical.left(2000));
    q.setParam(QStringLiteral("KOD"), attempt.code.left(250));
    q.setParam(QStringLiteral("ID"), attempt.recordId);
    if (when == QLatin1String(":TARIH"))
        q.setParam(QStringLiteral("TARIH"), dialect.bindDateTime(attempt.at));
    // No row changed means KABUL was no longer NULL, or the row does not exist. The caller must
    // then leave the attempt's lines alone.
    return q.execute() > 0;
}

// Gives a change waiting for its notice (DEGISIKLIK) the accepted message
// that carried it; 0 stands for a message not written yet (fixed by
// noteClosedChanges once it is). False when none was waiting.
bool closeChange(const db::Connection& connection, const CarriedLine& l, qlonglong recordId)
{
    db::Query q(connection,
                QStringLiteral("UPDATE DEGISIKLIK SET ILETIMID=:ILETIMID WHERE SIPHARID=:SIPHARID AND IPTAL=:IPTAL "
                               "AND ILETIMID IS NULL"));
    // Zero and negative IDs are both stored as 0, the one value noteClosedChanges looks for.
    q.setParam(QStringLiteral("ILETIMID"), recordId > 0 ? recordId : 0);
    q.setParam(QStringLiteral("SIPHARID"), l.lineId);
    q.setParam(QStringLiteral("IPTAL"), connection.dialect().bind(l.cancelled));
    return q.execute() > 0;
}

// Second half of closeChange for attempts inserted after marking: the changes parked at 0 get the
// real ID. It must run in the same transaction as the marking, or the 0 would remain and could be
// picked up by a later message for the same line.
void noteClosedChanges(const db::Connection& connection, const ChannelAttempt& a)
{
    db::Query q(connection,
                QStringLiteral("UPDATE DEGISIKLIK SET ILETIMID=:ILETIMID WHERE SIPHARID=:SIPHARID AND ILETIMID=0"));
    for (const CarriedLine& l : a.lines) {
        // Only a marked line that carried a change or a cancellation can have parked one.
        if (!l.marked || !(l.change || l.cancelled))
            continue;
        q.setParam(QStringLiteral("ILETIMID"), a.recordId);
        q.setParam(QStringLiteral("SIPHARID"), l.lineId);
        q.execute();
    }
}

// Marks each line still holding what went (same row, product and quantity:
// the order window's save rewrites a line in place or deletes it; a NULL
// product or quantity went as 0) and closes the orders left without an
// un-sent line. Returns the lines marked.
QSet<qlonglong> markCarried(const db::Connection& connection, QList<ChannelAttempt*>& accepted,
                            QHash<qlonglong, CarriedLine>& notMarked, bool fromJournal, bool compareProduct)
{
    const SqlDialect& dialect = connection.dialect();
    QSet<qlonglong> marked;
    QList<qlonglong> orders;
    for (ChannelAttempt* a : accepted) {
        // Journal entries are applied after the event, so the line gets the time of the attempt;
        // otherwise, or without a valid time, the server's clock is used.
        const QString when = fromJournal && a->at.isValid() ? QStringLiteral(":ZAMAN") : dialect.now();
        db::Query mark(connection,
                       QStringLiteral("UPDATE SIPHAR SET DURUM=1,ILETIM_TARIHI=%1 WHERE ID=:ID AND "
                                      "COALESCE(MIKTAR,0)=:MIKTAR%2")
                           .arg(when, compareProduct ? QStringLiteral(" AND COALESCE(URUNID,0)=:URUNID") : QString()));
        for (CarriedLine& l : a->lines) {
            // Cleared first so that a value the caller passed in cannot reach ISARETLENDI.
            l.marked = false;
            if (marked.contains(l.lineId))
                continue; // marked by the supplier's earlier message of this run
            if (l.cancelled) {
                // A cancellation marks no line (it is gone): its waiting change is told.
                if (closeChange(connection, l, a->recordId)) {
                    l.marked = true;
                    marked.insert(l.lineId);
                }
                continue;
            }
            // The condition in the UPDATE is the check itself, so nothing can change between
            // looking and marking. A line sent with quantity 5 that now holds 6 matches no row and
            // lands in `notMarked`. DURUM is not part of the condition: a line already at 1
            // matches too and gets the new time.
            mark.setParam(QStringLiteral("ID"), l.lineId);
            if (compareProduct)
                mark.setParam(QStringLiteral("URUNID"), l.productId);
            mark.setParam(QStringLiteral("MIKTAR"), l.quantity);
            if (when == QLatin1String(":ZAMAN"))
                mark.setParam(QStringLiteral("ZAMAN"), dialect.bindDateTime(a->at));
            if (mark.execute() > 0) {
                l.marked = true;
                marked.insert(l.lineId);
                if (l.change)
                    closeChange(connection, l, a->recordId);
                // An earlier attempt may have failed on this line with another quantity. If the
                // SMS carried 5, the mail 6 and the line holds 6, the SMS puts it into `notMarked`
                // and the mail takes it out again.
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
        // The query is reused, so the result of the previous order is closed before the next ID is
        // set.
        unsent.close();
        unsent.setParam(QStringLiteral("ID"), order);
        unsent.open();
        if (unsent.isEmpty()) {
            close.setParam(QStringLiteral("ID"), order);
            close.execute();
        }
    }
    unsent.close();
    return marked;
}

// What a recorded line says of a change notice (ONCEKI, IPTAL).
void readNotice(const db::RowSet& rows, CarriedLine& l)
{
    // insertAttempt fills ONCEKI for changes and cancellations alike, so IPTAL has to be read
    // first. ONCEKI 4 with IPTAL 0 is a change from 4; ONCEKI 4 with IPTAL 1 is a cancellation and
    // not a change.
    l.cancelled = rows.value(QStringLiteral("IPTAL")).toBool();
    l.change = !l.cancelled && !rows.isNull(QStringLiteral("ONCEKI"));
    l.before = rows.number(QStringLiteral("ONCEKI"));
}

// Brings ISARETLENDI up to date for rows written ahead, whose lines were stored with 0. Freshly
// inserted attempts do not need it, because insertAttempt already stores `marked`.
void noteMarkedLines(const db::Connection& connection, const ChannelAttempt& a)
{
    db::Query q(connection,
                QStringLiteral("UPDATE ILETIMHAR SET ISARETLENDI=1 WHERE ILETIMID=:ILETIMID AND SIPHARID=:SIPHARID"));
    for (const CarriedLine& l : a.lines) {
        if (!l.marked)
            continue;
        q.setParam(QStringLiteral("ILETIMID"), a.recordId);
        q.setParam(QStringLiteral("SIPHARID"), l.lineId);
        q.execute();
    }
}

} // namespace

QString sendingCode()
{
    return QStringLiteral("GIDIYOR");
}

qlonglong WriteAttempt(const db::Connection& connection, const QString& runId, const QDate& day, const QString& user,
                       int supplierId, const QString& supplierTitle, const ChannelAttempt& attempt, bool atServerTime)
{
    // An attempt of unknown outcome is stored just like one written ahead, so UnknownAttempts
    // finds both and ResolveUnknown can settle both.
    return insertAttempt(connection, runId, day, user, supplierId, supplierTitle, attempt, atServerTime,
                         attempt.outcomeUnknown());
}

qlonglong WriteAhead(const db::Connection& connection, const QString& runId, const QDate& day, const QString& user,
                     int supplierId, const QString& supplierTitle, const ChannelAttempt& attempt)
{
    return insertAttempt(connection, runId, day, user, supplierId, supplierTitle, attempt, true, true);
}

// Works in a fixed order: answer the rows written ahead, mark the lines, insert the remaining
// attempts, then note the marks on the answered ones. Inserting has to follow marking because
// ISARETLENDI is taken from `marked`, while the changes closed during marking need the new ID and
// are therefore completed after each insert.
int MarkAndRecord(const db::Connection& connection, QList<ChannelAttempt>& attempts, QList<CarriedLine>& changed,
                  const QString& runId, const QDate& day, const QString& user, int supplierId,
                  const QString& supplierTitle, bool fromJournal)
{
    // An attempt written ahead gets its answer first: when another process
    // gave it already, its marks are that process's too.
    QList<ChannelAttempt*> toMark;
    // These lists point into `attempts`, so that list must not grow or shrink until the end of the
    // function.
    QList<ChannelAttempt*> toInsert;
    QList<ChannelAttempt*> answered;
    for (ChannelAttempt& a : attempts) {
        if (a.recordId > 0) {
            // Skipping here also keeps the attempt out of `toMark`: an unknown outcome stays open
            // with KABUL NULL, and one answered elsewhere is not marked a second time.
            if (a.outcomeUnknown() || !answerAttempt(connection, a, !fromJournal))
                continue;
            answered << &a;
        } else {
            toInsert << &a;
        }
        if (a.accepted)
            toMark << &a;
    }
    QHash<qlonglong, CarriedLine> notMarked;
    const QSet<qlonglong> marked = markCarried(connection, toMark, notMarked, fromJournal, true);
    for (ChannelAttempt* a : std::as_const(toInsert)) {
        a->recordId = WriteAttempt(connection, runId, day, user, supplierId, supplierTitle, *a, !fromJournal);
        noteClosedChanges(connection, *a);
    }
    for (ChannelAttempt* a : std::as_const(answered))
        noteMarkedLines(connection, *a);
    for (const ChannelAttempt* a : std::as_const(toMark)) {
        for (const CarriedLine& l : a->lines) {
            if (notMarked.contains(l.lineId)) {
                changed << l;
                notMarked.remove(l.lineId);
            }
        }
    }
    // Counts distinct line IDs, including cancellations whose waiting change was closed.
    return int(marked.size());
}

QList<UnknownAttempt> UnknownAttempts(const db::Connection& connection, const QDate& day)
{
    QList<UnknownAttempt> out;
    // The LEFT JOIN keeps an attempt without lines, as one row with SIPHARID NULL. The order by
    // I.ID puts the rows of an attempt next to each other, which the grouping below depends on.
    db::Query q(
        connection,
        QStringLiteral("SELECT I.ID, I.CALISMA, I.TARIH, I.TED_ID, I.UNVAN, I.KANAL, I.ALICI, "
                       "H.SIPHARID, H.SIPARISID, H.MIKTAR, H.ONCEKI, H.IPTAL FROM ILETIM I LEFT JOIN ILETIMHAR H "
                       "ON H.ILETIMID=I.ID WHERE I.GUN=:GUN AND I.KABUL IS NULL ORDER BY I.ID, H.ID"));
    q.setParam(QStringLiteral("GUN"), connection.dialect().dayStart(day));
    q.open();
    for (bool more = q.first(); more; more = q.next()) {
        const qlonglong id = q.value(QStringLiteral("ID")).toLongLong();
        if (out.isEmpty() || out.last().attempt.recordId != id) {
            UnknownAttempt u;
            u.runId = q.text(QStringLiteral("CALISMA"));
            u.supplierId = q.integer(QStringLiteral("TED_ID"));
            u.title = q.text(QStringLiteral("UNVAN"));
            u.attempt.recordId = id;
            u.attempt.channel = channelFromCode(q.text(QStringLiteral("KANAL")));
            // Undoes the join made by insertAttempt, so the separator must be the same in both
            // places.
            u.attempt.recipients = q.text(QStringLiteral("ALICI")).split(QStringLiteral(", "), Qt::SkipEmptyParts);
            u.attempt.kind = FailureKind::Unknown;
            u.attempt.at = SqlDialect::readDateTime(q.value(QStringLiteral("TARIH")));
            out << u;
        }
        if (!q.isNull(QStringLiteral("SIPHARID"))) {
            CarriedLine l;
            l.lineId = q.value(QStringLiteral("SIPHARID")).toLongLong();
            l.orderId = q.value(QStringLiteral("SIPARISID")).toLongLong();
            l.quantity = q.number(QStringLiteral("MIKTAR"));
            readNotice(q, l);
            out.last().attempt.lines << l;
        }
    }
    return out;
}

int ResolveUnknown(const db::Connection& connection, qlonglong recordId, UnknownDecision decision, const QString& user)
{
    int marked = 0;
    connection.inTransaction([&] {
        // Should the body run more than once, an early return in the last run must not leave the
        // count of an earlier one.
        marked = 0;
        const SqlDialect& dialect = connection.dialect();
        const bool sent = decision == UnknownDecision::CountAsSent;
        // Either decision sets KABUL, so the row leaves the list of UnknownAttempts. TARIH is left
        // as it was.
        db::Query q(connection,
                    QStringLiteral("UPDATE ILETIM SET KABUL=:KABUL,NEDENKODU=:NEDENKODU,NEDEN=:NEDEN "
                                   "WHERE ID=:ID AND KABUL IS NULL"));
        q.setParam(QStringLiteral("KABUL"), dialect.bind(sent));
        q.setParam(QStringLiteral("NEDENKODU"),
                   sent ? failureKindCode(FailureKind::None) : failureKindCode(FailureKind::Unknown));
        q.setParam(QStringLiteral("NEDEN"),
                   (sent ? QStringLiteral("Sonucu bilinmiyordu; gönderildi sayıldı (%1).")
                         : QStringLiteral("Sonucu bilinmiyordu; yeniden gönderilmesi seçildi (%1)."))
                       .arg(user)
                       .left(1000));
        q.setParam(QStringLiteral("ID"), recordId);
        if (q.execute() == 0 || !sent)
            return; // decided already elsewhere, or the lines go again
        // The attempt is rebuilt from its record so that the same marking code can serve. Its
        // recordId is real from the start, so closeChange stores the final ID at once and
        // noteClosedChanges is not needed.
        ChannelAttempt a;
        a.recordId = recordId;
        a.accepted = true;
        db::Query lines(connection,
                        QStringLiteral("SELECT SIPHARID, SIPARISID, MIKTAR, ONCEKI, IPTAL FROM ILETIMHAR "
                                       "WHERE ILETIMID=:ID"));
        lines.setParam(QStringLiteral("ID"), recordId);
        lines.open();
        for (bool more = lines.first(); more; more = lines.next()) {
            CarriedLine l;
            l.lineId = lines.value(QStringLiteral("SIPHARID")).toLongLong();
            l.orderId = lines.value(QStringLiteral("SIPARISID")).toLongLong();
            l.quantity = lines.number(QStringLiteral("MIKTAR"));
            readNotice(lines, l);
            a.lines << l;
        }
        lines.close();
        QList<ChannelAttempt*> one{&a};
        // Filled by markCarried but not passed on: lines that no longer hold the quantity stay as
        // they are and merely lower the returned count.
        QHash<qlonglong, CarriedLine> notMarked;
        // The record keeps the quantity that went, not the product: a line
        // still holding that quantity counts as the one that went.
        marked = int(markCarried(connection, one, notMarked, false, false).size());
        noteMarkedLines(connection, a);
    });
    return marked;
}

// Served by IX_ILETIM_TED_ID (TED_ID, TARIH).
QString SupplierHistorySql(const SqlDialect&)
{
    // The range takes in :BAS and leaves out :BIT, so for 3 to 5 March :BIT is the start of 6
    // March. The subquery gives SATIR 0 for an attempt without lines, which an inner join would
    // drop. The ID settles the order of attempts with the same time.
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
    // GUN is compared for equality, so :GUN must be built with the dialect's dayStart, as
    // insertAttempt does when storing it.
    return QStringLiteral("SELECT %1, (SELECT COUNT(*) FROM ILETIMHAR H WHERE H.ILETIMID=I.ID) AS SATIR FROM ILETIM I "
                          "WHERE I.GUN=:GUN ORDER BY I.TARIH DESC, I.ID DESC")
        .arg(historyColumns);
}

} // namespace vt::dispatch
