/*
 * Runs SQL on a connection, holds the whole result in memory as the rows of a RowSet, and writes
 * edited rows back when an update table is set. Values are kept by upper-case name and matched to
 * the placeholders found by scanning the statement. On PostgreSQL sendDirect tries the libpq route
 * first, and where it declines, the statement goes through QSqlQuery, with OdbcTexts taking over
 * some of those. A read sets the fields, then works out the writable columns, then hands over the
 * rows. With a master set, parameters come from its current row and the query reads again when the
 * master changes.
 */
#include "db/Query.h"

#include "db/DbError.h"
#include "db/OdbcColumns.h"
#include "db/OdbcTexts.h"
#include "db/PgDirect.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <atomic>
#include <optional>

namespace vt::db {

namespace {
// Prefers the database's own words and adds the driver's in parentheses unless they are already
// there, so "X" and "Y" give "X (Y)".
QString errorText(const QSqlQuery& q)
{
    const QSqlError e = q.lastError();
    QString text = e.databaseText();
    if (text.isEmpty())
        text = e.text();
    if (!e.driverText().isEmpty() && !text.contains(e.driverText()))
        text += QStringLiteral(" (") + e.driverText() + QLatin1Char(')');
    return text.trimmed();
}

DbError queryError(const QSqlQuery& q, const Connection& connection)
{
    return connection.failure(q.lastError(), errorText(q));
}

// One observer for all queries of the process. The pointer is not owned, so the observer must stay
// alive until another, or null, has been set.
std::atomic<Query::StatementObserver*> statementObserver{nullptr};

// The same wording for an error that comes without a QSqlQuery, as from the direct route.
QString errorText(const QSqlError& e)
{
    QString text = e.databaseText();
    if (text.isEmpty())
        text = e.text();
    if (!e.driverText().isEmpty() && !text.contains(e.driverText()))
        text += QStringLiteral(" (") + e.driverText() + QLatin1Char(')');
    return text.trimmed();
}

// On PostgreSQL a statement goes in one round trip (parsed, bound and run in
// one exchange; nothing stays prepared on the server, so a reopened session
// misses nothing); nullopt where Qt's driver sends it. Called inside the
// statement's Connection::Statement; raises the connection's failure.
std::optional<pg::Outcome> sendDirect(const Connection& connection, const QString& sql,
                                      const QHash<QString, QVariant>& params)
{
    // Both ways to decline come before anything is sent, so the caller can fall back to Qt's
    // driver without running the statement twice.
    if (!connection.dialect().isPostgreSql())
        return std::nullopt;
    void* pq = pg::handleOf(connection.database());
    if (!pq)
        return std::nullopt;
    const QStringList names = Query::placeholders(sql);
    QVector<QVariant> values;
    values.reserve(names.size());
    // The order of the names is the order of the $n numbers. A name without a value gives an
    // invalid variant, which the dialect's bind receives like any other value.
    for (const QString& name : names)
        values << connection.dialect().bind(params.value(name));
    pg::Outcome out = pg::run(pq, sql, names, values);
    if (!out.ok)
        throw connection.failure(out.error, errorText(out.error));
    return out;
}

// Wraps bare names in a record so that fieldNamesOf makes duplicates unique on this route too. The
// fields carry no types.
QSqlRecord recordOf(const QStringList& fields)
{
    QSqlRecord record;
    for (const QString& name : fields)
        record.append(QSqlField(name));
    return record;
}

// Must agree with the function of the same name in PgDirect.cpp, since numbered looks up the names
// that placeholders found here.
bool isIdentifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}
} // namespace

Query::Query(const Connection& connection, QObject* parent) : RowSet(parent), m_connection(connection)
{ }

Query::Query(const Connection& connection, const QString& sql, QObject* parent)
    : RowSet(parent), m_connection(connection), m_sql(sql)
{ }

Query::~Query() = default;

// The rows of the old statement are dropped, but the parameter values stay and serve the new
// statement where names match.
void Query::setSql(const QString& sql)
{
    if (isActive())
        close();
    m_sql = sql;
}

// ":ad", "ad" and "AD" all set the same entry. It stays until it is set again, and a name the
// statement does not use does no harm.
void Query::setParam(const QString& name, const QVariant& value)
{
    QString key = name.toUpper();
    if (key.startsWith(QLatin1Char(':')))
        key.remove(0, 1);
    m_params.insert(key, value);
}

namespace {
// The parameter that carries the ID of the row written through a query.
const QString rowIdParam = QStringLiteral("VT_ROW_ID");
} // namespace

// Lists each name once, in upper case, by first appearance: "A=:x AND B=:Y AND C=:X" gives X, Y.
// Changes to this scan must be made in pg::numbered as well, or some placeholders would reach the
// server unreplaced.
QStringList Query::placeholders(const QString& sql)
{
    QStringList names;
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        // Text in quotes or square brackets is skipped, so a colon inside a literal or a bracketed
        // name is no placeholder.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[')) {
            quote = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            continue;
        }
        if (c != QLatin1Char(':'))
            continue;
        // Passes over the colons of a cast such as "x::text" and of a time such as 08:30.
        if (i > 0 && (sql[i - 1] == QLatin1Char(':') || isIdentifierChar(sql[i - 1])))
            continue;
        qsizetype j = i + 1;
        while (j < sql.size() && isIdentifierChar(sql[j]))
            ++j;
        if (j == i + 1 || sql[i + 1].isDigit())
            continue;
        const QString name = sql.mid(i + 1, j - i - 1).toUpper();
        if (!names.contains(name))
            names << name;
        i = j - 1;
    }
    return names;
}

QStringList Query::paramNames() const
{
    return placeholders(m_sql);
}

// Returns without preparing when there are no placeholders. Callers must then execute with the SQL
// text; a bare exec() is right only after a prepare, which is why they test placeholders first.
void Query::prepareAndBind(QSqlQuery& q, const QString& sql, const QHash<QString, QVariant>& params) const
{
    // Must be set before the statement runs. Rows are read once from first to last, so the driver
    // need not keep them for moving back.
    q.setForwardOnly(true);
    const QStringList names = placeholders(sql);
    if (names.isEmpty())
        return;
    if (!q.prepare(sql))
        throw queryError(q, m_connection);
    for (const QString& name : names) {
        QVariant v = params.value(name);
        q.bindValue(QLatin1Char(':') + name, m_connection.dialect().bind(v));
    }
}

// openOnce can thus run twice for one call, so it has to start afresh each time and publish its
// rows only at the end.
void Query::open()
{
    // A read that found the connection lost runs once more on the reopened one.
    m_connection.read([this] { openOnce(); });
}

void Query::openOnce()
{
    if (isActive())
        close();
    // Held until the function returns, so sending, fetching and any error all fall within the same
    // statement.
    const Connection::Statement statement(m_connection);
    if (m_master) {
        masterChanged(); // parameters from the master's current row
        // Remembers which state of the master this read used, so that followMaster does not read
        // again for it.
        m_readForMaster = m_master->changes();
    }
    if (m_connection.dialect().isPostgreSql()) {
        noteStatement(m_sql);
        if (std::optional<pg::Outcome> out = sendDirect(m_connection, m_sql, m_params)) {
            // The order matters: resolveWritable looks fields up by name and needs the new ones,
            // and the ID and writable columns must fit before the rows arrive.
            setFields(fieldNamesOf(recordOf(out->fields)));
            resolveWritable();
            setRows(std::move(out->rows));
            return;
        }
    }
    QSqlQuery q(m_connection.database());
    prepareAndBind(q, m_sql, m_params);
    // PostgreSQL was already noted before sendDirect; without this test a statement that fell back
    // to Qt's driver would be reported twice.
    if (!m_connection.dialect().isPostgreSql())
        noteStatement(m_sql);
    if (OdbcTexts::needed(q)) {
        // A search by a text beyond ASCII on SQL Server: read here.
        OdbcTexts::Outcome read = OdbcTexts::run(q, OdbcTexts::Read::Rows);
        QSqlRecord record;
        for (const QString& name : std::as_const(read.fields))
            record.append(QSqlField(name));
        setFields(fieldNamesOf(record));
        resolveWritable();
        setRows(std::move(read.rows));
        return;
    }
    const bool ok = placeholders(m_sql).isEmpty() ? q.exec(m_sql) : q.exec();
    if (!ok)
        throw queryError(q, m_connection);
    // A batch may start with row counts before its first result set.
    while (!q.isSelect()) {
        // A batch without any result set ends here and leaves a query with no fields and no rows.
        if (!q.nextResult())
            break;
    }
    const QSqlRecord record = q.record();
    const QStringList fields = fieldNamesOf(record);
    QVector<Row> rows;
    const OdbcColumns odbc(q, record);
    while (q.next()) {
        Row row(fields.size());
        for (int i = 0; i < fields.size(); ++i)
            row[i] = odbc.any() ? odbc.value(q, i) : q.value(i);
        rows.append(std::move(row));
    }
    // Rows are fetched as they come: a link lost on the way ends the loop early.
    if (q.lastError().isValid())
        throw queryError(q, m_connection);
    // Reached only after a complete fetch, so a broken read never shows part of its rows.
    setFields(fields);
    resolveWritable();
    setRows(std::move(rows));
}

int Query::execute()
{
    int affected = 0;
    // A statement the server never ran (it had ended the session) runs once
    // more on the reopened connection.
    m_connection.write([&] { affected = executeOnce(); });
    return affected;
}

// Yields only a row count; rows that the statement returns are not kept.
int Query::executeOnce()
{
    if (isActive())
        close();
    const Connection::Statement statement(m_connection);
    if (m_connection.dialect().isPostgreSql()) {
        noteStatement(m_sql);
        if (const std::optional<pg::Outcome> out = sendDirect(m_connection, m_sql, m_params))
            return out->affected;
    }
    QSqlQuery q(m_connection.database());
    prepareAndBind(q, m_sql, m_params);
    if (!m_connection.dialect().isPostgreSql())
        noteStatement(m_sql);
    if (OdbcTexts::needed(q))
        return OdbcTexts::run(q).rowsAffected;
    const bool ok = placeholders(m_sql).isEmpty() ? q.exec(m_sql) : q.exec();
    if (!ok)
        throw queryError(q, m_connection);
    // Qt gives -1 when the driver cannot tell the number.
    return q.numRowsAffected();
}

void Query::close()
{
    if (!isActive())
        return;
    clearRows(State::Inactive);
}

// Reads again and returns to the same record rather than the same position: if the current row had
// ID 17, the row with ID 17 is looked for wherever it now stands. The position is used only when
// there was no ID, and only if it still exists.
void Query::refresh()
{
    const int row = currentRow();
    QVariant id;
    if (row >= 0 && m_idColumn >= 0)
        id = valueAt(row, m_idColumn);
    // Must be matched by enableControls on both ways out, hence the catch that enables them again
    // before passing the error on.
    disableControls();
    try {
        open();
        if (!id.isNull())
            locate(QStringLiteral("ID"), id);
        else if (row >= 0 && row < recordCount())
            setCurrentRow(row);
    } catch (...) {
        enableControls();
        throw;
    }
    enableControls();
}

// May be called before or after opening, since the writable columns are worked out here and again
// at every read.
void Query::setUpdateTable(const QString& table)
{
    m_updateTable = table;
    resolveWritable();
}

void Query::resolveWritable()
{
    m_writable.clear();
    // Set even without an update table, because refresh uses it to find its row again.
    m_idColumn = fieldIndex(QStringLiteral("ID"));
    if (m_updateTable.isEmpty() || fieldCount() == 0)
        return;
    // Learned once per connection: a catalog query per statement would cost
    // a round trip each on a far server.
    const QStringList table = m_connection.tableColumns(m_updateTable);
    for (int i = 0; i < fieldCount(); ++i) {
        // The ID identifies the row in UPDATE and DELETE and is read back after an INSERT, so it
        // is never written.
        if (i == m_idColumn)
            continue;
        // Computed columns and names the table does not have stay read-only, including a duplicate
        // that fieldNamesOf renamed to something like AD_1.
        if (table.contains(fieldName(i).toUpper()))
            m_writable.insert(i);
    }
}

bool Query::isWritable(const QString& field) const
{
    return m_writable.contains(fieldIndex(field));
}

void Query::checkWritable(int column) const
{
    if (m_updateTable.isEmpty())
        return; // a plain query keeps local changes only
    if (!m_writable.contains(column))
        throw DbError(QStringLiteral("Alan salt okunur: %1").arg(fieldName(column)));
}

// Sends only columns that are writable and were assigned, so the database's defaults apply to the
// rest. Columns AD and KOD give "INSERT INTO T (AD,KOD) VALUES (:AD,:KOD)".
void Query::writeInsert(Row& row)
{
    if (m_updateTable.isEmpty())
        return;
    QStringList columns;
    QHash<QString, QVariant> params;
    for (int i = 0; i < fieldCount(); ++i) {
        if (!m_writable.contains(i) || !assigned().value(i))
            continue;
        const QString name = fieldName(i).toUpper();
        columns << name;
        params.insert(name, row[i]);
    }
    QString sql;
    if (columns.isEmpty()) {
        // With nothing assigned, an empty column list would not be valid SQL.
        sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_updateTable);
    } else {
        QStringList holders;
        for (const QString& c : columns)
            holders << QLatin1Char(':') + c;
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(m_updateTable, columns.join(QLatin1Char(',')), holders.join(QLatin1Char(',')));
    }
    if (m_idColumn < 0) {
        // A table without an ID column (AYARLAR) has no new ID to read back.
        Query plain(m_connection, sql);
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            plain.setParam(it.key(), it.value());
        plain.execute();
        return;
    }
    // The new ID goes into the row itself, so a later update or delete of it finds the record.
    row[m_idColumn] = insertReturningId(m_connection, sql, params);
}

// Writes only the columns whose value differs between the two rows, so other columns keep what the
// database holds.
void Query::writeUpdate(const Row& before, Row& row)
{
    if (m_updateTable.isEmpty())
        return;
    if (m_idColumn < 0)
        throw DbError(QStringLiteral("%1 için ID alanı yok.").arg(m_updateTable));
    QStringList sets;
    QHash<QString, QVariant> params;
    for (int i = 0; i < fieldCount(); ++i) {
        if (!m_writable.contains(i))
            continue;
        // The null flags are compared as well, so a change between null and an empty text or zero
        // is written even if sameValue takes the two for equal.
        if (sameValue(before.value(i), row.value(i)) && before.value(i).isNull() == row.value(i).isNull())
            continue;
        const QString name = fieldName(i).toUpper();
        sets << name + QStringLiteral("=:") + name;
        params.insert(name, row[i]);
    }
    // Nothing changed, so nothing is sent.
    if (sets.isEmpty())
        return;
    // The row's ID is bound like every value; no column of ours has this name.
    params.insert(rowIdParam, before.value(m_idColumn).toLongLong());
    const QString sql =
        QStringLiteral("UPDATE %1 SET %2 WHERE ID=:%3").arg(m_updateTable, sets.join(QLatin1Char(',')), rowIdParam);
    const Connection::Statement statement(m_connection);
    noteStatement(sql);
    if (sendDirect(m_connection, sql, params))
        return;
    QSqlQuery q(m_connection.database());
    // The statement always holds the ID placeholder, so it is always prepared and the bare exec()
    // below is enough.
    prepareAndBind(q, sql, params);
    if (OdbcTexts::needed(q)) {
        OdbcTexts::run(q);
        return;
    }
    if (!q.exec())
        throw queryError(q, m_connection);
}

// Finds the record by its ID alone, so the other values of the row play no part.
void Query::writeDelete(const Row& row)
{
    if (m_updateTable.isEmpty())
        return;
    if (m_idColumn < 0)
        throw DbError(QStringLiteral("%1 için ID alanı yok.").arg(m_updateTable));
    const Connection::Statement statement(m_connection);
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE ID=:%2").arg(m_updateTable, rowIdParam);
    const QHash<QString, QVariant> params{{rowIdParam, row.value(m_idColumn).toLongLong()}};
    noteStatement(sql);
    if (sendDirect(m_connection, sql, params))
        return;
    QSqlQuery q(m_connection.database());
    prepareAndBind(q, sql, params);
    if (!q.exec())
        throw queryError(q, m_connection);
}

int Query::insertReturningId(const Connection& connection, const QString& insertSql,
                             const QHash<QString, QVariant>& params)
{
    int id = -1;
    connection.write([&] { id = insertReturningIdOnce(connection, insertSql, params); });
    return id;
}

// Gets the new ID in one of three ways: a batch on SQL Server, a returning form of the INSERT
// where the dialect offers one, otherwise the driver's lastInsertId. Each throws when no ID comes
// back.
int Query::insertReturningIdOnce(const Connection& connection, const QString& insertSql,
                                 const QHash<QString, QVariant>& params)
{
    // Never opened; it only lends prepareAndBind its connection.
    Query helper(connection);
    const Connection::Statement statement(connection);
    QSqlQuery q(connection.database());
    if (connection.dialect().isSqlServer()) {
        // NOCOUNT keeps the INSERT's row count from arriving as a result of its own.
        // SCOPE_IDENTITY sees only its own scope, so it has to travel in the same batch as the
        // INSERT.
        const QString batch =
            QStringLiteral("SET NOCOUNT ON; ") + insertSql + QStringLiteral("; SELECT SCOPE_IDENTITY()");
        helper.prepareAndBind(q, batch, params);
        noteStatement(batch);
        if (OdbcTexts::needed(q)) {
            const QVariant id = OdbcTexts::run(q).firstValue;
            // SCOPE_IDENTITY is null when the scope has produced no identity value.
            if (id.isNull())
                throw DbError(QStringLiteral("Yeni kaydın numarası okunamadı."));
            return int(id.toDouble());
        }
        const bool ok = placeholders(batch).isEmpty() ? q.exec(batch) : q.exec();
        if (!ok)
            throw queryError(q, connection);
        // Passes over results without rows until the one with the ID turns up.
        do {
            if (q.isSelect() && q.next())
                return int(q.value(0).toDouble()); // may arrive as numeric/double
        } while (q.nextResult());
        throw DbError(QStringLiteral("Yeni kaydın numarası okunamadı."));
    }
    // An empty text means that the dialect has no such form, and the driver is asked further down.
    const QString returning = connection.dialect().insertReturningId(insertSql);
    if (!returning.isEmpty()) {
        noteStatement(returning);
        if (const std::optional<pg::Outcome> out = sendDirect(connection, returning, params)) {
            if (!out->rows.isEmpty() && !out->rows.first().isEmpty())
                return out->rows.first().first().toInt();
            throw DbError(QStringLiteral("Yeni kaydın numarası okunamadı."));
        }
        helper.prepareAndBind(q, returning, params);
        const bool ok = placeholders(returning).isEmpty() ? q.exec(returning) : q.exec();
        if (!ok)
            throw queryError(q, connection);
        if (q.next())
            return q.value(0).toInt();
        throw DbError(QStringLiteral("Yeni kaydın numarası okunamadı."));
    }
    helper.prepareAndBind(q, insertSql, params);
    noteStatement(insertSql);
    const bool ok = placeholders(insertSql).isEmpty() ? q.exec(insertSql) : q.exec();
    if (!ok)
        throw queryError(q, connection);
    // Must be asked of the same QSqlQuery that ran the INSERT.
    const QVariant id = q.lastInsertId();
    if (!id.isValid())
        throw DbError(QStringLiteral("Yeni kaydın numarası okunamadı."));
    return id.toInt();
}

// Drops the connections to the previous master first, so its signals no longer cause reads.
// Setting a master does not read by itself; the next change of it does.
void Query::setMaster(RowSet* master)
{
    if (m_master) {
        disconnect(m_masterCurrent);
        disconnect(m_masterReset);
    }
    m_master = master;
    if (!master)
        return;
    // A master read signals both a reset and a new current row; the detail reads once.
    m_readForMaster = master->changes();
    m_masterCurrent = connect(master, &RowSet::currentChanged, this, [this] { followMaster(); });
    m_masterReset = connect(master, &RowSet::reset, this, [this] { followMaster(); });
}

void Query::followMaster()
{
    // Returns without recording the master's count, so the change is still noticed at the next
    // signal once controls are enabled again.
    if (!m_master || m_master->controlsDisabled())
        return;
    // If a master read moves the count from 4 to 5, the first signal reads and stores 5, and the
    // second finds 5 and stops.
    if (m_master->changes() == m_readForMaster)
        return;
    // Stored before reading, so a read that fails is not repeated by the second signal of the same
    // change.
    m_readForMaster = m_master->changes();
    if (!m_master->isActive()) {
        close();
        return;
    }
    open();
}

void Query::setStatementObserver(StatementObserver* observer)
{
    statementObserver.store(observer);
}

void Query::noteStatement(const QString& sql)
{
    // Loaded once, so that the pointer tested and the pointer called are the same even if another
    // thread replaces the observer in between.
    if (StatementObserver* observer = statementObserver.load())
        observer->statementSent(sql);
}

// Placeholders that match no field of the master keep the value given by setParam, so both kinds
// can be mixed in one statement.
void Query::masterChanged()
{
    for (const QString& name : placeholders(m_sql)) {
        if (m_master->hasField(name))
            setParam(name, m_master->value(name));
    }
}

// Makes names unique without regard to case, since fields are looked up by name. Three columns
// called ID become ID, ID_1 and ID_2.
QStringList Query::fieldNamesOf(const QSqlRecord& record)
{
    QStringList fields;
    for (int i = 0; i < record.count(); ++i) {
        QString name = record.fieldName(i);
        if (fields.contains(name, Qt::CaseInsensitive)) {
            int n = 1;
            // Skips suffixes already taken: after ID and ID_1, a further "id" finds "id_1" in use
            // and becomes "id_2".
            while (fields.contains(name + QLatin1Char('_') + QString::number(n), Qt::CaseInsensitive))
                ++n;
            name += QLatin1Char('_') + QString::number(n);
        }
        fields << name;
    }
    return fields;
}

} // namespace vt::db
