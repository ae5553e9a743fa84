#pragma once

// The dispatch runs without the window, as the window, the resend and
// `--dispatch` start them: the coordinator of the three parts of a run,
// planning (DispatchPlan.h: which lines, which supplier, which channel),
// sending (DispatchSending.h: the exchanges with the servers) and recording
// (DispatchRecording.h: the record, the local journal, the marks DURUM,
// ILETIM_TARIHI and ISLENDI). Everything here works on the connection it is
// given, so a run can go on a worker thread with a connection of its own.
// That thread (the run's) keeps the connection and does every read and write;
// the PDFs and the exchanges with the servers go on a few threads of the run's
// own (RunOptions::parallel), which touch neither the database nor the observer.

#include "business/BusinessContext.h"
#include "db/Connection.h"
#include "dispatch/DispatchPlan.h"
#include "dispatch/MailSmtp.h"
#include "dispatch/RunSummary.h"
#include "dispatch/SmsGateway.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace vt::dispatch {

class RunClaims;
class RunRecorder;

// The settings a run needs, read on the UI thread beforehand: the
// installation's and a copy of the business settings.
struct RunSettings {
    sms::GatewaySettings gateway;
    SmtpOptions smtp;
    QString pdfFolder; // empty: the private temporary folder
    // The local journal of marks (fromLocal: beside the local settings file;
    // empty: the same); RunOptions::journalPath goes before it.
    QString journalPath;
    // The SMS and mail accounts as the business context read them just before
    // the run (BusinessContext::refresh); fromLocal leaves them empty.
    business::Settings business;

    static RunSettings fromLocal();
};

// What a run reports while it works, called on the run's thread; the window
// decides what to show of it (the run itself shows nothing). Any may be empty.
struct RunObserver {
    std::function<void(int supplierCount)> started;
    std::function<void(const QString& text)> supplier;
    std::function<void(int position)> advanced;
    // A mail could not go because no mail server is set (once per e-mail).
    std::function<void()> mailSettingsMissing;
};

// How a run goes. The defaults are the window's batch run.
struct RunOptions {
    // Only these suppliers (TED_ID); empty: every supplier of the day.
    QList<int> suppliers;
    // Lists what would be sent, sends nothing, marks and records nothing.
    bool dryRun = false;
    // Suppliers on the wire at once (1: one after the other).
    int parallel = 4;
    // Recorded as the one who ran it (ILETIM.KULLANICI).
    QString user;
    // The local journal of accepted marks not yet written (empty: the default
    // file beside the local settings, see defaultJournalPath()).
    QString journalPath;
    // Writing a supplier's marks after it accepted: tries in all, and the pause
    // between them (each try itself waits for a lock up to the connection's
    // busy time). After the last the marks go to the journal.
    int markAttempts = 3;
    int markRetryPauseMs = 1000;
    // "Resend only what failed": the summary's kind is Resend.
    bool resend = false;
    // Suppliers (of `suppliers`) told by one channel whose other channel
    // failed: only that channel goes again (ChannelRetry).
    QHash<int, ChannelRetry> retry;
    // The single run as the window has it: a gateway call that got no answer
    // it could read ends the run, and the e-mail of a "Tümü" supplier is not
    // tried (the attempt is recorded all the same).
    bool stopAfterSmsCallError = false;
    // Messages of earlier runs whose answer never came are decided "send
    // again" and their lines go with this run; otherwise their suppliers are
    // left alone and the summary lists them (SupplierOutcome::unknown).
    bool resendUnknown = false;
    // How long the run's claim on a supplier lives without renewal (the run
    // renews it while it works; a claim of a run that died ends then).
    int claimSeconds = 120;

    // The suppliers of `summary` that failed, for "resend only what failed":
    // a batch run over them sends their lines still unsent; a supplier told by
    // one channel gets its failed channel alone again (retry), with the lines
    // that channel's message carried.
    static RunOptions resendFailed(const RunSummary& summary);
};

// The journal file beside the local settings file.
QString defaultJournalPath();

class DispatchRun {
public:
    // `dayText` is the day as the window shows it (the SMS's first line).
    DispatchRun(const db::Connection& connection, const QDate& day, const QString& dayText, RunSettings settings);
    ~DispatchRun();

    void setObserver(RunObserver observer) { m_observer = std::move(observer); }

    // Batch sends each supplier of the day (or of options.suppliers) its
    // un-sent lines by its method; Single sends one supplier all its lines of
    // the day, by each of its channels one after the other. Every supplier is
    // tried whatever happens to the others; the marks of each supplier go in a
    // transaction of their own as its answer comes, and each attempt is
    // written to the dispatch record. Before anything is sent the record's
    // tables are made where missing and the local journal is written (raising
    // db::DbError, nothing sent, while it cannot be). A line is marked only
    // when an accepted message carried it and it still holds what went
    // (SupplierOutcome::changedInFlight). The summary lists the suppliers in
    // title order; the observer hears of them in that order too.
    RunSummary Batch(const RunOptions& options);
    RunSummary Single(const Supplier& supplier, const RunOptions& options);

    // The business's name on the order lists.
    static QString senderName();

private:
    // Plans the run (see PlanDispatch), its suppliers claimed with `claims`.
    QList<SupplierJob> plan(const RunOptions& options, const PlanRequest& request, RunSummary& summary,
                            RunClaims* claims, const RunRecorder& recorder);
    // Sends the jobs (on up to `parallel` threads of the sending pool),
    // recording each attempt before it leaves and each answer as it comes, on
    // this thread.
    void execute(const QList<SupplierJob>& jobs, const RunOptions& options, RunSummary& summary, RunClaims* claims,
                 RunRecorder& recorder);
    // Before anything is planned or sent: the record's tables, and (not in a
    // dry run) the leftover PDF folders gone and the journal written.
    void startRun(const RunOptions& options, RunRecorder& recorder, RunSummary& summary);
    void endRun(const RunOptions& options, const RunRecorder& recorder, RunSummary& summary);
    QString journalFile(const RunOptions& options) const;
    // The order list's page furniture for a supplier of this run.
    MailPageInfo pageInfo(const Supplier& supplier, const QString& reference) const;

    void readSmsAccount();

    db::Connection m_connection;
    QDate m_day;
    QString m_dayText;
    RunSettings m_settings;
    RunObserver m_observer;
    sms::Account m_smsAccount;
    SmtpAccount m_mailAccount;
};

} // namespace vt::dispatch
