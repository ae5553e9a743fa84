#include "db/Connection.h"

#include "db/DbError.h"
#include "db/SqliteCollation.h"
#include "schema/Schema.h"

#include <QSqlError>
#include <QSqlQuery>

namespace vt::db {

Connection Connection::openSqlite(const QString& file, const QString& connectionName)
{
    QSqlDatabase db = QSqlDatabase::contains(connectionName)
        ? QSqlDatabase::database(connectionName, false)
        : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(file);
    if (!db.open()) {
        const QString message = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw DbError(message);
    }
    Connection connection(connectionName, SqlDialect(SqlDialect::Sqlite));
    connection.m_turkishCollation = registerTurkishCollation(db);
    // Several workstations (or the program and a test) may share one file.
    connection.execute(QStringLiteral("PRAGMA busy_timeout=5000"));
    return connection;
}

bool Connection::isOpen() const
{
    return database().isOpen();
}

bool Connection::isEmpty() const
{
    const QStringList tables = database().tables();
    for (const QString& t : schema::tableNames()) {
        if (!tables.contains(t, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

void Connection::inTransaction(const std::function<void()>& body) const
{
    QSqlDatabase db = database();
    if (!db.transaction())
        throw DbError(db.lastError().text());
    try {
        body();
    } catch (...) {
        db.rollback();
        throw;
    }
    if (!db.commit()) {
        const QString message = db.lastError().text();
        db.rollback();
        throw DbError(message);
    }
}

void Connection::createSchema() const
{
    inTransaction([this] {
        for (const QString& statement : schema::sqliteStatements(m_turkishCollation))
            execute(statement);
    });
}

void Connection::execute(const QString& sql) const
{
    QSqlQuery q(database());
    q.setForwardOnly(true);
    if (!q.exec(sql))
        throw DbError(q.lastError().text());
}

void Connection::remove()
{
    if (m_name.isEmpty())
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
    m_name.clear();
}

} // namespace vt::db
