#pragma once

namespace vt::db {

// The ODBC driver manager (libodbc) is loaded by the data layer on its first
// use, not at the program's start. The SQL* functions the data layer calls on
// a statement handle are defined by OdbcOnDemand.cpp and forward to the library;
// without it they answer SQL_ERROR.
//
// Raises DbError with the cause when the library cannot be loaded or lacks a
// function the data layer calls.
void requireOdbc();

} // namespace vt::db
