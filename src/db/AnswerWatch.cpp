/*
 * Bounds how long a statement may wait for its answer by shutting down the connection's socket
 * once a deadline passes. begin() finds the socket behind the Qt connection and files it with a
 * deadline in one process-wide Watcher, whose thread sleeps until the earliest deadline; end()
 * withdraws the entry. Callers and the thread share the entry map under one mutex. An entry holds
 * a bare socket number, so end() has to come before the connection is closed, or the number could
 * by then belong to another socket.
 */
#include "db/AnswerWatch.h"

#include "db/LibraryOnDemand.h"
#include "db/Logging.h"

#include <QLibrary>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

namespace vt::db {

namespace {

// PQsocket from the libpq Qt's PostgreSQL driver has loaded already.
using SocketOf = int (*)(const void* connection);

SocketOf socketFunction()
{
    // Resolved once, on first use; a failure is kept too, so the warning appears once and later
    // statements run without a bound.
    static SocketOf function = [] {
        static QLibrary library;
        SocketOf f = nullptr;
        if (LoadFirstOf(library, {std::pair{"pq", 5}, std::pair{"pq", -1}, std::pair{"libpq", -1}}))
            ResolveInto(library, "PQsocket", f);
        if (!f)
            qCWarning(lcConnection, "libpq yüklenemedi; yanıt beklemesi sınırlanamıyor: %s",
                      qUtf8Printable(library.errorString()));
        return f;
    }();
    return function;
}

qintptr socketOf(const QSqlDatabase& db)
{
    const QSqlDriver* driver = db.driver();
    if (!driver)
        return -1;
    const QVariant handle = driver->handle();
    // PGconn is a typedef of struct pg_conn; the type is known by either name.
    if (!handle.isValid()
        || (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return -1;
    // The variant stores the pointer itself, so constData() is the address of a PGconn pointer and
    // needs one more dereference.
    const void* connection = *static_cast<void* const*>(handle.constData());
    const SocketOf f = connection ? socketFunction() : nullptr;
    return f ? qintptr(f(connection)) : -1;
}

void closeUnder(qintptr socket)
{
    // Only shut down, never closed: the descriptor stays libpq's, which
    // closes it when the connection is finished.
#ifdef Q_OS_WIN
    ::shutdown(SOCKET(socket), SD_BOTH);
#else
    ::shutdown(int(socket), SHUT_RDWR);
#endif
}

class Watcher {
public:
    ~Watcher()
    {
        {
            // Set under the lock so the thread cannot miss it between testing m_stop and starting
            // to wait; the join then keeps the members alive until run() has returned.
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    quint64 add(qintptr socket, int boundMs, std::shared_ptr<std::atomic<bool>> late)
    {
        std::lock_guard lock(m_mutex);
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
        // Tickets start at 1, which leaves 0 free to mean that nothing is watched.
        const quint64 ticket = ++m_last;
        m_entries.emplace(ticket,
                          Entry{Clock::now() + std::chrono::milliseconds(boundMs), socket, boundMs, std::move(late)});
        // The new deadline may be earlier than the one the thread is sleeping towards, so it has
        // to compute its wait again.
        m_wake.notify_all();
        return ticket;
    }

    void remove(quint64 ticket)
    {
        std::lock_guard lock(m_mutex);
        // An expired ticket is already gone and erasing it does nothing. The thread is not woken:
        // at worst it wakes at the old deadline, finds nothing due and sleeps again.
        m_entries.erase(ticket);
    }

private:
    using Clock = std::chrono::steady_clock;
    struct Entry {
        Clock::time_point deadline;
        qintptr socket;
        int boundMs;
        std::shared_ptr<std::atomic<bool>> late;
    };

    void run()
    {
        std::unique_lock lock(m_mutex);
        while (!m_stop) {
            auto next = Clock::time_point::max();
            const auto now = Clock::now();
            for (auto it = m_entries.begin(); it != m_entries.end();) {
                if (it->second.deadline <= now) {
                    // Under the lock: the statement cannot end (and libpq close
                    // the socket) meanwhile.
                    it->second.late->store(true);
                    closeUnder(it->second.socket);
                    qCWarning(lcConnection, "Sunucu %d ms içinde yanıt vermedi; bağlantı kapatıldı",
                              it->second.boundMs);
                    it = m_entries.erase(it);
                    continue;
                }
                next = qMin(next, it->second.deadline);
                ++it;
            }
            if (next == Clock::time_point::max())
                m_wake.wait(lock);
            else
                m_wake.wait_until(lock, next);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::map<quint64, Entry> m_entries;
    std::thread m_thread;
    quint64 m_last = 0;
    bool m_stop = false;
};

Watcher& watcher()
{
    static Watcher w;
    return w;
}

} // namespace

quint64 AnswerWatch::begin(const QSqlDatabase& db, int boundMs, std::shared_ptr<std::atomic<bool>> late)
{
    // Zero means no bound; a 30 s statement time-out, for example, arrives from answerBoundMs() as
    // (30 + 5) * 1000 = 35000.
    if (boundMs <= 0)
        return 0;
    const qintptr socket = socketOf(db);
    if (socket < 0)
        return 0;
    return watcher().add(socket, boundMs, std::move(late));
}

void AnswerWatch::end(quint64 ticket)
{
    if (ticket)
        watcher().remove(ticket);
}

} // namespace vt::db
