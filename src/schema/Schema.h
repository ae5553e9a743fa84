#pragma once

#include <QStringList>

namespace vt::schema {

// The statements that create the business tables and their indexes on an empty
// embedded (SQLite) database, in order. With `turkishCollation` the text
// columns use the "TR" collation (registered on every embedded connection).
QStringList sqliteStatements(bool turkishCollation = false);

// The business tables, in creation order.
QStringList tableNames();

} // namespace vt::schema
