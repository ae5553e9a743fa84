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
    // Texts then sort by the Turkish alphabet where this build can register it.
    static Connection openSqlite(const QString& file, const QString& connectionName);

    QSqlDatabase database() const { return QSqlDatabase::database(m_name, false); }
    const SqlDialect& dialect() const { return m_dialect; }
    QString name() const { return m_name; }
    bool isOpen() const;

    // True when the business tables are missing (an empty embedded database).
    bool isEmpty() const;
    // Creates the business tables on an empty embedded database.
    void createSchema() const;

    // Runs `body` in one transaction: committed when it returns, rolled back when
    // it (or the commit) raises; the error goes on to the caller.
    void inTransaction(const std::function<void()>& body) const;

    // Runs a statement that returns no rows; raises DbError.
    void execute(const QString& sql) const;

    // Closes and forgets the connection.
    void remove();

private:
    QString m_name;
    SqlDialect m_dialect;
    bool m_turkishCollation = false;
};

} // namespace vt::db
