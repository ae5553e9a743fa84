#pragma once

#include "schema/SqlDialect.h"

#include <QStringList>

namespace vt::schema {

// The statements that create the business tables and their indexes on an empty
// embedded (SQLite) database, in order.
QStringList sqliteStatements();

// The same on an empty PostgreSQL database; the DBA script postgresql.sql
// holds these statements.
QStringList postgreSqlStatements();

// The business tables, in creation order. Their absence is what makes a
// database "empty"; the dispatch record's tables are not among them.
QStringList tableNames();

// The dispatch record (ILETIM, ILETIMHAR) with its indexes, per server; the
// statements above end with the first two. A database made before the record
// existed gets them from dispatch::EnsureRecordTables.
QStringList recordSqliteStatements();
QStringList recordPostgreSqlStatements();
QStringList recordSqlServerStatements();
QStringList recordTableNames();

// The order's save key (SIPARIS.KAYITANAHTARI, unique where set), added to a
// database made before it existed: the column, then its index.
QStringList saveKeyStatements(SqlDialect::Kind kind);

} // namespace vt::schema
