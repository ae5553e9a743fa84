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
// What a record made before change notices lacks: ILETIMHAR.ONCEKI (the
// quantity the supplier had been told before the message) and ILETIMHAR.IPTAL
// (the message cancelled the line), and room in ILETIM.KANAL for "TELEFON".
// The table of pending changes (DEGISIKLIK) is among the record's tables.
QStringList noticeColumnStatements(SqlDialect::Kind kind);

// The order's save key (SIPARIS.KAYITANAHTARI, unique where set), added to a
// database made before it existed: the column, then its index.
QStringList saveKeyStatements(SqlDialect::Kind kind);
// What a database of an older version lacks for a long history, per server: the
// index that gives a branch's orders newest first (SUBEID, TARIH), and the table
// YETIMADAY that triggers keep holding every order ID that is an orphan (an order
// without lines, or the key of lines without their order), so that the clean-up
// before the order windows reads a handful of rows instead of every order and
// line. The statements above for a new database include them.
QStringList historySqliteStatements();
QStringList historyPostgreSqlStatements();
QStringList historySqlServerStatements();
// Fills YETIMADAY with the orphans a database had before its triggers existed.
QString orphanSeedStatement();
// The objects whose presence tells that the statements above have run.
inline constexpr const char* branchOrdersIndexName = "IX_SIPARIS_SUBEID_TARIH";
inline constexpr const char* orphanTableName = "YETIMADAY";

} // namespace vt::schema
