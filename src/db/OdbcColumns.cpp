/*
 * Fetches column values straight from an ODBC statement handle with SQLGetData. The constructor
 * inspects a result once and notes which columns need this; value() then reads those from the row
 * the query stands on and leaves the rest to Qt. read() needs no object and goes by the SQL type
 * number instead. Both paths share the chunked text reader and the time parser. Columns count from
 * 0 here and from 1 in ODBC, hence each column + 1.
 */
#include "db/OdbcColumns.h"

#include <QDateTime>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlResult>
#include <QTime>

#include <sql.h>
#include <sqlext.h>

namespace vt::db {

namespace {

// The whole value of a column as UTF-16 text; null for NULL. Read in chunks:
// the driver gives no total length for (max) columns.
QVariant readText(SQLHSTMT statement, int column, bool* ok)
{
    QString text;
    QVarLengthArray<SQLWCHAR, 1024> buffer(1024);
    *ok = true;
    // Each call for the same column continues where the last one stopped. A text of 2500
    // characters comes as 1023, 1023 and 454: two calls answer SQL_SUCCESS_WITH_INFO, the third
    // SQL_SUCCESS.
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN r = SQLGetData(statement, SQLUSMALLINT(column + 1), SQL_C_WCHAR, buffer.data(),
                                       SQLLEN(buffer.size() * sizeof(SQLWCHAR)), &indicator);
        if (r == SQL_NO_DATA)
            break;
        if (r != SQL_SUCCESS && r != SQL_SUCCESS_WITH_INFO) {
            *ok = false;
            return {};
        }
        if (indicator == SQL_NULL_DATA)
            return QVariant(QMetaType(QMetaType::QString));
        // Full buffer (less its terminator) while more follows; else what is left.
        const qsizetype room = buffer.size() - 1;
        // The indicator counts the bytes left before this call, not characters, and may be
        // SQL_NO_TOTAL, which is negative. It is used as a length only when the rest fitted the
        // buffer.
        const qsizetype got =
            (r == SQL_SUCCESS_WITH_INFO || indicator == SQL_NO_TOTAL || indicator / qsizetype(sizeof(SQLWCHAR)) > room)
            ? room
            : indicator / qsizetype(sizeof(SQLWCHAR));
        text += QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer.data()), got);
        if (r == SQL_SUCCESS)
            break;
    }
    return text;
}

// "HH:MM:SS" with up to seven fraction digits as a QTime; milliseconds are kept.
QVariant timeOf(const QVariant& text)
{
    if (text.isNull())
        return QVariant(QMetaType(QMetaType::QTime));
    QString time = text.toString().trimmed();
    const int dot = time.indexOf(QLatin1Char('.'));
    // Exactly three digits must follow the dot for "zzz": "08:30:15.1234567" is cut to
    // "08:30:15.123", and "08:30:15.5" is padded to "08:30:15.500".
    if (dot >= 0)
        time = time.left(dot + 4).leftJustified(dot + 4, QLatin1Char('0'));
    const QTime t = QTime::fromString(time, dot >= 0 ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
    // Text that does not parse is handed back unchanged, so the caller may get a string for a time
    // column.
    return t.isValid() ? QVariant(t) : text;
}

// A fixed-size value; false on failure. *null is set for NULL.
template <typename T> bool readFixed(SQLHSTMT statement, int column, SQLSMALLINT cType, T* value, bool* null)
{
    SQLLEN indicator = 0;
    const SQLRETURN r = SQLGetData(statement, SQLUSMALLINT(column + 1), cType, value, sizeof(T), &indicator);
    *null = indicator == SQL_NULL_DATA;
    return SQL_SUCCEEDED(r);
}

} // namespace

// A NULL gives a null variant of the column's type; a failed read breaks out of the switch and
// gives an invalid variant, so callers can tell the two apart.
QVariant OdbcColumns::read(void* handle, int column, int sqlType)
{
    const auto statement = static_cast<SQLHSTMT>(handle);
    bool null = false;
    switch (sqlType) {
    case SQL_BIT: {
        // As Qt's driver gives it: unsigned.
        SQLINTEGER n = 0;
        if (!readFixed(statement, column, SQL_C_SLONG, &n, &null))
            break;
        return null ? QVariant(QMetaType(QMetaType::UInt)) : QVariant(uint(n));
    }
    case SQL_INTEGER:
    case SQL_SMALLINT:
    case SQL_TINYINT: {
        SQLINTEGER n = 0;
        if (!readFixed(statement, column, SQL_C_SLONG, &n, &null))
            break;
        return null ? QVariant(QMetaType(QMetaType::Int)) : QVariant(int(n));
    }
    case SQL_BIGINT: {
        SQLBIGINT n = 0;
        if (!readFixed(statement, column, SQL_C_SBIGINT, &n, &null))
            break;
        return null ? QVariant(QMetaType(QMetaType::LongLong)) : QVariant(qlonglong(n));
    }
    case SQL_DECIMAL:
    case SQL_NUMERIC:
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE: {
        SQLDOUBLE n = 0;
        if (!readFixed(statement, column, SQL_C_DOUBLE, &n, &null))
            break;
        return null ? QVariant(QMetaType(QMetaType::Double)) : QVariant(double(n));
    }
    case SQL_DATE:
    case SQL_TYPE_DATE: {
        DATE_STRUCT d{};
        if (!readFixed(statement, column, SQL_C_DATE, &d, &null))
            break;
        return null ? QVariant(QMetaType(QMetaType::QDate)) : QVariant(QDate(d.year, d.month, d.day));
    }
    case SQL_TIME:
    case SQL_TYPE_TIME: {
        TIME_STRUCT t{};
        if (!readFixed(statement, column, SQL_C_TIME, &t, &null))
            break;
        return null ? QVariant(QMetaType(QMetaType::QTime)) : QVariant(QTime(t.hour, t.minute, t.second));
    }
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIMESTAMP: {
        TIMESTAMP_STRUCT s{};
        if (!readFixed(statement, column, SQL_C_TIMESTAMP, &s, &null))
            break;
        if (null)
            return QVariant(QMetaType(QMetaType::QDateTime));
        // The fraction is in billionths of a second: 123456700 becomes 123 ms, and the remainder
        // is dropped.
        return QDateTime(QDate(s.year, s.month, s.day), QTime(s.hour, s.minute, s.second, int(s.fraction / 1000000)));
    }
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY: {
        QByteArray bytes;
        char buffer[4096];
        for (;;) {
            SQLLEN indicator = 0;
            const SQLRETURN r =
                SQLGetData(statement, SQLUSMALLINT(column + 1), SQL_C_BINARY, buffer, sizeof buffer, &indicator);
            if (r == SQL_NO_DATA)
                break;
            if (!SQL_SUCCEEDED(r))
                return {};
            if (indicator == SQL_NULL_DATA)
                return QVariant(QMetaType(QMetaType::QByteArray));
            // Binary chunks have no terminator, so a full buffer counts whole: 10000 bytes arrive
            // as 4096, 4096 and 1808.
            const qsizetype got =
                (r == SQL_SUCCESS_WITH_INFO || indicator == SQL_NO_TOTAL || indicator > SQLLEN(sizeof buffer))
                ? qsizetype(sizeof buffer)
                : qsizetype(indicator);
            bytes.append(buffer, got);
            if (r == SQL_SUCCESS)
                break;
        }
        return bytes;
    }
    default: {
        bool ok = false;
        const QVariant text = readText(statement, column, &ok);
        if (!ok)
            return {};
        return sqlType == sqlSsTime2 ? timeOf(text) : text;
    }
    }
    return {};
}

OdbcColumns::OdbcColumns(const QSqlQuery& query, const QSqlRecord& record)
{
    const QSqlDriver* driver = query.driver();
    // Each early return leaves m_special empty, so any() is false and value() passes every column
    // to Qt.
    if (!driver || !query.result() || qstrcmp(driver->metaObject()->className(), "QODBCDriver") != 0)
        return;
    // The ODBC statement handle (an SQLHANDLE, i.e. void*).
    const QVariant handle = query.result()->handle();
    // The cast below reads a pointer out of the variant's storage, so the stored type must be
    // exactly pointer-sized.
    if (!handle.isValid() || handle.metaType().sizeOf() != int(sizeof(void*)))
        return;
    // The handle still belongs to the query's result and is not freed here; it must not be used
    // after that result is gone.
    m_statement = *static_cast<void* const*>(handle.constData());
    if (!m_statement)
        return;
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField field = record.field(i);
        // A length of zero or less marks a text column without a declared size; an nvarchar(50)
        // column reports 50 and stays with Qt.
        const int type = field.typeID();
        if (type == sqlSsTime2)
            m_special.insert(i, Kind::Time);
        else if ((type == SQL_WVARCHAR || type == SQL_VARCHAR || type == SQL_WLONGVARCHAR || type == SQL_LONGVARCHAR)
                 && field.length() <= 0)
            m_special.insert(i, Kind::LongText);
    }
}

QVariant OdbcColumns::value(QSqlQuery& query, int column) const
{
    const auto kind = m_special.constFind(column);
    if (kind == m_special.constEnd())
        return query.value(column);
    bool ok = false;
    const QVariant text = readText(static_cast<SQLHSTMT>(m_statement), column, &ok);
    // If the direct read fails, Qt's own value is the fallback.
    if (!ok)
        return query.value(column);
    return *kind == Kind::LongText ? text : timeOf(text);
}

} // namespace vt::db
