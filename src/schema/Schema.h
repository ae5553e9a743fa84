#pragma once

#include <QStringList>

namespace vt::schema {

// The statements that create the business tables and their indexes on an empty
// embedded (SQLite) database, in order.
QStringList sqliteStatements();

// The same on an empty PostgreSQL database; the DBA script postgresql.sql
// holds these statements.
QStringList postgreSqlStatements();

// The business tables, in creation order.
QStringList tableNames();

} // namespace vt::schema
