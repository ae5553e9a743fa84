#pragma once

// Opening the business database without any window: the embedded SQLite file
// with its checks, and the texts that say what is wrong. The windowed start-up
// shows these texts in its box; the scheduled dispatch prints them.

#include "db/Connection.h"

#include <QObject>
#include <QString>

#include <functional>

namespace vt {

class LocalSettings;

// The shared PostgreSQL server the local settings name (ServerHost, ServerPort,
// ServerDatabase, ServerUser, ServerPassword, ServerConnectTimeout, the TLS
// mode and CA file, the statement and idle-transaction time-outs).
db::PostgreSqlServer PostgreSqlServerOf(const LocalSettings& settings);

// <AppDataLocation>/velmora-tedarik.sqlite
QString defaultEmbeddedDatabaseFile();

// What SQLite's own check finds wrong with the embedded database `file` open on
// `data`; empty when it is sound. `whole`: every page (quick_check reads the
// whole file, some milliseconds a megabyte); otherwise only the tables the start
// and the login read, so that the start stays short however long the history
// grows. The start checks the whole file only after a run on this workstation
// that did not end (killed, power cut); after the login the whole file is checked
// in the background (StartWholeCheck).
QString EmbeddedDamage(const db::Connection& data, const QString& file, bool whole);

// Marks the embedded `file` as in use by this process until it ends; true when
// the mark of an earlier run of this user was still there, its process gone: that
// run did not end cleanly. The mark is a lock file in the log folder.
bool MarkEmbeddedRun(const QString& file);
QString embeddedRunMarkPath(const QString& file);

// The text of damage found after the login (Turkish, with SQLite's words).
QString damagedAfterLoginText(const QString& file, const QString& detail);

// Checks the whole embedded `file` on a connection of its own off the UI thread;
// `found` gets the damage (empty: sound) on the UI thread, in `context`'s life.
void StartWholeCheck(const QString& file, QObject* context, std::function<void(const QString& damage)> found);

struct EmbeddedOpen {
    enum class Failure { None, Missing, Open, ReadOnly, Damaged };
    Failure failure = Failure::None;
    db::Connection connection; // open when failure is None
    QString text; // Turkish, for the user (several lines); empty when opened
    QString detail; // the technical cause, for the log; may be empty
};

// Opens the embedded database file. A file this user cannot write (or whose
// folder it cannot write, where SQLite keeps its journal), a file SQLite cannot
// open and a damaged file are refused with their text. An empty database gets
// its tables when `create` is true; with `create` false a missing file, or one
// without the business tables, is refused as Missing and nothing is created.
EmbeddedOpen openEmbeddedDatabase(const QString& file, const QString& connectionName, bool create);

} // namespace vt
