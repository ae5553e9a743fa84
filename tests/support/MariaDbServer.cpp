/*
 * Runs a private MariaDB server for a test. start() creates the data folder inside the object's
 * temporary folder, launches the daemon on a loopback port and polls with runProbe() until it
 * answers. The successful probe leaves its administrator connection registered under m_admin, and
 * exec() and createReader() work through it, so start() has to succeed first. stop() removes that
 * connection before ending the process, and the destructor calls it.
 */
#include "MariaDbServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

namespace vt::test {

namespace {
QString findProgram(const QString& name)
{
    QString path = QStandardPaths::findExecutable(name);
    // Server programs often live in /usr/sbin, which the PATH of an ordinary user may not include.
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
    return path;
}

// Has to be called before the process starts, because the modifier runs in the child just before
// the program is executed. The kernel then kills the server when its parent dies, so a crashed
// test leaves none behind. On other systems this does nothing.
void dieWithParent(QProcess& process)
{
#ifdef Q_OS_LINUX
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
#else
    Q_UNUSED(process);
#endif
}
} // namespace

// Binding to port 0 lets the system choose a port, which getsockname() reads back; 0 is returned
// on failure. The port is free again once the socket closes, so another process may take it before
// the server does.
int freeLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

MariaDbServer::MariaDbServer()
{
    // Qt's connection names are shared by the whole process, so each object needs its own:
    // "mariadb-admin-1", then "mariadb-admin-2".
    static std::atomic<int> counter{0};
    m_admin = QStringLiteral("mariadb-admin-%1").arg(++counter);
}

MariaDbServer::~MariaDbServer()
{
    stop();
}

bool MariaDbServer::isRunning() const
{
    // A process that is still starting counts as running too.
    return m_server.state() != QProcess::NotRunning;
}

QString MariaDbServer::logTail() const
{
    QFile f(m_dir.filePath(QStringLiteral("error.log")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = f.readAll();
    return QString::fromUtf8(all.right(1500));
}

bool MariaDbServer::start(QString* error)
{
    const auto failed = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!m_dir.isValid())
        return failed(QStringLiteral("no temporary folder"));
    const QString installer = findProgram(QStringLiteral("mariadb-install-db"));
    const QString daemon = findProgram(QStringLiteral("mariadbd"));
    if (installer.isEmpty() || daemon.isEmpty())
        return failed(QStringLiteral("mariadb-server is not installed"));

    const QString data = m_dir.filePath(QStringLiteral("data"));
    // Servers of tests running side by side must not share temporary files.
    const QString tmp = m_dir.filePath(QStringLiteral("tmp"));
    QDir().mkpath(tmp);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), tmp);
    QProcess install;
    install.setProcessEnvironment(env);
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(installer,
                  {QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + data, QStringLiteral("--user=root"),
                   QStringLiteral("--auth-root-authentication-method=normal"), QStringLiteral("--skip-test-db"),
                   QStringLiteral("--skip-name-resolve"), QStringLiteral("--tmpdir=") + tmp});
    // waitForFinished() is also false when the installer could not be started or took over two
    // minutes; kill() matters for the latter.
    if (!install.waitForFinished(120000) || install.exitStatus() != QProcess::NormalExit || install.exitCode() != 0) {
        install.kill();
        install.waitForFinished(5000);
        return failed(QStringLiteral("mariadb-install-db failed: ") + QString::fromUtf8(install.readAll().right(1500)));
    }

    // Each attempt takes a new port but reuses the data folder prepared above.
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_port = freeLoopbackPort();
        m_server.setProcessEnvironment(env);
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        m_server.setStandardOutputFile(m_dir.filePath(QStringLiteral("server.out")));
        dieWithParent(m_server);
        m_server.start(
            daemon,
            {QStringLiteral("--no-defaults"), QStringLiteral("--user=root"), QStringLiteral("--datadir=") + data,
             QStringLiteral("--tmpdir=") + tmp, QStringLiteral("--socket=") + m_dir.filePath(QStringLiteral("sock")),
             QStringLiteral("--port=") + QString::number(m_port), QStringLiteral("--bind-address=127.0.0.1"),
             QStringLiteral("--pid-file=") + m_dir.filePath(QStringLiteral("server.pid")),
             QStringLiteral("--log-error=") + m_dir.filePath(QStringLiteral("error.log")),
             QStringLiteral("--skip-log-bin"), QStringLiteral("--skip-name-resolve"),
             QStringLiteral("--innodb-buffer-pool-size=16M"), QStringLiteral("--character-set-server=utf8mb4"),
             QStringLiteral("--collation-server=utf8mb4_unicode_ci")});
        if (!m_server.waitForStarted(10000))
            return failed(QStringLiteral("mariadbd did not start"));
        const QDeadlineTimer deadline(60000);
        QString why;
        // Ends in one of three ways: the server answers, a minute passes, or the process exits by
        // itself. Only the last leads to another attempt.
        while (!deadline.hasExpired() && isRunning()) {
            why = runProbe();
            if (why.isEmpty())
                return true;
            QThread::msleep(100);
        }
        // A server that runs but stays silent has no port conflict to retry, so it is stopped and
        // the last probe error reported.
        if (isRunning()) {
            stop();
            return failed(QStringLiteral("mariadbd did not answer: ") + why + QLatin1Char('\n') + logTail());
        }
        m_server.waitForFinished(1000);
        // Most likely the port was taken meanwhile: try another one.
    }
    return failed(QStringLiteral("mariadbd stopped: ") + logTail());
}

// Returns an empty text on success and the driver's error otherwise.
QString MariaDbServer::runProbe()
{
    QString why;
    {
        QSqlDatabase db = QSqlDatabase::contains(m_admin)
            ? QSqlDatabase::database(m_admin, false)
            : QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), m_admin);
        db.setHostName(QStringLiteral("localhost"));
        db.setUserName(QStringLiteral("root"));
        // Connecting through the socket file in the private folder ensures the answer comes from
        // this server, not from another one holding the port.
        db.setConnectOptions(QStringLiteral("UNIX_SOCKET=") + m_dir.filePath(QStringLiteral("sock")));
        if (!db.open())
            why = db.lastError().text();
    }
    // Removed only after the block above has destroyed its handle, since Qt warns about removing a
    // connection still in use. The next probe then begins with a new one.
    if (!why.isEmpty())
        QSqlDatabase::removeDatabase(m_admin);
    return why;
}

void MariaDbServer::stop()
{
    if (QSqlDatabase::contains(m_admin)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_admin, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_admin);
    }
    if (m_server.state() == QProcess::NotRunning)
        return;
    m_server.terminate();
    // The server gets 30 seconds to shut down in order before it is killed.
    if (!m_server.waitForFinished(30000)) {
        m_server.kill();
        m_server.waitForFinished(5000);
    }
}

void MariaDbServer::exec(const QString& sql, const QVariantList& params)
{
    // ASSERT_TRUE leaves only this function: the failure is recorded, but the caller goes on with
    // its next statement.
    ASSERT_TRUE(QSqlDatabase::contains(m_admin)) << "the MariaDB server is not running";
    QSqlQuery q(QSqlDatabase::database(m_admin));
    bool ok = false;
    if (params.isEmpty()) {
        ok = q.exec(sql);
    } else {
        ok = q.prepare(sql);
        // Values are bound by position, so their order must follow the placeholders in the
        // statement.
        for (const QVariant& p : params)
            q.addBindValue(p);
        ok = ok && q.exec();
    }
    ASSERT_TRUE(ok) << sql.toStdString() << ": " << q.lastError().text().toStdString();
}

void MariaDbServer::createReader(const QString& database, const QString& user, const QString& password)
{
    exec(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4").arg(database));
    // The password becomes part of the statement text, so backslashes and quotes are doubled:
    // a'b\c turns into a''b\\c.
    QString literal = password;
    literal.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("''"));
    exec(QStringLiteral("CREATE USER '%1'@'127.0.0.1' IDENTIFIED BY '%2'").arg(user, literal));
    exec(QStringLiteral("GRANT SELECT ON `%1`.* TO '%2'@'127.0.0.1'").arg(database, user));
}

} // namespace vt::test
