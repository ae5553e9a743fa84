#pragma once

// What the dispatch window tells the user after a run: what the boxes are
// chosen by (the suppliers that failed and why, what each channel of the
// single run did), and the box's text, title and kind. The window shows them;
// nothing here shows anything.

#include "dispatch/RunSummary.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vt::dispatch {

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

struct RunMessage {
    enum class Kind { Information, Warning, Error };
    QString text;
    QString title;
    Kind kind = Kind::Information;
    bool yesNo = false; // Yes and No instead of OK (either only closes the box)

    bool operator==(const RunMessage&) const = default;
};

// A box's own text, then why it happened (a Turkish cause with the technical
// text under it) after an empty line.
QString withCause(const QString& text, const QString& why);

// The box of a single-supplier run; none for a supplier of no known method.
std::optional<RunMessage> SingleOutcomeMessage(const SingleOutcome& outcome);

// The boxes after a batch run: "Gönderim tamamlandı.", then, when suppliers
// could not be told, their titles one a line with the sentence after them and
// each failure's cause.
QList<RunMessage> BatchMessages(const QStringList& notNotified, const QList<SupplierFailure>& failures);

} // namespace vt::dispatch
