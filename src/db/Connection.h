#pragma once

#include "schema/SqlDialect.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>

namespace vt::db {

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
    // Creates the business tables on an empty embedded database.
    void createSchema() const;

    // Runs `body` in one write transaction: committed when it returns, rolled
    // back when it (or the commit) raises; the error goes on to the caller. On
    // the embedded database the write lock is taken at the start, waiting while
    // another connection holds it (up to busyTimeoutMs()), so that a body that
    // reads before it writes cannot be refused half-way by another writer.
    void inTransaction(const std::function<void()>& body) const;

    // Runs a statement that returns no rows; raises DbError.
    void execute(const QString& sql) const;

    // Closes and forgets the connection.
    void remove();

    // How long an embedded connection waits for another one's write lock.
    static int busyTimeoutMs() { return 5000; }

private:
    QString m_name;
    SqlDialect m_dialect;
};

} // namespace vt::db
