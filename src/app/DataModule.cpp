#include "app/DataModule.h"

#include "db/Logging.h"

#include "app/ConnectingScreen.h"
#include "app/Startup.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "ui/BackgroundTask.h"
#include "ui/Prompts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

#include <atomic>

namespace vt {

namespace {
std::atomic<TDm*> g_current{nullptr};

// What the worker thread found out; read by the UI thread after it has ended.
struct Probe {
    bool ok = false;
    QString address;
    bootstrap::ServerLogin login;
    QString error;
};

Probe probeServer(const bootstrap::DirectorySettings& directory, const bootstrap::SqlServerOptions& options)
{
    Probe probe;
    try {
        probe.login = bootstrap::lookupDirectory(directory);
        probe.address = bootstrap::composeAddress(probe.login);
        db::Connection c = bootstrap::openSqlServer(probe.address, probe.login, options,
                                                    bootstrap::uniqueConnectionName(QStringLiteral("probe")));
        c.remove();
        probe.ok = true;
    } catch (const db::DbError& e) {
        probe.error = e.message();
    } catch (const std::exception& e) {
        probe.error = QString::fromLocal8Bit(e.what());
    } catch (...) {
        probe.error = QStringLiteral("Bilinmeyen hata");
    }
    return probe;
}
// SQLite's findings in the lines of one quick_check; empty when it is sound. A
// file busy elsewhere is not called damaged: the check waits for the other
// writer (busy_timeout) and is skipped when it still cannot read.
QString quickCheck(const db::Connection& data, const QString& pragma)
{
    QSqlQuery q(data.database());
    q.setForwardOnly(true);
    if (!q.exec(pragma)) {
        const QSqlError e = q.lastError();
        const int code = e.nativeErrorCode().toInt() & 0xff;
        constexpr int sqliteBusy = 5, sqliteLocked = 6;
        if (code == sqliteBusy || code == sqliteLocked)
            return {};
        return e.databaseText().isEmpty() ? e.text() : e.databaseText();
    }
    QStringList problems;
    while (q.next()) {
        QString line = q.value(0).toString();
        if (line == QLatin1String("ok"))
            continue;
        // The first finding comes after "*** in database main ***" and a line break.
        if (line.startsWith(QLatin1String("***")))
            line = line.section(QLatin1Char('\n'), 1).trimmed();
        problems << (line.isEmpty() ? QStringLiteral("quick_check") : line);
    }
    return problems.join(QLatin1Char('\n'));
}
} // namespace

QString EmbeddedDamage(const db::Connection& data, const QString& file, qint64 wholeCheckBytes)
{
    if (QFileInfo(file).size() <= wholeCheckBytes)
        return quickCheck(data, QStringLiteral("PRAGMA quick_check(3)"));
    // The schema was read when the file opened; the tables read before and at
    // the login are checked with their indexes. A damaged page elsewhere is
    // reported by the statement that reads it.
    for (const char* table : {"SUBELER", "KULLANICILAR", "AYARLAR"}) {
        const QString damage = quickCheck(data, QStringLiteral("PRAGMA quick_check(%1)").arg(QLatin1String(table)));
        if (!damage.isEmpty())
            return damage;
    }
    return {};
}

namespace {
QString readOnlyText(const QString& file, bool folder)
{
    return QStringLiteral("Veritabanı dosyasına yazılamıyor:\n%1\n"
                          "%2 Dosyaya ve bulunduğu klasöre bu kullanıcının yazma izni olduğunu kontrol ediniz. "
                          "Program kapatılacak.")
        .arg(QDir::toNativeSeparators(file),
             folder ? QStringLiteral("Dosyanın bulunduğu klasör salt okunur; kayıtlar saklanamaz.")
                    : QStringLiteral("Dosya salt okunur; kayıtlar saklanamaz."));
}

QString cannotOpenText(const QString& file, const QString& detail)
{
    return QStringLiteral("Veritabanı dosyası açılamadı:\n%1\n"
                          "Dosyanın yolunu (--database) ve izinlerini kontrol ediniz. Program kapatılacak."
                          "\n\nTeknik ayrıntı: %2")
        .arg(QDir::toNativeSeparators(file), detail);
}

QString damagedText(const QString& file, const QString& detail)
{
    return QStringLiteral("Veritabanı dosyası bozuk ya da bir veritabanı dosyası değil:\n%1\n"
                          "Dosyayı yedeğinden geri yükleyiniz ya da sistem yöneticinize başvurunuz. "
                          "Program kapatılacak.\n\nTeknik ayrıntı: %2")
        .arg(QDir::toNativeSeparators(file), detail);
}

} // namespace

TDm::TDm(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("Dm"));
    TDm* none = nullptr;
    g_current.compare_exchange_strong(none, this);
}

TDm::~TDm()
{
    m_islem.reset();
    m_data.remove();
    TDm* self = this;
    g_current.compare_exchange_strong(self, nullptr);
}

TDm& Dm()
{
    TDm* dm = g_current.load();
    Q_ASSERT_X(dm, "vt::Dm", "no data module");
    return *dm;
}

TDm* currentDm()
{
    return g_current.load();
}

QString TDm::defaultDatabaseFile()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/.local/share/velmora-tedarik");
    return dir + QStringLiteral("/velmora-tedarik.sqlite");
}

QString TDm::connectionFailedText()
{
    return QStringLiteral("Bağlantı kurulamadı. Lütfen \"Cyberoam SSL Vpn Client\" programını çalıştırıp "
                          "bağlantı yaparak tekrar deneyiniz.");
}

QString TDm::connectionFailedTitle()
{
    return QStringLiteral("Bağlantı Hatası");
}

bool TDm::isConnected() const
{
    return m_islem && m_data.isOpen();
}

bool TDm::DataModuleCreate(const DataModuleOptions& options)
{
    m_lastError.clear();
    m_lastFailure = Failure::None;
    m_islem.reset();
    m_data.remove();
    const bool ok = options.settings.usesPostgreSql() ? connectPostgreSql(options.settings)
        : options.settings.hasDirectory()             ? connectServer(options.settings)
                                                      : openEmbedded(options.databaseFile.isEmpty()
                                                                         ? defaultDatabaseFile()
                                                                         : options.databaseFile);
    if (ok)
        m_islem = std::make_unique<db::Query>(m_data);
    return ok;
}

void TDm::fail(const QString& reason, Failure failure)
{
    qCWarning(lcConnection, "İş veritabanı açılamadı (%d): %s", int(failure), qUtf8Printable(reason));
    m_lastError = reason;
    m_lastFailure = failure;
    m_islem.reset();
    m_data.remove();
}

bool TDm::connectServer(const LocalSettings& settings)
{
    const bootstrap::DirectorySettings directory = bootstrap::DirectorySettings::from(settings);
    m_serverOptions = bootstrap::SqlServerOptions::from(settings);

    // Qt SQL connections cannot change threads, so the slow part (directory
    // lookup and a first connect that proves the server answers) runs on a
    // worker with connections of its own, and Data is opened here afterwards.
    Probe probe;
    {
        ConnectingScreen screen;
        screen.show();
        const bootstrap::SqlServerOptions serverOptions = m_serverOptions;
        BackgroundTask task(nullptr, BackgroundTask::Cursor::Unchanged);
        probe = task.result<Probe>([&directory, serverOptions] { return probeServer(directory, serverOptions); });

        if (probe.ok) {
            try {
                m_data = bootstrap::openSqlServer(probe.address, probe.login, m_serverOptions,
                                                  bootstrap::uniqueConnectionName(QStringLiteral("Data")));
            } catch (const db::DbError& e) {
                probe.ok = false;
                probe.error = e.message();
            }
        }
        screen.hide();
    }

    if (!probe.ok) {
        fail(probe.error, Failure::Connection);
        Prompts::instance().message(nullptr, connectionFailedText(), connectionFailedTitle(),
                                    PromptIcon::Warning, PromptButton::Ok);
        return false;
    }
    m_address = probe.address;
    m_login = probe.login;
    qCInfo(lcConnection, "İş veritabanına bağlanıldı: %s", qUtf8Printable(probe.address));
    return true;
}

bool TDm::connectPostgreSql(const LocalSettings& settings)
{
    db::PostgreSqlServer server;
    server.host = settings.serverHost();
    server.port = settings.serverPort();
    server.database = settings.serverDatabase();
    server.user = settings.serverUser();
    server.password = settings.serverPassword();
    server.connectTimeout = settings.serverConnectTimeout();
    logging::addSecret(server.password);
    qCInfo(lcConnection, "PostgreSQL sunucusuna bağlanılıyor: %s:%d, veritabanı %s, kullanıcı %s",
           qUtf8Printable(server.host), server.port, qUtf8Printable(server.database), qUtf8Printable(server.user));
    QString cause;
    {
        ConnectingScreen screen;
        screen.show();
        QCoreApplication::processEvents();
        try {
            m_data = db::Connection::openPostgreSql(server, bootstrap::uniqueConnectionName(QStringLiteral("Data")));
            if (m_data.isEmpty()) {
                qCInfo(lcConnection, "PostgreSQL veritabanı boş, tablolar oluşturuluyor");
                m_data.createSchema();
            }
        } catch (const db::DbError& e) {
            cause = e.cause();
            fail(e.message(), Failure::Connection);
        }
        screen.hide();
    }
    if (m_lastFailure != Failure::None) {
        // The box's own text stays; the cause found follows it.
        QString text = connectionFailedText();
        if (!cause.isEmpty())
            text += QStringLiteral("\n\n") + cause;
        Prompts::instance().message(nullptr, text, connectionFailedTitle(), PromptIcon::Warning, PromptButton::Ok);
        return false;
    }
    m_server = server;
    qCInfo(lcConnection, "İş veritabanına bağlanıldı: PostgreSQL %s:%d", qUtf8Printable(server.host), server.port);
    return true;
}

bool TDm::openEmbedded(const QString& file)
{
    const QFileInfo info(file);
    const QString path = info.absoluteFilePath();
    QDir().mkpath(info.absolutePath());
    // SQLite opens a file it cannot write read-only without a word, and every
    // save would fail later; the rollback journal goes beside the file.
    const QFileInfo folder(info.absolutePath());
    const bool fileReadOnly = info.exists() && info.isFile() && !info.isWritable();
    const bool folderReadOnly = folder.isDir() && !folder.isWritable();
    if (fileReadOnly || folderReadOnly) {
        fail(QStringLiteral("read-only"), Failure::ReadOnly);
        ReportStartupProblem(readOnlyText(path, !fileReadOnly));
        return false;
    }
    try {
        m_data = db::Connection::openSqlite(path, bootstrap::uniqueConnectionName(QStringLiteral("Data")));
    } catch (const db::DbError& e) {
        // Opening reads the schema, so a damaged file or another kind of file
        // may already be refused here.
        if (e.isDamaged()) {
            fail(e.message(), Failure::Damaged);
            ReportStartupProblem(damagedText(path, e.message()));
            return false;
        }
        fail(e.message(), Failure::Open);
        ReportStartupProblem(cannotOpenText(path, e.message()));
        return false;
    }
    const QString damage = EmbeddedDamage(m_data, path);
    if (!damage.isEmpty()) {
        fail(damage, Failure::Damaged);
        ReportStartupProblem(damagedText(path, damage));
        return false;
    }
    try {
        if (m_data.isEmpty()) {
            qCInfo(lcConnection, "Gömülü veritabanı boş, tablolar oluşturuluyor: %s", qUtf8Printable(path));
            m_data.createSchema();
        }
        m_sqliteFile = path;
        qCInfo(lcConnection, "Gömülü veritabanı açıldı: %s", qUtf8Printable(path));
        return true;
    } catch (const db::DbError& e) {
        fail(e.message(), Failure::Open);
        ReportStartupProblem(e.cause().isEmpty() ? cannotOpenText(path, e.message())
                                                 : e.userText() + QStringLiteral("\nProgram kapatılacak."));
        return false;
    }
}

db::Connection TDm::openConnection(const QString& connectionName) const
{
    if (m_data.dialect().isPostgreSql())
        return db::Connection::openPostgreSql(m_server, connectionName);
    if (!m_sqliteFile.isEmpty() && !m_data.dialect().isSqlServer())
        return db::Connection::openSqlite(m_sqliteFile, connectionName);
    if (m_address.isEmpty())
        throw db::DbError(QStringLiteral("Veritabanı bağlantısı yok."));
    return bootstrap::openSqlServer(m_address, m_login, m_serverOptions, connectionName);
}

} // namespace vt
