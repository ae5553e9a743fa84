#pragma once

class QSqlDatabase;

namespace vt::db {

// The ODBC driver manager (libodbc) is loaded by the data layer on its first
// use, not at the program's start. The SQL* functions the data layer calls on
// a statement handle are defined by OdbcOnDemand.cpp and forward to the library;
// without it they answer SQL_ERROR.
//
// Raises DbError with the cause when the library cannot be loaded or lacks a
// function the data layer calls.
void requireOdbc();

// Whether the driver says the ODBC connection of `db` is dead (its link to the
// server broke), asked without a round trip (SQL_ATTR_CONNECTION_DEAD). False
// for another driver or when the driver cannot tell.
bool odbcConnectionDead(const QSqlDatabase& db);

} // namespace vt::db
