/*
 * Runs a throwaway PostgreSQL server for the test program. shared() starts it once: initdb fills a
 * random temporary folder, launch() forks the server and waits until it answers, and an exit
 * handler takes it down. SQL goes through the psql program, one process per call, as the superuser
 * with a random password. m_pid is the mark of a running server and is 0 otherwise; folder and
 * port outlive stop(), so restart() brings back the same data at the same address.
 */
#include "PostgresServer.h"

#include <stdexcept>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace vt::test {

namespace {

// Gives 24 characters out of 32, that is 24 × 5 = 120 random bits. bounded(32) yields 0 to 31, so
// the alphabet must keep exactly 32 characters. Lower-case letters and digits need no quoting in
// paths or commands.
QString randomToken()
{
    QString s;
    for (int i = 0; i < 24; ++i)
        s += QLatin1Char("abcdefghijkmnpqrstuvwxyz23456789"[QRandomGenerator::system()->bounded(32)]);
    return s;
}

// Port 0 lets the system choose. The probe closes on return, so another process can take the port
// before the server does; start() therefore tries more than once.
int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Runs a program of the server's as its owner: `postgres` when this process is
// root, this user otherwise.
QStringList asOwner(const QString& program, const QStringList& args)
{
    // PostgreSQL refuses to run as root. setpriv replaces itself with the program, so the process
    // id stays the one launch() forked. It also sets the parent-death signal again, because Linux
    // clears that setting when the user changes.
    if (::geteuid() == 0)
        return QStringList{QStringLiteral("/usr/bin/setpriv"),
                           QStringLiteral("--reuid=postgres"),
                           QStringLiteral("--regid=postgres"),
                           QStringLiteral("--init-groups"),
                           QStringLiteral("--pdeathsig=TERM"),
                           QStringLiteral("--"),
                           program}
        + args;
    return QStringList{program} + args;
}

bool run(const QStringList& command, QString* output, int timeoutMs = 120000)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The temporary folder can be entered by the postgres user too, which need not hold for the
    // folder the tests run in.
    p.setWorkingDirectory(QDir::tempPath());
    p.start(command.first(), command.mid(1));
    // Program output is collected until the end or the timeout; a program that runs too long is
    // killed, and that counts as failure.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
    }
    if (output)
        *output = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

std::unique_ptr<PostgresServer> g_server;
std::once_flag g_once;
// Kept for the whole run: after a failed start, later calls of shared() report this same reason
// and do not try again.
QString g_error;

} // namespace

bool testsOnPostgreSql()
{
    // Letter case does not matter; an unset variable gives false.
    return qEnvironmentVariable("VT_TEST_BACKEND").compare(QLatin1String("postgresql"), Qt::CaseInsensitive) == 0;
}

// For callers that cannot go on without a server: a failed start becomes an exception, where
// shared() returns null.
PostgresServer& PostgresServer::required()
{
    QString error;
    PostgresServer* s = shared(&error);
    if (!s)
        throw std::runtime_error(error.toStdString());
    return *s;
}

PostgresServer* PostgresServer::shared(QString* error)
{
    // If start() fails, the local object is destroyed here and its destructor removes the folder;
    // the log text was copied into g_error before that. The exit handler is registered after
    // g_server was constructed and so runs before its destructor.
    std::call_once(g_once, [] {
        std::unique_ptr<PostgresServer> s(new PostgresServer);
        if (s->start(&g_error))
            g_server = std::move(s);
        // Stopped when the program ends, whatever the tests did.
        std::atexit([] { g_server.reset(); });
    });
    if (!g_server && error)
        *error = g_error;
    return g_server.get();
}

// Prepares folder, password and data, then launches. `error` must not be null. Whatever was
// created before a failure is removed by the destructor.
bool PostgresServer::start(QString* error)
{
    const QString initdb = binDir() + QStringLiteral("/initdb");
    if (!QFile::exists(initdb)) {
        *error = QStringLiteral("PostgreSQL 15 is not installed (scripts/setup --test)");
        return false;
    }
    // The server's socket goes into this folder as well, and Linux limits a socket path to about
    // 107 bytes. Under /tmp the folder name takes 11 + 24 = 35 characters, which leaves room for
    // the socket's name.
    m_dir = QDir::tempPath() + QStringLiteral("/vt-pg-") + randomToken();
    if (!QDir().mkpath(m_dir)) {
        *error = QStringLiteral("cannot create ") + m_dir;
        return false;
    }
    // initdb and the server will run as postgres, so the folder has to belong to that user before
    // they start.
    if (::geteuid() == 0) {
        const passwd* pw = ::getpwnam("postgres");
        if (!pw) {
            *error = QStringLiteral("no postgres system user");
            return false;
        }
        if (::chown(QFile::encodeName(m_dir).constData(), pw->pw_uid, pw->pw_gid) != 0) {
            *error = QStringLiteral("cannot give the data folder to postgres");
            return false;
        }
    }
    QFile::setPermissions(m_dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_password = randomToken();
    const QString pwfile = m_dir + QStringLiteral("/pw");
    {
        // The password is handed over as $1 and not pasted into the script, so the shell does not
        // interpret it; the umask makes the file readable by its owner alone.
        QString out;
        // The password file is written by the owner itself (the folder is its own).
        if (!run(asOwner(QStringLiteral("/bin/sh"),
                         {QStringLiteral("-c"), QStringLiteral("umask 077; printf %s \"$1\" > \"$2\""),
                          QStringLiteral("sh"), m_password, pwfile}),
                 &out)) {
            *error = QStringLiteral("cannot write the password file: ") + out;
            return false;
        }
    }
    QString out;
    // Password login is required on the local socket too, so each psql call brings the password.
    // The fixed locale gives the same sort order on every machine.
    if (!run(asOwner(initdb,
                     {QStringLiteral("-D"), m_dir + QStringLiteral("/data"), QStringLiteral("-U"), superUser(),
                      QStringLiteral("--pwfile=") + pwfile, QStringLiteral("-A"), QStringLiteral("scram-sha-256"),
                      QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8"),
                      QStringLiteral("--no-sync")}),
             &out)) {
        *error = QStringLiteral("initdb failed: ") + out;
        return false;
    }
    QFile::remove(pwfile);
    // Each try takes a new port, in case the last one was taken in between. The loop ends as soon
    // as launch() has set m_pid.
    for (int attempt = 0; attempt < 3 && m_pid == 0; ++attempt)
        launch(freePort());
    if (m_pid == 0) {
        QFile log(m_dir + QStringLiteral("/server.log"));
        log.open(QIODevice::ReadOnly);
        *error = QStringLiteral("postgres did not start: ") + QString::fromUtf8(log.readAll().right(2000));
        return false;
    }
    return true;
}

// Expects m_pid to be 0 on entry, since the result is read from it. The durability settings are
// off because the data is thrown away anyway.
bool PostgresServer::launch(int port)
{
    m_port = port;
    const QStringList command =
        asOwner(binDir() + QStringLiteral("/postgres"),
                {QStringLiteral("-D"), m_dir + QStringLiteral("/data"), QStringLiteral("-p"), QString::number(m_port),
                 QStringLiteral("-k"), m_dir, QStringLiteral("-c"), QStringLiteral("listen_addresses=127.0.0.1"),
                 QStringLiteral("-c"), QStringLiteral("fsync=off"), QStringLiteral("-c"),
                 QStringLiteral("synchronous_commit=off"), QStringLiteral("-c"), QStringLiteral("full_page_writes=off"),
                 QStringLiteral("-c"), QStringLiteral("max_connections=200"), QStringLiteral("-c"),
                 QStringLiteral("logging_collector=off")});
    // Started by hand so that the server goes down with the test program,
    // even when that is killed (the parent-death signal).
    std::vector<QByteArray> bytes;
    // Arguments and log path are prepared before fork(): in a child forked from a program with
    // threads, allocating memory could hang on a lock that another thread held.
    for (const QString& a : command)
        bytes.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    // argv points into `bytes`, which must stay unchanged until execv(); hence the loop by
    // reference.
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    const QByteArray logPath = QFile::encodeName(m_dir + QStringLiteral("/server.log"));
    const pid_t pid = ::fork();
    // The parent-death signal is tied to the thread that forks, so that thread has to outlive the
    // server. The log is opened before the change of user and appended to, so a restart keeps
    // earlier output. _exit() is used so that a failed exec does not run the test program's exit
    // handlers in the child.
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int fd = ::open(logPath.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    if (pid < 0)
        return false;
    const QDeadlineTimer deadline(30000);
    bool ready = false;
    while (!deadline.hasExpired()) {
        // Asked on this server's own socket folder: another test's server
        // that took the same port must not pass for this one.
        if (run({binDir() + QStringLiteral("/pg_isready"), QStringLiteral("-h"), m_dir, QStringLiteral("-p"),
                 QString::number(m_port), QStringLiteral("-q")},
                nullptr, 5000)) {
            ready = true;
            break;
        }
        if (::kill(pid_t(pid), 0) != 0)
            break; // gone (port taken)
        QThread::msleep(100);
    }
    // m_pid is set only for a server that has answered; otherwise the child is killed and m_pid
    // stays 0, which makes start() try again.
    if (ready)
        m_pid = pid;
    else
        ::kill(pid_t(pid), SIGKILL);
    return m_pid != 0;
}

PostgresServer::~PostgresServer()
{
    if (m_pid > 0) {
        // SIGQUIT: immediate shutdown; nothing in it is kept.
        ::kill(pid_t(m_pid), SIGQUIT);
        // Gives the server up to 100 × 50 ms = 5 s to go before its folder is removed.
        for (int i = 0; i < 100 && ::kill(pid_t(m_pid), 0) == 0; ++i)
            QThread::msleep(50);
    }
    // QDir takes an empty path for the current directory, so without this check an object that
    // never got a folder would delete the one the tests run in.
    if (!m_dir.isEmpty())
        QDir(m_dir).removeRecursively();
}

// Returns bare values, without headers or alignment, and ignores the user's psqlrc. An SQL error
// is recorded as a test failure but does not stop the caller, who gets whatever was printed. The
// password travels in the environment, not on the command line.
QString PostgresServer::psql(const QString& database, const QString& sql) const
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), m_password);
    p.setProcessEnvironment(env);
    p.start(binDir() + QStringLiteral("/psql"),
            {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(m_port),
             QStringLiteral("-U"), superUser(), QStringLiteral("-d"), database, QStringLiteral("-v"),
             QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-XAtq"), QStringLiteral("-c"), sql});
    p.waitForFinished(120000);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    if (p.exitCode() != 0)
        ADD_FAILURE() << "psql failed: " << sql.toStdString() << ": " << err.toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

db::PostgreSqlServer PostgresServer::createDatabase(const QString& prefix)
{
    static std::atomic<int> counter{0};
    // Process id and counter keep names apart: prefix t in process 4711 gives t_4711_1, then
    // t_4711_2. The name goes unquoted into SQL, which folds it to lower case, so the prefix must
    // be a plain lower-case identifier.
    const QString name = QStringLiteral("%1_%2_%3").arg(prefix).arg(::getpid()).arg(++counter);
    // template0 accepts no sessions, so the copy cannot be blocked by somebody connected to it,
    // and it allows the encoding to be stated.
    psql(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(name));
    db::PostgreSqlServer server;
    server.host = QStringLiteral("127.0.0.1");
    server.port = m_port;
    server.database = name;
    server.user = superUser();
    server.password = m_password;
    server.connectTimeout = 10;
    // The server is plain unless a test turns TLS on.
    server.sslMode = db::SslMode::Disable;
    return server;
}

// Opens a new session over the server's own socket, so it sees a reloaded setting and does not
// depend on TLS. A failed query gives false and, unlike psql(), no test failure, which suits
// polling.
bool PostgresServer::settingIs(const QString& name, const QString& value) const
{
    QString out;
    const QStringList command{binDir() + QStringLiteral("/psql"),
                              QStringLiteral("-h"),
                              m_dir,
                              QStringLiteral("-p"),
                              QString::number(m_port),
                              QStringLiteral("-U"),
                              superUser(),
                              QStringLiteral("-d"),
                              QStringLiteral("postgres"),
                              QStringLiteral("-XAtqc"),
                              QStringLiteral("SHOW ") + name};
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), m_password);
    p.setProcessEnvironment(env);
    p.start(command.first(), command.mid(1));
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed() == value;
}

bool PostgresServer::enableTls(const QString& certFile, const QString& keyFile, QString* error)
{
    const QString folder = m_dir + QStringLiteral("/tls");
    QDir().mkpath(folder);
    // Stays null unless running as root; then the files already belong to the user the server runs
    // as.
    const passwd* owner = ::geteuid() == 0 ? ::getpwnam("postgres") : nullptr;
    for (const auto& [from, to] :
         {std::pair{certFile, QStringLiteral("server.crt")}, std::pair{keyFile, QStringLiteral("server.key")}}) {
        const QString target = folder + QLatin1Char('/') + to;
        // QFile::copy() does not overwrite, so a second call would fail without this.
        QFile::remove(target);
        if (!QFile::copy(from, target)) {
            if (error)
                *error = QStringLiteral("cannot copy %1 for the server").arg(from);
            return false;
        }
        // The server refuses a key that others may read.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        if (owner && ::chown(QFile::encodeName(target).constData(), owner->pw_uid, owner->pw_gid) != 0) {
            if (error)
                *error = QStringLiteral("cannot give %1 to postgres").arg(target);
            return false;
        }
    }
    if (owner)
        ::chown(QFile::encodeName(folder).constData(), owner->pw_uid, owner->pw_gid);
    // ALTER SYSTEM cannot run inside a transaction, and psql sends several statements in one -c as
    // a single transaction, so each gets its own call.
    psql(QStringLiteral("postgres"), QStringLiteral("ALTER SYSTEM SET ssl_cert_file = '%1/server.crt'").arg(folder));
    psql(QStringLiteral("postgres"), QStringLiteral("ALTER SYSTEM SET ssl_key_file = '%1/server.key'").arg(folder));
    psql(QStringLiteral("postgres"), QStringLiteral("ALTER SYSTEM SET ssl = on"));
    psql(QStringLiteral("postgres"), QStringLiteral("SELECT pg_reload_conf()"));
    // The reload is a signal: new sessions see it a moment later.
    const QDeadlineTimer deadline(10000);
    while (!settingIs(QStringLiteral("ssl"), QStringLiteral("on"))) {
        if (deadline.hasExpired()) {
            if (error)
                *error = QStringLiteral("the server did not turn TLS on (see its log in %1)").arg(m_dir);
            return false;
        }
        QThread::msleep(50);
    }
    return true;
}

void PostgresServer::disableTls()
{
    psql(QStringLiteral("postgres"), QStringLiteral("ALTER SYSTEM SET ssl = off"));
    psql(QStringLiteral("postgres"), QStringLiteral("SELECT pg_reload_conf()"));
    const QDeadlineTimer deadline(10000);
    // Waits up to 10 s and then returns without reporting whether the setting has changed.
    while (!settingIs(QStringLiteral("ssl"), QStringLiteral("off")) && !deadline.hasExpired())
        QThread::msleep(50);
}

void PostgresServer::stop()
{
    if (m_pid <= 0)
        return;
    // SIGINT: fast shutdown, as for an update: every session is ended with
    // "terminating connection due to administrator command".
    ::kill(pid_t(m_pid), SIGINT);
    int status = 0;
    // waitpid() returns 0 while the server still runs and collects it once it has ended; the wait
    // is limited to 600 × 50 ms = 30 s.
    for (int i = 0; i < 600 && ::waitpid(pid_t(m_pid), &status, WNOHANG) == 0; ++i)
        QThread::msleep(50);
    // launch() reports success by m_pid, so an old value left here would make a failed restart
    // look like a good one.
    m_pid = 0;
}

// Tries the old port once, with no other port to fall back on, because settings already handed out
// by createDatabase() name it. Databases and ALTER SYSTEM settings survive, as the data folder is
// kept.
bool PostgresServer::restart(QString* error)
{
    const int port = m_port;
    stop();
    if (launch(port))
        return true;
    if (error)
        *error = QStringLiteral("postgres did not start again on port %1").arg(port);
    return false;
}

void PostgresServer::dropDatabase(const QString& name)
{
    // FORCE ends sessions still open on the database, which would otherwise make the drop fail.
    // The name is unquoted, as in createDatabase().
    psql(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
}

} // namespace vt::test
