#pragma once

// The dispatch runs without the window: the walk over the day's suppliers, the
// SMS order text, the e-mail with the PDF order list, and the marks DURUM,
// ILETIM_TARIHI and ISLENDI. Everything here works on the connection it is
// given, so a run can go on a worker thread with a connection of its own.
// That thread (the run's) keeps the connection and does every read and write;
// the PDFs and the exchanges with the servers go on a few threads of the run's
// own (RunOptions::parallel), which touch neither the database nor the observer.

#include "business/BusinessContext.h"
#include "db/Connection.h"
#include "db/MemTable.h"
#include "db/Query.h"
#include "dispatch/MailSmtp.h"
#include "dispatch/RunSummary.h"
#include "dispatch/SmsGateway.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace vt::dispatch {

class RunClaims;

// Statements of the dispatch window's views for the connection's dialect.
QString SipListSql(const SqlDialect& dialect);
QString SipHarSql();
QString TedListSql(const SqlDialect& dialect);
// Whose lines TedHarSql selects by :TED_ID: the supplier's, or with
// SupplierOrNone also every line without a supplier for TED_ID -1.
enum class LinesOf { Supplier, SupplierOrNone };
QString TedHarSql(const SqlDialect& dialect, LinesOf linesOf = LinesOf::Supplier);
// The day's lines of every supplier in one statement (the runs read this),
// by TED_ID, then in TedHarSql's order; TEDARIKCI_ID is NULL for a line whose
// supplier is not set (-1, NULL) or no longer exists. Binds :GUN, :ERTESI.
QString DayLinesSql(const SqlDialect& dialect);
// Binds the day of SipListSql, TedListSql, TedHarSql and DayLinesSql (:GUN and :ERTESI).
void BindDay(db::Query& query, const QDate& day);

// One supplier of the day as the supplier list shows it.
struct Supplier {
    int id = 0;
    QString unvan;
    QString gsm;
    QString mail;
    QString mail2;
    QString yontem;

    // The current row of a supplier list (fields TED_ID, UNVAN, GSM, MAIL, MAIL2, YONTEM).
    static Supplier fromCurrentRow(const db::RowSet& tedList);
};

struct OrderSmsText {
    QString text;
    int lineCount = 0;
};

// The SMS order text: the day's line, then per branch a header and its product
// lines (URUNADI MIKTAR BIRIM), each line ended by CR LF. A branch header is
// written once, before its first taken line. Sent lines are skipped when
// `onlyUnsent`.
OrderSmsText BuildOrderSms(const QString& dayText, const db::RowSet& tedHar, bool onlyUnsent);

// Marks every line of `tedHar` sent (server time) and every order left without
// an un-sent line processed, in one transaction.
void MarkLinesSent(const db::Connection& connection, const db::RowSet& tedHar);

// Deletes an order with all its lines (together or not at all), or one line.
void DeleteOrder(const db::Connection& connection, qlonglong orderId);
void DeleteOrderLine(const db::Connection& connection, qlonglong lineId);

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

// The result of the single-supplier run.
struct SingleOutcome {
    enum class Method { None, Sms, Mail, Both };
    Method method = Method::None;
    bool smsSent = false;
    bool mailSent = false;
    // Why a channel did not send, for support under the box's own text:
    // a Turkish cause with the library's or the gateway's text; may be empty.
    QString smsFailure;
    QString mailFailure;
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
    // a batch run over them sends their lines still unsent.
    static RunOptions resendFailed(const RunSummary& summary);
};

// The journal file beside the local settings file.
QString defaultJournalPath();

// A supplier the batch run could not tell, and why.
struct SupplierFailure {
    QString unvan;
    QString why; // as SingleOutcome's texts
};

// The window's boxes from a run's outcome: the suppliers that failed in the
// summary's order, with each failure's cause in `failures` (the missing mail
// settings, told in a box of their own, left out).
QStringList NotNotifiedOf(const RunSummary& summary, QList<SupplierFailure>* failures = nullptr);
// What the single run's box is chosen by: the supplier's method and what each channel did.
SingleOutcome SingleOutcomeOf(const RunSummary& summary, const QString& method);
// Raises the gateway's error when the single run's SMS call got no answer it could read.
void ThrowIfSmsCallFailed(const RunSummary& summary);

class DispatchRun {
public:
    // `dayText` is the day as the window shows it (the SMS's first line).
    DispatchRun(const db::Connection& connection, const QDate& day, const QString& dayText,
                RunSettings settings);
    ~DispatchRun();

    void setObserver(RunObserver observer) { m_observer = std::move(observer); }
    // Recorded as the one who ran RunBatch and RunSingle (ILETIM.KULLANICI).
    void setUser(const QString& user) { m_user = user; }

    // Sends every supplier of the day its un-sent lines by its method. Returns
    // the titles of the suppliers that could not be told, in order of failure.
    QStringList RunBatch();
    // Why each failure of the last batch run happened, in order of failure (a
    // "Tümü" supplier may appear twice).
    const QList<SupplierFailure>& failures() const { return m_failures; }

    // Sends `supplier` all its lines of the day, sent before or not.
    SingleOutcome RunSingle(const Supplier& supplier);

    // The same runs with their full outcome. Batch sends each supplier of the
    // day (or of options.suppliers) its un-sent lines; Single sends one supplier
    // all its lines of the day. Every supplier is tried whatever happens to the
    // others; the marks of each supplier go in a transaction of their own as
    // its answer comes, and each attempt is written to the dispatch record.
    // Before anything is sent the record's tables are made where missing and
    // the local journal is written (raising db::DbError, nothing sent, while
    // it cannot be). A line is marked only when an accepted message carried it
    // and it still holds what went (SupplierOutcome::changedInFlight). The
    // summary lists the suppliers in title order; the observer hears of them
    // in that order too.
    RunSummary Batch(const RunOptions& options);
    RunSummary Single(const Supplier& supplier, const RunOptions& options);

    // The supplier's lines of the day, read afresh.
    const db::Query& TedHar() const { return *m_tedHar; }
    void ReadLines(int supplierId);

private:
    struct Prepared;
    struct Job;
    // Reads the day's suppliers, claims them (with `claims`; without, only
    // looks whose they are), then reads their lines and builds what each
    // supplier gets; with `single`, that supplier alone as given, by each of
    // its channels.
    Prepared prepare(const RunOptions& options, bool onlyUnsent, RunSummary& summary, RunClaims* claims,
                     const Supplier* single = nullptr);
    // Sends the jobs (on up to `parallel` worker threads), recording each
    // attempt before it leaves and each answer as it comes, on this thread.
    void execute(Prepared& prepared, const RunOptions& options, RunSummary& summary, RunClaims* claims);
    // The attempt before its message leaves: its ILETIM.ID, 0 when only the
    // local journal took it (`journalKey` set), -1 when nothing did.
    qlonglong recordAhead(const Job& job, const ChannelAttempt& attempt, const RunOptions& options,
                          const QString& user, RunSummary& summary, QString* journalKey);
    // An answer: journaled first when accepted, then marked and recorded;
    // false when neither the database nor the journal took it.
    bool recordAnswer(const Job& job, const ChannelAttempt& attempt, const QString& aheadKey,
                      const RunOptions& options, const QString& user, RunSummary& summary);
    // The marks and record rows of `attempts` in the database, tried as the
    // options say; false (summary.recordProblem set) when they were refused.
    bool writeOutcome(SupplierOutcome& outcome, const QList<ChannelAttempt>& attempts, const RunOptions& options,
                      const QString& user, RunSummary& summary);
    void applyJournal(const RunOptions& options, RunSummary& summary);
    QString journalFile(const RunOptions& options) const;
    void startRun(const RunOptions& options, RunSummary& summary);
    void endRun(const RunOptions& options, RunSummary& summary);
    void readSmsAccount();

    db::Connection m_connection;
    QDate m_day;
    QString m_dayText;
    RunSettings m_settings;
    RunObserver m_observer;
    sms::Account m_smsAccount;
    SmtpAccount m_mailAccount;
    QString m_user;
    bool m_marksFailing = false; // this run's marks went to the journal
    QString m_runId;             // ILETIM.CALISMA and the claims' CALISMA
    QSet<int> m_journaledSuppliers; // their outcome waits in the journal: their claim is kept
    std::unique_ptr<db::Query> m_tedHar;
    db::MemTable m_dxMail;
    QList<SupplierFailure> m_failures;
};

} // namespace vt::dispatch
