#pragma once

#include "app/HeadlessDispatch.h"

#include <QStringList>

#include <functional>

class QApplication;
class QProcessEnvironment;

namespace vt {

class TMain;

// The program's exit statuses (README, "Command line").
enum ExitStatus : int {
    ExitOk = 0,
    ExitNoDatabase = 1, // the business database cannot be reached or opened
    ExitUsage = 2, // a wrong command line
    ExitSettingsUnreadable = 3, // the local settings file cannot be read
    ExitNoDisplay = 4, // no display to show the windows on
    ExitDatabaseReadOnly = 5, // the embedded database file (or its folder) cannot be written
    ExitDatabaseDamaged = 6, // the embedded database file is damaged or not a database
};

// What the command line asks for.
struct StartupOptions {
    QString configFile; // --config FILE: the local settings file
    QString databaseFile; // --database FILE: the embedded database file
    bool demo = false; // --demo: fill an empty embedded database with demo data
    bool dispatch = false; // --dispatch: the day's batch run without any window
    DispatchOptions dispatchOptions; // --day, --supplier, --dry-run, --parallel (with --dispatch)
};

// Parses the program's arguments; on --help/--version or an error prints and
// sets `exitCode` (0 or 2) so the caller stops.
StartupOptions ParseStartupOptions(const QStringList& arguments, int* exitCode);

// Why no window can be shown, judged before the GUI is built from the platform
// Qt would use (-platform, QT_QPA_PLATFORM) and the display variables; empty
// when a display looks available. Only X11 and Wayland need one.
QString NoDisplayReason(const QStringList& arguments, const QProcessEnvironment& environment);

// The Turkish text printed when no display is found; `reason` says why.
QString NoDisplayText(const QString& reason);

// While active (around building the QApplication), a fatal error of Qt's
// platform start (a display that is set but does not answer) prints
// NoDisplayText with Qt's own text under it and ends the process with
// ExitNoDisplay instead of Qt's abort.
void EndOnPlatformFailure(bool active);

// A start-up problem the user must act on: printed on stderr and shown in the
// error box ("Hata").
void ReportStartupProblem(const QString& text);
// A start-up notice that needs no answer: one line on stderr.
void StartupNotice(const QString& text);

// The start-up sequence: main window (hidden), data module and connection
// bootstrap, first-run setup of an empty embedded database, login window shown
// modally; then the event loop until the main window closes. Returns the exit
// status (ExitStatus): non-zero when the settings file cannot be read or the
// database cannot be reached, opened or written.
// `runEventLoop` false returns right after a successful login (for tests), with
// `onLoggedIn` called first with the shown main window.
int RunProgram(QApplication& app, const StartupOptions& options, bool runEventLoop = true,
               const std::function<void(TMain&)>& onLoggedIn = {});

} // namespace vt
