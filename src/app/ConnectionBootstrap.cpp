#include "app/ConnectionBootstrap.h"

#include "db/Logging.h"

#include "db/DbError.h"
#include "db/LocalSettings.h"
#include "db/ServerLinks.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QMutex>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <atomic>
#include <memory>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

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
    o.sslMode = settings.sqlSslMode();
    o.sslRootCert = settings.sqlSslRootCert();
    o.statementTimeout = settings.sqlStatementTimeout();
    return o;
}

QString sqlTlsName(SqlTls mode)
{
    switch (mode) {
    case SqlTls::Disable:
        return QStringLiteral("disable");
    case SqlTls::Request:
        return QStringLiteral("request");
    case SqlTls::Require:
        return QStringLiteral("require");
    case SqlTls::VerifyCa:
        return QStringLiteral("verify-ca");
    case SqlTls::VerifyFull:
        return QStringLiteral("verify-full");
    case SqlTls::Unknown:
        break;
    }
    return {};
}

SqlTls tlsModeOf(const SqlServerOptions& options)
{
    const QString name = options.sslMode.trimmed().toLower();
    if (name.isEmpty()) {
        if (!options.sslRootCert.trimmed().isEmpty())
            return SqlTls::VerifyFull;
        return options.strictEncryption ? SqlTls::Require : SqlTls::Request;
    }
    for (SqlTls mode : {SqlTls::Disable, SqlTls::Request, SqlTls::Require, SqlTls::VerifyCa, SqlTls::VerifyFull}) {
        if (name == sqlTlsName(mode))
            return mode;
    }
    return SqlTls::Unknown;
}

void checkTlsSettings(const SqlServerOptions& options)
{
    const SqlTls mode = tlsModeOf(options);
    if (mode == SqlTls::Unknown)
        throw db::DbError(QStringLiteral("SqlSslMode: %1").arg(options.sslMode),
                          QStringLiteral("Yerel ayarlardaki SqlSslMode değeri tanınmıyor (\"%1\"). disable, request, "
                                         "require, verify-ca ya da verify-full yazın.")
                              .arg(options.sslMode));
    if (mode != SqlTls::VerifyCa && mode != SqlTls::VerifyFull)
        return;
    const QString ca = options.sslRootCert.trimmed();
    if (ca.isEmpty())
        throw db::DbError(QStringLiteral("SqlSslMode=%1 without SqlSslRootCert").arg(sqlTlsName(mode)),
                          QStringLiteral("Sunucunun sertifikasını doğrulamak için (SqlSslMode=%1) yerel ayarlardaki "
                                         "SqlSslRootCert'e sunucunun sertifikasını veren CA'nın dosyasını yazın.")
                              .arg(sqlTlsName(mode)));
    QFile file(ca);
    if (!file.open(QIODevice::ReadOnly) || file.read(1).isEmpty())
        throw db::DbError(QStringLiteral("SqlSslRootCert: %1: %2").arg(ca, file.errorString()),
                          QStringLiteral("SqlSslRootCert ayarındaki CA dosyası okunamadı (%1). Dosyanın yerini ve "
                                         "okuma iznini denetleyin.")
                              .arg(ca));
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

namespace {

// The program's own freetds.conf: one section per server and TLS setting
// used in this run, in an owner-only folder removed at exit.
struct FreeTdsConf {
    QMutex mutex;
    std::unique_ptr<QTemporaryDir> dir;
    QMap<QString, QString> sections; // name, its lines
};

FreeTdsConf& freeTdsConf()
{
    static FreeTdsConf conf;
    return conf;
}

// freetds.conf takes a value up to the end of its line and reads ';' and '#'
// as the start of a comment.
QString confValue(const QString& value, const char* setting)
{
    for (const QChar c : value) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char(';') || c == QLatin1Char('#'))
            throw db::DbError(QStringLiteral("%1: %2").arg(QLatin1String(setting), value),
                              QStringLiteral("%1 değeri (%2) FreeTDS'e aktarılamayan bir karakter (; # ya da satır "
                                             "sonu) içeriyor. Değeri bu karakterler olmadan yazın.")
                                  .arg(QLatin1String(setting), value));
    }
    return value.trimmed();
}

} // namespace

QString freeTdsSection(const QString& address, const SqlServerOptions& options)
{
    const ServerAddress a = parseAddress(address);
    if (a.host.isEmpty())
        throw db::DbError(QStringLiteral("SQL Server adresi boş."));
    const SqlTls mode = tlsModeOf(options);
    QStringList lines{QStringLiteral("host = ") + confValue(a.host, "SERVER_IP")};
    if (a.port > 0)
        lines << QStringLiteral("port = %1").arg(a.port);
    else if (!a.instance.isEmpty())
        lines << QStringLiteral("instance = ") + confValue(a.instance, "SQL_INSTANCE");
    if (mode == SqlTls::VerifyCa || mode == SqlTls::VerifyFull) {
        lines << QStringLiteral("ca file = ") + confValue(options.sslRootCert, "SqlSslRootCert");
        lines << QStringLiteral("check certificate hostname = %1")
                     .arg(mode == SqlTls::VerifyFull ? QStringLiteral("yes") : QStringLiteral("no"));
    }
    const QString body = lines.join(QStringLiteral("\n\t"));
    const QString name = QStringLiteral("velmora-")
        + QString::fromLatin1(QCryptographicHash::hash(body.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
    FreeTdsConf& conf = freeTdsConf();
    const QMutexLocker lock(&conf.mutex);
    if (!conf.dir) {
        conf.dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/velmora-tedarik-tds-XXXXXX"));
        if (!conf.dir->isValid()) {
            conf.dir.reset();
            throw db::DbError(QStringLiteral("freetds.conf folder: cannot be made in %1").arg(QDir::tempPath()),
                              QStringLiteral("SQL Server bağlantı ayarları için geçici klasör oluşturulamadı (%1). "
                                             "Geçici klasörün yazılabilir olduğunu denetleyin.")
                                  .arg(QDir::tempPath()));
        }
    }
    const QString path = conf.dir->filePath(QStringLiteral("freetds.conf"));
    if (!conf.sections.contains(name)) {
        conf.sections.insert(name, body);
        QString text;
        for (auto it = conf.sections.cbegin(); it != conf.sections.cend(); ++it)
            text += QLatin1Char('[') + it.key() + QStringLiteral("]\n\t") + it.value() + QStringLiteral("\n");
        // Written beside and renamed over: a connect on another thread reads
        // the old file or the new one, never half of one.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
            conf.sections.remove(name);
            throw db::DbError(QStringLiteral("freetds.conf: %1").arg(file.errorString()),
                              QStringLiteral("SQL Server bağlantı ayarları yazılamadı (%1). Geçici klasörün "
                                             "yazılabilir olduğunu denetleyin.")
                                  .arg(path));
        }
    }
    if (qgetenv("FREETDSCONF") != QFile::encodeName(path))
        qputenv("FREETDSCONF", QFile::encodeName(path));
    return name;
}

QString connectionString(const QString& address, const ServerLogin& login, const SqlServerOptions& options)
{
    const OdbcFlavour flavour = flavourOf(options.driver);
    const SqlTls mode = tlsModeOf(options);
    const bool verifies = mode == SqlTls::VerifyCa || mode == SqlTls::VerifyFull;
    // FreeTDS takes a CA file only from freetds.conf, so a verified server is
    // named by the program's own section there.
    const QString server = flavour == OdbcFlavour::FreeTds && verifies
        ? QStringLiteral("Servername=") + quoteValue(freeTdsSection(address, options), flavour)
        : serverAttributes(address, flavour);
    QString s = QStringLiteral("DRIVER=") + quoteValue(options.driver, flavour) + QLatin1Char(';') + server
        + QLatin1Char(';') + QStringLiteral("Database=") + quoteValue(login.database, flavour) + QLatin1Char(';')
        + QStringLiteral("UID=") + quoteValue(login.user, flavour) + QLatin1Char(';') + QStringLiteral("PWD=")
        + quoteValue(login.password, flavour) + QLatin1Char(';');
    if (flavour == OdbcFlavour::FreeTds) {
        s += QStringLiteral("TDS_Version=7.4;ClientCharset=UTF-8;");
        // "require" makes FreeTDS refuse a server without encryption; "request"
        // encrypts what the server lets it (at least the login when it has a
        // certificate).
        switch (mode) {
        case SqlTls::Disable:
            s += QStringLiteral("Encryption=off;");
            break;
        case SqlTls::Request:
            s += QStringLiteral("Encryption=request;");
            break;
        default:
            s += QStringLiteral("Encryption=require;");
            break;
        }
        // FreeTDS's query time-out: a statement whose answer does not come is
        // cancelled, and the link closed when the cancel is not answered either.
        if (options.statementTimeout > 0)
            s += QStringLiteral("Timeout=%1;").arg(options.statementTimeout);
    } else if (mode == SqlTls::Disable) {
        s += QStringLiteral("Encrypt=no;");
    } else {
        s += verifies || options.strictEncryption ? QStringLiteral("Encrypt=yes;TrustServerCertificate=no;")
                                                  : QStringLiteral("Encrypt=yes;TrustServerCertificate=yes;");
    }
    return s;
}

QString connectOptions(const SqlServerOptions& options)
{
    // A misspelt option is only warned about, and then no time-out applies.
    return QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_ODBC_VERSION=SQL_OV_ODBC3").arg(options.loginTimeout);
}

namespace {

enum class PreLoginAnswer { Unknown, NoTls, Tls };

// What the server at `address` says of encryption in its pre-login answer,
// asked over a connection of its own that sends nothing else (no login, no
// secret): NoTls for ENCRYPT_NOT_SUP. Unknown when the port is not known (an
// instance looked up through SQL Browser), the server cannot be reached or
// does not answer within `timeoutMs`.
PreLoginAnswer preLoginEncryption(const QString& address, int timeoutMs)
{
#ifdef Q_OS_UNIX
    const ServerAddress a = parseAddress(address);
    if (a.port <= 0)
        return PreLoginAnswer::Unknown;
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(a.host.toUtf8().constData(), QByteArray::number(a.port).constData(), &hints, &found) != 0)
        return PreLoginAnswer::Unknown;
    PreLoginAnswer answer = PreLoginAnswer::Unknown;
    QDeadlineTimer deadline(timeoutMs);
    for (addrinfo* ai = found; ai && answer == PreLoginAnswer::Unknown && !deadline.hasExpired(); ai = ai->ai_next) {
        const int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
        if (fd < 0)
            continue;
        const auto waitFor = [&](short events) {
            pollfd p{fd, events, 0};
            return ::poll(&p, 1, int(qMax<qint64>(0, deadline.remainingTime()))) == 1 && (p.revents & events);
        };
        // PRELOGIN with VERSION and ENCRYPTION (ON), as a client opens.
        const QByteArray request = QByteArray::fromHex("1201001a00000000"
                                                       "00000b0006"
                                                       "0100110001"
                                                       "ff"
                                                       "000000000000"
                                                       "01");
        int error = 0;
        socklen_t length = sizeof(error);
        const bool connected = (::connect(fd, ai->ai_addr, ai->ai_addrlen) == 0 || errno == EINPROGRESS)
            && waitFor(POLLOUT) && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
        if (connected && ::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL) == request.size()) {
            QByteArray reply;
            char buffer[512];
            // The header's length says when the whole reply is in.
            while (waitFor(POLLIN)) {
                const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
                if (n <= 0)
                    break;
                reply.append(buffer, n);
                if (reply.size() >= 8 && reply.size() >= ((uchar(reply[2]) << 8) | uchar(reply[3])))
                    break;
            }
            // The options' table: token, offset and length (big-endian) after the header.
            for (int i = 8; i + 5 <= reply.size() && uchar(reply[i]) != 0xFF; i += 5) {
                const int offset = 8 + ((uchar(reply[i + 1]) << 8) | uchar(reply[i + 2]));
                if (uchar(reply[i]) == 1 && offset < reply.size())
                    answer = uchar(reply[offset]) == 2 ? PreLoginAnswer::NoTls : PreLoginAnswer::Tls;
            }
        }
        ::close(fd);
    }
    ::freeaddrinfo(found);
    return answer;
#else
    Q_UNUSED(address);
    Q_UNUSED(timeoutMs);
    return PreLoginAnswer::Unknown;
#endif
}

// Whether a connect with `mode` gets as far as the login (opened, or the
// login refused), without any secret: a user of its own and no password.
bool reachesLogin(const QString& address, const SqlServerOptions& options, SqlTls mode)
{
    SqlServerOptions probe = options;
    probe.sslMode = sqlTlsName(mode);
    probe.loginTimeout = qBound(1, options.loginTimeout, 15);
    ServerLogin nobody;
    nobody.user = QStringLiteral("velmora-tls-probe");
    const QString name = uniqueConnectionName(QStringLiteral("tls-probe"));
    bool reached = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
        db.setDatabaseName(connectionString(address, nobody, probe));
        db.setConnectOptions(connectOptions(probe));
        reached = db.open() || db.lastError().nativeErrorCode() == QLatin1String("18456")
            || db.lastError().text().contains(QLatin1String("Login failed"));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return reached;
}

// The Turkish cause of a connect refused in a mode that needs TLS, when TLS
// is what failed; empty otherwise (an unreachable server, a refused login).
// The driver words these failures all alike, so the server's pre-login answer
// and connects over TLS without credentials find which step failed.
QString tlsFailureCause(const QString& address, const SqlServerOptions& options, const QSqlError& error)
{
    const SqlTls mode = tlsModeOf(options);
    if (mode != SqlTls::Require && mode != SqlTls::VerifyCa && mode != SqlTls::VerifyFull)
        return {};
    if (error.nativeErrorCode() == QLatin1String("18456") || error.text().contains(QLatin1String("Login failed")))
        return {};
    const QString failedTls = QStringLiteral("SQL Server ile şifreli (TLS) bağlantı kurulamadı. Sunucunun TLS "
                                             "ayarlarını sistem yöneticinize denetletin.");
    // Only the pre-login is asked first: nothing of a login may travel in the clear.
    switch (preLoginEncryption(address, qBound(1, options.loginTimeout, 15) * 1000)) {
    case PreLoginAnswer::NoTls:
        return QStringLiteral("SQL Server şifreli (TLS) bağlantı sunmuyor; şifresiz bağlantı kurulmadı. Sistem "
                              "yöneticinize sunucuya bir sertifika kurdurup şifrelemeyi açtırın.");
    case PreLoginAnswer::Unknown:
        // Unreachable, or its port unknown: a TLS connect tells whether it answers at all.
        if (!reachesLogin(address, options, SqlTls::Require))
            return {};
        break;
    case PreLoginAnswer::Tls:
        if (!reachesLogin(address, options, SqlTls::Require))
            return failedTls;
        break;
    }
    if (mode == SqlTls::Require)
        return failedTls;
    if (mode == SqlTls::VerifyFull && reachesLogin(address, options, SqlTls::VerifyCa))
        return QStringLiteral("Sunucunun sertifikası bağlanılan ada (SERVER_IP: %1) ait değil; bağlantı kurulmadı. "
                              "Bağlantı dizinindeki SERVER_IP'ye sertifikadaki sunucu adını yazdırın ya da sistem "
                              "yöneticinize başvurun.")
            .arg(parseAddress(address).host);
    return QStringLiteral("Sunucunun sertifikası güvenilir bir sertifika yetkilisinden gelmiyor (SqlSslRootCert "
                          "dosyasındaki CA onu vermemiş); bağlantı kurulmadı. CA dosyasını ve sunucunun "
                          "sertifikasını sistem yöneticinize denetletin.");
}

} // namespace

db::Connection openSqlServer(const QString& address, const ServerLogin& login, const SqlServerOptions& options,
                             const QString& connectionName)
{
    // Built first: a refused value must not leave a half-made connection behind.
    logging::addSecret(login.password);
    checkTlsSettings(options);
    const QString connection = connectionString(address, login, options);
    qCInfo(lcConnection, "SQL Server'a bağlanılıyor: %s, veritabanı %s, kullanıcı %s, sürücü %s, TLS %s",
           qUtf8Printable(address), qUtf8Printable(login.database), qUtf8Printable(login.user),
           qUtf8Printable(options.driver), qUtf8Printable(sqlTlsName(tlsModeOf(options))));
    bool failed = false;
    QString failure;
    QSqlError error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), connectionName);
        // User and password stay inside the connection string: Qt's own UID/PWD
        // appending passes them unquoted.
        db.setDatabaseName(connection);
        db.setConnectOptions(connectOptions(options));
        if (!db.open()) {
            failed = true;
            error = db.lastError();
            failure = errorText(error, login.password);
        }
    }
    if (failed) {
        QSqlDatabase::removeDatabase(connectionName);
        qCWarning(lcConnection, "SQL Server bağlantısı kurulamadı (%s): %s", qUtf8Printable(address),
                  qUtf8Printable(failure));
        const QString cause =
            flavourOf(options.driver) == OdbcFlavour::FreeTds ? tlsFailureCause(address, options, error) : QString();
        if (!cause.isEmpty())
            qCWarning(lcConnection, "SQL Server TLS: %s", qUtf8Printable(cause));
        throw db::DbError(failure.isEmpty() ? QStringLiteral("SQL Server bağlantısı kurulamadı.") : failure, cause);
    }
    // Keepalives and a bound on data the link will not take, as libpq's on a
    // PostgreSQL link (the driver sets no bound of its own).
    db::LinkTuning tuning;
    tuning.userTimeoutMs = options.statementTimeout > 0 ? (options.statementTimeout + 5) * 1000 : 60000;
    const int tuned = db::tuneServerLinks(quint16(parseAddress(address).port), tuning);
    qCInfo(lcConnection, "SQL Server bağlantısı kuruldu: %s (TCP keepalive %d bağlantıda)", qUtf8Printable(address),
           tuned);
    return db::Connection(connectionName, SqlDialect(SqlDialect::SqlServer));
}

} // namespace vt::bootstrap
