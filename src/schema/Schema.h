#pragma once

#include <QStringList>

namespace vt::schema {

// The statements that create the business tables and their indexes on an empty
// embedded (SQLite) database, in order.
QStringList sqliteStatements();

// The business tables, in creation order.
QStringList tableNames();

} // namespace vt::schema
