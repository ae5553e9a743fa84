#pragma once

#include "schema/SqlDialect.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>

namespace vt::db {

// Where a shared PostgreSQL server is (the local settings' Server* keys).
struct PostgreSqlServer {
    QString host;
    int port = 5432;
    QString database;
    QString user;
    QString password; // never logged or shown
    int connectTimeout = 15; // seconds
};

// One named Qt SQL connection with its dialect. Copies share the connection;
// it belongs to the thread that opened it.
class Connection {
public:
    Connection() = default;
    Connection(const QString& connectionName, SqlDialect dialect)
        : m_name(connectionName), m_dialect(dialect) {}

    // Opens (creating when missing) an SQLite file; raises DbError on failure.
    // The file holds passwords: a new file (and so its journal) is made readable
    // by its owner only, and an existing one of ours is tightened to that. A file
    // made by an older version, whose schema named the Turkish collation, is
    // rebuilt without it (data unchanged). Texts sort by the Turkish alphabet
    // where a query asks for it (SqlDialect::textOrder).
    static Connection openSqlite(const QString& file, const QString& connectionName);

    // Opens a QPSQL connection to a shared PostgreSQL server; raises DbError
    // (without the password) on failure, nothing staying registered then. The
    // session waits for another workstation's lock at most busyTimeoutMs().
    static Connection openPostgreSql(const PostgreSqlServer& server, const QString& connectionName);

    // Work off the UI thread needs a connection of its own. Called on this
    // connection's thread, gives a function that opens another connection to the
    // same database on the thread that calls it (raising DbError).
    std::function<Connection(const QString& connectionName)> opener() const;

    QSqlDatabase database() const { return QSqlDatabase::database(m_name, false); }
    const SqlDialect& dialect() const { return m_dialect; }
    QString name() const { return m_name; }
    bool isOpen() const;

    // True when the business tables are missing (an empty embedded database).
    bool isEmpty() const;
    // Creates the business tables on an empty database (embedded or PostgreSQL).
    void createSchema() const;

    // Runs `body` in one write transaction: committed when it returns, rolled
    // back when it (or the commit) raises; the error goes on to the caller. On
    // the embedded database the write lock is taken at the start, waiting while
    // another connection holds it (up to busyTimeoutMs()), so that a body that
    // reads before it writes cannot be refused half-way by another writer.
    // On the shared servers (PostgreSQL, SQL Server) every write transaction of
    // the program takes the same transaction lock at its start (so a
    // check-then-write body holds from its check to its commit, as on the
    // embedded database), waits for it up to busyTimeoutMs(), and a body refused
    // by a lock, deadlock or serialization conflict is run again from the start
    // (up to retryLimit() times) before its error, marked busy with a Turkish
    // cause, goes to the caller.
    void inTransaction(const std::function<void()>& body) const;
    static int retryLimit() { return 3; }

    // Runs a statement that returns no rows; raises DbError.
    void execute(const QString& sql) const;

    // Closes and forgets the connection.
    void remove();

    // How long an embedded connection waits for another one's write lock.
    static int busyTimeoutMs() { return 5000; }

private:
    void inServerTransaction(const std::function<void()>& body) const;
    void takeWriteLock() const;

    QString m_name;
    SqlDialect m_dialect;
};

} // namespace vt::db
