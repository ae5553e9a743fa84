#include "app/DataModule.h"

#include "db/Logging.h"

#include "app/BusinessDatabase.h"
#include "app/ConnectingScreen.h"
#include "app/FirstRun.h"
#include "app/Startup.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "orders/OrderSaving.h"
#include "orders/OrphanOrders.h"
#include "ui/BackgroundTask.h"
#include "ui/Prompts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>

#include <atomic>
#include <utility>

namespace vt {

namespace {
std::atomic<TDm*> g_current{nullptr};

// The save key column on an embedded database just opened (the shared
// servers get it at the first save: their start costs no round trip for it).
void addSaveKey(const db::Connection& c)
{
    try {
        orders::EnsureSaveKeyColumn(c);
    } catch (const db::DbError& e) {
        // Orders are saved without the key then: a save repeated after a lost
        // answer is not recognised, but saving goes on.
        qCWarning(lcConnection, "SIPARIS.KAYITANAHTARI eklenemedi: %s", qUtf8Printable(e.message()));
    }
}

// The tables on an empty database; whether it has no user yet. The count of
// users tells both in one round trip: it fails only where the tables are missing.
bool prepareDatabase(const db::Connection& c)
{
    try {
        return HasNoUsers(c);
    } catch (const db::DbError&) {
        if (!c.isEmpty())
            throw;
    }
    qCInfo(lcConnection, "Veritabanı boş, tablolar oluşturuluyor");
    c.createSchema();
    return true;
}

// What the worker thread found out; read by the UI thread after it has ended.
// The connection is opened on the worker (a far server takes seconds) and
// handed to the UI thread, which goes on with it: one connection for the
// start, not a probe and then another.
struct Probe {
    bool ok = false;
    QString address;
    bootstrap::ServerLogin login;
    db::Connection connection;
    std::optional<bool> noUsers;
    QString error;
    QString cause;
};

Probe openServer(const bootstrap::DirectorySettings& directory, const bootstrap::SqlServerOptions& options, QThread* ui)
{
    Probe probe;
    try {
        probe.login = bootstrap::lookupDirectory(directory);
        probe.address = bootstrap::composeAddress(probe.login);
        probe.connection = bootstrap::openSqlServer(probe.address, probe.login, options,
                                                    bootstrap::uniqueConnectionName(QStringLiteral("Data")));
        probe.connection.moveToThread(ui);
        probe.ok = true;
    } catch (const db::DbError& e) {
        probe.error = e.message();
        probe.cause = e.cause();
    } catch (const std::exception& e) {
        probe.error = QString::fromLocal8Bit(e.what());
    } catch (...) {
        probe.error = QStringLiteral("Bilinmeyen hata");
    }
    if (!probe.ok)
        probe.connection.remove();
    return probe;
}

Probe openPostgreSqlServer(const db::PostgreSqlServer& server, QThread* ui)
{
    Probe probe;
    try {
        probe.connection =
            db::Connection::openPostgreSql(server, bootstrap::uniqueConnectionName(QStringLiteral("Data")));
        probe.noUsers = prepareDatabase(probe.connection);
        probe.connection.moveToThread(ui);
        probe.ok = true;
    } catch (const db::DbError& e) {
        probe.error = e.message();
        probe.cause = e.cause();
    } catch (const std::exception& e) {
        probe.error = QString::fromLocal8Bit(e.what());
    }
    if (!probe.ok)
        probe.connection.remove();
    return probe;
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
    m_business.reset();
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
    return defaultEmbeddedDatabaseFile();
}

QString TDm::connectionFailedText()
{
    return QStringLiteral("Bağlantı kurulamadı. Lütfen \"Cyberoam SSL Vpn Client\" programını çalıştırıp "
                          "bağlantı yaparak tekrar deneyiniz.");
}

QString TDm::postgreSqlFailedText()
{
    return QStringLiteral("PostgreSQL sunucusuna bağlanılamadı. Sunucunun çalıştığını ve yerel ayarlar dosyasındaki "
                          "ServerHost ve ServerPort değerlerini denetleyin.");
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
    m_business.reset();
    m_islem.reset();
    m_data.remove();
    const bool ok = options.settings.usesPostgreSql() ? connectPostgreSql(options.settings)
        : options.settings.hasDirectory()
        ? connectServer(options.settings)
        : openEmbedded(options.databaseFile.isEmpty() ? defaultDatabaseFile() : options.databaseFile);
    if (ok) {
        m_islem = std::make_unique<db::Query>(m_data);
        m_business = std::make_unique<business::BusinessContext>(m_data);
    }
    return ok;
}

void TDm::fail(const QString& reason, Failure failure)
{
    qCWarning(lcConnection, "İş veritabanı açılamadı (%d): %s", int(failure), qUtf8Printable(reason));
    m_lastError = reason;
    m_lastFailure = failure;
    m_business.reset();
    m_islem.reset();
    m_data.remove();
}

bool TDm::askRetry(const QString& text)
{
    // The server may come back (a VPN started, the server restarted): the
    // user tries again without starting the program anew.
    const PromptButton answer =
        Prompts::instance().message(nullptr, text, connectionFailedTitle(), PromptIcon::Warning,
                                    PromptButton::Retry | PromptButton::Exit, PromptButton::Retry);
    if (answer != PromptButton::Retry)
        return false;
    qCInfo(lcConnection, "Bağlantı yeniden deneniyor (Tekrar Dene)");
    m_lastError.clear();
    m_lastFailure = Failure::None;
    return true;
}

bool TDm::connectServer(const LocalSettings& settings)
{
    const bootstrap::DirectorySettings directory = bootstrap::DirectorySettings::from(settings);
    m_serverOptions = bootstrap::SqlServerOptions::from(settings);

    for (;;) {
        // The slow work (directory lookup and the connect) runs on a worker,
        // which hands the connection, Data, over to this thread.
        Probe probe;
        {
            ConnectingScreen screen;
            screen.show();
            const bootstrap::SqlServerOptions serverOptions = m_serverOptions;
            QThread* ui = QThread::currentThread();
            BackgroundTask task(nullptr, BackgroundTask::Cursor::Unchanged);
            probe = task.result<Probe>(
                [&directory, serverOptions, ui] { return openServer(directory, serverOptions, ui); });
            if (probe.ok)
                m_data = probe.connection;
            screen.hide();
        }
        if (probe.ok) {
            m_address = probe.address;
            m_login = probe.login;
            qCInfo(lcConnection, "İş veritabanına bağlanıldı: %s", qUtf8Printable(probe.address));
            return true;
        }
        fail(probe.error, Failure::Connection);
        // A refused certificate or TLS setting has its own sentence; the VPN
        // one would send the user looking in the wrong place.
        if (!askRetry(probe.cause.isEmpty() ? connectionFailedText() : probe.cause))
            return false;
    }
}

bool TDm::connectPostgreSql(const LocalSettings& settings)
{
    const db::PostgreSqlServer server = PostgreSqlServerOf(settings);
    logging::addSecret(server.password);
    for (;;) {
        qCInfo(lcConnection, "PostgreSQL sunucusuna bağlanılıyor: %s:%d, veritabanı %s, kullanıcı %s, TLS %s",
               qUtf8Printable(server.host), server.port, qUtf8Printable(server.database), qUtf8Printable(server.user),
               qUtf8Printable(server.sslMode == db::SslMode::Unknown ? server.sslModeText
                                                                     : db::sslModeName(server.sslMode)));
        QString cause;
        {
            // The slow connect (up to the connect time-out when the server does
            // not answer) runs on a worker while the screen keeps painting; the
            // worker hands the connection, Data, over to this thread.
            ConnectingScreen screen;
            screen.show();
            QThread* ui = QThread::currentThread();
            BackgroundTask task(nullptr, BackgroundTask::Cursor::Unchanged);
            Probe probe = task.result<Probe>([server, ui] { return openPostgreSqlServer(server, ui); });
            if (probe.ok) {
                m_data = probe.connection;
                m_noUsers = probe.noUsers;
            } else {
                cause = probe.cause;
                fail(probe.error, Failure::Connection);
            }
            screen.hide();
        }
        if (m_lastFailure == Failure::None) {
            m_server = server;
            qCInfo(lcConnection, "İş veritabanına bağlanıldı: PostgreSQL %s:%d", qUtf8Printable(server.host),
                   server.port);
            return true;
        }
        // The cause of this server kind; the SQL Server path's VPN sentence
        // would send a chain without one looking for it.
        if (!askRetry(cause.isEmpty() ? postgreSqlFailedText() : cause))
            return false;
    }
}

bool TDm::openEmbedded(const QString& file)
{
    EmbeddedOpen opened = openEmbeddedDatabase(file, bootstrap::uniqueConnectionName(QStringLiteral("Data")), true);
    switch (opened.failure) {
    case EmbeddedOpen::Failure::None:
        m_data = opened.connection;
        addSaveKey(m_data);
        m_sqliteFile = QFileInfo(file).absoluteFilePath();
        return true;
    case EmbeddedOpen::Failure::ReadOnly:
        fail(opened.detail, Failure::ReadOnly);
        break;
    case EmbeddedOpen::Failure::Damaged:
        fail(opened.detail, Failure::Damaged);
        break;
    default:
        fail(opened.detail, Failure::Open);
        break;
    }
    ReportStartupProblem(opened.text);
    return false;
}

bool TDm::hasNoUsers()
{
    if (const std::optional<bool> known = std::exchange(m_noUsers, std::nullopt))
        return *known;
    return HasNoUsers(m_data);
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
