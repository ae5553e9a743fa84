/*
 * Turns rows of the dispatch record into RecordedAttempt values and decides which suppliers a
 * resend should reach. ReadDayAttempts and ReadLineAttempts run different statements but share
 * readAttempt for the columns both have, then add the fields that belong to their own view.
 * SuppliersFailedLast works on the finished list without the database and relies on its order,
 * newest first.
 */
#include "dispatch/DispatchHistory.h"

#include "db/Query.h"
#include "dispatch/DispatchRecord.h"
#include "schema/SqlDialect.h"

#include <QHash>
#include <QSet>

namespace vt::dispatch {

namespace {

// Fills the columns that both statements return. lineCount, quantity and marked keep their
// defaults here; the caller sets those its own statement supplies.
RecordedAttempt readAttempt(const db::Query& q)
{
    RecordedAttempt a;
    a.id = q.value(QStringLiteral("ID")).toLongLong();
    a.run = q.text(QStringLiteral("CALISMA"));
    a.at = SqlDialect::readDateTime(q.value(QStringLiteral("TARIH")));
    a.user = q.text(QStringLiteral("KULLANICI"));
    a.supplierId = q.integer(QStringLiteral("TED_ID"));
    a.supplier = q.text(QStringLiteral("UNVAN"));
    a.channel = q.text(QStringLiteral("KANAL"));
    a.recipients = q.text(QStringLiteral("ALICI"));
    a.accepted = q.integer(QStringLiteral("KABUL")) != 0;
    // KABUL has three states: NULL means no answer, 0 refused, anything else accepted. Callers
    // must look at unknown before they read accepted as a refusal.
    a.unknown = q.isNull(QStringLiteral("KABUL"));
    a.reasonCode = q.text(QStringLiteral("NEDENKODU"));
    a.reason = q.text(QStringLiteral("NEDEN"));
    a.technical = q.text(QStringLiteral("TEKNIK"));
    a.code = q.text(QStringLiteral("KOD"));
    return a;
}

} // namespace

QList<RecordedAttempt> ReadDayAttempts(const db::Connection& connection, const QDate& day)
{
    db::Query q(connection, DayHistorySql(connection.dialect()));
    q.setParam(QStringLiteral("GUN"), connection.dialect().dayStart(day));
    q.open();
    QList<RecordedAttempt> out;
    for (bool more = q.first(); more; more = q.next()) {
        RecordedAttempt a = readAttempt(q);
        a.lineCount = q.integer(QStringLiteral("SATIR"));
        out << a;
    }
    return out;
}

QList<RecordedAttempt> ReadLineAttempts(const db::Connection& connection, qlonglong lineId)
{
    db::Query q(connection, LineHistorySql(connection.dialect()));
    q.setParam(QStringLiteral("SIPHARID"), lineId);
    q.open();
    QList<RecordedAttempt> out;
    for (bool more = q.first(); more; more = q.next()) {
        RecordedAttempt a = readAttempt(q);
        // A row here stands for one attempt carrying this one line, so the count is fixed and not
        // read.
        a.lineCount = 1;
        a.quantity = q.number(QStringLiteral("MIKTAR"));
        a.marked = q.integer(QStringLiteral("ISARETLENDI")) != 0;
        out << a;
    }
    return out;
}

QList<int> SuppliersFailedLast(const QList<RecordedAttempt>& dayAttempts)
{
    // Newest first: the first attempt met of a supplier's run decides; within
    // that run an accepted channel (the mail after a refused SMS) counts.
    QList<int> out;
    QSet<int> decided;
    QHash<int, QString> latestRun;
    QSet<int> acceptedInLatest;
    // Example, newest first: supplier 7 has run B mail accepted, run B SMS refused, run A SMS
    // refused. latestRun becomes B, the accepted mail puts 7 in the set, and run A is ignored, so
    // 7 is not listed.
    for (const RecordedAttempt& a : dayAttempts) {
        if (!latestRun.contains(a.supplierId))
            latestRun.insert(a.supplierId, a.run);
        if (latestRun.value(a.supplierId) == a.run && a.accepted)
            acceptedInLatest.insert(a.supplierId);
    }
    // A second pass is needed because the accepted row of a run may come after its refused one.
    for (const RecordedAttempt& a : dayAttempts) {
        if (decided.contains(a.supplierId))
            continue;
        decided.insert(a.supplierId);
        // An attempt without an answer is decided in the summary, not resent as failed.
        if (!acceptedInLatest.contains(a.supplierId) && !a.unknown)
            out << a.supplierId;
    }
    return out;
}

QString recordedChannelCaption(const QString& kanal)
{
    if (kanal == QLatin1String("MAIL"))
        return QStringLiteral("E-posta");
    if (kanal == QLatin1String("TELEFON"))
        return QStringLiteral("Telefon");
    // SMS reads the same as its code, and a code not handled above is shown as stored.
    return kanal;
}

} // namespace vt::dispatch
