#pragma once

#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class QSqlDatabase;

namespace vt::db::pg {

// One statement with bound values in one round trip on a PostgreSQL
// connection of Qt's driver, through the libpq that driver has loaded
// (PQexecParams: parsed, bound and run in one exchange, nothing left prepared
// on the server). Qt's own prepared query costs three exchanges: prepare,
// execute and deallocate.

// The libpq connection of an open QPSQL connection; null for another driver,
// a closed connection or a libpq without the functions needed.
void* handleOf(const QSqlDatabase& db);

struct Outcome {
    bool ok = false;
    bool hasRows = false; // the statement returns rows (a SELECT, ... RETURNING)
    QStringList fields; // as the server names them
    QVector<QVector<QVariant>> rows;
    int affected = -1; // rows changed by an INSERT, UPDATE or DELETE
    QSqlError error; // when !ok: the server's text and its SQLSTATE
};

// Runs `sql`, whose ":NAME" placeholders (Query::placeholders) are bound from
// `values` by name; values are converted as Qt's driver binds them (dates and
// times as ISO text, booleans, numbers, texts, bytes) and the results as it
// reads them (integers, doubles, dates, times, date-times, texts, bytes).
Outcome run(void* connection, const QString& sql, const QStringList& names, const QVector<QVariant>& values);

// Runs statements without bound values, separated by ';', in one round trip
// (PQexec); the outcome of the last one, or the error of the first that failed.
Outcome runScript(void* connection, const QString& sql);

// `sql` with each ":NAME" of `names` (outside literals) as "$n", n its place in `names`.
QString numbered(const QString& sql, const QStringList& names);

} // namespace vt::db::pg
