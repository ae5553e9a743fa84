#include "dispatch/DispatchHistory.h"

#include "db/Query.h"
#include "schema/SqlDialect.h"

#include <QHash>
#include <QSet>

namespace vt::dispatch {

namespace {

const QString attemptColumns = QStringLiteral(
    "I.ID, I.CALISMA, I.TARIH, I.KULLANICI, I.TED_ID, I.UNVAN, I.KANAL, I.ALICI, I.KABUL, I.NEDENKODU, I.NEDEN, "
    "I.TEKNIK, I.KOD");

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
    a.reasonCode = q.text(QStringLiteral("NEDENKODU"));
    a.reason = q.text(QStringLiteral("NEDEN"));
    a.technical = q.text(QStringLiteral("TEKNIK"));
    a.code = q.text(QStringLiteral("KOD"));
    return a;
}

} // namespace

QList<RecordedAttempt> ReadDayAttempts(const db::Connection& connection, const QDate& day)
{
    // The day by a half-open range, as the window's views select their day.
    db::Query q(connection,
                QStringLiteral("SELECT %1, (SELECT COUNT(*) FROM ILETIMHAR H WHERE H.ILETIMID=I.ID) AS SATIR "
                               "FROM ILETIM I WHERE I.GUN>=:GUN AND I.GUN<:ERTESI ORDER BY I.TARIH DESC, I.ID DESC")
                    .arg(attemptColumns));
    q.setParam(QStringLiteral("GUN"), connection.dialect().dayStart(day));
    q.setParam(QStringLiteral("ERTESI"), connection.dialect().dayStart(day.addDays(1)));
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
    db::Query q(connection,
                QStringLiteral("SELECT %1, H.MIKTAR, H.ISARETLENDI FROM ILETIMHAR H INNER JOIN ILETIM I ON "
                               "I.ID=H.ILETIMID WHERE H.SIPHARID=:SIPHARID ORDER BY I.TARIH DESC, I.ID DESC")
                    .arg(attemptColumns));
    q.setParam(QStringLiteral("SIPHARID"), lineId);
    q.open();
    QList<RecordedAttempt> out;
    for (bool more = q.first(); more; more = q.next()) {
        RecordedAttempt a = readAttempt(q);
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
    for (const RecordedAttempt& a : dayAttempts) {
        if (!latestRun.contains(a.supplierId))
            latestRun.insert(a.supplierId, a.run);
        if (latestRun.value(a.supplierId) == a.run && a.accepted)
            acceptedInLatest.insert(a.supplierId);
    }
    for (const RecordedAttempt& a : dayAttempts) {
        if (decided.contains(a.supplierId))
            continue;
        decided.insert(a.supplierId);
        if (!acceptedInLatest.contains(a.supplierId))
            out << a.supplierId;
    }
    return out;
}

QString recordedChannelCaption(const QString& kanal)
{
    return kanal == QStringLiteral("MAIL") ? QStringLiteral("E-posta") : kanal;
}

} // namespace vt::dispatch
