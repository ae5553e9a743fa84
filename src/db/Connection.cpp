#include "db/Connection.h"

#include "db/AnswerWatch.h"
#include "db/DbError.h"
#include "db/Logging.h"
#include "db/OdbcOnDemand.h"
#include "db/PgDirect.h"
#include "db/ServerLinks.h"
#include "db/SqliteCollation.h"
#include "schema/Schema.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>

#include <atomic>
#include <optional>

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
    for (const QString& suffix :
         {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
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
    thread_local const QRegularExpression re(
        QStringLiteral("\\s+COLLATE\\s+(\"%1\"|'%1'|\\[%1\\]|`%1`|%1)(?![A-Za-z0-9_$])")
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
            entries.append(
                {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
            affected = affected || entries.last().sql.contains(ownCollation());
        }
        return affected;
    };
    // The program's schema names no collation at all: a file without the word
    // is settled by SQLite itself, sparing the start the whole schema read
    // through the expression.
    if (!run(db,
             QStringLiteral("SELECT 1 FROM sqlite_master WHERE sql IS NOT NULL "
                            "AND instr(upper(sql), 'COLLATE') > 0 LIMIT 1"))
             .next())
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

struct Connection::State {
    std::atomic<bool> lost{false};
    // Set by the answer's watch when it gave a statement up.
    std::shared_ptr<std::atomic<bool>> late = std::make_shared<std::atomic<bool>>(false);
    int transactions = 0; // open on this connection (its own thread only)
    quint64 generation = 1;
    int answerBoundMs = 0;
    std::optional<PostgreSqlServer> server; // how a PostgreSQL connection is opened again
    // Columns of the tables asked for, learned on the opening `columnsOf`.
    QHash<QString, QStringList> columns;
    quint64 columnsOf = 0;
    bool everyTableRead = false; // PostgreSQL: the columns of every table read at once
};

namespace {

Connection::ReopenObserver* g_observer = nullptr;
QPointer<QThread> g_observerThread;

Connection::ReopenObserver* observerHere()
{
    return g_observer && g_observerThread == QThread::currentThread() ? g_observer : nullptr;
}

QString uniqueProbeName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("reopen-probe-%1").arg(++counter);
}

// The Turkish cause of a refused PostgreSQL connect from libpq's words (it
// gives no SQLSTATE for most of them).
QString connectCause(const QString& failure, const PostgreSqlServer& server)
{
    if (failure.contains(QLatin1String("certificate verify failed")))
        return QStringLiteral("Sunucunun sertifikası güvenilir bir sertifika yetkilisinden gelmiyor (ServerSslRootCert "
                              "dosyasındaki CA onu vermemiş); bağlantı kurulmadı. CA dosyasını ve sunucunun "
                              "sertifikasını sistem yöneticinize denetletin.");
    if (failure.contains(QLatin1String("does not match host name")))
        return QStringLiteral("Sunucunun sertifikası bağlanılan ada (ServerHost: %1) ait değil; bağlantı kurulmadı. "
                              "ServerHost'a sertifikadaki sunucu adını yazın ya da sistem yöneticinize başvurun.")
            .arg(server.host);
    if (failure.contains(QLatin1String("server does not support SSL")))
        return QStringLiteral("Sunucu şifreli (TLS) bağlantı sunmuyor; şifresiz bağlantı kurulmadı. Sistem "
                              "yöneticinize sunucuda TLS'i açtırın (ssl = on ve bir sertifika).");
    if (failure.contains(QLatin1String("root certificate file"))
        || failure.contains(QLatin1String("could not read certificate"))
        || failure.contains(QLatin1String("could not load root certificate")))
        return QStringLiteral("ServerSslRootCert ayarındaki CA dosyası okunamadı (%1). Dosyanın yerini ve okuma "
                              "iznini denetleyin.")
            .arg(server.sslRootCert);
    if (failure.contains(QLatin1String("SSL error")) || failure.contains(QLatin1String("SSL SYSCALL")))
        return QStringLiteral("Sunucuyla şifreli (TLS) bağlantı kurulamadı. Sunucunun TLS ayarlarını sistem "
                              "yöneticinize denetletin.");
    if (failure.contains(QLatin1String("no pg_hba.conf entry")))
        return failure.contains(QLatin1String("no encryption"))
            ? QStringLiteral("Sunucu bu iş istasyonundan şifresiz bağlantı kabul etmiyor (pg_hba.conf: hostssl). "
                             "Yerel ayarlarda ServerSslMode'u require ya da verify-full yapın.")
            : QStringLiteral("Sunucu bu iş istasyonundan bağlantıya izin vermiyor (pg_hba.conf). Sistem "
                             "yöneticinize haber verin.");
    if (failure.contains(QLatin1String("authentication failed")))
        return postgreSqlErrorCause(QStringLiteral("28P01"));
    if (failure.contains(QLatin1String("database \"")) && failure.contains(QLatin1String("does not exist")))
        return postgreSqlErrorCause(QStringLiteral("3D000"));
    return QStringLiteral("PostgreSQL sunucusuna bağlanılamadı. Sunucunun çalıştığını ve yerel ayarlar dosyasındaki "
                          "ServerHost ve ServerPort değerlerini denetleyin.");
}

// A value for libpq's connection string: quoted, its quote and backslash escaped.
QString connectValue(const QString& value)
{
    QString v = value;
    v.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    v.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

} // namespace

QString sslModeName(SslMode mode)
{
    switch (mode) {
    case SslMode::Disable:
        return QStringLiteral("disable");
    case SslMode::Require:
        return QStringLiteral("require");
    case SslMode::VerifyCa:
        return QStringLiteral("verify-ca");
    case SslMode::VerifyFull:
        return QStringLiteral("verify-full");
    case SslMode::Unknown:
        break;
    }
    return {};
}

SslMode sslModeFromName(const QString& name, SslMode fallback)
{
    const QString n = name.trimmed().toLower();
    if (n.isEmpty())
        return fallback;
    for (SslMode m : {SslMode::Disable, SslMode::Require, SslMode::VerifyCa, SslMode::VerifyFull}) {
        if (n == sslModeName(m))
            return m;
    }
    return SslMode::Unknown;
}

int answerBoundMs(const PostgreSqlServer& server)
{
    if (server.statementTimeout <= 0)
        return 0;
    // The server ends a long statement itself; the margin covers the way back.
    return (server.statementTimeout + qMin(5, server.statementTimeout)) * 1000;
}

QString postgreSqlConnectOptions(const PostgreSqlServer& server)
{
    if (server.sslMode == SslMode::Unknown)
        throw DbError(QStringLiteral("ServerSslMode: %1").arg(server.sslModeText),
                      QStringLiteral("Yerel ayarlardaki ServerSslMode değeri tanınmıyor (\"%1\"). disable, require, "
                                     "verify-ca ya da verify-full yazın.")
                          .arg(server.sslModeText));
    const bool verifies = server.sslMode == SslMode::VerifyCa || server.sslMode == SslMode::VerifyFull;
    if (verifies && server.sslRootCert.trimmed().isEmpty())
        throw DbError(QStringLiteral("ServerSslMode=%1 without ServerSslRootCert").arg(sslModeName(server.sslMode)),
                      QStringLiteral("Sunucunun sertifikasını doğrulamak için (ServerSslMode=%1) yerel ayarlardaki "
                                     "ServerSslRootCert'e sunucunun sertifikasını veren CA'nın dosyasını yazın.")
                          .arg(sslModeName(server.sslMode)));
    // Qt's driver turns every ';' into a space before libpq reads the options.
    if (server.sslRootCert.contains(QLatin1Char(';')))
        throw DbError(QStringLiteral("ServerSslRootCert: %1").arg(server.sslRootCert),
                      QStringLiteral("ServerSslRootCert'teki dosya adı ';' içeriyor; bu ad sürücüye aktarılamıyor. "
                                     "CA dosyasını ';' içermeyen bir yere koyun."));
    const int bound = answerBoundMs(server);
    QStringList options{
        QStringLiteral("connect_timeout=%1").arg(qMax(1, server.connectTimeout)),
        QStringLiteral("application_name=velmora-tedarik"),
        QStringLiteral("sslmode=%1").arg(sslModeName(server.sslMode)),
        // A peer that vanished is noticed on an idle link, and data the link
        // does not take is given up, instead of a wait of many minutes.
        QStringLiteral("keepalives=1"),
        QStringLiteral("keepalives_idle=15"),
        QStringLiteral("keepalives_interval=5"),
        QStringLiteral("keepalives_count=3"),
        QStringLiteral("tcp_user_timeout=%1").arg(bound > 0 ? bound : 60000),
    };
    if (!server.sslRootCert.trimmed().isEmpty() && server.sslMode != SslMode::Disable)
        options << QStringLiteral("sslrootcert=") + connectValue(server.sslRootCert.trimmed());
    // Times and dates are the server's local ones, as on the other databases; a
    // lock held by another workstation is waited for, not for ever; a statement
    // and a transaction left idle end on the server, taking their locks along.
    options << QStringLiteral("options='-c lock_timeout=%1 -c statement_timeout=%2 "
                              "-c idle_in_transaction_session_timeout=%3'")
                   .arg(Connection::busyTimeoutMs())
                   .arg(qMax(0, server.statementTimeout) * 1000)
                   .arg(qMax(0, server.idleTransactionTimeout) * 1000);
    return options.join(QLatin1Char(';'));
}

Connection::Connection(const QString& connectionName, SqlDialect dialect)
    : m_name(connectionName), m_dialect(dialect), m_state(std::make_shared<State>())
{ }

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
    const QString options = postgreSqlConnectOptions(server);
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
        db.setConnectOptions(options);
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
        // A refused connect carries no SQLSTATE; libpq's words tell why.
        if (e.cause().isEmpty() || e.isConnectionLost())
            e = DbError(failure, connectCause(failure, server));
        throw e;
    }
    Connection connection(connectionName, SqlDialect(SqlDialect::PostgreSql));
    connection.m_state->server = server;
    connection.m_state->answerBoundMs = answerBoundMs(server);
    return connection;
}

std::function<Connection(const QString&)> Connection::opener() const
{
    if (m_dialect.isPostgreSql()) {
        PostgreSqlServer server;
        if (m_state && m_state->server) {
            server = *m_state->server;
        } else {
            const QSqlDatabase db = database();
            server.host = db.hostName();
            server.port = db.port();
            server.database = db.databaseName();
            server.user = db.userName();
            server.password = db.password();
        }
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
            } else {
                tuneKnownServerLinks();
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
    if (m_dialect.isPostgreSql() && m_state) {
        for (const QString& t : schema::tableNames()) {
            if (tableColumns(t).isEmpty())
                return true;
        }
        return false;
    }
    const QStringList tables = database().tables();
    for (const QString& t : schema::tableNames()) {
        if (!tables.contains(t, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

namespace {
// A transaction open on a connection while it lives.
class OpenTransaction {
public:
    explicit OpenTransaction(int* count) : m_count(count) { ++*m_count; }
    ~OpenTransaction() { --*m_count; }

private:
    int* m_count;
};
} // namespace

void Connection::inServerTransaction(const std::function<void()>& body) const
{
    int unused = 0;
    int* open = m_state ? &m_state->transactions : &unused;
    bool reopened = false;
    for (int attempt = 1;; ++attempt) {
        // How far the transaction got: a lost connection is opened again and
        // the transaction started over only while nothing of the body was sent.
        enum class Step { Begin, Body, Commit } step = Step::Begin;
        try {
            // On PostgreSQL the start and the lock go in one round trip.
            const bool lockedAtBegin = beginWithLock();
            if (!lockedAtBegin)
                execute(m_dialect.beginTransaction());
            const OpenTransaction scope(open);
            try {
                if (!lockedAtBegin)
                    takeWriteLock();
                step = Step::Body;
                body();
                // A body that went on past a lost connection sends no commit.
                if (!isLost())
                    step = Step::Commit;
                execute(m_dialect.commitTransaction());
                return;
            } catch (...) {
                // Refused when the server has already ended the transaction
                // (a deadlock victim on SQL Server); nothing is left to undo then.
                if (!isLost()) {
                    try {
                        const Statement rollback(*this);
                        QSqlQuery q(database());
                        q.exec(m_dialect.rollbackTransaction());
                    } catch (const DbError&) { }
                }
                throw;
            }
        } catch (const DbError& e) {
            if (e.isConnectionLost() && !e.isCancelled()) {
                if (step == Step::Begin && !reopened) {
                    reopened = true;
                    --attempt;
                    continue;
                }
                if (step != Step::Begin)
                    throw DbError::writeLost(e.message(), step == Step::Commit);
                throw;
            }
            if (!e.isBusy() || attempt >= retryLimit())
                throw;
        }
    }
}

bool Connection::beginWithLock() const
{
    if (!m_dialect.isPostgreSql())
        return false;
    const Statement statement(*this);
    void* pq = pg::handleOf(database());
    if (!pq)
        return false;
    const pg::Outcome out =
        pg::runScript(pq, m_dialect.beginTransaction() + QStringLiteral("; ") + m_dialect.writeLock());
    if (!out.ok) {
        // The lock was refused inside the begun transaction: it is ended
        // here, as the caller's rollback would be for a body that failed.
        if (!isLost())
            pg::runScript(pq, m_dialect.rollbackTransaction());
        throw failure(out.error);
    }
    return true;
}

void Connection::takeWriteLock() const
{
    // One transaction lock for all writers of the program, taken first: the
    // order number checked inside the body stays unused until the commit.
    const Statement statement(*this);
    QSqlQuery q(database());
    q.setForwardOnly(true);
    if (!q.exec(m_dialect.writeLock()))
        throw failure(q.lastError());
    if (!m_dialect.isSqlServer())
        return;
    // The procedure's answer: 0 or 1 granted; -1 not granted in time, -2
    // cancelled, -3 chosen as a deadlock victim; -999 a refused call. Row counts
    // of the batch's other statements may come before its one-row result.
    while (!q.isSelect() && q.nextResult()) { }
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
    const Statement statement(*this);
    QSqlQuery q(database());
    q.setForwardOnly(true);
    if (!q.exec(sql))
        throw failure(q.lastError());
}

void Connection::executeAll(const QStringList& statements) const
{
    if (m_dialect.isPostgreSql()) {
        const Statement statement(*this);
        if (void* pq = pg::handleOf(database())) {
            const pg::Outcome out = pg::runScript(pq, statements.join(QStringLiteral(";\n")));
            if (!out.ok) {
                // Worded as a query's error (db::Query) is.
                const QSqlError& e = out.error;
                QString text = e.databaseText();
                if (!e.driverText().isEmpty() && !text.contains(e.driverText()))
                    text += QStringLiteral(" (") + e.driverText() + QLatin1Char(')');
                throw failure(e, text.trimmed());
            }
            return;
        }
    }
    for (const QString& sql : statements)
        execute(sql);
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

QStringList Connection::tableColumns(const QString& table) const
{
    const QString key = table.toUpper();
    if (m_state) {
        if (m_state->columnsOf != m_state->generation) {
            m_state->columns.clear();
            m_state->everyTableRead = false;
            m_state->columnsOf = m_state->generation;
        }
        const auto known = m_state->columns.constFind(key);
        if (known != m_state->columns.cend())
            return *known;
        // On a far server the columns of every table of the program come in
        // one round trip, at the first ask; a table made later is read alone.
        if (m_dialect.isPostgreSql() && !m_state->everyTableRead) {
            m_state->everyTableRead = true;
            read([&] {
                const Statement statement(*this);
                void* pq = pg::handleOf(database());
                if (!pq)
                    return;
                const pg::Outcome out = pg::runScript(
                    pq,
                    QStringLiteral("SELECT upper(c.relname), upper(a.attname) FROM pg_attribute a JOIN pg_class c "
                                   "ON c.oid=a.attrelid WHERE c.relkind IN ('r','p','v') AND c.relnamespace="
                                   "ANY(SELECT oid FROM pg_namespace WHERE nspname=ANY(current_schemas(false))) "
                                   "AND a.attnum>0 AND NOT a.attisdropped ORDER BY c.relname, a.attnum"));
                if (!out.ok)
                    throw failure(out.error);
                for (const auto& row : out.rows) {
                    const QString t = row.value(0).toString();
                    if (!m_state->columns.contains(t) || !m_state->columns[t].contains(row.value(1).toString()))
                        m_state->columns[t] << row.value(1).toString();
                }
            });
            const auto read = m_state->columns.constFind(key);
            if (read != m_state->columns.cend())
                return *read;
        }
    }
    QStringList columns;
    read([&] {
        columns.clear();
        const Statement statement(*this);
        const QSqlDatabase db = database();
        if (m_dialect.isPostgreSql()) {
            if (void* pq = pg::handleOf(db)) {
                // Unquoted names are kept in lower case.
                const pg::Outcome out = pg::run(
                    pq,
                    QStringLiteral("SELECT upper(attname) FROM pg_attribute WHERE attrelid=to_regclass(lower(:T)) "
                                   "AND attnum>0 AND NOT attisdropped ORDER BY attnum"),
                    {QStringLiteral("T")}, {table});
                if (!out.ok)
                    throw failure(out.error);
                for (const auto& row : out.rows)
                    columns << row.value(0).toString();
                return;
            }
        }
        QSqlRecord record = db.record(table);
        if (record.isEmpty())
            record = db.record(table.toLower());
        if (record.isEmpty() && m_dialect.isPostgreSql() && !db.isOpen())
            throw failure(db.lastError());
        for (int i = 0; i < record.count(); ++i)
            columns << record.fieldName(i).toUpper();
    });
    if (m_state && !columns.isEmpty())
        m_state->columns.insert(key, columns);
    return columns;
}

void Connection::forgetColumns(const QString& table) const
{
    if (m_state)
        m_state->columns.remove(table.toUpper());
}

void Connection::moveToThread(QThread* thread) const
{
    const QSqlDatabase db = database();
    if (db.isValid() && db.driver())
        db.driver()->moveToThread(thread);
}

bool Connection::isLost() const
{
    return m_state && m_state->lost.load();
}

int Connection::transactionDepth() const
{
    return m_state ? m_state->transactions : 0;
}

quint64 Connection::generation() const
{
    return m_state ? m_state->generation : 0;
}

void Connection::markLost() const
{
    if (m_state && !m_state->lost.exchange(true))
        qCWarning(lcConnection, "Veritabanı bağlantısı koptu (%s); bir sonraki işlemde yeniden kurulacak",
                  qUtf8Printable(m_name));
}

void Connection::setReopenObserver(ReopenObserver* observer)
{
    g_observer = observer;
    g_observerThread = observer ? QThread::currentThread() : nullptr;
}

void Connection::reopen() const
{
    if (!m_state || m_dialect.isEmbedded())
        return;
    const QString secret = m_state->server ? m_state->server->password : QString();
    const auto attempt = [&]() -> QString {
        QSqlDatabase db = database();
        if (!db.isValid())
            return QStringLiteral("Veritabanı bağlantısı yok (%1).").arg(m_name);
        db.close();
        if (db.open()) {
            // The driver's new socket gets the link options its first one had.
            if (m_dialect.isSqlServer())
                tuneKnownServerLinks();
            return {};
        }
        QString text = db.lastError().text();
        if (!secret.isEmpty())
            text.replace(secret, QStringLiteral("***"));
        if (m_dialect.isSqlServer())
            text.replace(db.databaseName(), QString()); // the ODBC string holds the password
        return text.trimmed().isEmpty() ? QStringLiteral("Sunucuya yeniden bağlanılamadı.") : text.trimmed();
    };
    qCInfo(lcConnection, "Veritabanı bağlantısı yeniden kuruluyor (%s)", qUtf8Printable(m_name));
    QString refused = attempt();
    ReopenObserver* observer = observerHere();
    if (!refused.isEmpty() && observer) {
        qCWarning(lcConnection, "Sunucuya ulaşılamıyor, yeniden deneniyor: %s", qUtf8Printable(refused));
        const auto open = opener();
        const auto probe = [open] {
            Connection c = open(uniqueProbeName());
            c.remove();
        };
        if (!observer->waitForServer(probe)) {
            markLost();
            throw DbError::reopenCancelled();
        }
        refused = attempt();
    }
    if (!refused.isEmpty()) {
        markLost();
        qCWarning(lcConnection, "Veritabanı bağlantısı yeniden kurulamadı: %s", qUtf8Printable(refused));
        throw DbError::connectionLost(refused);
    }
    m_state->late->store(false);
    m_state->lost = false;
    ++m_state->generation;
    qCInfo(lcConnection, "Veritabanı bağlantısı yeniden kuruldu (%s)", qUtf8Printable(m_name));
    if (observer)
        observer->reopened();
}

void Connection::read(const std::function<void()>& body) const
{
    try {
        body();
    } catch (const DbError& e) {
        if (!e.isConnectionLost() || e.isCancelled() || transactionDepth() > 0 || m_dialect.isEmbedded())
            throw;
        // Nothing was changed by a read: once more, on the reopened connection.
        markLost();
        body();
    }
}

void Connection::write(const std::function<void()>& body) const
{
    try {
        body();
    } catch (const DbError& e) {
        if (!e.isConnectionLost() || !e.notRun() || transactionDepth() > 0 || m_dialect.isEmbedded())
            throw;
        markLost();
        body();
    }
}

DbError Connection::failure(const QSqlError& error, const QString& text) const
{
    DbError e = DbError::fromSql(error, m_dialect.kind(), text);
    if (!m_state || m_dialect.isEmbedded())
        return e;
    if (m_state->late->exchange(false)) {
        markLost();
        return DbError::connectionLost(
            QStringLiteral("Sunucu %1 saniye içinde yanıt vermedi. %2")
                .arg(m_state->answerBoundMs / 1000)
                .arg(e.message()),
            QStringLiteral("Veritabanı sunucusu %1 saniye içinde yanıt vermedi; bağlantı kesildi. Ağ bağlantısını "
                           "denetleyip yeniden deneyin; program bağlantıyı bir sonraki işlemde yeniden kurar.")
                .arg(m_state->answerBoundMs / 1000));
    }
    // Qt's PostgreSQL driver gives no text at all for a statement on a
    // connection libpq already knows to be gone; FreeTDS may call a broken
    // link an "Unknown error", but marks the connection dead.
    if (!e.isConnectionLost() && m_dialect.isPostgreSql() && !database().isOpen())
        e = DbError::connectionLost(e.message().trimmed().isEmpty()
                                        ? QStringLiteral("PostgreSQL bağlantısı kapalı (no connection to the server)")
                                        : e.message());
    if (!e.isConnectionLost() && m_dialect.isSqlServer() && odbcConnectionDead(database()))
        e = DbError::connectionLost(e.message());
    if (e.isConnectionLost())
        markLost();
    return e;
}

Connection::Statement::Statement(const Connection& connection)
{
    const std::shared_ptr<State>& state = connection.m_state;
    if (!state || connection.m_dialect.isEmbedded())
        return;
    // libpq may know already that the link is gone.
    if (connection.m_dialect.isPostgreSql() && !state->lost && !connection.database().isOpen())
        connection.markLost();
    if (state->lost) {
        // Its transaction went with the old session: nothing more of it may be
        // sent on a new one.
        if (state->transactions > 0)
            throw DbError::connectionLost(QStringLiteral("Bağlantı açık bir işlemin ortasında koptu."));
        connection.reopen();
    }
    if (connection.m_dialect.isPostgreSql())
        m_watch = AnswerWatch::begin(connection.database(), state->answerBoundMs, state->late);
}

Connection::Statement::~Statement()
{
    AnswerWatch::end(m_watch);
}

} // namespace vt::db
