#pragma once

// Another connection holding an embedded database's write lock (BEGIN
// EXCLUSIVE) on a thread of its own, from take() until release(): what a
// second workstation's long write looks like.

#include "TempDatabase.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace vt::test {

// Holds the embedded database's write lock from a thread of its own until released.
class WriteLock {
public:
    explicit WriteLock(QString path) : m_path(std::move(path)) { }
    ~WriteLock() { release(); }
    void take()
    {
        m_thread = std::thread([this] {
            db::Connection c = TempDatabase::open(m_path, QStringLiteral("locker"));
            c.execute(QStringLiteral("BEGIN EXCLUSIVE"));
            {
                std::unique_lock lock(m_mutex);
                m_locked = true;
                m_changed.notify_all();
                m_changed.wait(lock, [this] { return m_release; });
            }
            c.execute(QStringLiteral("ROLLBACK"));
            c.remove();
        });
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_locked; });
    }
    void release()
    {
        {
            std::lock_guard lock(m_mutex);
            m_release = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        m_locked = m_release = false;
    }

private:
    QString m_path;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_locked = false, m_release = false;
};

} // namespace vt::test
