/*
 * Gives each test a database of its own with the schema in place: a SQLite file in a temporary
 * folder, or a database on a shared PostgreSQL server. m_server.database is filled only in the
 * second case, and the destructor, path() and openAnother() tell the two apart by it. Fixture
 * statements are written for SQLite; exec() translates the few forms that differ, and the add
 * methods build their statements on insert(), which returns the new row's ID. A failing statement
 * is recorded as a test failure without throwing, so the test goes on.
 */
#include "TempDatabase.h"

#include "PostgresServer.h"
#include "db/DbError.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <atomic>

namespace vt::test {

namespace {
// Makes an SQL literal, quotes included, by doubling inner quotes: Chef's becomes 'Chef''s'.
// Callers must not add quotes around it.
QString sqlText(const QString& s)
{
    QString q = s;
    q.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}
} // namespace

TempDatabase::TempDatabase()
{
    // Numbers the connections test-db-1, test-db-2 and so on, because Qt keeps connections by name
    // and two live ones must not share it.
    static std::atomic<int> counter{0};
    const QString name = QStringLiteral("test-db-%1").arg(++counter);
    if (testsOnPostgreSql()) {
        QString error;
        PostgresServer* server = PostgresServer::shared(&error);
        if (!server) {
            // Recording the failure does not end the constructor, and GoogleTest's fatal
            // assertions cannot be used in one, so the throw does that.
            ADD_FAILURE() << "no PostgreSQL for the tests: " << error.toStdString();
            throw std::runtime_error("no PostgreSQL");
        }
        m_server = server->createDatabase();
        m_connection = db::Connection::openPostgreSql(m_server, name);
    } else {
        m_connection = db::Connection::openSqlite(path(), name);
    }
    m_connection.createSchema();
}

// The order matters: the business context was made from the connection and goes first, and the
// connection is closed before the database is dropped, since PostgreSQL refuses a plain drop while
// a session is open.
TempDatabase::~TempDatabase()
{
    m_business.reset();
    m_connection.remove();
    if (!m_server.database.isEmpty()) {
        if (PostgresServer* server = PostgresServer::shared())
            server->dropDatabase(m_server.database);
    }
}

business::BusinessContext& TempDatabase::business() const
{
    // Built on first use, so tests that never ask for it do without; later calls return the same
    // object.
    if (!m_business)
        m_business = std::make_unique<business::BusinessContext>(m_connection);
    return *m_business;
}

db::Connection TempDatabase::openAnother(const QString& connectionName) const
{
    if (!m_server.database.isEmpty())
        return db::Connection::openPostgreSql(m_server, connectionName);
    return db::Connection::openSqlite(path(), connectionName);
}

// On PostgreSQL this is no file but a text that open() takes apart again, in the form
// postgresql:host:port:database:user:password:sslmode. The order must match the indexes used
// there, and the fields themselves must be free of colons.
QString TempDatabase::path() const
{
    if (!m_server.database.isEmpty())
        return QStringLiteral("postgresql:%1:%2:%3:%4:%5:%6")
            .arg(m_server.host)
            .arg(m_server.port)
            .arg(m_server.database, m_server.user, m_server.password, db::sslModeName(m_server.sslMode));
    return m_dir.filePath(QStringLiteral("business.sqlite"));
}

db::Connection TempDatabase::open(const QString& path, const QString& connectionName)
{
    if (path.startsWith(QLatin1String("postgresql:"))) {
        // Part 0 is the "postgresql" prefix, so the fields start at 1.
        const QStringList parts = path.split(QLatin1Char(':'));
        db::PostgreSqlServer server;
        server.host = parts.value(1);
        server.port = parts.value(2).toInt();
        server.database = parts.value(3);
        server.user = parts.value(4);
        server.password = parts.value(5);
        server.sslMode = db::sslModeFromName(parts.value(6), db::SslMode::Require);
        return db::Connection::openPostgreSql(server, connectionName);
    }
    return db::Connection::openSqlite(path, connectionName);
}

namespace {

// The fixtures' statements are written for the embedded database; on
// PostgreSQL the few SQLite-only forms they use are put in its terms: a
// refusing trigger ("CREATE TRIGGER N BEFORE INSERT|UPDATE [OF columns]|DELETE ON T
// [WHEN cond] BEGIN SELECT RAISE(ABORT, 'text'); END"), its DROP, and char(n).
QStringList forPostgreSql(const QString& sql)
{
    // PostgreSQL wants the table in DROP TRIGGER, while the SQLite form does not name it. The
    // table is therefore remembered at creation, under the lower-case trigger name, and a DROP has
    // to follow its CREATE in the same process.
    static QHash<QString, QString> triggerTables;
    // Captures the name (1), event (2), table (3), optional condition (4) and message (5). The
    // words before BEGIN must be separated by single spaces; a trigger laid out otherwise is not
    // recognised and not rewritten.
    static const QRegularExpression trigger(
        QStringLiteral("^CREATE TRIGGER (\\w+) BEFORE (INSERT|UPDATE(?: OF [\\w, ]+)?|DELETE) ON (\\w+)(?: WHEN (.+))? "
                       "BEGIN SELECT RAISE\\(ABORT,\\s*'([^']*)'\\);\\s*END$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression drop(QStringLiteral("^DROP TRIGGER (\\w+)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch t = trigger.match(sql.trimmed());
    if (t.hasMatch()) {
        const QString name = t.captured(1), when = t.captured(2), table = t.captured(3);
        triggerTables.insert(name.toLower(), table);
        // A PostgreSQL trigger calls a function, so one statement becomes two, the function first:
        // trigger NO_DEL gets the function NO_DEL_F. The function needs no RETURN because the
        // exception leaves it before its end. The condition is put in the parentheses that
        // PostgreSQL requires.
        return {QStringLiteral("CREATE FUNCTION %1_F() RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN "
                               "RAISE EXCEPTION '%2'; END $f$")
                    .arg(name, t.captured(5)),
                QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW %4EXECUTE FUNCTION %1_F()")
                    .arg(name, when, table,
                         t.captured(4).isEmpty() ? QString() : QStringLiteral("WHEN (%1) ").arg(t.captured(4)))};
    }
    const QRegularExpressionMatch d = drop.match(sql.trimmed());
    if (d.hasMatch())
        return {
            // After NO_DEL was created on SIPARIS, "DROP TRIGGER no_del" becomes "DROP TRIGGER
            // no_del ON SIPARIS".
            QStringLiteral("DROP TRIGGER %1 ON %2").arg(d.captured(1), triggerTables.value(d.captured(1).toLower()))};
    QString out = sql;
    // char(10) becomes chr(10). The word boundary keeps varchar(10) from being changed.
    out.replace(QRegularExpression(QStringLiteral("\\bchar\\((\\d+)\\)"), QRegularExpression::CaseInsensitiveOption),
                QStringLiteral("chr(\\1)"));
    return {out};
}

} // namespace

void TempDatabase::exec(const QString& sql) const
{
    if (onPostgreSql()) {
        for (const QString& statement : forPostgreSql(sql)) {
            QSqlQuery q(m_connection.database());
            if (!q.exec(statement))
                ADD_FAILURE() << "fixture statement failed: " << statement.toStdString() << ": "
                              << q.lastError().text().toStdString();
        }
        return;
    }
    QSqlQuery q(m_connection.database());
    if (!q.exec(sql))
        ADD_FAILURE() << "fixture statement failed: " << sql.toStdString() << ": "
                      << q.lastError().text().toStdString();
}

int TempDatabase::insert(const QString& sql) const
{
    QSqlQuery q(m_connection.database());
    // On PostgreSQL the new ID comes back as a result row through RETURNING. SQLite, and any
    // statement that mentions AYARLAR, goes through lastInsertId() instead.
    const bool returning = onPostgreSql() && !sql.contains(QLatin1String("AYARLAR"), Qt::CaseInsensitive);
    if (!q.exec(returning ? sql + QStringLiteral(" RETURNING ID") : sql)) {
        ADD_FAILURE() << "fixture insert failed: " << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return -1;
    }
    if (returning)
        return q.next() ? q.value(0).toInt() : -1;
    return q.lastInsertId().toInt();
}

// An invalid QVariant comes back both when the query fails and when it finds no row; only the
// first is recorded as a test failure.
QVariant TempDatabase::scalar(const QString& sql) const
{
    QSqlQuery q(m_connection.database());
    if (!q.exec(sql)) {
        ADD_FAILURE() << "fixture query failed: " << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return {};
    }
    if (!q.next())
        return {};
    const QVariant v = q.value(0);
    // Dates and times read back as the embedded database keeps them (text).
    if (onPostgreSql() && !v.isNull()) {
        // Lets one expected text serve both engines: a time of half past nine reads as "09:30:00".
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().toString(SqlDialect::sqliteDateTimeFormat());
        if (v.typeId() == QMetaType::QTime)
            return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    }
    return v;
}

int TempDatabase::addBranch(const QString& name, bool seeOthers, bool repeatOthers) const
{
    return insert(QStringLiteral("INSERT INTO SUBELER (SUBE,PASSW,BASKAGOR,BASKATEKRAR) VALUES (%1,'',%2,%3)")
                      .arg(sqlText(name))
                      .arg(seeOthers ? 1 : 0)
                      .arg(repeatOthers ? 1 : 0));
}

int TempDatabase::addUser(int branchId, const QString& name, int role, const QString& storedPassword) const
{
    return insert(QStringLiteral("INSERT INTO KULLANICILAR (ADI,SUBEID,YETKI,PASSW) VALUES (%1,%2,%3,%4)")
                      .arg(sqlText(name))
                      .arg(branchId)
                      .arg(role)
                      .arg(sqlText(storedPassword)));
}

int TempDatabase::addSupplier(const QString& name, const QString& method, const QString& mail, const QString& gsm) const
{
    // All four texts go in with one arg() call, which fills the markers in a single pass, so a
    // value that itself contains "%2" stays as it is.
    return insert(QStringLiteral("INSERT INTO TEDARIKCI (UNVAN,MAIL,MAIL2,GSM,ADRES,YONTEM) VALUES (%1,%2,'',%3,'',%4)")
                      .arg(sqlText(name), sqlText(mail), sqlText(gsm), sqlText(method)));
}

int TempDatabase::addProduct(const QString& name, const QString& department, int supplierId, const QString& unit) const
{
    return insert(QStringLiteral("INSERT INTO URUNLER (ADI,BIRIM,TED_ID,DEPARTMAN) VALUES (%1,%2,%3,%4)")
                      .arg(sqlText(name), sqlText(unit))
                      .arg(supplierId)
                      .arg(sqlText(department)));
}

int TempDatabase::addOrder(int branchId, const QString& number, const QString& dateTime, const QString& savedBy) const
{
    // dateTime goes into TARIH as given, so it must already be in the form the database reads. The
    // order starts with no repeats and ISLENDI at 0.
    return insert(QStringLiteral("INSERT INTO SIPARIS (SUBEID,TARIH,TEKRARSAYI,NOTLAR,ISLENDI,SIPARISNO,KAYDEDEN) "
                                 "VALUES (%1,%2,0,'',0,%3,%4)")
                      .arg(branchId)
                      .arg(sqlText(dateTime), sqlText(number), sqlText(savedBy)));
}

int TempDatabase::addLine(int orderId, int productId, double quantity, int supplierId, bool sent) const
{
    // 17 significant digits bring a double back unchanged, where the default of 6 would turn
    // 1.2345678 into 1.23457. QString::number() writes a decimal point whatever the locale, as SQL
    // needs.
    return insert(QStringLiteral("INSERT INTO SIPHAR (SIPARISID,URUNID,MIKTAR,TED_ID,DURUM) VALUES (%1,%2,%3,%4,%5)")
                      .arg(orderId)
                      .arg(productId)
                      .arg(QString::number(quantity, 'g', 17))
                      .arg(supplierId)
                      .arg(sent ? 1 : 0));
}

} // namespace vt::test
