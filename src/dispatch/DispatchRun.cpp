/*
 * Turns one day's open orders into messages and collects what became of them in a RunSummary.
 * Batch plans once for all its suppliers, Single plans anew for each channel of one supplier, and
 * both hand the jobs to execute. There worker threads send while this thread takes their events
 * one by one, asks the recorder to keep each attempt, then its answer, and tells the observer.
 * Jobs find their row through job.outcome, an index into summary.suppliers, so that list must keep
 * its order during execute. startRun comes before planning, the accounts are filled before
 * execute, and endRun closes a run that raised nothing.
 */
#include "dispatch/DispatchRun.h"

#include "db/Logging.h"

#include "db/DbError.h"
#include "db/LocalSettings.h"
#include "db/Query.h"
#include "dispatch/DispatchClaims.h"
#include "dispatch/DispatchRecording.h"
#include "dispatch/DispatchSending.h"
#include "dispatch/MailReport.h"
#include "dispatch/SupplierMail.h"
#include "dispatch/TransportFailure.h"
#include "schema/Codes.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <exception>
#include <optional>

namespace vt::dispatch {

namespace {
const QString sep = QStringLiteral(" - ");

// Written on the run's thread once the answer is in. An SMS line shows the supplier's number as
// stored, a mail line the recipients the attempt carried; a failure adds its reason and technical
// text.
void logAttempt(const Supplier& supplier, const ChannelAttempt& a)
{
    const QString& title = supplier.unvan;
    const QString to = a.channel == Channel::Sms ? supplier.gsm : a.recipients.join(QStringLiteral(", "));
    const QString what = a.channel == Channel::Sms ? QStringLiteral("SMS") : QStringLiteral("E-posta");
    if (a.accepted) {
        qCInfo(lcDispatch, "%s kabul edildi: %s (%s)", qUtf8Printable(what), qUtf8Printable(title), qUtf8Printable(to));
    } else {
        const QString why = TransportFailure{a.reason, a.technical}.text();
        qCWarning(lcDispatch, "%s gönderilemedi: %s (%s): %s", qUtf8Printable(what), qUtf8Printable(title),
                  qUtf8Printable(to), qUtf8Printable(why));
    }
}

QString stoppedNote()
{
    return QStringLiteral("Gönderilmedi: işaretler ne veritabanına ne yerel günlüğe yazılabildiği için gönderim "
                          "durduruldu.");
}

} // namespace

RunSettings RunSettings::fromLocal()
{
    RunSettings s;
    s.gateway = sms::GatewaySettings::fromLocal(LocalSettings::current());
    s.smtp = SmtpOptions::fromLocalSettings();
    s.journalPath = defaultJournalPath();
    return s;
}

// Sorts the suppliers of an earlier summary into three: anyFailed() puts a supplier in whole, a
// channel warning alone puts it in with a ChannelRetry, and one with neither stays out.
RunOptions RunOptions::resendFailed(const RunSummary& summary)
{
    RunOptions o;
    o.resend = true;
    o.user = summary.user;
    for (const SupplierOutcome& s : summary.suppliers) {
        if (s.anyFailed()) {
            o.suppliers << s.supplierId;
            continue;
        }
        const QList<ChannelAttempt> warnings = s.channelWarnings();
        if (warnings.isEmpty())
            continue;
        o.suppliers << s.supplierId;
        ChannelRetry retry;
        retry.channel = warnings.first().channel;
        for (const CarriedLine& l : warnings.first().lines)
            retry.lines << l.lineId;
        o.retry.insert(s.supplierId, retry);
    }
    return o;
}

QString defaultJournalPath()
{
    return QFileInfo(LocalSettings::current().path()).absolutePath() + QStringLiteral("/iletim-gunlugu.jsonl");
}

DispatchRun::DispatchRun(const db::Connection& connection, const QDate& day, const QString& dayText,
                         RunSettings settings)
    : m_connection(connection), m_day(day), m_dayText(dayText), m_settings(std::move(settings))
{ }

DispatchRun::~DispatchRun() = default;

// Copies the account out of the settings and registers the password as a secret with the logging
// before any gateway call of this run. It must run before execute, which copies m_smsAccount for
// the workers.
void DispatchRun::readSmsAccount()
{
    m_smsAccount.username = m_settings.business.sms.user;
    m_smsAccount.password = m_settings.business.sms.password;
    logging::addSecret(m_smsAccount.password);
}

// The run's own option goes first, then the path in the settings, then the default beside the
// local settings file.
QString DispatchRun::journalFile(const RunOptions& options) const
{
    if (!options.journalPath.isEmpty())
        return options.journalPath;
    return m_settings.journalPath.isEmpty() ? defaultJournalPath() : m_settings.journalPath;
}

// Copies the run-wide options over the caller's request, so a caller sets only what differs
// between Batch and Single: the suppliers, or the single one and onlyUnsent. The mail page is
// filled in here because it needs the run's reference and the business settings.
QList<SupplierJob> DispatchRun::plan(const RunOptions& options, const PlanRequest& request, RunSummary& summary,
                                     RunClaims* claims, const RunRecorder& recorder)
{
    PlanRequest r = request;
    r.dryRun = options.dryRun;
    r.resendUnknown = options.resendUnknown;
    r.user = options.user;
    r.retry = options.retry;
    if (options.dryRun) {
        // What the journal holds has gone already: a dry run lists it as sent.
        r.alsoSent = recorder.journaledLines();
    }
    QList<SupplierJob> jobs = PlanDispatch(m_connection, m_day, m_dayText, r, summary, claims);
    for (SupplierJob& job : jobs) {
        if (job.mail)
            job.mail->page = pageInfo(job.supplier, summary.reference);
    }
    return jobs;
}

MailPageInfo DispatchRun::pageInfo(const Supplier& supplier, const QString& reference) const
{
    MailPageInfo page;
    page.supplier = supplier.unvan;
    page.day = m_day;
    page.reference = reference;
    // AYARLAR names no company and no telephone: the business's name is the
    // one its order mails carry ("Velmora - Siparis"), and the supplier
    // reaches it at the mail account the order comes from (MAILUSER).
    page.sender = senderName();
    page.contact = m_settings.business.mail.user.trimmed();
    return page;
}

QString DispatchRun::senderName()
{
    return QStringLiteral("Velmora");
}

// Returns once each job to send is either done or known never to start. All changes to the
// summary, calls to the recorder and calls to the observer happen on the calling thread; the
// workers only post events.
void DispatchRun::execute(const QList<SupplierJob>& jobs, const RunOptions& options, RunSummary& summary,
                          RunClaims* claims, RunRecorder& recorder)
{
    if (m_observer.started)
        m_observer.started(int(jobs.size()));
    // Filled by position, so the order must match the fields of SendAccounts. The copy gives the
    // workers what they need without reaching into this object.
    SendAccounts accounts{m_smsAccount, m_settings.gateway, m_mailAccount, m_settings.smtp, m_settings.pdfFolder};
    if (accounts.pdfFolder.isEmpty() && !options.dryRun) {
        try {
            mailPdfFolder(); // made once here, not raced for by the workers
        } catch (const MailReportError&) {
            // each mail says it
        }
    }

    QList<int> toSend;
    for (int j = 0; j < jobs.size(); ++j) {
        const SupplierJob& job = jobs[j];
        if (!job.sends())
            continue;
        if (options.dryRun) {
            // A dry run gets its attempts without the pool: toSend stays empty, so the first
            // tell() reports the whole list and execute returns.
            summary.suppliers[job.outcome].attempts << DryRunAttempts(job);
            continue;
        }
        toSend << j;
    }

    // Progress goes in title order: a supplier is told once it and every
    // supplier before it are done.
    QList<bool> done(jobs.size(), false);
    // Jobs with nothing to send count as done from the start; otherwise the progress would halt at
    // the first of them.
    for (int j = 0; j < jobs.size(); ++j)
        done[j] = !toSend.contains(j);
    int told = 0;
    const auto tell = [&] {
        // If job 2 finishes first, nothing is told; when job 0 finishes, only 0 is told; when job
        // 1 finishes, 1 and 2 follow together. The position passed to advanced is the number told
        // so far, starting at 1.
        while (told < jobs.size() && done[told]) {
            const SupplierJob& job = jobs[told];
            if (m_observer.supplier)
                m_observer.supplier(job.supplier.unvan + sep + job.supplier.yontem);
            for (const ChannelAttempt& a : summary.suppliers[job.outcome].attempts) {
                if (a.channel == Channel::Mail && a.kind == FailureKind::SettingsMissing
                    && m_observer.mailSettingsMissing)
                    m_observer.mailSettingsMissing();
            }
            ++told;
            if (m_observer.advanced)
                m_observer.advanced(told);
        }
    };
    tell();
    if (toSend.isEmpty())
        return;

    QHash<QPair<int, int>, QString> aheadKeys; // (job, channel) of attempts journaled ahead
    std::exception_ptr error;
    bool stopped = false;
    int remaining = int(toSend.size());
    // A third of the claim's life: 120 seconds give 40000 ms. The floor of one second keeps a very
    // short claim from making the loop spin.
    const int renewEveryMs = claims ? std::max(1000, claims->seconds() * 1000 / 3) : 60000;
    QElapsedTimer sinceRenewal;
    sinceRenewal.start();
    {
        SendingPool pool(accounts, jobs, toSend, std::max(1, options.parallel));
        while (remaining > 0) {
            std::optional<SendEvent> event = pool.next(renewEveryMs);
            // Checked after events as well as after timeouts, so a steady stream of answers cannot
            // hold the renewal back. With 40000 ms, an event at 39 seconds followed by a full wait
            // renews at about 79 seconds, still inside a claim of 120.
            if (claims && sinceRenewal.elapsed() >= renewEveryMs) {
                claims->renew();
                sinceRenewal.restart();
            }
            if (!event)
                continue;
            const SupplierJob& job = jobs[event->job];
            SupplierOutcome& outcome = summary.suppliers[job.outcome];
            // A job may have an SMS and a mail, each recorded ahead by itself, so the job number
            // alone would mix up their journal keys.
            const QPair<int, int> channelKey{event->job, int(event->attempt.channel)};
            // Every event is answered, whatever goes wrong on this thread: a
            // worker waits for its ahead record, and a message on the wire has
            // gone; the first error is raised once all are in.
            try {
                switch (event->type) {
                case SendEvent::Type::Ahead: {
                    qlonglong id = -1;
                    if (stopped) {
                        // The id stays -1, so the waiting worker does not send. The flag also
                        // makes the Answer that follows be dropped below, since that attempt never
                        // went out.
                        outcome.stopped = true;
                        outcome.note = stoppedNote();
                    } else {
                        QString key;
                        id = recorder.ahead(job.supplier.id, job.supplier.unvan, event->attempt, summary, &key);
                        // A key is set only when the local journal took the attempt; the id is
                        // then 0 and the message still leaves. The key is kept until the answer,
                        // which has to be matched to that journal entry.
                        if (!key.isEmpty())
                            aheadKeys.insert(channelKey, key);
                    }
                    event->answerAhead(id);
                    break;
                }
                case SendEvent::Type::Answer:
                    if (outcome.stopped)
                        break; // never left
                    logAttempt(job.supplier, event->attempt);
                    if (!recorder.answer(outcome, event->attempt, aheadKeys.take(channelKey), summary)) {
                        // Neither the database nor the journal keeps what goes: nothing more starts.
                        stopped = true;
                        // These jobs will post no Done, so they are counted off here or the loop
                        // would never end. Jobs already started still finish with their own Done.
                        // A later call returns an empty list, so nothing is counted off twice.
                        for (int j : pool.stopStarting()) {
                            SupplierOutcome& never = summary.suppliers[jobs[j].outcome];
                            never.stopped = true;
                            never.note = stoppedNote();
                            done[j] = true;
                            --remaining;
                        }
                    }
                    break;
                case SendEvent::Type::Done:
                    done[event->job] = true;
                    --remaining;
                    // Released as soon as the supplier is finished, not at the end of the run.
                    // When its outcome is still in the journal the claim stays, because the
                    // database does not yet show what was sent.
                    if (claims && !recorder.waitsInJournal(job.supplier.id))
                        claims->release(job.supplier.id);
                    // After a first error the remaining events are still taken in and recorded,
                    // but the observer hears nothing more.
                    if (!error)
                        tell();
                    break;
                }
            } catch (...) {
                // Does nothing if the event was answered before the error. Otherwise it frees the
                // worker waiting for its record, and -1 keeps the message from leaving.
                event->answerAhead(-1);
                if (!error)
                    error = std::current_exception();
            }
        }
    }
    // Raised only after the block above has closed, so the pool's destructor has already waited
    // for its threads.
    if (error)
        std::rethrow_exception(error);
}

// The journal is written before plan reads the lines, so marks left by an earlier run are in the
// database by then. A dry run leaves the journal as it is, and plan passes its lines as alsoSent
// instead. An error here ends the run before anything is planned.
void DispatchRun::startRun(const RunOptions& options, RunRecorder& recorder, RunSummary& summary)
{
    summary.day = m_day;
    summary.dryRun = options.dryRun;
    summary.user = options.user;
    summary.started = QDateTime::currentDateTime();
    recorder.prepareTables();
    if (!options.dryRun) {
        RemoveLeftoverMailFolders();
        recorder.applyJournal(summary);
    }
}

void DispatchRun::endRun(const RunOptions& options, const RunRecorder& recorder, RunSummary& summary)
{
    if (!options.dryRun)
        recorder.compactJournal();
    summary.finished = QDateTime::currentDateTime();
}

RunSummary DispatchRun::Batch(const RunOptions& options)
{
    RunSummary summary;
    summary.kind = options.resend ? RunSummary::Kind::Resend : RunSummary::Kind::Batch;
    const QString runId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!options.dryRun)
        summary.reference = RunReference(runId);
    RunRecorder recorder(m_connection, m_day, runId, options.user, journalFile(options), options.markAttempts,
                         options.markRetryPauseMs);
    startRun(options, recorder, summary);
    readSmsAccount();
    m_mailAccount = SupplierMail::accountOf(m_settings.business);
    std::optional<RunClaims> claims;
    // A dry run holds no claims; plan and execute then get a null pointer.
    if (!options.dryRun)
        claims.emplace(m_connection, m_day, runId, options.user, options.claimSeconds);
    PlanRequest request;
    request.suppliers = options.suppliers;
    const QList<SupplierJob> jobs = plan(options, request, summary, claims ? &*claims : nullptr, recorder);
    execute(jobs, options, summary, claims ? &*claims : nullptr, recorder);
    // On an exception the optional is destroyed while unwinding instead, and endRun is skipped, so
    // the journal is not compacted by that run.
    claims.reset();
    endRun(options, recorder, summary);
    return summary;
}

RunSummary DispatchRun::Single(const Supplier& supplier, const RunOptions& options)
{
    RunSummary summary;
    summary.kind = RunSummary::Kind::Single;
    const bool sms = supplier.yontem == codes::methodSms || supplier.yontem == codes::methodBoth;
    const bool mail = supplier.yontem == codes::methodMail || supplier.yontem == codes::methodBoth;
    // A supplier whose method is neither SMS, mail nor both gets a summary with one outcome and no
    // attempts. This returns before the recorder exists, so no table is made, no reference is
    // given and the observer is not called.
    if (!sms && !mail) {
        summary.day = m_day;
        summary.dryRun = options.dryRun;
        summary.user = options.user;
        summary.started = QDateTime::currentDateTime();
        SupplierOutcome outcome;
        outcome.supplierId = supplier.id;
        outcome.title = supplier.unvan;
        outcome.method = supplier.yontem;
        summary.suppliers << outcome;
        summary.finished = QDateTime::currentDateTime();
        return summary;
    }
    const QString runId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!options.dryRun)
        summary.reference = RunReference(runId);
    RunRecorder recorder(m_connection, m_day, runId, options.user, journalFile(options), options.markAttempts,
                         options.markRetryPauseMs);
    startRun(options, recorder, summary);
    readSmsAccount();
    m_mailAccount = SupplierMail::accountOf(m_settings.business);
    std::optional<RunClaims> claims;
    if (!options.dryRun)
        claims.emplace(m_connection, m_day, runId, options.user, options.claimSeconds);
    RunOptions one = options;
    one.suppliers = {supplier.id};
    one.parallel = 1;
    // Each channel after the other, the lines read afresh before each, so that
    // a quantity changed in the meantime goes out as changed. The observer
    // hears of one supplier: started and named before the first channel,
    // advanced after the last.
    const RunObserver observer = m_observer;
    // The steps below blank out parts of m_observer. The guard puts the caller's observer back on
    // every way out, exceptions included.
    struct Restore {
        DispatchRun* run;
        RunObserver observer;
        ~Restore() { run->m_observer = observer; }
    } restore{this, observer};
    SupplierOutcome total;
    total.supplierId = supplier.id;
    total.title = supplier.unvan;
    total.method = supplier.yontem;
    for (const bool smsStep : {true, false}) {
        if ((smsStep && !sms) || (!smsStep && !mail))
            continue;
        // With both methods the SMS step is first and not last, the mail step last and not first.
        // With one method its only step is both, so the observer keeps all its calls.
        const bool first = smsStep || !sms;
        const bool last = !smsStep || !mail;
        m_observer = observer;
        if (!first) {
            m_observer.started = {};
            m_observer.supplier = {};
        }
        if (!last)
            m_observer.advanced = {};
        // Each step works on a copy that keeps the day, the user and the reference, so both
        // channels carry the same reference. Its supplier list is emptied so that first() below is
        // this step's outcome.
        RunSummary part = summary;
        part.suppliers.clear();
        part.linesWithoutSupplier = 0;
        // The supplier as the caller knows it (its list row), its lines read afresh.
        PlanRequest request;
        request.single = supplier;
        // The SMS step may already have marked the lines; asking only for unsent ones would leave
        // the mail step without them.
        request.onlyUnsent = false;
        QList<SupplierJob> jobs = plan(one, request, part, claims ? &*claims : nullptr, recorder);
        SupplierJob& job = jobs.first();
        job.mailOnlyIfSmsRefused = false;
        if (smsStep)
            job.mail.reset();
        else
            job.sms.reset();
        execute(jobs, one, part, claims ? &*claims : nullptr, recorder);
        const SupplierOutcome& o = part.suppliers.first();
        total.attempts << o.attempts;
        total.changedInFlight << o.changedInFlight;
        total.linesMarked += o.linesMarked;
        total.marksJournaled = total.marksJournaled || o.marksJournaled;
        total.unknown = o.unknown;
        total.claimedBy = o.claimedBy;
        // Taken over, not added: both steps plan the same day, and a sum would count these lines
        // twice.
        summary.linesWithoutSupplier = part.linesWithoutSupplier;
        if (!part.recordProblem.isEmpty())
            summary.recordProblem = part.recordProblem;
        // A supplier with an undecided earlier message, or one claimed by another run, is left
        // alone, so its second channel is not tried either.
        if (!o.unknown.isEmpty() || !o.claimedBy.isEmpty())
            break;
        // value(0) gives a default attempt when the list is empty, where first() would need an
        // entry.
        if (smsStep && options.stopAfterSmsCallError && o.attempts.value(0).smsCallFailed())
            break;
    }
    // Both channels carry every line: a line counts once.
    QSet<qlonglong> marked;
    // Five lines marked by the SMS and again by the mail give five ids here, not ten; this count
    // replaces the sum built up in the loop.
    for (const ChannelAttempt& a : std::as_const(total.attempts)) {
        for (const CarriedLine& l : a.lines) {
            if (l.marked)
                marked.insert(l.lineId);
        }
    }
    total.linesMarked = int(marked.size());
    summary.suppliers = {total};
    claims.reset();
    endRun(options, recorder, summary);
    return summary;
}

} // namespace vt::dispatch
