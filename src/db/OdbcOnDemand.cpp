// The ODBC driver manager is loaded when the data layer first reads or runs a
// statement through an ODBC handle, not at the program's start: an embedded or
// PostgreSQL database never needs it, and a SQL Server connection has it loaded
// already by Qt's ODBC driver, so the load below only finds it.
//
// The functions of ODBC the data layer calls are defined here under their own
// names, hidden from other libraries (Qt's ODBC driver keeps binding to the
// driver manager itself), and forward to the library loaded at the first call.
// Their callers stay plain ODBC code.
#include "db/OdbcOnDemand.h"

#include "db/DbError.h"
#include "db/LibraryOnDemand.h"

#include <QLibrary>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QString>
#include <QVariant>

#pragma GCC visibility push(hidden)
#include <sql.h>
#include <sqlext.h>
#pragma GCC visibility pop

#include <mutex>

namespace vt::db {

namespace {

struct Api {
    bool loaded = false;
    QString failure; // why not, in the user's words
    // The types are those of the library's own declarations.
    decltype(&::SQLBindParameter) bindParameter = nullptr;
    decltype(&::SQLDescribeCol) describeCol = nullptr;
    decltype(&::SQLExecute) execute = nullptr;
    decltype(&::SQLFetch) fetch = nullptr;
    decltype(&::SQLFreeStmt) freeStmt = nullptr;
    decltype(&::SQLGetData) getData = nullptr;
    decltype(&::SQLGetDiagRec) getDiagRec = nullptr;
    decltype(&::SQLMoreResults) moreResults = nullptr;
    decltype(&::SQLNumResultCols) numResultCols = nullptr;
    decltype(&::SQLRowCount) rowCount = nullptr;
    decltype(&::SQLGetConnectAttr) getConnectAttr = nullptr;
};

const Api& api()
{
    static Api a;
    static std::once_flag once;
    std::call_once(once, [] {
        // Stays loaded for the rest of the run: Qt's driver holds its handles.
        static QLibrary library;
        if (!LoadFirstOf(library, {std::pair{"odbc", 2}, std::pair{"odbc", -1}})) {
            a.failure = QStringLiteral("ODBC sürücü yöneticisi (libodbc) yüklenemedi: %1").arg(library.errorString());
            return;
        }
        const auto get = [](const char* name, auto& function) { return ResolveInto(library, name, function); };
        a.loaded = get("SQLBindParameter", a.bindParameter) && get("SQLDescribeCol", a.describeCol)
            && get("SQLExecute", a.execute) && get("SQLFetch", a.fetch) && get("SQLFreeStmt", a.freeStmt)
            && get("SQLGetData", a.getData) && get("SQLGetDiagRec", a.getDiagRec)
            && get("SQLMoreResults", a.moreResults) && get("SQLNumResultCols", a.numResultCols)
            && get("SQLRowCount", a.rowCount) && get("SQLGetConnectAttr", a.getConnectAttr);
        if (!a.loaded)
            a.failure = QStringLiteral("ODBC sürücü yöneticisi (libodbc) eksik: %1").arg(library.errorString());
    });
    return a;
}

} // namespace

void requireOdbc()
{
    if (!api().loaded)
        throw DbError(QStringLiteral("SQL Server bağlantısı kullanılamıyor."), api().failure);
}

bool odbcConnectionDead(const QSqlDatabase& db)
{
    const QSqlDriver* driver = db.driver();
    if (!driver || db.driverName() != QLatin1String("QODBC") || !api().loaded)
        return false;
    // Qt's ODBC driver gives its connection handle as a void*.
    const QVariant handle = driver->handle();
    if (!handle.isValid() || (qstrcmp(handle.typeName(), "void*") != 0 && qstrcmp(handle.typeName(), "SQLHANDLE") != 0))
        return false;
    const SQLHDBC connection = *static_cast<const SQLHDBC*>(handle.constData());
    if (!connection)
        return false;
    SQLUINTEGER dead = SQL_CD_FALSE;
    const SQLRETURN r = api().getConnectAttr(connection, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr);
    return SQL_SUCCEEDED(r) && dead == SQL_CD_TRUE;
}

} // namespace vt::db

using vt::db::api;

extern "C" {

SQLRETURN SQL_API SQLBindParameter(SQLHSTMT statement, SQLUSMALLINT number, SQLSMALLINT inputOutput,
                                   SQLSMALLINT valueType, SQLSMALLINT parameterType, SQLULEN columnSize,
                                   SQLSMALLINT digits, SQLPOINTER value, SQLLEN bufferLength, SQLLEN* indicator)
{
    return api().loaded ? api().bindParameter(statement, number, inputOutput, valueType, parameterType, columnSize,
                                              digits, value, bufferLength, indicator)
                        : SQL_ERROR;
}

SQLRETURN SQL_API SQLDescribeCol(SQLHSTMT statement, SQLUSMALLINT column, SQLCHAR* name, SQLSMALLINT bufferLength,
                                 SQLSMALLINT* nameLength, SQLSMALLINT* dataType, SQLULEN* columnSize,
                                 SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable)
{
    return api().loaded ? api().describeCol(statement, column, name, bufferLength, nameLength, dataType, columnSize,
                                            decimalDigits, nullable)
                        : SQL_ERROR;
}

SQLRETURN SQL_API SQLExecute(SQLHSTMT statement)
{
    return api().loaded ? api().execute(statement) : SQL_ERROR;
}

SQLRETURN SQL_API SQLFetch(SQLHSTMT statement)
{
    return api().loaded ? api().fetch(statement) : SQL_ERROR;
}

SQLRETURN SQL_API SQLFreeStmt(SQLHSTMT statement, SQLUSMALLINT option)
{
    return api().loaded ? api().freeStmt(statement, option) : SQL_ERROR;
}

SQLRETURN SQL_API SQLGetData(SQLHSTMT statement, SQLUSMALLINT column, SQLSMALLINT targetType, SQLPOINTER target,
                             SQLLEN bufferLength, SQLLEN* indicator)
{
    return api().loaded ? api().getData(statement, column, targetType, target, bufferLength, indicator) : SQL_ERROR;
}

SQLRETURN SQL_API SQLGetDiagRec(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT record, SQLCHAR* state,
                                SQLINTEGER* nativeError, SQLCHAR* message, SQLSMALLINT bufferLength,
                                SQLSMALLINT* textLength)
{
    return api().loaded
        ? api().getDiagRec(handleType, handle, record, state, nativeError, message, bufferLength, textLength)
        : SQL_ERROR;
}

SQLRETURN SQL_API SQLMoreResults(SQLHSTMT statement)
{
    return api().loaded ? api().moreResults(statement) : SQL_ERROR;
}

SQLRETURN SQL_API SQLNumResultCols(SQLHSTMT statement, SQLSMALLINT* columns)
{
    return api().loaded ? api().numResultCols(statement, columns) : SQL_ERROR;
}

SQLRETURN SQL_API SQLRowCount(SQLHSTMT statement, SQLLEN* rows)
{
    return api().loaded ? api().rowCount(statement, rows) : SQL_ERROR;
}

} // extern "C"
