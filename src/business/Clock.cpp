/*
 * Answers "now" from the system, a frozen time or a running one; the setters and now() take the
 * same mutex, so a reader never sees a new mode with an old time.
 */
#include "business/Clock.h"

#include <QMutexLocker>

namespace vt::business {

QDateTime Clock::now() const
{
    const QMutexLocker lock(&m_mutex);
    switch (m_mode) {
    case Mode::Fixed:
        return m_time;
    case Mode::Moving:
        // With a start of 08:00:00 and 90000 ms elapsed this gives 08:01:30.
        return m_time.addMSecs(m_since.elapsed());
    case Mode::System:
        break;
    }
    return QDateTime::currentDateTime();
}

void Clock::setFixed(const QDateTime& time)
{
    const QMutexLocker lock(&m_mutex);
    m_mode = Mode::Fixed;
    m_time = time;
}

void Clock::setMoving(const QDateTime& start)
{
    const QMutexLocker lock(&m_mutex);
    m_mode = Mode::Moving;
    m_time = start;
    m_since.start();
}

void Clock::setSystem()
{
    const QMutexLocker lock(&m_mutex);
    m_mode = Mode::System;
    m_time = QDateTime();
}

} // namespace vt::business
