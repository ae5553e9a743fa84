#pragma once

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <optional>

namespace vt::test {

// The project's loopback SQL Server stand-in (tests/support/tds_stand_in.py):
// takes a client through pre-login and login, records what arrived, accepts or
// refuses the login and answers statements with scripted result sets in the
// column types of the business schema. Stopped with the object.
class TdsLoginDouble {
public:
    struct Options {
        std::optional<QString> acceptPassword; // refuse any other password
        bool silent = false; // accept connections, never answer
        // Result sets: a statement whose text contains `match` is answered with
        // these columns ({"name", "type"} as in tds_stand_in.py) and rows.
        struct Result {
            QString match;
            // name, type ("time(0)", "nvarchar(50)", "int not null", ...; "@TABLE":
            // that table's column of this name in sqlserver.sql, NOT NULL included)
            QList<QPair<QString, QString>> columns;
            QList<QVariantList> rows; // null QVariant: NULL
            int times = 0; // answers its first `times` matches only (0: every one)
            int errorNumber = 0; // when set: answered with this server error instead
            QString errorText;
            int delayMs = 0; // answered this much later (a server busy with it)
        };
        QList<Result> results = {};
        // A certificate (PEM, for "localhost" from TestPki) and its key: the
        // stand-in offers encryption as a real server does; with
        // forceEncryption it requires it.
        QString certFile = {};
        QString keyFile = {};
        bool forceEncryption = false;
    };

    TdsLoginDouble();
    ~TdsLoginDouble();
    TdsLoginDouble(const TdsLoginDouble&) = delete;
    TdsLoginDouble& operator=(const TdsLoginDouble&) = delete;

    bool start(const Options& options, QString* error);
    void stop();
    // Stops the stand-in and starts it again on the same port with the same
    // options (a server restart: every open connection is gone); the recorded
    // events are kept.
    bool restart(QString* error);
    int port() const { return m_port; }

    // The recorded events ("prelogin", "tls", "login", "batch", "rpc"), oldest first.
    QList<QJsonObject> events(const QString& kind = {}) const;

    static QString toolPath();

private:
    bool launch(const QStringList& args, QString* error);

    QStringList m_args;
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
};

} // namespace vt::test
