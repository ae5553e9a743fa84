#pragma once

class QSqlDatabase;

namespace vt::db {

// Registers the collation "TR" on an open SQLite connection: texts ordered by
// the Turkish alphabet (C < Ç < D, S < Ş < T, I < İ), equal only when identical.
// False when this build cannot reach the driver's SQLite handle.
bool registerTurkishCollation(QSqlDatabase& database);

} // namespace vt::db
