#pragma once

#include <QString>
#include <QVariant>

class QDate;
class QDateTime;
class QTime;

namespace vt {

// The differences between the shared servers (SQL Server, PostgreSQL) and the
// embedded database (SQLite). Everything else in the program's SQL is common to
// all three.
class SqlDialect {
public:
    enum Kind { SqlServer, Sqlite, PostgreSql };

    // `turkishCollation`: the embedded connection has the Turkish collation
    // registered (see textOrder()).
    explicit SqlDialect(Kind kind = Sqlite, bool turkishCollation = false)
        : m_kind(kind), m_turkishCollation(turkishCollation)
    { }
    Kind kind() const { return m_kind; }
    bool isSqlServer() const { return m_kind == SqlServer; }
    bool isPostgreSql() const { return m_kind == PostgreSql; }
    bool isEmbedded() const { return m_kind == Sqlite; }

    // An ORDER BY term over a text that follows the Turkish alphabet (C < Ç < D,
    // I < İ, S < Ş < T) on both databases: the server sorts by its database
    // collation; SQLite by the collation registered on each embedded connection,
    // which is named in the query and never in the schema, so that the file stays
    // usable by the standard sqlite3 tool; PostgreSQL by the ICU collation
    // named in the query (the database's own collation may be anything).
    QString textOrder(const QString& expression) const;
    static QString turkishCollationName() { return QStringLiteral("TR"); }
    static QString postgreSqlCollationName() { return QStringLiteral("tr-TR-x-icu"); }

    // Midnight of the day of a datetime column, comparable with a bound date.
    QString dayOf(const QString& column) const;
    // The start of `day` as bound for a half-open range on a stored datetime
    // (`column >= start of day AND column < start of next day`), which the
    // column's index serves. On SQLite the bare "yyyy-MM-dd" text: it sorts
    // before every stored text of that day, with or without its time.
    QVariant dayStart(const QDate& day) const;
    // The server's current date and time, for writing into a datetime column.
    QString now() const;
    // A one-row, one-column statement giving the server time of day as "HH:MM:SS".
    QString serverTimeStatement() const;
    // A time column as "HH:MM" text.
    QString hourMinuteOf(const QString& column) const;
    // The time of day of a datetime column as "HH:MM:SS" text.
    QString timeOfDayOf(const QString& column) const;
    // Whole minutes from one datetime column to another (negative when `to` is earlier).
    QString minutesBetween(const QString& from, const QString& to) const;
    // The role caption of KULLANICILAR.YETKI.
    QString roleCaption(const QString& column = QStringLiteral("YETKI")) const;
    // An UPDATE of `table` that changes at most one row matching `condition`
    // (for tables without a key column).
    QString updateOneRow(const QString& table, const QString& assignments, const QString& condition) const;
    // Text literal with Turkish letters as the server keeps it.
    QString textLiteral(const QString& text) const;
    // An INSERT that gives the new row's ID as its one-row result, where the
    // server can say it in the same statement (PostgreSQL: RETURNING); empty
    // where the data layer asks for it another way.
    QString insertReturningId(const QString& insert) const;

    // A write transaction on a shared server: its start, the program's one
    // write lock taken right after it (so that a body that checks before it
    // writes holds from its check to its commit), and its end. PostgreSQL waits
    // for the lock up to the session's lock_timeout; SQL Server up to
    // writeLockWaitMs() and answers with the procedure's return value (one row,
    // one column: negative when the lock was not granted). Empty on the
    // embedded database, whose BEGIN IMMEDIATE takes the file's write lock.
    QString beginTransaction() const;
    QString writeLock() const;
    QString commitTransaction() const;
    QString rollbackTransaction() const;
    static int writeLockWaitMs() { return 5000; }

    // Values as they are bound: on SQLite dates and times travel as sortable text.
    QVariant bindDateTime(const QDateTime& value) const;
    QVariant bindDate(const QDate& value) const;
    QVariant bindTimeOfDay(const QTime& value) const;
    QVariant bind(const QVariant& value) const;

    // Reads a date or date-time value as stored by either dialect.
    static QDateTime readDateTime(const QVariant& value);

    static QString sqliteDateTimeFormat() { return QStringLiteral("yyyy-MM-dd HH:mm:ss"); }

private:
    Kind m_kind;
    bool m_turkishCollation;
};

} // namespace vt
