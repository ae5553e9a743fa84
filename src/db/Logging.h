#pragma once

#include <QLoggingCategory>
#include <QString>

namespace vt {

// The program's log categories. Messages name what was tried and how it ended;
// they never carry a password or other secret.
Q_DECLARE_LOGGING_CATEGORY(lcApp) // start and stop, settings, environment
Q_DECLARE_LOGGING_CATEGORY(lcConnection) // connection directory and business database
Q_DECLARE_LOGGING_CATEGORY(lcDatabase) // database errors
Q_DECLARE_LOGGING_CATEGORY(lcDispatch) // each e-mail and SMS attempt

namespace logging {

enum class Level { Debug, Info, Warning, Critical };

// "debug", "info", "warning" ("warn") or "error"/"critical", any case; Info otherwise.
Level levelFromText(const QString& text);

// The log folder of this user: $XDG_STATE_HOME/velmora-tedarik
// (~/.local/state/velmora-tedarik) on Linux.
QString defaultDirectory();

struct Options {
    QString directory; // empty: no file, standard error only
    Level level = Level::Info; // what the file gets
    bool toStandardError = true;
    Level standardErrorLevel = Level::Warning; // what standard error gets, whatever `level` is
    qint64 maxFileBytes = 1024 * 1024; // the file is rotated beyond this size
    int keptFiles = 5; // velmora-tedarik.log.1 ... .N
};

// Installs the program's message handler: each message as one line with time,
// level and category, to standard error and to a rotating file that only its
// owner can read. Safe to call again (the last call wins).
void install(const Options& options);
// Restores Qt's own handler and closes the file.
void uninstall();

// The current log file, empty when none.
QString currentFile();

// A text that must never reach the log (a password read from a setting): every
// later message has it replaced by "***". Empty and very short texts are ignored.
void addSecret(const QString& secret);

// `text` with `secret` replaced by "***" in any letter case and in the forms
// a server or library may echo it: percent-encoded, XML-escaped, Base64.
QString redact(QString text, const QString& secret);

} // namespace logging
} // namespace vt
