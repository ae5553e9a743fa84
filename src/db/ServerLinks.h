#pragma once

#include <QtGlobal>

namespace vt::db {

// The TCP links to SQL Server. The ODBC driver keeps its socket to itself, so
// the program finds it among its own open files by the server's port and gives
// it what libpq gives a PostgreSQL link: keepalives that find a vanished peer
// on an idle link (after 15 s idle, then every 5 s, given up after 3 probes)
// and a bound on data the link will not take (TCP_USER_TIMEOUT). Linux only;
// elsewhere nothing is changed and 0 is returned.
struct LinkTuning {
    int keepIdleSeconds = 15;
    int keepIntervalSeconds = 5;
    int keepCount = 3;
    int userTimeoutMs = 60000;
};

// Remembers `port` as a SQL Server port with `tuning`, then sets every TCP
// socket of the process connected to a remembered port. The number of sockets set.
int tuneServerLinks(quint16 port, const LinkTuning& tuning);
// Sets every TCP socket connected to a remembered port again (after a reconnect).
int tuneKnownServerLinks();

} // namespace vt::db
