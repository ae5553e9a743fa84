#pragma once

#include <QStringList>

#include <functional>

class QApplication;

namespace vt {

class TMain;

// What the command line asks for.
struct StartupOptions {
    QString configFile;    // --config FILE: the local settings file
    QString databaseFile;  // --database FILE: the embedded database file
    bool demo = false;     // --demo: fill an empty embedded database with demo data
};

// Parses the program's arguments; on --help/--version or an error prints and
// sets `exitCode` (0 or 2) so the caller stops.
StartupOptions ParseStartupOptions(const QStringList& arguments, int* exitCode);

// The start-up sequence: main window (hidden), data module and connection
// bootstrap, first-run setup of an empty embedded database, login window shown
// modally; then the event loop until the main window closes. Returns the exit
// status: non-zero when the database could not be reached.
// `runEventLoop` false returns right after a successful login (for tests), with
// `onLoggedIn` called first with the shown main window.
int RunProgram(QApplication& app, const StartupOptions& options, bool runEventLoop = true,
               const std::function<void(TMain&)>& onLoggedIn = {});

} // namespace vt
