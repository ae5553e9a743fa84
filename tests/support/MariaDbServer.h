#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QVariantList>

namespace vt::test {

// A real MariaDB server for tests: a fresh data directory in a temporary folder
// (mariadb-install-db), mariadbd on a free loopback port, no option files read.
// Stopped and removed with the object, also when the test fails; on Linux the
// server is also killed should the test program die.
class MariaDbServer {
public:
    MariaDbServer();
    ~MariaDbServer();
    MariaDbServer(const MariaDbServer&) = delete;
    MariaDbServer& operator=(const MariaDbServer&) = delete;

    // Installs and starts the server; false with a reason when it cannot.
    bool start(QString* error);
    void stop();
    bool isRunning() const;

    QString host() const { return QStringLiteral("127.0.0.1"); }
    int port() const { return m_port; }

    // Runs a statement as the server's administrator (root over the local
    // socket); `params` bind to '?' in order. Fails the test on error.
    void exec(const QString& sql, const QVariantList& params = {});
    // Creates a database and a user allowed to read it from loopback.
    void createReader(const QString& database, const QString& user, const QString& password);

private:
    QString runProbe(); // empty when root can log in
    QString logTail() const;

    QTemporaryDir m_dir;
    QProcess m_server;
    int m_port = 0;
    QString m_admin; // connection name of the administrator session
};

// A port on 127.0.0.1 that nothing listens on right now.
int freeLoopbackPort();

} // namespace vt::test
