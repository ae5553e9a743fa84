#pragma once

#include "schema/SqlDialect.h"

#include <QSqlDatabase>
#include <QString>

class QSqlError;
class QThread;

#include <functional>
#include <memory>

namespace vt::db {

// How a connection to the shared PostgreSQL server is protected (libpq's
// sslmode): Disable sends everything in plain text; Require encrypts but
// checks no certificate; VerifyCa also checks that the certificate comes from
// the CA file; VerifyFull also that it names the host connected to. Unknown: a
// setting that names none of these (the connect is refused).
enum class SslMode { Disable, Require, VerifyCa, VerifyFull, Unknown };

// The settings' word for a mode ("disable", "require", "verify-ca",
// "verify-full") and back; an empty word is `fallback`, another one Unknown.
QString sslModeName(SslMode mode);
SslMode sslModeFromName(const QString& name, SslMode fallback);

// Where a shared PostgreSQL server is (the local settings' Server* keys).
struct PostgreSqlServer {
    QString host;
    int port = 5432;
    QString database;
    QString user;
    QString password; // never logged or shown
    int connectTimeout = 15; // seconds
    SslMode sslMode = SslMode::Require;
    QString sslModeText; // the setting as written, for the refusal of an Unknown mode
    QString sslRootCert; // the CA file (PEM) the server's certificate is checked against
    // The server ends a statement that runs longer, and a session that stays
    // idle inside a transaction longer (its lock goes with it); seconds, 0: none.
    int statementTimeout = 30;
    int idleTransactionTimeout = 10;
};

// libpq's options for a connection to `server` besides host, port, database,
// user and password (Qt's connect options; ';' separates them): TLS, time-outs,
// keepalives, the session settings. Raises DbError for a value that cannot be
// passed (an Unknown TLS mode, a CA file name with ';').
QString postgreSqlConnectOptions(const PostgreSqlServer& server);

// How long the program waits for a statement's answer on a connection to
// `server` before it gives the connection up as lost: the server's statement
// time-out and a margin; 0 when the statement time-out is off.
int answerBoundMs(const PostgreSqlServer& server);

// One named Qt SQL connection with its dialect. Copies share the connection;
// it belongs to the thread that opened it.
class DbError;

class Connection {
public:
    Connection() = default;
    Connection(const QString& connectionName, SqlDialect dialect);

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
    // Runs statements without parameters or rows in order, stopping at the
    // first that fails (raised); on PostgreSQL all in one round trip.
    void executeAll(const QStringList& statements) const;

    // Closes and forgets the connection.
    void remove();

    // The columns of `table` (upper case), read from the catalog once per
    // opening of the connection; empty when there is no such table.
    QStringList tableColumns(const QString& table) const;
    // Forgets what was learned of `table` (after the program changed it).
    void forgetColumns(const QString& table) const;

    // Gives the connection to `thread` (called on the thread that has it): a
    // connection kept for the workstation does a save off the UI thread, and
    // one opened off it becomes the UI thread's, instead of another connection
    // with its own round trips. Nothing else may use it meanwhile.
    void moveToThread(QThread* thread) const;

    // How long an embedded connection waits for another one's write lock.
    static int busyTimeoutMs() { return 5000; }

    // A connection to a shared server can be lost (the server restarted, the
    // link cut, a session ended by the server). The statement that finds it
    // fails as lost (DbError::isConnectionLost, a Turkish cause); the next
    // statement opens the connection again under the same name, so every copy
    // and every query on it goes on working. A read outside a transaction that
    // found it lost is run once more on the reopened connection (read());
    // a write transaction is never repeated once its body has started.
    bool isLost() const;
    // Opens a lost (or any) connection again; raises DbError. With a
    // ReopenObserver installed and called on its thread, a server that does not
    // answer at once is waited for as the observer decides.
    void reopen() const;
    // Counts the opens of this connection: statements prepared on it before a
    // reopen are gone with the old session.
    quint64 generation() const;

    // Runs a read; when it fails because the connection was lost, and no
    // transaction is open on it, the connection is reopened and the read run
    // once more.
    void read(const std::function<void()>& body) const;
    // Runs one writing statement outside a transaction; it is run once more
    // on the reopened connection only when the server said it never ran it
    // (DbError::notRun: it had ended the session first), never after a link
    // that broke with the statement on its way.
    void write(const std::function<void()>& body) const;

    // The error of a statement that failed on this connection; marks the
    // connection lost when it is (the driver says so, or the statement's
    // answer did not come within the bound).
    DbError failure(const QSqlError& error, const QString& text = QString()) const;

    // Around every statement sent on a connection (its whole answer read): a
    // lost connection is opened again first (outside a transaction; inside one
    // the statement fails as lost), and on PostgreSQL an answer that does not
    // come within answerBoundMs() ends the wait: the link is closed under the
    // statement, which then fails as lost.
    class Statement {
    public:
        explicit Statement(const Connection& connection);
        ~Statement();
        Statement(const Statement&) = delete;
        Statement& operator=(const Statement&) = delete;

    private:
        quint64 m_watch = 0;
    };

    // What the program's windows do when a lost connection is opened again:
    // installed once by the program, used on the thread it was installed on.
    class ReopenObserver {
    public:
        virtual ~ReopenObserver() = default;
        // The reopen failed: the server does not answer. `probe` tries a
        // connection of its own (on any thread; raises DbError while the server
        // does not answer). Returns true once a probe has passed, false when
        // the user gives up.
        virtual bool waitForServer(const std::function<void()>& probe) = 0;
        // The connection was opened again.
        virtual void reopened() = 0;
    };
    static void setReopenObserver(ReopenObserver* observer);

    struct State;

private:
    void inServerTransaction(const std::function<void()>& body) const;
    void takeWriteLock() const;
    bool beginWithLock() const;
    void markLost() const;
    int transactionDepth() const;

    QString m_name;
    SqlDialect m_dialect;
    // Shared by the copies: whether the connection is lost, its transactions,
    // how it is opened again.
    std::shared_ptr<State> m_state;
};

} // namespace vt::db
