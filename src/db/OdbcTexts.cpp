/*
 * Runs a query that Qt has prepared directly on its ODBC statement handle. needed() tells the
 * caller whether to take this path; run() then binds every value again from buffers it owns,
 * executes, walks through the results of the batch and gathers them in an Outcome. Binding must be
 * complete before the execution. A failed bind, execution or step to the next result throws a
 * DbError made from the statement's diagnostics. The handle remains the query's throughout.
 */
#include "db/OdbcTexts.h"

#include "db/DbError.h"
#include "db/OdbcColumns.h"
#include "db/OdbcOnDemand.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>
#include <QVarLengthArray>

#include <sql.h>
#include <sqlext.h>

#include <cstring>
#include <vector>

namespace vt::db {

namespace {

SQLHSTMT statementOf(const QSqlQuery& query)
{
    if (!query.result())
        return nullptr;
    const QVariant handle = query.result()->handle();
    // The cast below takes a pointer out of the variant, so anything not pointer-sized gives null,
    // which run() reports as an error.
    if (!handle.isValid() || handle.metaType().sizeOf() != int(sizeof(void*)))
        return nullptr;
    return *static_cast<void* const*>(handle.constData());
}

bool isOdbc(const QSqlQuery& query)
{
    const QSqlDriver* driver = query.driver();
    return driver && qstrcmp(driver->metaObject()->className(), "QODBCDriver") == 0;
}

// The statement's diagnostics as the error Qt would give, for DbError.
DbError failure(SQLHSTMT statement)
{
    QString text;
    QString native;
    // Records are numbered from 1, and the call fails past the last one, which ends the loop.
    // Messages are joined, but the native code is the first record's: "A" with 547 and "B" with
    // 3621 give "A B" and 547. Call this straight after the failure, as the next ODBC call on the
    // handle can replace the records.
    for (SQLSMALLINT i = 1;; ++i) {
        SQLCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
        SQLINTEGER code = 0;
        QVarLengthArray<SQLCHAR, SQL_MAX_MESSAGE_LENGTH + 1> message(SQL_MAX_MESSAGE_LENGTH + 1);
        SQLSMALLINT length = 0;
        const SQLRETURN r = SQLGetDiagRec(SQL_HANDLE_STMT, statement, i, state, &code, message.data(),
                                          SQLSMALLINT(message.size()), &length);
        if (!SQL_SUCCEEDED(r))
            break;
        // The driver speaks the connection's client character set (UTF-8).
        const QString line = QString::fromUtf8(reinterpret_cast<const char*>(message.data()),
                                               qMin<qsizetype>(length, message.size() - 1));
        text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + line;
        if (native.isEmpty())
            native = QString::number(code);
    }
    const QSqlError error(QCoreApplication::translate("QODBCResult", "Unable to execute statement"), text,
                          QSqlError::StatementError, native);
    return DbError::fromSql(error, SqlDialect::SqlServer);
}

// Every row of the current result set, each column by its SQL type.
void readRows(SQLHSTMT statement, SQLSMALLINT columns, OdbcTexts::Outcome& outcome)
{
    QVector<int> types;
    for (SQLSMALLINT c = 1; c <= columns; ++c) {
        SQLCHAR name[256] = {};
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        if (!SQL_SUCCEEDED(SQLDescribeCol(statement, SQLUSMALLINT(c), name, SQLSMALLINT(sizeof name), &nameLength,
                                          &type, &size, &digits, &nullable)))
            throw failure(statement);
        // The driver speaks the connection's client character set (UTF-8).
        outcome.fields << QString::fromUtf8(reinterpret_cast<const char*>(name),
                                            qMin<qsizetype>(nameLength, qsizetype(sizeof name) - 1));
        types << type;
    }
    for (;;) {
        const SQLRETURN r = SQLFetch(statement);
        if (r == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(r))
            throw failure(statement);
        QVector<QVariant> row(columns);
        // Ascending order matters: a driver need not let SQLGetData go back to an earlier column.
        // read() counts from 0, SQLDescribeCol above from 1.
        for (int c = 0; c < columns; ++c)
            row[c] = OdbcColumns::read(statement, c, types[c]);
        outcome.rows.append(std::move(row));
    }
}

} // namespace

bool OdbcTexts::needed(const QSqlQuery& query)
{
    if (!isOdbc(query) || query.driver()->hasFeature(QSqlDriver::Unicode))
        return false;
    for (const QVariant& v : query.boundValues()) {
        if (v.typeId() != QMetaType::QString || v.isNull())
            continue;
        for (const QChar c : v.toString()) {
            // One character past U+007F is enough: "Çay" starts with U+00C7 and qualifies, "Cay"
            // does not. The surrogate halves of an emoji are above the limit too.
            if (c.unicode() > 0x7f)
                return true;
        }
    }
    return false;
}

OdbcTexts::Outcome OdbcTexts::run(QSqlQuery& query, Read read)
{
    // This comes first because without the library the SQL calls below answer SQL_ERROR and the
    // error would have no text.
    requireOdbc();
    const SQLHSTMT statement = statementOf(query);
    if (!statement)
        throw DbError(QStringLiteral("ODBC ifadesi hazırlanamadı."));
    const QVariantList values = query.boundValues();
    // Buffers stay in place until the statement has run.
    std::vector<QByteArray> storage(size_t(values.size()));
    // Both vectors get their full size here: ODBC keeps the address of each buffer and indicator
    // and reads them at SQLExecute, so neither may grow in between.
    std::vector<SQLLEN> indicators(size_t(values.size()), 0);
    SQLFreeStmt(statement, SQL_RESET_PARAMS);
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QVariant& v = values.at(i);
        QByteArray& data = storage[size_t(i)];
        SQLLEN* indicator = &indicators[size_t(i)];
        const bool null = v.isNull();
        // A NULL still passes through the switch to be bound with a type; the indicator makes the
        // driver ignore the buffer.
        if (null)
            *indicator = SQL_NULL_DATA;
        const auto bind = [&](SQLSMALLINT cType, SQLSMALLINT sqlType, SQLULEN columnSize, SQLSMALLINT digits,
                              SQLLEN bufferLength) {
            // Takes the address of data now, so data must be filled first and not changed
            // afterwards.
            return SQLBindParameter(statement, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, cType, sqlType, columnSize, digits,
                                    data.data(), bufferLength, indicator);
        };
        const auto fixed = [&](const void* value, qsizetype size) {
            // A deep copy, because the value passed in is a local of its case and is gone before
            // SQLExecute.
            data = QByteArray(static_cast<const char*>(value), size);
        };
        SQLRETURN r = SQL_ERROR;
        switch (v.typeId()) {
        case QMetaType::QString: {
            const QString text = v.toString();
            data = QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * qsizetype(sizeof(char16_t)));
            data.append('\0').append('\0');
            // The length leaves out the terminator and counts bytes: "Çay" has 3 characters, so 6
            // here and 8 in the buffer.
            if (!null)
                *indicator = SQLLEN(text.size() * sizeof(char16_t));
            // Counted in UTF-16 units, and at least 1 so that an empty text gets no zero column
            // size. Above 4000, the limit of NVARCHAR(n), the long type is used.
            const SQLULEN characters = SQLULEN(qMax<qsizetype>(1, text.size()));
            r = bind(SQL_C_WCHAR, characters > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR, characters, 0,
                     SQLLEN(data.size()));
            break;
        }
        case QMetaType::Int: {
            const SQLINTEGER n = v.toInt();
            fixed(&n, sizeof n);
            r = bind(SQL_C_SLONG, SQL_INTEGER, 0, 0, 0);
            break;
        }
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULongLong: {
            const SQLBIGINT n = v.toLongLong();
            fixed(&n, sizeof n);
            r = bind(SQL_C_SBIGINT, SQL_BIGINT, 0, 0, 0);
            break;
        }
        case QMetaType::Float:
        case QMetaType::Double: {
            const SQLDOUBLE n = v.toDouble();
            fixed(&n, sizeof n);
            r = bind(SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, 0);
            break;
        }
        case QMetaType::Bool: {
            const SQLCHAR b = v.toBool() ? 1 : 0;
            fixed(&b, sizeof b);
            r = bind(SQL_C_BIT, SQL_BIT, 0, 0, 0);
            break;
        }
        case QMetaType::QDate: {
            const QDate d = v.toDate();
            DATE_STRUCT s{SQLSMALLINT(d.year()), SQLUSMALLINT(d.month()), SQLUSMALLINT(d.day())};
            fixed(&s, sizeof s);
            r = bind(SQL_C_DATE, SQL_DATE, 0, 0, 0);
            break;
        }
        case QMetaType::QTime: {
            const QTime t = v.toTime();
            TIME_STRUCT s{SQLUSMALLINT(t.hour()), SQLUSMALLINT(t.minute()), SQLUSMALLINT(t.second())};
            fixed(&s, sizeof s);
            r = bind(SQL_C_TIME, SQL_TIME, 0, 0, 0);
            break;
        }
        case QMetaType::QDateTime: {
            // SQL Server's datetime: milliseconds, 23 characters.
            const QDateTime dt = v.toDateTime();
            TIMESTAMP_STRUCT s{};
            s.year = SQLSMALLINT(dt.date().year());
            s.month = SQLUSMALLINT(dt.date().month());
            s.day = SQLUSMALLINT(dt.date().day());
            s.hour = SQLUSMALLINT(dt.time().hour());
            s.minute = SQLUSMALLINT(dt.time().minute());
            s.second = SQLUSMALLINT(dt.time().second());
            // Billionths of a second: 250 ms becomes 250000000, the reverse of the division in
            // OdbcColumns::read().
            s.fraction = SQLUINTEGER(dt.time().msec()) * 1000000u;
            fixed(&s, sizeof s);
            r = bind(SQL_C_TIMESTAMP, SQL_TIMESTAMP, 23, 3, 0);
            break;
        }
        case QMetaType::QByteArray: {
            data = v.toByteArray();
            if (!null)
                *indicator = SQLLEN(data.size());
            r = bind(SQL_C_BINARY, SQL_LONGVARBINARY, SQLULEN(qMax<qsizetype>(1, data.size())), 0, SQLLEN(data.size()));
            break;
        }
        default:
            // A value without a type (a NULL of no known column type).
            data = QByteArray(1, '\0');
            *indicator = SQL_NULL_DATA;
            r = bind(SQL_C_BINARY, SQL_VARBINARY, 1, 0, 1);
            break;
        }
        if (!SQL_SUCCEEDED(r))
            throw failure(statement);
    }

    SQLRETURN r = SQLExecute(statement);
    // SQL_NO_DATA means an UPDATE or DELETE that matched no row, not a failure; the loop below is
    // then skipped.
    if (!SQL_SUCCEEDED(r) && r != SQL_NO_DATA)
        throw failure(statement);
    Outcome outcome;
    // One pass per result. For an INSERT of one row followed by a SELECT of its ID 42, the first
    // pass has no columns and sets rowsAffected to 1, the second sets firstValue to "42", then
    // SQLMoreResults answers SQL_NO_DATA.
    while (r != SQL_NO_DATA) {
        SQLSMALLINT columns = 0;
        SQLNumResultCols(statement, &columns);
        if (columns > 0 && read == Read::Rows) {
            // The field list doubles as the mark that a result set was read, so later ones are
            // passed over.
            if (outcome.fields.isEmpty())
                readRows(statement, columns, outcome);
        } else if (columns > 0) {
            // A NULL is stored as a valid but null QString, so a later result cannot replace it. A
            // result set without rows leaves the place open for the next one.
            if (!outcome.firstValue.isValid() && SQL_SUCCEEDED(SQLFetch(statement))) {
                SQLWCHAR buffer[128] = {};
                SQLLEN indicator = 0;
                if (SQL_SUCCEEDED(SQLGetData(statement, 1, SQL_C_WCHAR, buffer, sizeof buffer, &indicator)))
                    outcome.firstValue = indicator == SQL_NULL_DATA
                        ? QVariant(QMetaType(QMetaType::QString))
                        : QVariant(QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer)));
            }
        } else if (outcome.rowsAffected < 0) {
            // Only the first known count is kept; -1 stands for not known yet.
            SQLLEN rows = -1;
            if (SQL_SUCCEEDED(SQLRowCount(statement, &rows)) && rows >= 0)
                outcome.rowsAffected = int(rows);
        }
        // Going through the remaining results also brings out errors raised by later statements of
        // the batch.
        r = SQLMoreResults(statement);
        if (!SQL_SUCCEEDED(r) && r != SQL_NO_DATA)
            throw failure(statement);
    }
    SQLFreeStmt(statement, SQL_CLOSE);
    // The bindings point into storage and indicators, which die on return, so they are released
    // first.
    SQLFreeStmt(statement, SQL_RESET_PARAMS);
    return outcome;
}

} // namespace vt::db
