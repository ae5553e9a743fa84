#pragma once

#include "db/Connection.h"

#include <QString>

namespace vt::test {

// A real PostgreSQL 15 for the tests: initdb and postgres in a temporary folder,
// listening on a free loopback port, run as the unprivileged `postgres` system
// user when the tests run as root (the server refuses root). Started on first
// use, once per test program, and stopped when the program ends. Logins use a
// password (scram-sha-256), as a workstation's would.
class PostgresServer {
public:
    // The server of this test program, started when needed; null (with the
    // reason in `error`) when PostgreSQL 15 is not installed or does not start.
    static PostgresServer* shared(QString* error = nullptr);
    // The same, for tests that cannot go on without it: raises
    // std::runtime_error with the reason when it is not there.
    static PostgresServer& required();

    // A new, empty database on it; its connection settings.
    db::PostgreSqlServer createDatabase(const QString& prefix = QStringLiteral("vt"));
    // Drops a database made by createDatabase (its connections closed first).
    void dropDatabase(const QString& name);

    int port() const { return m_port; }
    QString superUser() const { return QStringLiteral("vt_admin"); }
    QString password() const { return m_password; }
    // psql on this server as the superuser; gives stdout, fails the test on error.
    QString psql(const QString& database, const QString& sql) const;

    static QString binDir() { return QStringLiteral("/usr/lib/postgresql/15/bin"); }

    // TLS on this server with the certificate and key given (copied for the
    // server), or off again; new connections see the change. The server starts
    // without TLS, and createDatabase() gives settings that do not ask for it.
    bool enableTls(const QString& certFile, const QString& keyFile, QString* error = nullptr);
    void disableTls();
    // Stops the server as for an update (every session ended, as by a
    // restart's shutdown) and starts it again on the same port and data.
    bool restart(QString* error = nullptr);

    ~PostgresServer();

private:
    PostgresServer() = default;
    bool start(QString* error);
    bool launch(int port);
    void stop();
    bool settingIs(const QString& name, const QString& value) const;

    QString m_dir;
    QString m_password;
    qint64 m_pid = 0;
    int m_port = 0;
};

// The backend the database tests run on: VT_TEST_BACKEND=postgresql selects
// PostgreSQL, anything else the embedded database.
bool testsOnPostgreSql();

} // namespace vt::test
