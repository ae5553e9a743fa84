#pragma once

// What the dispatch window tells the user after a run: the run's outcome
// mapped to the box's text, title and kind. The window shows them; nothing here
// shows anything.

#include "dispatch/DispatchRun.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vt::dispatch {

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
