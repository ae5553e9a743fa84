/*
 * Secures the results of one dispatch run, in the database when it can and in a local journal when
 * it cannot. For each message `ahead` is called before it leaves and `answer` once the outcome is
 * known, with the journal key that `ahead` gave, if any. `answer` goes through writeOutcome, which
 * marks and records in one transaction. All of them share m_marksFailing: once it is set, this
 * object stops trying the database for the rest of its life and uses the journal.
 */
#include "dispatch/DispatchRecording.h"

#include "db/DbError.h"
#include "db/Logging.h"
#include "dispatch/DispatchJournal.h"
#include "dispatch/DispatchRecord.h"

#include <QThread>

#include <algorithm>

namespace vt::dispatch {

RunRecorder::RunRecorder(const db::Connection& connection, const QDate& day, const QString& runId, const QString& user,
                         const QString& journalPath, int markAttempts, int markRetryPauseMs)
    : m_connection(connection), m_day(day), m_runId(runId), m_user(user), m_journalPath(journalPath),
      m_markAttempts(markAttempts), m_markRetryPauseMs(markRetryPauseMs)
{ }

void RunRecorder::prepareTables() const
{
    EnsureRecordTables(m_connection);
}

void RunRecorder::applyJournal(RunSummary& summary) const
{
    DispatchJournal journal(m_journalPath);
    // Added to the count, so several calls on one summary accumulate.
    summary.journalLinesApplied += journal.apply(m_connection);
}

QList<qlonglong> RunRecorder::journaledLines() const
{
    return DispatchJournal(m_journalPath).acceptedLineIds(m_connection);
}

void RunRecorder::compactJournal() const
{
    DispatchJournal(m_journalPath).compact();
}

// Returns true only after the transaction has gone through; `outcome` is untouched until then, and
// on failure the caller has to keep the attempts.
bool RunRecorder::writeOutcome(SupplierOutcome& outcome, const QList<ChannelAttempt>& attempts, RunSummary& summary)
{
    QList<ChannelAttempt> written;
    QList<CarriedLine> changed;
    int marked = 0;
    const auto body = [&] {
        // Each try starts from a fresh copy because MarkAndRecord writes recordId into the list.
        // After a rollback those IDs would name rows that do not exist, and the next try would
        // answer them instead of inserting.
        written = attempts;
        changed.clear();
        marked =
            MarkAndRecord(m_connection, written, changed, m_runId, m_day, m_user, outcome.supplierId, outcome.title);
    };
    // Once the database has refused a supplier's marks after every try, the
    // later results of the run go straight to the journal.
    const int tries = m_marksFailing ? 0 : std::max(1, m_markAttempts);
    for (int attempt = 1; attempt <= tries; ++attempt) {
        try {
            m_connection.inTransaction(body);
            outcome.attempts << written;
            outcome.changedInFlight << changed;
            outcome.linesMarked += marked;
            return true;
        } catch (const db::DbError& e) {
            QString problem =
                e.cause().isEmpty() ? e.message() : e.cause() + QStringLiteral(" (") + e.message() + QLatin1Char(')');
            if (problem.trimmed().isEmpty())
                problem = QStringLiteral("Veritabanı işaretleri yazmadı; sürücü bir neden bildirmedi.");
            summary.recordProblem = problem;
            qCWarning(lcDispatch, "İşaretler yazılamadı (%d. deneme): %s: %s", attempt, qUtf8Printable(outcome.title),
                      qUtf8Printable(problem));
            // The pause blocks the thread and falls only between tries: three tries make two
            // pauses.
            if (attempt < tries)
                QThread::msleep(ulong(std::max(0, m_markRetryPauseMs)));
        } catch (const std::exception& e) {
            // Errors other than the database's own are not tried again.
            summary.recordProblem = QStringLiteral("İşaretler yazılamadı: %1").arg(QString::fromLocal8Bit(e.what()));
            break;
        }
    }
    m_marksFailing = true;
    // Covers the case of no tries at all, where no error text was set in this call.
    if (summary.recordProblem.isEmpty())
        summary.recordProblem = QStringLiteral("Veritabanı işaretleri yazmadı.");
    return false;
}

// The result tells where the attempt was kept: above 0 is the ILETIM.ID, 0 means the journal, with
// its key in `journalKey`, and -1 means neither. `journalKey` must point to a string, as the
// journal path writes to it without asking.
qlonglong RunRecorder::ahead(int supplierId, const QString& title, const ChannelAttempt& attempt, RunSummary& summary,
                             QString* journalKey)
{
    if (!m_marksFailing) {
        try {
            qlonglong id = 0;
            m_connection.inTransaction(
                [&] { id = WriteAhead(m_connection, m_runId, m_day, m_user, supplierId, title, attempt); });
            if (id > 0)
                return id;
        } catch (const db::DbError& e) {
            // A single refusal is enough here; there is no second try, and later answers go to the
            // journal as well.
            m_marksFailing = true;
            summary.recordProblem = e.cause().isEmpty() ? e.message() : e.cause();
            qCWarning(lcDispatch, "Gönderim önceden kaydedilemedi: %s: %s", qUtf8Printable(title),
                      qUtf8Printable(e.message()));
        }
    }
    JournalEntry entry{m_runId,
                       m_day,
                       m_user,
                       supplierId,
                       title,
                       {attempt},
                       DispatchJournal::databaseOf(m_connection),
                       JournalEntry::Type::Ahead,
                       {}};
    QString error;
    if (DispatchJournal(m_journalPath).append(entry, &error)) {
        *journalKey = entry.key;
        return 0;
    }
    qCCritical(lcDispatch, "Gönderim yerel günlüğe de kaydedilemedi: %s", qUtf8Printable(error));
    return -1;
}

bool RunRecorder::answer(SupplierOutcome& outcome, const ChannelAttempt& attempt, const QString& aheadKey,
                         RunSummary& summary)
{
    const DispatchJournal journal(m_journalPath);
    JournalEntry entry{m_runId,
                       m_day,
                       m_user,
                       outcome.supplierId,
                       outcome.title,
                       {attempt},
                       DispatchJournal::databaseOf(m_connection),
                       JournalEntry::Type::Outcome,
                       aheadKey};
    // An acceptance is kept locally before anything else is tried: a crash
    // from here on leaves it known.
    bool journaled = false;
    QString journalError;
    // A rejection whose attempt was written ahead in the database is not journaled yet; it gets
    // there only if the database write fails. When the attempt itself stands in the journal, any
    // outcome is added, linked by `aheadKey`.
    if (attempt.accepted || !aheadKey.isEmpty()) {
        journaled = journal.append(entry, &journalError);
        if (!journaled)
            qCCritical(lcDispatch, "Kabul yerel günlüğe yazılamadı: %s", qUtf8Printable(journalError));
    }
    if (writeOutcome(outcome, {attempt}, summary)) {
        if (journaled)
            journal.markWritten(entry.key);
        return true;
    }
    // Reached when the database did not take the result. It is the first append for a plain
    // rejection and a second chance for an entry that failed above.
    if (!journaled)
        journaled = journal.append(entry, &journalError);
    // writeOutcome adds attempts only on success, so this adds it exactly once.
    outcome.attempts << attempt;
    if (!journaled) {
        qCCritical(lcDispatch, "Yerel günlüğe yazılamadı: %s", qUtf8Printable(journalError));
        summary.recordProblem =
            QStringLiteral("%1; yerel günlük de yazılamadı: %2").arg(summary.recordProblem, journalError);
        // False means that neither the database nor the journal holds the result.
        return false;
    }
    // Stays true once set; a rejection does not set it, as it has no lines to mark.
    outcome.marksJournaled = outcome.marksJournaled || attempt.accepted;
    m_journaled.insert(outcome.supplierId);
    return true;
}

} // namespace vt::dispatch
