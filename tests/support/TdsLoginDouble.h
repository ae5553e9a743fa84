#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <optional>

namespace vt::test {

// The loopback SQL Server stand-in of the shared tools (tds-login-double): takes
// a client through pre-login and login, records what arrived and accepts or
// refuses the login. Stopped with the object.
class TdsLoginDouble {
public:
    struct Options {
        std::optional<QString> acceptPassword; // refuse any other password
        bool silent = false;                   // accept connections, never answer
    };

    TdsLoginDouble();
    ~TdsLoginDouble();
    TdsLoginDouble(const TdsLoginDouble&) = delete;
    TdsLoginDouble& operator=(const TdsLoginDouble&) = delete;

    bool start(const Options& options, QString* error);
    void stop();
    int port() const { return m_port; }

    // The recorded events ("prelogin", "login", "batch", "rpc"), oldest first.
    QList<QJsonObject> events(const QString& kind = {}) const;

    static QString toolPath();

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
};

} // namespace vt::test
