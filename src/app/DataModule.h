#pragma once

#include <optional>

#include "app/ConnectionBootstrap.h"
#include "business/BusinessContext.h"
#include "db/Connection.h"
#include "db/LocalSettings.h"

#include <QObject>

#include <memory>

namespace vt {

namespace db {
class Query;
}

// What start-up hands to the data module.
struct DataModuleOptions {
    // The installation's local settings (--config FILE names another file).
    LocalSettings settings{LocalSettings::defaultPath()};
    // The embedded database file (--database FILE); empty: defaultDatabaseFile().
    // Used only when no connection directory is configured.
    QString databaseFile;
};

// The data module: owns the one business-database connection `Data` and the free
// statement object `islem` on it. Created once at start-up, after the main
// window and before the login window, and kept until the program ends.
//
// Use from start-up:
//     TDm dm;                                  // becomes vt::Dm()
//     if (!dm.DataModuleCreate(options))
//         return 1;                            // the user has been told; no login window
//
// Every window then reaches the database through vt::Dm().Data() (queries of
// its own on that connection) and the business settings and "now" through
// vt::Dm().business(); the main window's clean-up deletes use
// vt::Dm().islem(). Both belong to the UI thread. Work on another thread opens
// its own connection with openConnection() and removes it when done.
class TDm : public QObject {
    Q_OBJECT
public:
    explicit TDm(QObject* parent = nullptr);
    ~TDm() override;

    // The connection bootstrap. With a connection directory configured
    // (LocalSettings::hasDirectory()): reads this installation's row of
    // b2b_connections, composes the SQL Server address H\I,P and connects SQL
    // Server through ODBC without any login dialog. The directory lookup and a
    // first connect run on a worker thread while the connecting screen is shown
    // and events keep being processed; `Data` is then opened on this thread. A
    // failure shows the "Bağlantı Hatası" box with "Tekrar Dene" (the whole
    // connect again) and "Çıkış" (returns false).
    //
    // With ServerType=PostgreSQL in the local settings: connects the PostgreSQL
    // server of the Server* keys (no directory, no login dialog) and creates the
    // tables on an empty database; a failure shows the "Bağlantı Hatası" box with
    // its Turkish cause, "Tekrar Dene" and "Çıkış" (returns false).
    //
    // Without either: opens the embedded SQLite database (the options' file
    // or defaultDatabaseFile()), creating its tables when it is empty. A file
    // that cannot be opened, that this user cannot write (or whose folder it
    // cannot write, where the journal goes) or that is damaged shows the error
    // box ("Hata", also printed on stderr) and returns false.
    bool DataModuleCreate(const DataModuleOptions& options);

    // Why the last DataModuleCreate() failed.
    enum class Failure { None, Connection, Open, ReadOnly, Damaged };
    Failure lastFailure() const { return m_lastFailure; }

    // The business database; valid after a successful DataModuleCreate().
    const db::Connection& Data() const { return m_data; }
    // The business context on Data: the settings of AYARLAR and the clock;
    // valid after a successful DataModuleCreate(), handed to the windows with Data.
    business::BusinessContext& business() const { return *m_business; }
    // A statement object on Data with no statement of its own.
    db::Query& islem() const { return *m_islem; }
    bool isConnected() const;
    // The embedded database file; empty on a server.
    QString sqliteFile() const { return m_sqliteFile; }

    // Another connection to the same database, opened in (and owned by) the
    // calling thread, e.g. for a run on a worker thread. Raises db::DbError.
    // The caller removes it (db::Connection::remove) in that same thread.
    db::Connection openConnection(const QString& connectionName) const;

    // Why the last DataModuleCreate() failed (for diagnostics; holds no secret).
    QString lastError() const { return m_lastError; }

    // <AppDataLocation>/velmora-tedarik.sqlite
    static QString defaultDatabaseFile();
    // The box shown when the database server cannot be reached.
    static QString connectionFailedText();
    // The box's text when the PostgreSQL server gives no cause of its own.
    static QString postgreSqlFailedText();
    static QString connectionFailedTitle();

    // Whether the business database has no user yet (the first-run setup's
    // question); answered from what the connect found out when it could.
    bool hasNoUsers();

private:
    bool connectServer(const LocalSettings& settings);
    bool connectPostgreSql(const LocalSettings& settings);
    bool openEmbedded(const QString& file);
    void fail(const QString& reason, Failure failure);
    // The "Bağlantı Hatası" box: true for "Tekrar Dene", false for "Çıkış".
    bool askRetry(const QString& text);

    db::Connection m_data;
    std::unique_ptr<db::Query> m_islem;
    std::unique_ptr<business::BusinessContext> m_business;
    QString m_lastError;
    Failure m_lastFailure = Failure::None;
    // How Data was reached, for openConnection().
    QString m_sqliteFile;
    std::optional<bool> m_noUsers; // learned while connecting, used once
    QString m_address;
    bootstrap::ServerLogin m_login;
    bootstrap::SqlServerOptions m_serverOptions;
    db::PostgreSqlServer m_server;
};

// The data module of this run (the first TDm alive). Must exist.

TDm& Dm();
// Null when no data module exists.
TDm* currentDm();

} // namespace vt
