#pragma once

#include "schema/Codes.h"

#include <QDateTime>
#include <QString>
#include <QTime>

namespace vt::orders {

// What the order window (and the main window's status bar) says about today's
// order cut-off to a user it binds (a standard user): the time left while it is
// ahead, more loudly in its last `urgentMinutes` minutes, and once it has passed
// who may still save. Nothing for the other roles, or without a cut-off.
struct CutOffNotice {
    enum class State { None, Ahead, Urgent, Passed };
    State state = State::None;
    QString text;
    bool urgent() const { return state == State::Urgent || state == State::Passed; }
};

inline constexpr int urgentMinutes = 15;

// The notice at `now` for a cut-off of `cutOff` (invalid: none). The time left
// is counted in whole minutes rounded up, so it never reads 0:00 before the
// cut-off; at the cut-off itself it has passed (as the save's check has it).
CutOffNotice CutOffNoticeAt(codes::Role role, const QTime& cutOff, const QDateTime& now);

} // namespace vt::orders
