#pragma once

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QMutex>

namespace vt::business {

// Where the program reads "now" from: the system clock unless a fixed or a
// moving time has been set (tests set it here, in this one place). Safe to
// read from any thread.
class Clock {
public:
    Clock() = default;
    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;

    QDateTime now() const;
    QDate today() const { return now().date(); }

    // Always `time` from now on.
    void setFixed(const QDateTime& time);
    // `start` from now on, running on at the system clock's pace.
    void setMoving(const QDateTime& start);
    // The system clock again.
    void setSystem();

private:
    enum class Mode { System, Fixed, Moving };
    mutable QMutex m_mutex;
    Mode m_mode = Mode::System;
    QDateTime m_time;
    QElapsedTimer m_since;
};

} // namespace vt::business
