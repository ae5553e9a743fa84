/*
 * Sets keepalive and timeout options on this process's open TCP connections to known server ports.
 * The sockets are found by walking the process's own file descriptors, so no handle from the
 * database driver is needed. tuneServerLinks() records a port and its settings, and
 * tuneKnownServerLinks() applies the recorded ones again, for instance to connections opened
 * since. One mutex guards the record and is held during the whole walk. Outside Linux nothing is
 * tuned and the count is 0.
 */
#include "db/ServerLinks.h"

#include <QDir>
#include <QHash>
#include <QMutex>

#ifdef Q_OS_LINUX
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

namespace vt::db {

namespace {

struct Known {
    QMutex mutex;
    QHash<quint16, LinkTuning> ports;
};

Known& known()
{
    static Known k;
    return k;
}

#ifdef Q_OS_LINUX
// The peer port of a connected TCP socket; 0 for any other file.
quint16 tcpPeerPort(int fd)
{
    int type = 0;
    socklen_t length = sizeof(type);
    // Fails for descriptors that are not sockets, which sorts out files and pipes. Local stream
    // sockets pass but match neither address family below, so they also give 0.
    if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM)
        return 0;
    sockaddr_storage peer{};
    length = sizeof(peer);
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0)
        return 0;
    if (peer.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in*>(&peer)->sin_port);
    if (peer.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6*>(&peer)->sin6_port);
    return 0;
}

// Stops at the first option refused, leaving earlier ones set, and reports true only if all were
// accepted. With idle 30, interval 10 and count 3, a silent peer is dropped after about 30 + 3 *
// 10 = 60 seconds, unless a user timeout above 0 decides instead. A user timeout of 0 means the
// system default.
bool tune(int fd, const LinkTuning& t)
{
    const int on = 1;
    const unsigned int userTimeout = static_cast<unsigned int>(qMax(0, t.userTimeoutMs));
    return ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof(on)) == 0
        && ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &t.keepIdleSeconds, sizeof(int)) == 0
        && ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &t.keepIntervalSeconds, sizeof(int)) == 0
        && ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &t.keepCount, sizeof(int)) == 0
        && ::setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeout, sizeof(userTimeout)) == 0;
}
#endif

int tuneAll(const QHash<quint16, LinkTuning>& ports)
{
    int count = 0;
#ifdef Q_OS_LINUX
    if (ports.isEmpty())
        return 0;
    // QDir::System is needed because socket entries are links whose targets do not exist as files.
    const QStringList fds = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System);
    for (const QString& name : fds) {
        bool ok = false;
        const int fd = name.toInt(&ok);
        if (!ok)
            continue;
        const quint16 port = tcpPeerPort(fd);
        const auto it = ports.constFind(port);
        // Matching goes by the peer's port alone, whatever its address.
        if (port != 0 && it != ports.cend() && tune(fd, *it))
            ++count;
    }
#else
    Q_UNUSED(ports);
#endif
    return count;
}

} // namespace

int tuneServerLinks(quint16 port, const LinkTuning& tuning)
{
    Known& k = known();
    const QMutexLocker lock(&k.mutex);
    // A second call for the same port replaces its settings. Port 0 records nothing but still
    // tunes the ports already known.
    if (port != 0)
        k.ports.insert(port, tuning);
    return tuneAll(k.ports);
}

int tuneKnownServerLinks()
{
    Known& k = known();
    const QMutexLocker lock(&k.mutex);
    return tuneAll(k.ports);
}

} // namespace vt::db
