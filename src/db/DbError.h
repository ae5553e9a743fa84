#pragma once

#include "schema/SqlDialect.h"

#include <QString>

#include <stdexcept>

class QSqlError;

namespace vt::db {

// A refused statement, a lost connection or a failed connect. Raised to the
// caller; the data layer never shows anything itself.
//
// message() is the technical text (the driver's own words, for support);
// cause() a short Turkish sentence that tells a user what happened and what to
// do, empty when the error is not one the program recognises.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message, const QString& cause = QString())
        : std::runtime_error(message.toStdString()), m_message(message), m_cause(cause)
    { }

    // The error of a failed statement or connect; on the embedded database the
    // known native errors get their Turkish cause.
    static DbError fromSql(const QSqlError& error, bool embedded, const QString& text = QString());
    // The error of a failed statement or connect on a database of this kind:
    // the embedded one as above, PostgreSQL by its SQLSTATE (lock and
    // serialization failures are busy, with their Turkish cause).
    // SQL Server's lock time-out and deadlock errors are busy as well.
    static DbError fromSql(const QSqlError& error, SqlDialect::Kind kind, const QString& text = QString());
    // Another workstation held a shared server's write lock longer than the
    // wait: busy, with the Turkish cause; `message` is the technical text.
    static DbError serverBusy(const QString& message);
    // The connection to a shared server was lost (restart, cut, a stalled link
    // given up, a session the server ended): the Turkish cause says so.
    static DbError connectionLost(const QString& message, const QString& cause = QString());
    // A write transaction's connection was lost: `atCommit` false, before its
    // commit was sent (nothing of it is stored); true, while its commit was on
    // the way (it may be stored: outcomeUnknown()).
    static DbError writeLost(const QString& message, bool atCommit);
    // The server could not be reached again and the user gave up waiting.
    static DbError reopenCancelled();

    QString message() const { return m_message; }
    QString cause() const { return m_cause; }
    // Whether another writer held the database for longer than the wait (or,
    // on PostgreSQL, the transaction lost a lock or serialization conflict and
    // may be run again).
    bool isBusy() const { return m_busy; }
    // Whether the embedded database file is damaged or is not a database at all.
    bool isDamaged() const { return m_damaged; }
    // Whether the connection to the server was lost (it is opened again at the next statement).
    bool isConnectionLost() const { return m_lost; }
    // Whether a write may have been stored although it failed (its commit was
    // on the way when the connection was lost): read back before repeating it.
    bool outcomeUnknown() const { return m_outcomeUnknown; }
    // Whether the server says the statement never ran: it had ended the session
    // before (a restart, a session ended for idling), so running it again on a
    // new session cannot do it twice.
    bool notRun() const { return m_notRun; }
    // Whether the user chose to stop waiting for the server: nothing to show.
    bool isCancelled() const { return m_cancelled; }

    // What an error box shows: the cause, then the technical text under it.
    QString userText() const;

private:
    QString m_message;
    QString m_cause;
    bool m_busy = false;
    bool m_damaged = false;
    bool m_lost = false;
    bool m_outcomeUnknown = false;
    bool m_cancelled = false;
    bool m_notRun = false;
};

// Whether a PostgreSQL error means the connection is gone: its SQLSTATE
// (connection exceptions, the server shutting down, a session ended by a
// time-out) or, when libpq gives none, its text.
bool isPostgreSqlConnectionLost(const QString& sqlState, const QString& text);
// Whether an ODBC (SQL Server) error text means the link to the server is gone.
bool isSqlServerConnectionLost(const QString& text);

// Whether SQL Server's native error number means a lock time-out (1222) or a
// deadlock victim (1205), worth running the transaction again for.
bool isSqlServerRetryable(int nativeCode);

// The Turkish cause of a SQL Server error from its native numbers (the
// driver may join several with ';') and the driver's text; never empty: the
// driver's texts are English, so an unknown failure gets a general cause.
QString sqlServerErrorCause(const QString& nativeCodes, const QString& text);

// The Turkish cause of a PostgreSQL error from its SQLSTATE; empty when unknown.
QString postgreSqlErrorCause(const QString& sqlState);
// Whether the SQLSTATE means a lock or serialization conflict worth running the
// transaction again for.
bool isPostgreSqlRetryable(const QString& sqlState);

// The Turkish cause of an error of the embedded (SQLite) database, from its
// native result code (primary or extended) or, when the code is unknown, from
// the library's English text. Empty for errors without a known cause.
QString embeddedErrorCause(int nativeCode, const QString& text);

// Whether the native code or text means "another connection holds the lock".
bool isEmbeddedBusy(int nativeCode, const QString& text);

// Whether the native code or text means "the file is damaged or not a database".
bool isEmbeddedDamage(int nativeCode, const QString& text);

} // namespace vt::db
