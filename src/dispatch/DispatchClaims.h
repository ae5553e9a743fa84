#pragma once

// One dispatcher per supplier and day. A run claims the suppliers it is about
// to send (ILETIMKILIT, one row per supplier and day) before it reads their
// lines and gives each claim up once that supplier's outcome is written; a
// second run, on this workstation or another, skips a supplier claimed by a
// run that is still alive. A claim lives until BITIS (server time), which the
// run moves on while it works; on the claiming workstation a claim of a run
// whose process has gone is free at once (each run holds a lock file in the
// temporary folder for as long as it lives).

#include "db/Connection.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QLockFile>
#include <QSet>
#include <QString>

#include <memory>

namespace vt::dispatch {

// A live claim of another run.
struct ClaimHolder {
    QString runId;
    QString workstation;
    QString user;
    QDateTime since; // server time
    QDateTime until; // server time
    int suppliers = 0; // OtherRuns: how many suppliers the run holds

    // "Başka bir iletim sürüyor: <workstation>, <time> (kullanıcı: <user>)"
    QString text() const;
};

// This workstation's name as claims store it.
QString ThisWorkstation();

// The claims of one run.
class RunClaims {
public:
    // `seconds`: how long a claim lives without renewal.
    RunClaims(const db::Connection& connection, const QDate& day, const QString& runId, const QString& user,
              int seconds);
    ~RunClaims(); // gives up what is still held (errors are logged, not raised)
    RunClaims(const RunClaims&) = delete;
    RunClaims& operator=(const RunClaims&) = delete;

    // Claims each of `suppliers` that no live run holds, in one transaction;
    // returns the holders of those it could not claim. Raises db::DbError.
    QHash<int, ClaimHolder> claim(const QList<int>& suppliers);
    // Moves BITIS of every claim still held on; false when the database
    // refused (the claims then end at their old BITIS).
    bool renew();
    // Gives one supplier's claim up; false when the database refused.
    bool release(int supplierId);
    void releaseAll();
    int seconds() const { return m_seconds; }

    // Whether a claim row is of a live run: before `until` by the server's
    // `now`, and, when made on this workstation, its run's process alive.
    static bool isLive(const ClaimHolder& holder, const QDateTime& now);
    // The lock file a live run of this workstation holds.
    static QString aliveFile(const QString& runId);
    // Left by a run that ended without giving its claims up (the database
    // refused): its claims are free for this workstation's runs at once.
    static QString endedFile(const QString& runId);

private:
    db::Connection m_connection;
    QDate m_day;
    QString m_runId;
    QString m_user;
    int m_seconds;
    QSet<int> m_held;
    std::unique_ptr<QLockFile> m_alive;
};

// The live claims of the day's dispatch by other runs than `exceptRunId`, one
// entry per run, oldest first: what the dispatch window shows as "in progress
// elsewhere". Nothing when the claim table does not exist yet.
QList<ClaimHolder> OtherRuns(const db::Connection& connection, const QDate& day,
                             const QString& exceptRunId = QString());

// The holders of live claims on these suppliers (read only: the dry run and the window).
QHash<int, ClaimHolder> LiveClaims(const db::Connection& connection, const QDate& day, const QList<int>& suppliers);

// The database server's clock now (the claims compare with it, never with the workstation's).
QDateTime ServerNow(const db::Connection& connection);

} // namespace vt::dispatch
