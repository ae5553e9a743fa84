#pragma once

// Opening the business database without any window: the embedded SQLite file
// with its checks, and the texts that say what is wrong. The windowed start-up
// shows these texts in its box; the scheduled dispatch prints them.

#include "db/Connection.h"

#include <QString>

namespace vt {

class LocalSettings;

// The shared PostgreSQL server the local settings name (ServerHost, ServerPort,
// ServerDatabase, ServerUser, ServerPassword, ServerConnectTimeout, the TLS
// mode and CA file, the statement and idle-transaction time-outs).
db::PostgreSqlServer PostgreSqlServerOf(const LocalSettings& settings);

// <AppDataLocation>/velmora-tedarik.sqlite
QString defaultEmbeddedDatabaseFile();

// What SQLite's own check finds wrong with the embedded database `file` open on
// `data`; empty when it is sound. A file of up to `wholeCheckBytes` is checked
// whole (quick_check reads every page, some milliseconds a megabyte); a larger
// one only in the tables the start and the login read, so that the start stays
// short however long the history grows.
inline constexpr qint64 wholeCheckBytesAtStart = 32 * 1024 * 1024;
QString EmbeddedDamage(const db::Connection& data, const QString& file,
                       qint64 wholeCheckBytes = wholeCheckBytesAtStart);

struct EmbeddedOpen {
    enum class Failure { None, Missing, Open, ReadOnly, Damaged };
    Failure failure = Failure::None;
    db::Connection connection; // open when failure is None
    QString text;              // Turkish, for the user (several lines); empty when opened
    QString detail;            // the technical cause, for the log; may be empty
};

// Opens the embedded database file. A file this user cannot write (or whose
// folder it cannot write, where SQLite keeps its journal), a file SQLite cannot
// open and a damaged file are refused with their text. An empty database gets
// its tables when `create` is true; with `create` false a missing file, or one
// without the business tables, is refused as Missing and nothing is created.
EmbeddedOpen openEmbeddedDatabase(const QString& file, const QString& connectionName, bool create);

} // namespace vt
