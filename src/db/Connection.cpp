#include "db/Connection.h"

#include "db/DbError.h"
#include "db/SqliteCollation.h"
#include "schema/Schema.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace vt::db {

namespace {

constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

bool isPlainFile(const QString& file)
{
    return !file.isEmpty() && file != QLatin1String(":memory:") && !file.startsWith(QLatin1String("file:"));
}

bool ownedByThisUser(const QFileInfo& info)
{
#ifdef Q_OS_UNIX
    return info.ownerId() == uint(::geteuid());
#else
    // Elsewhere the folder's access list decides; the mode bits mean little.
    Q_UNUSED(info)
    return false;
#endif
}

// Takes group and other access away from a file of ours; the owner's own bits
// stay as they are (a read-only file stays read-only).
void keepToOwner(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile() || !ownedByThisUser(info))
        return;
    const QFileDevice::Permissions now = info.permissions();
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    if (now & others)
        QFile::setPermissions(path, now & ownerOnly);
}

// A new database file is created owner-only before SQLite opens it (an empty
// file is an empty database); SQLite gives its journal and WAL files the mode
// of the database file.
void prepareFile(const QString& file)
{
    if (!isPlainFile(file))
        return;
    if (!QFileInfo::exists(file)) {
        QFile f(file);
        // A failure here (no folder, no right) is reported by the open itself.
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly))
            f.close();
        return;
    }
    for (const QString& suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
        keepToOwner(file + suffix);
}

QSqlQuery run(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(sql))
        throw DbError::fromSql(q.lastError(), true);
    return q;
}

// A collation of the program's own named in a column or index definition.
const QRegularExpression& ownCollation()
{
    // Connections are opened on worker threads too: one expression per thread.
    thread_local const QRegularExpression re(QStringLiteral("\\s+COLLATE\\s+(\"%1\"|'%1'|\\[%1\\]|`%1`|%1)(?![A-Za-z0-9_$])")
                                           .arg(SqlDialect::turkishCollationName()),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

QString quoted(const QString& identifier)
{
    QString q = identifier;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// Earlier versions named the Turkish collation in the schema, which left the
// file unusable for the standard sqlite3 tool ("no such collation sequence").
// Each such table is rebuilt without it (rows, IDs and the AUTOINCREMENT
// counter kept) and each such index made again, all in one transaction.
void dropOwnCollationFromSchema(const Connection& connection)
{
    const QSqlDatabase db = connection.database();
    struct Entry {
        QString type, name, table, sql;
    };
    QVector<Entry> entries;
    const auto readSchema = [&] {
        entries.clear();
        bool affected = false;
        QSqlQuery q = run(db, QStringLiteral("SELECT type,name,tbl_name,sql FROM sqlite_master WHERE sql IS NOT NULL"));
        while (q.next()) {
            entries.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
            affected = affected || entries.last().sql.contains(ownCollation());
        }
        return affected;
    };
    // The program's schema names no collation at all: a file without the word
    // is settled by SQLite itself, sparing the start the whole schema read
    // through the expression.
    if (!run(db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE sql IS NOT NULL "
                                "AND instr(upper(sql), 'COLLATE') > 0 LIMIT 1")).next())
        return;
    if (!readSchema())
        return;
    connection.inTransaction([&] {
        // Another workstation may have converted the file while this one waited.
        if (!readSchema())
            return;
        QStringList tables;
        for (const Entry& e : entries) {
            if (e.type == QLatin1String("table") && e.sql.contains(ownCollation()))
                tables << e.name;
        }
        const bool hasSequence =
            run(db, QStringLiteral("SELECT name FROM sqlite_master WHERE name='sqlite_sequence'")).next();
        for (const QString& table : tables) {
            QString sql;
            for (const Entry& e : entries) {
                if (e.type == QLatin1String("table") && e.name == table)
                    sql = e.sql;
            }
            QVariant sequence;
            if (hasSequence) {
                QSqlQuery q(db);
                q.prepare(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name=:NAME"));
                q.bindValue(QStringLiteral(":NAME"), table);
                if (!q.exec())
                    throw DbError::fromSql(q.lastError(), true);
                if (q.next())
                    sequence = q.value(0);
            }
            const QString old = table + QStringLiteral("_VT_ESKI");
            run(db, QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoted(table), quoted(old)));
            run(db, QString(sql).remove(ownCollation()));
            run(db, QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(quoted(table), quoted(old)));
            run(db, QStringLiteral("DROP TABLE %1").arg(quoted(old)));
            if (sequence.isValid()) {
                QSqlQuery q(db);
                q.prepare(QStringLiteral("DELETE FROM sqlite_sequence WHERE name=:NAME"));
                q.bindValue(QStringLiteral(":NAME"), table);
                if (!q.exec())
                    throw DbError::fromSql(q.lastError(), true);
                q.prepare(QStringLiteral("INSERT INTO sqlite_sequence (name,seq) VALUES (:NAME,:SEQ)"));
                q.bindValue(QStringLiteral(":NAME"), table);
                q.bindValue(QStringLiteral(":SEQ"), sequence);
                if (!q.exec())
                    throw DbError::fromSql(q.lastError(), true);
            }
        }
        // Indexes: those of rebuilt tables went with the old table; the others
        // that name the collation are made again without it.
        for (const Entry& e : entries) {
            if (e.type != QLatin1String("index"))
                continue;
            const bool ofRebuilt = tables.contains(e.table);
            if (!ofRebuilt && !e.sql.contains(ownCollation()))
                continue;
            if (!ofRebuilt)
                run(db, QStringLiteral("DROP INDEX %1").arg(quoted(e.name)));
            run(db, QString(e.sql).remove(ownCollation()));
        }
    });
}

} // namespace

Connection Connection::openSqlite(const QString& file, const QString& connectionName)
{
    prepareFile(file);
    bool turkish = false;
    {
        QSqlDatabase db = QSqlDatabase::contains(connectionName)
            ? QSqlDatabase::database(connectionName, false)
            : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(file);
        if (!db.open()) {
            const DbError error = DbError::fromSql(db.lastError(), true);
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connectionName);
            throw error;
        }
        turkish = registerTurkishCollation(db);
    }
    Connection connection(connectionName, SqlDialect(SqlDialect::Sqlite, turkish));
    try {
        // Several workstations (or the program and a test) may share one file.
        connection.execute(QStringLiteral("PRAGMA busy_timeout=%1").arg(busyTimeoutMs()));
        dropOwnCollationFromSchema(connection);
    } catch (...) {
        connection.remove();
        throw;
    }
    return connection;
}

Connection Connection::openPostgreSql(const PostgreSqlServer& server, const QString& connectionName)
{
    QString failure;
    QSqlError error;
    {
        QSqlDatabase db = QSqlDatabase::contains(connectionName)
            ? QSqlDatabase::database(connectionName, false)
            : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
        db.setHostName(server.host);
        db.setPort(server.port);
        db.setDatabaseName(server.database);
        db.setUserName(server.user);
        db.setPassword(server.password);
        // Times and dates are the server's local ones, as on the other databases;
        // a lock held by another workstation is waited for, not for ever.
        db.setConnectOptions(QStringLiteral("connect_timeout=%1;application_name=velmora-tedarik;"
                                            "options='-c lock_timeout=%2'")
                                 .arg(qMax(1, server.connectTimeout))
                                 .arg(busyTimeoutMs()));
        if (!db.open()) {
            error = db.lastError();
            failure = error.text();
            if (!server.password.isEmpty())
                failure.replace(server.password, QStringLiteral("***"));
            if (failure.trimmed().isEmpty())
                failure = QStringLiteral("PostgreSQL bağlantısı kurulamadı.");
        }
    }
    if (!failure.isEmpty()) {
        QSqlDatabase::removeDatabase(connectionName);
        DbError e = DbError::fromSql(error, SqlDialect::PostgreSql, failure);
        // A refused connect carries no SQLSTATE; the server's words tell why.
        if (e.cause().isEmpty() && failure.contains(QLatin1String("authentication failed")))
            e = DbError(failure, postgreSqlErrorCause(QStringLiteral("28P01")));
        if (e.cause().isEmpty() && failure.contains(QLatin1String("database \"")) && failure.contains(QLatin1String("does not exist")))
            e = DbError(failure, postgreSqlErrorCause(QStringLiteral("3D000")));
        if (e.cause().isEmpty())
            e = DbError(failure, QStringLiteral("PostgreSQL sunucusuna bağlanılamadı. Sunucunun çalıştığını ve yerel "
                                                "ayarlar dosyasındaki ServerHost ve ServerPort değerlerini denetleyin."));
        throw e;
    }
    return Connection(connectionName, SqlDialect(SqlDialect::PostgreSql));
}

std::function<Connection(const QString&)> Connection::opener() const
{
    if (m_dialect.isPostgreSql()) {
        const QSqlDatabase db = database();
        PostgreSqlServer server;
        server.host = db.hostName();
        server.port = db.port();
        server.database = db.databaseName();
        server.user = db.userName();
        server.password = db.password();
        return [server](const QString& connectionName) { return openPostgreSql(server, connectionName); };
    }
    if (!m_dialect.isSqlServer()) {
        const QString file = database().databaseName();
        return [file](const QString& connectionName) { return openSqlite(file, connectionName); };
    }
    const QString source = m_name;
    const SqlDialect dialect = m_dialect;
    return [source, dialect](const QString& connectionName) {
        QString failure;
        {
            // This form of cloning is the one meant for another thread.
            QSqlDatabase db = QSqlDatabase::cloneDatabase(source, connectionName);
            if (!db.open()) {
                failure = db.lastError().text();
                // The connection string carries the password; it is never shown.
                failure.replace(db.databaseName(), QString());
                if (failure.trimmed().isEmpty())
                    failure = QStringLiteral("SQL Server bağlantısı kurulamadı.");
            }
        }
        if (!failure.isEmpty()) {
            QSqlDatabase::removeDatabase(connectionName);
            throw DbError(failure);
        }
        return Connection(connectionName, dialect);
    };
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

void Connection::inServerTransaction(const std::function<void()>& body) const
{
    for (int attempt = 1;; ++attempt) {
        try {
            execute(m_dialect.beginTransaction());
            try {
                takeWriteLock();
                body();
                execute(m_dialect.commitTransaction());
                return;
            } catch (...) {
                // Refused when the server has already ended the transaction
                // (a deadlock victim on SQL Server); nothing is left to undo then.
                QSqlQuery rollback(database());
                rollback.exec(m_dialect.rollbackTransaction());
                throw;
            }
        } catch (const DbError& e) {
            if (!e.isBusy() || attempt >= retryLimit())
                throw;
        }
    }
}

void Connection::takeWriteLock() const
{
    // One transaction lock for all writers of the program, taken first: the
    // order number checked inside the body stays unused until the commit.
    QSqlQuery q(database());
    q.setForwardOnly(true);
    if (!q.exec(m_dialect.writeLock()))
        throw DbError::fromSql(q.lastError(), m_dialect.kind());
    if (!m_dialect.isSqlServer())
        return;
    // The procedure's answer: 0 or 1 granted; -1 not granted in time, -2
    // cancelled, -3 chosen as a deadlock victim; -999 a refused call. Row counts
    // of the batch's other statements may come before its one-row result.
    while (!q.isSelect() && q.nextResult()) {
    }
    if (!q.next() || q.isNull(0))
        throw DbError(QStringLiteral("SQL Server yazma kilidi isteğine yanıt vermedi (sp_getapplock)."));
    const int answer = q.value(0).toInt();
    if (answer >= 0)
        return;
    const QString detail = QStringLiteral("sp_getapplock %1 döndürdü").arg(answer);
    if (answer == -1 || answer == -2 || answer == -3)
        throw DbError::serverBusy(detail);
    throw DbError(detail, QStringLiteral("SQL Server yazma kilidini vermedi. Sistem yöneticinize haber verin."));
}

void Connection::inTransaction(const std::function<void()>& body) const
{
    if (!m_dialect.isEmbedded()) {
        inServerTransaction(body);
        return;
    }
    QSqlDatabase db = database();
    // A deferred transaction that reads first cannot wait for the write lock
    // once it holds a read lock: SQLite refuses it at once ("database is
    // locked"). Taking the write lock at the start lets it wait instead.
    execute(QStringLiteral("BEGIN IMMEDIATE"));
    const auto rollback = [&] {
        QSqlQuery q(db);
        q.exec(QStringLiteral("ROLLBACK"));
    };
    try {
        body();
        execute(QStringLiteral("COMMIT"));
    } catch (...) {
        rollback();
        throw;
    }
}

void Connection::createSchema() const
{
    inTransaction([this] {
        const QStringList statements =
            m_dialect.isPostgreSql() ? schema::postgreSqlStatements() : schema::sqliteStatements();
        for (const QString& statement : statements)
            execute(statement);
    });
}

void Connection::execute(const QString& sql) const
{
    QSqlQuery q(database());
    q.setForwardOnly(true);
    if (!q.exec(sql))
        throw DbError::fromSql(q.lastError(), m_dialect.kind());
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
