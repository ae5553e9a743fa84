/*
 * Builds the pieces of SQL that differ between SQL Server, PostgreSQL and SQLite, and converts
 * dates, times and flags between Qt values and the form each database takes. The SQL methods pick
 * their text by the kind given at construction and run nothing themselves. Table names, columns
 * and conditions go into the text as given; textLiteral() is what quotes a text. On SQLite the SQL
 * functions and the bind functions must keep to the same text layouts, because dates are compared
 * there character by character.
 */
#include "schema/SqlDialect.h"

#include <QDateTime>

namespace vt {

QString SqlDialect::dayOf(const QString& column) const
{
    // As a float a datetime counts days, with the time as the fraction: 1.75 is 18:00 on the
    // second day, and floor gives 1, its midnight.
    if (isSqlServer())
        return QStringLiteral("cast(floor(cast(%1 as float)) as datetime)").arg(column);
    if (isPostgreSql())
        return QStringLiteral("date_trunc('day',%1)").arg(column);
    return QStringLiteral("strftime('%Y-%m-%d 00:00:00',%1)").arg(column);
}

QVariant SqlDialect::dayStart(const QDate& day) const
{
    // On SQLite this bare date is not equal to what dayOf() gives, which ends in 00:00:00; a
    // comparison with dayOf() needs bindDate().
    if (isEmbedded())
        return day.toString(Qt::ISODate);
    return QDateTime(day, QTime(0, 0));
}

QString SqlDialect::textOrder(const QString& expression) const
{
    if (isPostgreSql())
        return expression + QStringLiteral(" COLLATE \"") + postgreSqlCollationName() + QLatin1Char('"');
    // SQLite rejects a statement that names an unregistered collation, so without the flag the
    // expression keeps its own order.
    if (isSqlServer() || !m_turkishCollation)
        return expression;
    return expression + QStringLiteral(" COLLATE ") + turkishCollationName();
}

QString SqlDialect::now() const
{
    if (isSqlServer())
        return QStringLiteral("GETDATE()");
    if (isPostgreSql())
        return QStringLiteral("LOCALTIMESTAMP(0)");
    // The layout matches sqliteDateTimeFormat(), so that rows stamped by the database sort
    // together with bound values.
    return QStringLiteral("strftime('%Y-%m-%d %H:%M:%S','now','localtime')");
}

QString SqlDialect::serverTimeStatement() const
{
    if (isSqlServer())
        return QStringLiteral("Select convert(varchar(10), GETDATE(), 108)");
    if (isPostgreSql())
        return QStringLiteral("SELECT to_char(LOCALTIMESTAMP,'HH24:MI:SS')");
    return QStringLiteral("SELECT strftime('%H:%M:%S','now','localtime')");
}

QString SqlDialect::hourMinuteOf(const QString& column) const
{
    if (isSqlServer())
        return QStringLiteral("CAST(%1 AS NVARCHAR(5))").arg(column);
    if (isPostgreSql())
        return QStringLiteral("to_char(%1,'HH24:MI')").arg(column);
    return QStringLiteral("substr(%1,1,5)").arg(column);
}

QString SqlDialect::timeOfDayOf(const QString& column) const
{
    if (isSqlServer())
        return QStringLiteral("convert(varchar(8), %1, 108)").arg(column);
    if (isPostgreSql())
        return QStringLiteral("to_char(%1,'HH24:MI:SS')").arg(column);
    // Positions count from 1: in "2024-03-05 14:30:15" the time starts at the 12th character and
    // is 8 long.
    return QStringLiteral("substr(%1,12,8)").arg(column);
}

QString SqlDialect::minutesBetween(const QString& from, const QString& to) const
{
    if (isSqlServer())
        return QStringLiteral("DATEDIFF(minute, %1, %2)").arg(from, to);
    if (isPostgreSql())
        return QStringLiteral("CAST(round(EXTRACT(EPOCH FROM (%2)-(%1))/60.0) AS INTEGER)").arg(from, to);
    // The difference is in days, and a day has 1440 minutes. Rounding comes before the cast
    // because the cast truncates, and a floating-point result just under 15 would become 14.
    return QStringLiteral("CAST(round((julianday(%2)-julianday(%1))*1440.0) AS INTEGER)").arg(from, to);
}

QString SqlDialect::updateOneRow(const QString& table, const QString& assignments, const QString& condition) const
{
    if (isSqlServer())
        return QStringLiteral("UPDATE TOP (1) %1 SET %2 WHERE %3").arg(table, assignments, condition);
    if (isPostgreSql())
        return QStringLiteral("UPDATE %1 SET %2 WHERE ctid IN (SELECT ctid FROM %1 WHERE %3 LIMIT 1)")
            .arg(table, assignments, condition);
    // The inner SELECT picks one rowid, so identical rows are not all changed. The texts are
    // filled in by one arg() call, which leaves a percent sign inside them alone, and each of the
    // last two appears once, assignments first, so positional parameters keep their order.
    return QStringLiteral("UPDATE %1 SET %2 WHERE rowid IN (SELECT rowid FROM %1 WHERE %3 LIMIT 1)")
        .arg(table, assignments, condition);
}

QString SqlDialect::roleCaption(const QString& column) const
{
    // PostgreSQL has no NVARCHAR; its VARCHAR holds any letter.
    const QString type = isPostgreSql() ? QStringLiteral("VARCHAR(50)") : QStringLiteral("NVARCHAR(50)");
    // There is no ELSE, so a code other than 0, 1 or 2 gives NULL.
    return QStringLiteral("CASE %1 WHEN 0 THEN CAST(%2 as %5) WHEN 1 THEN CAST(%3 as "
                          "%5) WHEN 2 THEN CAST(%4 as %5) END")
        .arg(column, textLiteral(QStringLiteral("Standart")), textLiteral(QStringLiteral("Şube Yetkilisi")),
             textLiteral(QStringLiteral("Yönetici")), type);
}

QString SqlDialect::textLiteral(const QString& text) const
{
    QString quoted = text;
    // Doubling keeps a quote inside the literal: a'b becomes 'a''b'.
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    // The N prefix keeps the letters whatever the server's collation.
    if (isSqlServer())
        return QStringLiteral("N'") + quoted + QLatin1Char('\'');
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString SqlDialect::insertReturningId(const QString& insert) const
{
    // The clause is appended to the text, so the insert must not end in a semicolon, and its table
    // needs a column ID.
    if (isPostgreSql())
        return insert + QStringLiteral(" RETURNING ID");
    return {};
}

QString SqlDialect::beginTransaction() const
{
    if (isSqlServer())
        return QStringLiteral("BEGIN TRANSACTION");
    // Under READ COMMITTED each statement sees what was committed before it began, so checks made
    // after the wait for writeLock() see the previous writer's rows. A stricter level would fix
    // the snapshot at the lock statement itself, before the lock is granted.
    if (isPostgreSql())
        return QStringLiteral("BEGIN ISOLATION LEVEL READ COMMITTED");
    return QStringLiteral("BEGIN IMMEDIATE");
}

QString SqlDialect::writeLock() const
{
    // One lock for every writer of the program, on every workstation.
    if (isSqlServer())
        return QStringLiteral("DECLARE @KILIT int; EXEC @KILIT=sp_getapplock @Resource=N'VelmoraTedarik.Yazma', "
                              "@LockMode='Exclusive', @LockOwner='Transaction', @LockTimeout=%1; "
                              "SELECT @KILIT AS KILIT")
            .arg(writeLockWaitMs());
    // Both server locks belong to the transaction and end with its commit or rollback, which is
    // why there is no unlocking statement. Taken outside a transaction, this one would be gone as
    // soon as the statement ended.
    if (isPostgreSql())
        return QStringLiteral("SELECT pg_advisory_xact_lock(8410)");
    return {};
}

QString SqlDialect::commitTransaction() const
{
    return isSqlServer() ? QStringLiteral("COMMIT TRANSACTION") : QStringLiteral("COMMIT");
}

QString SqlDialect::rollbackTransaction() const
{
    return isSqlServer() ? QStringLiteral("ROLLBACK TRANSACTION") : QStringLiteral("ROLLBACK");
}

QVariant SqlDialect::bindDateTime(const QDateTime& value) const
{
    // An invalid value becomes a NULL that still carries the type the database's other values are
    // bound with.
    if (!value.isValid())
        return QVariant(!isEmbedded() ? QMetaType(QMetaType::QDateTime) : QMetaType(QMetaType::QString));
    if (!isEmbedded())
        return value;
    // Milliseconds are dropped here: 14:30:15.250 is stored as 14:30:15.
    return value.toString(sqliteDateTimeFormat());
}

QVariant SqlDialect::bindDate(const QDate& value) const
{
    return bindDateTime(value.isValid() ? QDateTime(value, QTime(0, 0)) : QDateTime());
}

QVariant SqlDialect::bindTimeOfDay(const QTime& value) const
{
    if (isSqlServer())
        return QDateTime(QDate(1900, 1, 1), value);
    if (isPostgreSql())
        return value.isValid() ? QVariant(value) : QVariant(QMetaType(QMetaType::QTime));
    return value.toString(QStringLiteral("HH:mm:ss"));
}

QVariant SqlDialect::bind(const QVariant& value) const
{
    // The type of the variant decides, not its content, so a null date still reaches bindDate()
    // and comes out as a typed NULL.
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return bindDateTime(value.toDateTime());
    case QMetaType::QDate:
        return bindDate(value.toDate());
    case QMetaType::QTime:
        return bindTimeOfDay(value.toTime());
    case QMetaType::Bool:
        // The yes/no columns are smallint on PostgreSQL (statements compare
        // them with 0 and 1 as on the other databases).
        if (isPostgreSql())
            return value.isNull() ? QVariant(QMetaType(QMetaType::Int)) : QVariant(value.toBool() ? 1 : 0);
        return value;
    default:
        return value;
    }
}

namespace {

// "yyyy-MM-dd HH:mm:ss" with an optional ".z" to ".zzz" (or 'T' for the space);
// invalid for any other text.
QDateTime readStoredDateTime(const QString& text)
{
    const qsizetype n = text.size();
    // 19 characters have no fraction, and 21 to 23 have one to three digits of it; 20 would be a
    // point with nothing after it.
    if (n != 19 && !(n >= 21 && n <= 23))
        return {};
    const QChar* c = text.constData();
    // Each digit stays at its position in the text, so number() can pick a field by offset:
    // number(5, 2) reads the month.
    int digits[19] = {};
    for (int i = 0; i < 19; ++i) {
        const char16_t u = c[i].unicode();
        if (i == 4 || i == 7) {
            if (u != u'-')
                return {};
        } else if (i == 10) {
            if (u != u' ' && u != u'T')
                return {};
        } else if (i == 13 || i == 16) {
            if (u != u':')
                return {};
        } else if (u >= u'0' && u <= u'9') {
            digits[i] = u - u'0';
        } else {
            return {};
        }
    }
    int ms = 0;
    if (n > 19) {
        if (c[19].unicode() != u'.')
            return {};
        // The first digit counts hundreds of milliseconds, so ".5" gives 500 and ".25" gives 200 +
        // 50 = 250.
        int scale = 100;
        for (qsizetype i = 20; i < n; ++i, scale /= 10) {
            const char16_t u = c[i].unicode();
            if (u < u'0' || u > u'9')
                return {};
            ms += (u - u'0') * scale;
        }
    }
    const auto number = [&](int from, int count) {
        int v = 0;
        for (int i = from; i < from + count; ++i)
            v = v * 10 + digits[i];
        return v;
    };
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    const QTime time(number(11, 2), number(14, 2), number(17, 2), ms);
    // The right shape is not enough: 2024-02-30 or an hour of 25 passes the loop and is refused
    // here.
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

} // namespace

QDateTime SqlDialect::readDateTime(const QVariant& value)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime();
    case QMetaType::QDate:
        return QDateTime(value.toDate(), QTime(0, 0));
    default:
        break;
    }
    const QString text = value.toString().trimmed();
    // The embedded file's own form is read by its digits' places: a list of
    // many orders reads one per row, and a parse by format costs several times more.
    if (const QDateTime fast = readStoredDateTime(text); fast.isValid())
        return fast;
    // Slower attempts for other layouts, such as a bare date, which is read as midnight. Text that
    // fits none of them returns an invalid QDateTime, as NULL does.
    QDateTime dt = QDateTime::fromString(text, sqliteDateTimeFormat());
    if (!dt.isValid())
        dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(text, Qt::ISODate);
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0));
    }
    return dt;
}

} // namespace vt
