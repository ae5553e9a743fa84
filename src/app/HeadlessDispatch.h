#pragma once

// The scheduled dispatch: `velmora-tedarik --dispatch` runs the day's batch run
// with no window and no display (for a systemd timer or cron). Every problem is
// one Turkish line on standard error and an exit status of its own (README,
// "Scheduled dispatch"); the per-supplier summary goes to standard output and
// to the log.

#include "db/Connection.h"
#include "dispatch/RunSummary.h"

#include <QDate>
#include <QList>
#include <QString>

namespace vt {

// The scheduled dispatch's exit statuses. The ones it shares with the program's
// start-up (ExitStatus in Startup.h) keep their numbers.
enum DispatchExit : int {
    DispatchOk = 0, // every supplier accepted, or nothing was to send (also a dry run)
    DispatchNoDatabase = 1, // the business database cannot be reached, opened or read
    DispatchUsage = 2, // a wrong command line, or no such supplier
    DispatchSettingsUnreadable = 3, // the local settings file cannot be read
    DispatchDatabaseReadOnly = 5, // the embedded database file (or its folder) cannot be written
    DispatchDatabaseDamaged = 6, // the embedded database file is damaged or not a database
    DispatchSupplierFailed = 7, // at least one supplier could not be told
    DispatchMarksJournaled = 8, // all accepted, but some marks wait in the local journal
    DispatchStopped = 9, // the run stopped on a fault of its own (the line says which)
    DispatchUnknownOutcome = 10, // an earlier message's outcome is unknown: its supplier was left alone
    DispatchClaimedElsewhere = 11, // another run was sending some suppliers: this one skipped them
    // Lines no run can send stay unsent: lines whose product has no supplier, or
    // of a supplier whose method is none of Sms, Mail, Tümü (written exactly so).
    DispatchUnsendable = 12,
};

// What the command line asks of the scheduled dispatch.
struct DispatchOptions {
    QDate day; // --day YYYY-MM-DD; invalid: the days the look-back finds (DaysToDispatch), today last
    QString supplier; // --supplier ID-or-title; empty: every supplier of the day
    bool dryRun = false; // --dry-run: list what would be sent, send and write nothing
    int parallel = 0; // --parallel N; 0: the run's default
    bool resendUnknown = false; // --resend-unknown: send again what an earlier run may have sent
    // --mark-phoned ID-or-title: mark that supplier's unsent lines of the day
    // told by telephone instead of dispatching; empty: the dispatch.
    QString markPhoned;
};

// The bounds of --parallel.
constexpr int maxParallel = 16;

// The status a finished run ends with; of a run over several days, the
// gravest of its days' (7, 12, 10, 11, 8, then 0).
int DispatchExitFor(const dispatch::RunSummary& summary);
int DispatchExitFor(const QList<dispatch::RunSummary>& days);

// The local setting DispatchLookBackDays: how many days before today a run
// without --day looks for unsent lines (default 7, 0 to 366). False and a
// Turkish `problem` for any other value.
bool LookBackDays(int* days, QString* problem);

// "zamanlanmış (<user name of this process>)": who the record names.
QString ScheduledUser();

// The supplier a --supplier value names: its number, or its title (exactly,
// else regardless of Turkish case). 0 and a Turkish `problem` when none or
// several match. Raises db::DbError.
int ResolveSupplier(const db::Connection& connection, const QString& value, QString* problem);

// The whole scheduled dispatch, from building the (display-less) application to
// the exit status. `configFile` and `databaseFile` as the program's --config and
// --database (empty: the defaults).
int RunScheduledDispatch(int argc, char* argv[], const QString& configFile, const QString& databaseFile,
                         const DispatchOptions& options);

} // namespace vt
