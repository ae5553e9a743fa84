#include "app/ConnectionBootstrap.h"

#include "db/Logging.h"

#include "db/DbError.h"
#include "db/LocalSettings.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <atomic>

namespace vt::bootstrap {

namespace {

// Driver and server texts can echo what they were given; a password must never
// travel on in an error text.
QString withoutSecret(QString text, const QString& secret)
{
    if (!secret.isEmpty())
        text.replace(secret, QStringLiteral("***"));
    return text.trimmed();
}

QString errorText(const QSqlError& error, const QString& secret)
{
    QString text = error.databaseText();
    if (!error.driverText().isEmpty() && !text.contains(error.driverText()))
        text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + error.driverText();
    return withoutSecret(text, secret);
}

QString textField(const QSqlQuery& q, const QSqlRecord& record, const char* name)
{
    const int i = record.indexOf(QLatin1String(name));
    return i < 0 ? QString() : q.value(i).toString();
}

int intField(const QSqlQuery& q, const QSqlRecord& record, const char* name)
{
    const int i = record.indexOf(QLatin1String(name));
    return i < 0 ? 0 : q.value(i).toInt();
}

} // namespace

DirectorySettings DirectorySettings::from(const LocalSettings& settings)
{
    DirectorySettings d;
    d.host = settings.directoryHost();
    d.port = settings.directoryPort();
    d.database = settings.directoryDatabase();
    d.user = settings.directoryUser();
    d.password = settings.directoryPassword();
    d.customerKey = settings.directoryCustomerKey();
    d.timeout = settings.sqlLoginTimeout();
    return d;
}

SqlServerOptions SqlServerOptions::from(const LocalSettings& settings)
{
    SqlServerOptions o;
    o.driver = settings.odbcDriver();
    o.loginTimeout = settings.sqlLoginTimeout();
    o.strictEncryption = settings.sqlStrictEncryption();
    return o;
}

QString uniqueConnectionName(const QString& prefix)
{
    static std::atomic<int> counter{0};
    return prefix + QLatin1Char('-') + QString::number(++counter);
}

ServerLogin lookupDirectory(const DirectorySettings& directory)
{
    const QString name = uniqueConnectionName(QStringLiteral("directory"));
    logging::addSecret(directory.password);
    qCInfo(lcConnection, "Bağlantı dizini okunuyor: %s:%d, veritabanı %s, kullanıcı %s, müşteri anahtarı %s",
           qUtf8Printable(directory.host), directory.port, qUtf8Printable(directory.database),
           qUtf8Printable(directory.user), qUtf8Printable(directory.customerKey));
    ServerLogin login;
    bool failed = false;
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
        db.setHostName(directory.host);
        db.setPort(directory.port);
        db.setDatabaseName(directory.database);
        db.setUserName(directory.user);
        db.setPassword(directory.password);
        const int timeout = directory.timeout > 0 ? directory.timeout : 600;
        db.setConnectOptions(
            QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1;MYSQL_OPT_READ_TIMEOUT=%1;MYSQL_OPT_WRITE_TIMEOUT=%1")
                .arg(timeout));
        if (!db.open()) {
            failed = true;
            failure = errorText(db.lastError(), directory.password);
        } else {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            if (!q.prepare(QStringLiteral("SELECT * FROM b2b_connections WHERE Customer = :CUSTOMER"))) {
                failed = true;
                failure = errorText(q.lastError(), directory.password);
            } else {
                q.bindValue(QStringLiteral(":CUSTOMER"), directory.customerKey);
                if (!q.exec()) {
                    failed = true;
                    failure = errorText(q.lastError(), directory.password);
                } else if (q.next()) {
                    const QSqlRecord record = q.record();
                    login.serverIp = textField(q, record, "SERVER_IP");
                    login.instance = textField(q, record, "SQL_INSTANCE");
                    login.port = intField(q, record, "SQL_PORT");
                    login.user = textField(q, record, "SQL_USER");
                    login.password = textField(q, record, "SQL_PASSWORD");
                    login.database = textField(q, record, "SQL_DATA");
                }
            }
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    logging::addSecret(login.password);
    if (failed) {
        qCWarning(lcConnection, "Bağlantı dizini okunamadı: %s", qUtf8Printable(failure));
        throw db::DbError(failure.isEmpty() ? QStringLiteral("Bağlantı dizini okunamadı.") : failure);
    }
    if (login.serverIp.isEmpty())
        qCWarning(lcConnection, "Bağlantı dizininde müşteri anahtarı %s için satır yok",
                  qUtf8Printable(directory.customerKey));
    else
        qCInfo(lcConnection, "Bağlantı dizini: sunucu %s, örnek %s, port %d, veritabanı %s, kullanıcı %s",
               qUtf8Printable(login.serverIp), qUtf8Printable(login.instance), login.port,
               qUtf8Printable(login.database), qUtf8Printable(login.user));
    return login;
}

QString composeAddress(const ServerLogin& login)
{
    return login.serverIp + QLatin1Char('\\') + login.instance + QLatin1Char(',') + QString::number(login.port);
}

ServerAddress parseAddress(const QString& address)
{
    ServerAddress a;
    QString rest = address;
    const qsizetype comma = rest.lastIndexOf(QLatin1Char(','));
    if (comma >= 0) {
        bool ok = false;
        const int port = rest.mid(comma + 1).trimmed().toInt(&ok);
        a.port = ok && port > 0 ? port : 0;
        rest.truncate(comma);
    }
    const qsizetype slash = rest.indexOf(QLatin1Char('\\'));
    if (slash >= 0) {
        a.instance = rest.mid(slash + 1).trimmed();
        rest.truncate(slash);
    }
    a.host = rest.trimmed();
    return a;
}

OdbcFlavour flavourOf(const QString& driverName)
{
    if (driverName.contains(QLatin1String("tds"), Qt::CaseInsensitive))
        return OdbcFlavour::FreeTds;
    if (driverName.contains(QLatin1String("SQL Server"), Qt::CaseInsensitive))
        return OdbcFlavour::Microsoft;
    return OdbcFlavour::FreeTds;
}

QString quoteValue(const QString& value, OdbcFlavour flavour)
{
    if (flavour == OdbcFlavour::Microsoft) {
        QString v = value;
        v.replace(QLatin1Char('}'), QStringLiteral("}}"));
        return QLatin1Char('{') + v + QLatin1Char('}');
    }
    // FreeTDS ends a braced value at the first "};" and keeps every other
    // character as it is (a doubled '}' stays doubled), so "};" inside a value
    // cannot be passed; refusing it keeps the rest of the string from being
    // read as further attributes.
    if (value.contains(QLatin1String("};")))
        throw db::DbError(QStringLiteral("Bağlantı bilgisi ODBC sürücüsüne aktarılamayan \"};\" içeriyor."));
    return QLatin1Char('{') + value + QLatin1Char('}');
}

QString serverAttributes(const QString& address, OdbcFlavour flavour)
{
    const ServerAddress a = parseAddress(address);
    // An empty host would let the driver fall back to a default server.
    if (a.host.isEmpty())
        throw db::DbError(QStringLiteral("SQL Server adresi boş."));
    if (flavour == OdbcFlavour::Microsoft) {
        if (a.port > 0)
            return QStringLiteral("Server=")
                + quoteValue(QStringLiteral("tcp:") + a.host + QLatin1Char(',') + QString::number(a.port), flavour);
        if (!a.instance.isEmpty())
            return QStringLiteral("Server=") + quoteValue(a.host + QLatin1Char('\\') + a.instance, flavour);
        return QStringLiteral("Server=") + quoteValue(QStringLiteral("tcp:") + a.host, flavour);
    }
    // FreeTDS reads everything after '\' as an instance and asks SQL Browser for
    // its port, even when a port follows; a known port goes in its own attribute.
    if (a.port > 0)
        return QStringLiteral("Server=") + quoteValue(a.host, flavour) + QStringLiteral(";Port=")
            + QString::number(a.port);
    if (!a.instance.isEmpty())
        return QStringLiteral("Server=") + quoteValue(a.host + QLatin1Char('\\') + a.instance, flavour);
    return QStringLiteral("Server=") + quoteValue(a.host, flavour);
}

QString connectionString(const QString& address, const ServerLogin& login, const SqlServerOptions& options)
{
    const OdbcFlavour flavour = flavourOf(options.driver);
    QString s = QStringLiteral("DRIVER=") + quoteValue(options.driver, flavour) + QLatin1Char(';')
        + serverAttributes(address, flavour) + QLatin1Char(';') + QStringLiteral("Database=")
        + quoteValue(login.database, flavour) + QLatin1Char(';') + QStringLiteral("UID=")
        + quoteValue(login.user, flavour) + QLatin1Char(';') + QStringLiteral("PWD=")
        + quoteValue(login.password, flavour) + QLatin1Char(';');
    if (flavour == OdbcFlavour::FreeTds) {
        s += QStringLiteral("TDS_Version=7.4;ClientCharset=UTF-8;");
        // "require" makes FreeTDS refuse a server without encryption; it checks
        // the certificate when freetds.conf names a "ca file".
        s += options.strictEncryption ? QStringLiteral("Encryption=require;") : QStringLiteral("Encryption=request;");
    } else {
        s += options.strictEncryption ? QStringLiteral("Encrypt=yes;TrustServerCertificate=no;")
                                      : QStringLiteral("Encrypt=yes;TrustServerCertificate=yes;");
    }
    return s;
}

QString connectOptions(const SqlServerOptions& options)
{
    // A misspelt option is only warned about, and then no time-out applies.
    return QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_ODBC_VERSION=SQL_OV_ODBC3").arg(options.loginTimeout);
}

db::Connection openSqlServer(const QString& address, const ServerLogin& login, const SqlServerOptions& options,
                             const QString& connectionName)
{
    // Built first: a refused value must not leave a half-made connection behind.
    logging::addSecret(login.password);
    const QString connection = connectionString(address, login, options);
    qCInfo(lcConnection, "SQL Server'a bağlanılıyor: %s, veritabanı %s, kullanıcı %s, sürücü %s",
           qUtf8Printable(address), qUtf8Printable(login.database), qUtf8Printable(login.user),
           qUtf8Printable(options.driver));
    bool failed = false;
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), connectionName);
        // User and password stay inside the connection string: Qt's own UID/PWD
        // appending passes them unquoted.
        db.setDatabaseName(connection);
        db.setConnectOptions(connectOptions(options));
        if (!db.open()) {
            failed = true;
            failure = errorText(db.lastError(), login.password);
        }
    }
    if (failed) {
        QSqlDatabase::removeDatabase(connectionName);
        qCWarning(lcConnection, "SQL Server bağlantısı kurulamadı (%s): %s", qUtf8Printable(address),
                  qUtf8Printable(failure));
        throw db::DbError(failure.isEmpty() ? QStringLiteral("SQL Server bağlantısı kurulamadı.") : failure);
    }
    qCInfo(lcConnection, "SQL Server bağlantısı kuruldu: %s", qUtf8Printable(address));
    return db::Connection(connectionName, SqlDialect(SqlDialect::SqlServer));
}

} // namespace vt::bootstrap
