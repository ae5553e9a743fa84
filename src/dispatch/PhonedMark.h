#pragma once

// "Telefonla İletildi": the user told a supplier its lines of a day by
// telephone. Its unsent lines (and the changes waiting for it) are marked
// sent with a record row of channel TELEFON, the user and the time; nothing
// is sent. Like a run it claims the supplier first, so that no run sends the
// same lines meanwhile, and it leaves alone a supplier with a message whose
// outcome is unknown.

#include "db/Connection.h"
#include "dispatch/DispatchPlan.h"

#include <QDate>
#include <QString>

namespace vt::dispatch {

struct PhonedMark {
    int lines = 0; // lines marked (or, counted, to mark), changes and cancellations included
    // Nothing was marked because another run holds the supplier (its text), or
    // an earlier message's outcome is unknown (a Turkish sentence saying what to do).
    QString refused;
    bool unknownOutcome = false; // refused for a message whose outcome is unknown
};

// What the mark would take now (read only: for the confirmation).
PhonedMark CountPhonedLines(const db::Connection& connection, const QDate& day, const Supplier& supplier);

// Marks them, as `user`. Raises db::DbError.
PhonedMark MarkPhoned(const db::Connection& connection, const QDate& day, const Supplier& supplier,
                      const QString& user);

} // namespace vt::dispatch
