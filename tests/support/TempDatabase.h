#pragma once

#include "business/BusinessContext.h"
#include "db/Connection.h"

#include <QTemporaryDir>

#include <memory>

namespace vt::test {

// A real database with the business schema, open on a connection of its own;
// removed with the object. The embedded database (an SQLite file in a
// temporary folder) unless the tests run on PostgreSQL (VT_TEST_BACKEND=
// postgresql): then a new database on the test program's PostgreSQL 15.
class TempDatabase {
public:
    TempDatabase();
    ~TempDatabase();

    const db::Connection& connection() const { return m_connection; }
    // The business context on connection(), as the program hands its windows
    // one: a test sets "now" on its clock (business().clock()).
    business::BusinessContext& business() const;
    bool onPostgreSql() const { return m_connection.dialect().isPostgreSql(); }
    // Where another connection (another thread or process) finds the same
    // database: the file, or the PostgreSQL server and database.
    QString path() const;
    const db::PostgreSqlServer& server() const { return m_server; }
    // Opens the database a path() names (in another process, too).
    static db::Connection open(const QString& path, const QString& connectionName);
    // Another connection to the same database, opened in the calling thread.
    db::Connection openAnother(const QString& connectionName) const;
    QString dir() const { return m_dir.path(); }

    // Runs a statement; fails the test on error.
    void exec(const QString& sql) const;
    // Runs an INSERT and returns the new ID.
    int insert(const QString& sql) const;
    // First column of the first row, null when no row.
    QVariant scalar(const QString& sql) const;

    // Small builders for fixtures; return the new ID.
    int addBranch(const QString& name, bool seeOthers = false, bool repeatOthers = false) const;
    int addUser(int branchId, const QString& name, int role, const QString& storedPassword) const;
    int addSupplier(const QString& name, const QString& method = QStringLiteral("Mail"),
                    const QString& mail = QString(), const QString& gsm = QString()) const;
    int addProduct(const QString& name, const QString& department, int supplierId = -1,
                   const QString& unit = QStringLiteral("ADET")) const;
    int addOrder(int branchId, const QString& number, const QString& dateTime,
                 const QString& savedBy = QStringLiteral("AHMET")) const;
    int addLine(int orderId, int productId, double quantity, int supplierId, bool sent = false) const;

private:
    QTemporaryDir m_dir;
    db::Connection m_connection;
    db::PostgreSqlServer m_server;
    mutable std::unique_ptr<business::BusinessContext> m_business;
};

} // namespace vt::test
