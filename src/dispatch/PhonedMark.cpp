/*
 * Counts the lines of a supplier that are waiting to be sent, or marks them as passed on by phone.
 * Both go through the same planning step, so they choose lines by the same rules. Counting plans
 * without claims, as a dry run; marking plans with claims, then stores one accepted phone attempt
 * in a transaction and releases the claim.
 */
#include "dispatch/PhonedMark.h"

#include "db/DateText.h"
#include "dispatch/DispatchClaims.h"
#include "dispatch/DispatchRecord.h"
#include "schema/Codes.h"

#include <QUuid>

namespace vt::dispatch {

namespace {

const QString unknownText = QStringLiteral(
    "Bu tedarikçiye daha önce giden bir iletinin sonucu bilinmiyor. Önce \"İletim Özeti\"nde o ileti için "
    "\"Gönderildi Say\" ya da \"Yeniden Gönder\" seçiniz.");

// The supplier's lines the mark takes: the new lines not sent, the changes and
// cancellations waiting, as one channel of a plan carries them.
struct Taken {
    QList<CarriedLine> lines;
    QString refused;
    bool unknown = false;
};

// `claims` decides the mode: null makes the plan a dry run. The supplier is copied so that its
// sending method can be replaced for the plan without changing the caller's.
Taken plan(const db::Connection& connection, const QDate& day, const Supplier& supplier, RunClaims* claims)
{
    PlanRequest request;
    Supplier one = supplier;
    one.yontem = codes::methodSms; // one channel carries every line
    request.single = one;
    request.onlyUnsent = true;
    request.dryRun = claims == nullptr;
    RunSummary summary;
    const QList<SupplierJob> jobs = PlanDispatch(connection, day, dateText(day), request, summary, claims);
    Taken taken;
    if (!summary.suppliers.isEmpty()) {
        const SupplierOutcome& outcome = summary.suppliers.first();
        // A claim is reported before an unknown outcome, and either one leaves `lines` empty.
        if (!outcome.claimedBy.isEmpty())
            taken.refused = outcome.claimedBy;
        else if (!outcome.unknown.isEmpty()) {
            taken.refused = unknownText;
            taken.unknown = true;
        }
    }
    // The lines are found under SMS because that method was forced above, whatever the supplier
    // really uses.
    if (taken.refused.isEmpty() && !jobs.isEmpty())
        taken.lines = jobs.first().smsLines;
    return taken;
}

} // namespace

PhonedMark CountPhonedLines(const db::Connection& connection, const QDate& day, const Supplier& supplier)
{
    const Taken taken = plan(connection, day, supplier, nullptr);
    return {int(taken.lines.size()), taken.refused, taken.unknown};
}

PhonedMark MarkPhoned(const db::Connection& connection, const QDate& day, const Supplier& supplier, const QString& user)
{
    EnsureRecordTables(connection);
    const QString runId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    RunClaims claims(connection, day, runId, user, 120);
    const Taken taken = plan(connection, day, supplier, &claims);
    PhonedMark mark;
    mark.refused = taken.refused;
    mark.unknownOutcome = taken.unknown;
    // A refusal or an empty plan returns before anything is recorded, with the line count left as
    // it was.
    if (!taken.refused.isEmpty() || taken.lines.isEmpty())
        return mark;
    QList<ChannelAttempt> attempts(1);
    ChannelAttempt& a = attempts.first();
    a.channel = Channel::Phone;
    if (!supplier.gsm.trimmed().isEmpty())
        a.recipients << supplier.gsm.trimmed();
    a.accepted = true;
    a.kind = FailureKind::None;
    a.reason = QStringLiteral("Telefonla iletildi (%1).").arg(user);
    a.lines = taken.lines;
    QList<CarriedLine> changed;
    // The block first resets what an earlier pass may have changed, so running it again starts
    // from the same state.
    connection.inTransaction([&] {
        changed.clear();
        for (CarriedLine& l : a.lines)
            l.marked = false;
        a.recordId = 0;
        mark.lines = MarkAndRecord(connection, attempts, changed, runId, day, user, supplier.id, supplier.unvan);
    });
    // The claim is given up only after the transaction, when the lines are already marked.
    claims.release(supplier.id);
    return mark;
}

} // namespace vt::dispatch
