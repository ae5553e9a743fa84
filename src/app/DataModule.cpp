#include "app/DataModule.h"

#include "app/ConnectingScreen.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "ui/Prompts.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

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
    m_islem.reset();
    m_data.remove();
    const bool ok = options.settings.hasDirectory() ? connectServer(options.settings)
                                                    : openEmbedded(options.databaseFile.isEmpty()
                                                                       ? defaultDatabaseFile()
                                                                       : options.databaseFile);
    if (ok)
        m_islem = std::make_unique<db::Query>(m_data);
    return ok;
}

void TDm::fail(const QString& reason)
{
    m_lastError = reason;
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
        QEventLoop loop;
        const bootstrap::SqlServerOptions serverOptions = m_serverOptions;
        std::unique_ptr<QThread> worker(QThread::create([&probe, directory, serverOptions] {
            probe = probeServer(directory, serverOptions);
        }));
        connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        worker->start();
        if (!worker->isFinished())
            loop.exec();
        worker->wait();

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
        fail(probe.error);
        Prompts::instance().message(nullptr, connectionFailedText(), connectionFailedTitle(),
                                    PromptIcon::Warning, PromptButton::Ok);
        return false;
    }
    m_address = probe.address;
    m_login = probe.login;
    return true;
}

bool TDm::openEmbedded(const QString& file)
{
    try {
        const QFileInfo info(file);
        QDir().mkpath(info.absolutePath());
        m_data = db::Connection::openSqlite(info.absoluteFilePath(),
                                            bootstrap::uniqueConnectionName(QStringLiteral("Data")));
        if (m_data.isEmpty())
            m_data.createSchema();
        m_sqliteFile = info.absoluteFilePath();
        return true;
    } catch (const db::DbError& e) {
        fail(e.message());
        Prompts::instance().error(nullptr, e.userText());
        return false;
    }
}

db::Connection TDm::openConnection(const QString& connectionName) const
{
    if (!m_sqliteFile.isEmpty() && !m_data.dialect().isSqlServer())
        return db::Connection::openSqlite(m_sqliteFile, connectionName);
    if (m_address.isEmpty())
        throw db::DbError(QStringLiteral("Veritabanı bağlantısı yok."));
    return bootstrap::openSqlServer(m_address, m_login, m_serverOptions, connectionName);
}

} // namespace vt
