#pragma once

#include <QString>
#include <QVariant>

namespace vt {

// The installation's local settings: an INI file (mode 0600, it holds
// passwords), by default $XDG_CONFIG_HOME/velmora-tedarik/velmora-tedarik.ini,
// another with --config FILE. Business settings live in AYARLAR instead.
class LocalSettings {
public:
    explicit LocalSettings(const QString& path);

    // What start-up found at the settings path.
    struct FileCheck {
        enum class State {
            Ready, // an existing file that can be read
            Created, // was missing; created empty, owner-only (its folder too when missing)
            NotCreated, // was missing and could not be created; every key reads its default
            NotAFile, // a folder (or another non-file) stands at the path
            Unreadable, // exists but this user cannot read it
            Malformed, // cannot be read as an INI file (binary, JSON, lines without '=')
            InvalidValue, // a key the start reads has a value the program does not know
        };
        State state = State::Ready;
        QString detail; // the system's own reason, for support (English); InvalidValue: the key, its value
            // and what it may be (Turkish)

        // Start-up must stop: the keys would silently read as defaults.
        bool blocksStart() const
        {
            return state == State::NotAFile || state == State::Unreadable || state == State::Malformed
                || state == State::InvalidValue;
        }
    };

    // Checks the file and creates it when it is missing: the file mode 0600 and,
    // when the folder is missing too, the folder 0700. Nothing is written into
    // it. An existing file or folder keeps the mode its owner gave it.
    FileCheck prepareFile() const;

    static QString defaultPath();
    // The settings of this run (set once at start-up, before any window).
    static LocalSettings& current();
    static void setCurrent(const QString& path);

    QString path() const { return m_path; }

    // Connection directory (MySQL) naming this installation's SQL Server.
    QString directoryHost() const { return text(QStringLiteral("DirectoryHost")); }
    int directoryPort() const { return integer(QStringLiteral("DirectoryPort"), 3306); }
    QString directoryDatabase() const { return text(QStringLiteral("DirectoryDatabase")); }
    QString directoryUser() const { return text(QStringLiteral("DirectoryUser")); }
    QString directoryPassword() const { return text(QStringLiteral("DirectoryPassword")); }
    QString directoryCustomerKey() const { return text(QStringLiteral("DirectoryCustomerKey")); }
    // True when a connection directory is configured (otherwise the embedded database is used).
    bool hasDirectory() const { return !directoryHost().isEmpty(); }

    // A shared PostgreSQL server instead (ServerType=PostgreSQL): its host, port
    // (5432), database, user, password and connect time-out in seconds (15).
    // The password lives only in this owner-only file.
    QString serverType() const { return text(QStringLiteral("ServerType")); }
    bool usesPostgreSql() const { return serverType().compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0; }
    QString serverHost() const { return text(QStringLiteral("ServerHost"), QStringLiteral("localhost")); }
    int serverPort() const { return integer(QStringLiteral("ServerPort"), 5432); }
    QString serverDatabase() const { return text(QStringLiteral("ServerDatabase")); }
    QString serverUser() const { return text(QStringLiteral("ServerUser")); }
    QString serverPassword() const { return text(QStringLiteral("ServerPassword")); }
    int serverConnectTimeout() const { return integer(QStringLiteral("ServerConnectTimeout"), 15); }
    // TLS to the PostgreSQL server: the mode as written (disable, require,
    // verify-ca, verify-full; empty: require, or verify-full when a CA file is
    // named) and the CA file (PEM) the server's certificate is checked against.
    QString serverSslMode() const { return text(QStringLiteral("ServerSslMode")).trimmed(); }
    QString serverSslRootCert() const { return text(QStringLiteral("ServerSslRootCert")).trimmed(); }
    // Seconds the server lets one statement run (30) and a session stay idle
    // inside a transaction (10: a stalled save's lock is freed before another
    // workstation's waits for it, 3 x 5 s, run out); 0 turns either off.
    int serverStatementTimeout() const { return integer(QStringLiteral("ServerStatementTimeout"), 30); }
    int serverIdleTransactionTimeout() const { return integer(QStringLiteral("ServerIdleTransactionTimeout"), 10); }

    // SQL Server client: the ODBC driver name (FreeTDS unless set), the login
    // time-out in seconds, and whether the server certificate must be verified.
    QString odbcDriver() const { return text(QStringLiteral("OdbcDriver"), QStringLiteral("FreeTDS")); }
    int sqlLoginTimeout() const { return integer(QStringLiteral("SqlLoginTimeout"), 600); }
    bool sqlStrictEncryption() const { return flag(QStringLiteral("SqlStrictEncryption"), false); }
    // TLS to SQL Server, as the Server* keys for PostgreSQL: the mode as written
    // (disable, request, require, verify-ca, verify-full; empty: request, require
    // with SqlStrictEncryption, verify-full when a CA file is named) and the CA
    // file (PEM) the server's certificate is checked against.
    QString sqlSslMode() const { return text(QStringLiteral("SqlSslMode")).trimmed(); }
    QString sqlSslRootCert() const { return text(QStringLiteral("SqlSslRootCert")).trimmed(); }
    // Seconds one statement may take on SQL Server before the program gives it
    // up (0: no limit).
    int sqlStatementTimeout() const { return integer(QStringLiteral("SqlStatementTimeout"), 30); }

    // SMS gateway.
    QString smsGatewayAddress() const { return text(QStringLiteral("SmsGatewayAddress")); }
    QString smsGatewayNamespace() const { return text(QStringLiteral("SmsGatewayNamespace")); }
    int smsConnectTimeout() const { return integer(QStringLiteral("SmsConnectTimeout"), 15); }
    int smsCallTimeout() const { return integer(QStringLiteral("SmsCallTimeout"), 60); }

    // Supplier mail: an extra CA bundle (PEM) trusted besides the system's store,
    // and the time-outs in seconds.
    QString mailCaBundle() const { return text(QStringLiteral("MailCaBundle")); }
    int mailConnectTimeout() const { return integer(QStringLiteral("MailConnectTimeout"), 15); }
    int mailSendTimeout() const { return integer(QStringLiteral("MailSendTimeout"), 120); }

    // The log: its level ("debug", "info", "warning", "error") and folder.
    QString logLevel() const { return text(QStringLiteral("LogLevel"), QStringLiteral("info")); }
    QString logDirectory() const;

    QVariant value(const QString& key, const QVariant& fallback = {}) const;
    QString text(const QString& key, const QString& fallback = {}) const;
    int integer(const QString& key, int fallback) const;
    bool flag(const QString& key, bool fallback) const;
    // Writes one value; the file is created owner-only.
    void setValue(const QString& key, const QVariant& value);

private:
    QString m_path;
};

} // namespace vt
