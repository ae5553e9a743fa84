#pragma once

// Planning a dispatch run: which of the day's lines go, to which supplier and
// by which channel. The day's lines are read once for every supplier, after
// the suppliers are claimed (a line read before the claim may have been sent
// by another run meanwhile). A supplier another live run holds, or one with an
// earlier message whose outcome is unknown, is left alone. Planning sends,
// marks and records nothing; with `resendUnknown` it writes that decision on
// the unknown messages, nothing else.

#include "db/Connection.h"
#include "dispatch/MailReport.h"
#include "dispatch/RunSummary.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace vt::db {
class RowSet;
}

namespace vt::dispatch {

class RunClaims;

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

// The day's lines of every supplier in one statement (the runs read this),
// by TED_ID, then in TedHarSql's order; TEDARIKCI_ID is NULL for a line whose
// supplier is not set (-1, NULL) or no longer exists. Binds :GUN, :ERTESI (BindDay).
QString DayLinesSql(const SqlDialect& dialect);

// Who a channel's message goes to: the gateway's number ("90" and the GSM as
// stored), and the e-mail addresses (MAIL, then MAIL2 when set).
QString smsRecipient(const QString& gsm);
QStringList mailRecipients(const QString& mail, const QString& mail2);

// What a channel sends, made ready for the sending part (which has no database).
struct SmsWork {
    QString text;
    QString gsm;
};
struct MailWork {
    QVector<MailReportRow> rows;
    QString mail, mail2;
    // The changes since the supplier's last accepted message, after the new lines.
    QVector<ChangeRow> changes = {};
    MailPageInfo page = {}; // the order list's page furniture (filled by the run)
};

// One supplier's part of a run.
struct SupplierJob {
    int outcome = 0; // index of the supplier's SupplierOutcome in the summary
    Supplier supplier;
    std::optional<SmsWork> sms;
    std::optional<MailWork> mail;
    QList<CarriedLine> smsLines, mailLines;
    // A batch run's "Tümü": the e-mail goes only when the SMS was not accepted.
    bool mailOnlyIfSmsRefused = false;

    bool sends() const { return sms.has_value() || mail.has_value(); }
};

// "Resend only what failed" for a supplier told by one of its channels: only
// the failed channel goes again, carrying the lines its failed message carried
// (as they are now, sent or not).
struct ChannelRetry {
    Channel channel = Channel::Sms;
    QList<qlonglong> lines;
};

// What a plan is made for.
struct PlanRequest {
    // Only these suppliers (TED_ID); empty: every supplier of the day.
    QList<int> suppliers;
    // This supplier alone, as the caller knows it (its list row), by each of
    // its channels even when the day has no line for it; the lines are read
    // afresh all the same.
    std::optional<Supplier> single;
    // Sent lines are left out (the batch runs); otherwise every line of the
    // day goes (the single run).
    bool onlyUnsent = true;
    // Planned for a list only: nothing is decided in the database.
    bool dryRun = false;
    // Earlier messages whose outcome is unknown are decided "send again" (as
    // `user`) and their lines planned with the rest; otherwise their suppliers
    // are left alone.
    bool resendUnknown = false;
    QString user;
    // Lines counted sent besides their DURUM: what the local journal holds
    // (a dry run lists it as gone).
    QList<qlonglong> alsoSent;
    // By TED_ID: the one channel to send again (ChannelRetry).
    QHash<int, ChannelRetry> retry;
};

// Plans the day's dispatch: reads the suppliers of the day (or the single
// one), claims them with `claims` (without, only looks whose they are), reads
// the day's lines and makes one job per supplier, in title order, each with a
// SupplierOutcome of its own appended to `summary` (held elsewhere: claimedBy;
// unknown messages: unknown; an unknown method with lines waiting: note). A
// claim is given up at once for a supplier with nothing to send. Counts the
// lines that no supplier can take in summary.linesWithoutSupplier. Raises
// db::DbError.
QList<SupplierJob> PlanDispatch(const db::Connection& connection, const QDate& day, const QString& dayText,
                                const PlanRequest& request, RunSummary& summary, RunClaims* claims);

// What a dry run lists for a job: one attempt per channel it would use,
// neither accepted nor failed, with the lines it would carry.
QList<ChannelAttempt> DryRunAttempts(const SupplierJob& job);

} // namespace vt::dispatch
