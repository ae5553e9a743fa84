#pragma once

// Recording a run as it goes, on the run's thread: each attempt written to
// the dispatch record (DispatchRecord.h) before its message leaves, each
// acceptance kept in the local journal (DispatchJournal.h) the moment it
// arrives, then the marks and the record row's answer in one transaction. When
// the database refuses, what it refused goes to the journal, which the next
// run writes before it sends anything; when neither takes an attempt, its
// message does not leave.

#include "db/Connection.h"
#include "dispatch/RunSummary.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>

namespace vt::dispatch {

class RunRecorder {
public:
    // One run (`runId`: ILETIM.CALISMA) of `day` by `user`, with its journal
    // at `journalPath`. A refused write of marks is tried `markAttempts` times
    // in all, `markRetryPauseMs` apart.
    RunRecorder(const db::Connection& connection, const QDate& day, const QString& runId, const QString& user,
                const QString& journalPath, int markAttempts, int markRetryPauseMs);

    // Makes the record's tables where missing (raises db::DbError).
    void prepareTables() const;
    // Writes what the local journal still holds and counts its lines in
    // summary.journalLinesApplied. Raises db::DbError while it cannot: then
    // nothing may be sent.
    void applyJournal(RunSummary& summary) const;
    // The lines the journal's accepted attempts carried (gone, whatever their DURUM says).
    QList<qlonglong> journaledLines() const;
    // Drops from the journal what reached the database.
    void compactJournal() const;

    // The attempt before its message leaves: its ILETIM.ID, 0 when only the
    // local journal took it (`journalKey` set), -1 when nothing did (the
    // message must not leave). Once the database refused, straight to the journal.
    qlonglong ahead(int supplierId, const QString& title, const ChannelAttempt& attempt, RunSummary& summary,
                    QString* journalKey);
    // An answer: journaled first when accepted (or recorded ahead in the
    // journal), then marked and recorded, added to `outcome`; false when
    // neither the database nor the journal took it (nothing more may start).
    bool answer(SupplierOutcome& outcome, const ChannelAttempt& attempt, const QString& aheadKey, RunSummary& summary);

    // Whether an outcome of this supplier waits in the journal (its claim is kept).
    bool waitsInJournal(int supplierId) const { return m_journaled.contains(supplierId); }

private:
    // The marks and record rows of `attempts`, tried as many times as set;
    // false (summary.recordProblem set) when they were refused.
    bool writeOutcome(SupplierOutcome& outcome, const QList<ChannelAttempt>& attempts, RunSummary& summary);

    db::Connection m_connection;
    QDate m_day;
    QString m_runId;
    QString m_user;
    QString m_journalPath;
    int m_markAttempts;
    int m_markRetryPauseMs;
    bool m_marksFailing = false; // this run's marks go to the journal
    QSet<int> m_journaled;
};

} // namespace vt::dispatch
