#pragma once

// What a dispatch run did, supplier by supplier: the window's summary, the
// headless run's printout and the dispatch record are all made from this.
// Nothing here shows or sends anything.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace vt::dispatch {

// ILETIM.KANAL. Phone: the user told the supplier by telephone and marked its
// lines so ("Telefonla İletildi"); nothing was sent by the program.
enum class Channel { Sms, Mail, Phone };
QString channelCode(Channel channel); // "SMS", "MAIL", "TELEFON" (stored)
QString channelCaption(Channel channel); // "SMS", "E-posta", "Telefon" (shown)
Channel channelFromCode(const QString& code);

// Why a channel did not go, in the user's terms. The reason text says it in
// Turkish with what to check; the kind lets the summary and the reports group.
enum class FailureKind {
    None, // accepted
    SettingsMissing, // no mail server or SMS account set
    NoRecipient, // the supplier has no GSM number or e-mail address
    LoginRefused, // the mail server or the gateway refused the account
    CertificateUntrusted, // the server's certificate is not trusted
    WrongHost, // the certificate does not name the server
    Unreachable, // no connection (refused, no route, name not found)
    TimedOut, // the server stopped answering
    RecipientRefused, // the mail server refused an address
    ServerClosed, // the connection ended in the middle of the exchange
    GatewayRefused, // the gateway answered with a result code other than success
    GatewayFault, // HTTP error, SOAP Fault or an answer that could not be read
    PdfFailed, // the order list could not be written
    Other,
    // No answer is known: the run died or the link dropped after the message
    // left (recorded ahead, KABUL NULL). Neither accepted nor failed until the
    // user decides; a decision to send again keeps it as such a failure.
    Unknown,
    NotRecorded, // the attempt could not be recorded ahead, so it was not sent
};
// A short Turkish name of the kind for lists and report columns ("Giriş reddedildi", ...).
QString failureKindCaption(FailureKind kind);
// Stored in ILETIM.NEDENKODU.
QString failureKindCode(FailureKind kind);
FailureKind failureKindFromCode(const QString& code);

// A line a message carried.
struct CarriedLine {
    qlonglong lineId = 0; // SIPHAR.ID
    qlonglong orderId = 0; // SIPHAR.SIPARISID
    double quantity = 0; // SIPHAR.MIKTAR as sent
    QString product; // the product's name as sent
    QString unit;
    QString branch;
    int productId = 0; // SIPHAR.URUNID as sent
    bool marked = false; // this attempt marked the line sent (a cancellation: told it)
    // A change notice: the quantity the supplier had been told by its last
    // accepted message (ILETIMHAR.ONCEKI); `quantity` is the new one.
    bool change = false;
    double before = 0;
    // A cancellation: the line was deleted after it was sent; `quantity` is 0,
    // `before` what the supplier has (ILETIMHAR.IPTAL).
    bool cancelled = false;
};

// One message to one supplier by one channel.
struct ChannelAttempt {
    Channel channel = Channel::Mail;
    QStringList recipients; // GSM number, or the e-mail addresses
    bool accepted = false;
    FailureKind kind = FailureKind::None;
    QString reason; // Turkish, what went wrong and what to check; empty when accepted
    QString technical; // the library's or gateway's own text, no secret in it
    QString code; // the gateway's result code, or the e-mail's Message-ID
    QDateTime at; // when the answer came
    QList<CarriedLine> lines;
    qlonglong recordId = 0; // ILETIM.ID once written (ahead of the message or with its answer)

    // No answer known (kind Unknown): an earlier run's message whose outcome is lost.
    bool outcomeUnknown() const { return kind == FailureKind::Unknown; }
    // Not accepted for a reason. An attempt of a dry run is neither accepted nor
    // failed: kind None, reason "Deneme: gönderilmedi", the lines it would carry.
    bool failed() const;
    // An SMS whose gateway call got no answer it could read (not a refusal).
    bool smsCallFailed() const;
};

// A supplier of the run.
struct SupplierOutcome {
    int supplierId = 0;
    QString title; // TEDARIKCI.UNVAN
    QString method; // TEDARIKCI.YONTEM
    QList<ChannelAttempt> attempts;
    // Lines an accepted message carried that were changed or deleted while it
    // was on the wire: not marked, they go with the next run.
    QList<CarriedLine> changedInFlight;
    int linesMarked = 0;
    // The marks could not be written after the supplier accepted: kept in the
    // local journal and written before the next run sends anything.
    bool marksJournaled = false;
    // Why nothing was tried although lines are waiting (a method the run does
    // not know); Turkish, empty otherwise.
    QString note;
    // The run stopped before this supplier's turn (neither the database nor
    // the local journal kept what went): nothing was sent; counts as failed.
    bool stopped = false;
    // An earlier run's messages to this supplier whose outcome is unknown
    // (outcomeUnknown(), time, channel, recipients, the lines they carried):
    // nothing was sent now; the user chooses to send again or count them sent.
    QList<ChannelAttempt> unknown;
    // Another live run holds this supplier ("Başka bir iletim sürüyor: ..."):
    // nothing was sent by this run.
    QString claimedBy;
    // Nothing to send (every line sent already).
    bool nothingToSend() const { return attempts.isEmpty() && !stopped && unknown.isEmpty() && claimedBy.isEmpty(); }
    // Failed: stopped, or a message failed and none was accepted. A supplier
    // told by one channel ("Tümü": the SMS or the e-mail accepted) counts as
    // delivered even when its other channel failed: channelWarnings() lists those.
    bool anyFailed() const;
    bool allAccepted() const; // at least one attempt and none failed
    bool delivered() const; // some attempt was accepted
    // The failed attempts of a delivered supplier (the other channel).
    QList<ChannelAttempt> channelWarnings() const;
};

// The short reference of a run a person can read out on the phone: the first
// eight hexadecimal digits of its id (ILETIM.CALISMA), in capitals. The order
// list's pages and the run's summary show it.
QString RunReference(const QString& runId);

struct RunSummary {
    enum class Kind { Batch, Single, Resend };
    Kind kind = Kind::Batch;
    QDate day;
    QString reference; // RunReference of the run; empty for a run that sent nothing
    // Nothing was sent, marked or recorded: each supplier's attempts list what
    // would go (accepted false, kind None, reason "Deneme: gönderilmedi", the
    // lines it would carry; a "Tümü" supplier's e-mail says it goes only if
    // the SMS is not accepted).
    bool dryRun = false;
    QString user;
    QDateTime started;
    QDateTime finished;
    QList<SupplierOutcome> suppliers; // in title order (Turkish)
    // The day's lines whose product has no supplier: never sent by any run.
    int linesWithoutSupplier = 0;
    // Marks of an earlier run found in the local journal and written first.
    int journalLinesApplied = 0;
    // The dispatch record could not be written (the run went on); Turkish.
    QString recordProblem;

    bool anyFailed() const;
    bool anyWarning() const; // a supplier delivered by one channel, its other channel failed
    bool anyUnknown() const; // a supplier held back by an unknown outcome
    bool anyClaimed() const; // a supplier skipped for another live run
    QStringList failedTitles() const; // title order
    // Plain Turkish text, one block per supplier: for the headless run's
    // standard output and the log.
    QString text() const;
};

} // namespace vt::dispatch
