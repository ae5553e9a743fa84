#pragma once

#include <QtGlobal>

#include <atomic>
#include <memory>

class QSqlDatabase;

namespace vt::db {

// A bound on the wait for a statement's answer on a PostgreSQL connection. A
// stalled link (a VPN that stops passing packets, a relay that holds them)
// leaves libpq waiting for ever: the server's statement time-out cannot help
// when the statement never reached it, and TCP keepalives are answered by
// whatever holds the link. One watcher thread for the process closes the
// connection's socket under a statement whose answer is late; libpq's wait then
// ends as a lost connection.
class AnswerWatch {
public:
    // Starts watching the statement about to be sent on `db` (an open QPSQL
    // connection); `late` is set when the watch gives up on it. Returns a
    // ticket for end(), 0 when nothing is watched (another driver, no socket).
    static quint64 begin(const QSqlDatabase& db, int boundMs, std::shared_ptr<std::atomic<bool>> late);
    // The answer has been read (or the statement failed): stops watching.
    static void end(quint64 ticket);
};

} // namespace vt::db
