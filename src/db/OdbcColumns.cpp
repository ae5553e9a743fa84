#include "db/OdbcColumns.h"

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
        const qsizetype got = (r == SQL_SUCCESS_WITH_INFO || indicator == SQL_NO_TOTAL
                               || indicator / qsizetype(sizeof(SQLWCHAR)) > room)
            ? room
            : indicator / qsizetype(sizeof(SQLWCHAR));
        text += QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer.data()), got);
        if (r == SQL_SUCCESS)
            break;
    }
    return text;
}

} // namespace

OdbcColumns::OdbcColumns(const QSqlQuery& query, const QSqlRecord& record)
{
    const QSqlDriver* driver = query.driver();
    if (!driver || !query.result() || qstrcmp(driver->metaObject()->className(), "QODBCDriver") != 0)
        return;
    // The ODBC statement handle (an SQLHANDLE, i.e. void*).
    const QVariant handle = query.result()->handle();
    if (!handle.isValid() || handle.metaType().sizeOf() != int(sizeof(void*)))
        return;
    m_statement = *static_cast<void* const*>(handle.constData());
    if (!m_statement)
        return;
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField field = record.field(i);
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
    if (!ok)
        return query.value(column);
    if (*kind == Kind::LongText || text.isNull())
        return *kind == Kind::Time && text.isNull() ? QVariant(QMetaType(QMetaType::QTime)) : text;
    // "HH:MM:SS" with up to seven fraction digits; milliseconds are kept.
    QString time = text.toString().trimmed();
    const int dot = time.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        time = time.left(dot + 4).leftJustified(dot + 4, QLatin1Char('0'));
    const QTime t = QTime::fromString(time, dot >= 0 ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
    return t.isValid() ? QVariant(t) : text;
}

} // namespace vt::db
