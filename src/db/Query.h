#pragma once

#include "db/Connection.h"
#include "db/RowSet.h"

#include <QHash>
#include <QPointer>
#include <QSet>

class QSqlQuery;

class QSqlRecord;

namespace vt::db {

// A statement on a connection with named parameters (":ID"). open() reads every
// row into memory (statements are always forward-only on the server side), so
// navigation, locate and record counts work the same on every driver.
//
// With an update table set, rows inserted, edited and deleted through the query
// are written to that table by ID; columns that the table lacks (sub-selects,
// joined columns) are read-only.
class Query : public RowSet {
    Q_OBJECT
public:
    explicit Query(const Connection& connection, QObject* parent = nullptr);
    Query(const Connection& connection, const QString& sql, QObject* parent = nullptr);
    ~Query() override;

    const Connection& connection() const { return m_connection; }

    void setSql(const QString& sql);
    QString sql() const { return m_sql; }
    void clearSql() { setSql(QString()); }

    // Parameters by name without the colon. Dates, date-times and times are
    // converted to the dialect's stored form.
    void setParam(const QString& name, const QVariant& value);
    QVariant param(const QString& name) const { return m_params.value(name.toUpper()); }
    QStringList paramNames() const; // in order of first appearance in the statement

    void open(); // a statement that returns rows; the first row becomes current
    int execute(); // a statement without rows; returns the number of rows affected
    void close();
    // Runs the statement again and keeps the current row (by ID where there is one).
    void refresh();

    // Writes through to `table` by its ID column.
    void setUpdateTable(const QString& table);
    QString updateTable() const { return m_updateTable; }
    bool isWritable(const QString& field) const;

    // Master/detail: parameters named after a field of `master` are filled from its
    // current row, and the query is read again, once, whenever the master's rows or
    // current row change (a master read that also makes its first row current is
    // one change). A closed master closes its detail without a statement.
    void setMaster(RowSet* master);
    RowSet* master() const { return m_master; }

    // Runs an INSERT and returns the new identity (SCOPE_IDENTITY on the server).
    static int insertReturningId(const Connection& connection, const QString& insertSql,
                                 const QHash<QString, QVariant>& params);

    // Sees the text of every statement a query sends (reads, writes, inserts), from
    // any thread; for tests that count what a window reads. One observer at a time,
    // nullptr for none.
    class StatementObserver {
    public:
        virtual ~StatementObserver() = default;
        virtual void statementSent(const QString& sql) = 0;
    };
    static void setStatementObserver(StatementObserver* observer);

    // Extracts ":NAME" placeholders outside string literals, upper-cased, in order.
    static QStringList placeholders(const QString& sql);
    // The field names of a result: a name already taken gets "_1", "_2", ...
    static QStringList fieldNamesOf(const QSqlRecord& record);

protected:
    void writeInsert(Row& row) override;
    void writeUpdate(const Row& before, Row& row) override;
    void writeDelete(const Row& row) override;
    void checkWritable(int column) const override;

private:
    void openOnce();
    int executeOnce();
    static int insertReturningIdOnce(const Connection& connection, const QString& insertSql,
                                     const QHash<QString, QVariant>& params);
    void prepareAndBind(QSqlQuery& q, const QString& sql, const QHash<QString, QVariant>& params) const;
    void masterChanged();
    void followMaster();
    static void noteStatement(const QString& sql);
    void resolveWritable();

    Connection m_connection;
    QString m_sql;
    QHash<QString, QVariant> m_params;
    QString m_updateTable;
    QSet<int> m_writable;
    int m_idColumn = -1;
    QPointer<RowSet> m_master;
    quint64 m_readForMaster = 0; // the master's changes() this query last followed
    QMetaObject::Connection m_masterCurrent;
    QMetaObject::Connection m_masterReset;
};

} // namespace vt::db
