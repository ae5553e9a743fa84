#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace vt::test {

// Test certificates made with openssl in a temporary folder: a CA and a
// certificate for "localhost" (no IP address) issued by it, and a second,
// unrelated CA.
class TestPki {
public:
    TestPki();
    bool isValid() const { return m_valid; }
    QString error() const { return m_error; }
    QString caFile() const { return m_dir.filePath(QStringLiteral("ca.pem")); }
    QString otherCaFile() const { return m_dir.filePath(QStringLiteral("other-ca.pem")); }
    QString certFile() const { return m_dir.filePath(QStringLiteral("localhost.pem")); }
    QString keyFile() const { return m_dir.filePath(QStringLiteral("localhost.key")); }

private:
    bool openssl(const QStringList& args);
    QTemporaryDir m_dir;
    bool m_valid = false;
    QString m_error;
};

// A real SMTP server (aiosmtpd under /usr/bin/python3) on a free loopback port,
// stopped with the object. Received messages are read back through Python's
// MIME parser.
class SmtpTestServer {
public:
    enum class Mode { Tls, Plain, Silent };
    struct Options {
        Mode mode = Mode::Tls;
        QString certFile, keyFile;
        QString user, password;
        QString refusePrefix; // recipients starting with this get 550
        QString closePrefix; // at a recipient starting with this the connection is dropped
        int delayMs = 0; // each message's final reply waits this long
    };

    explicit SmtpTestServer(Options options);
    ~SmtpTestServer();
    SmtpTestServer(const SmtpTestServer&) = delete;
    SmtpTestServer& operator=(const SmtpTestServer&) = delete;

    // Starts the server and waits until it listens; false with `error` set otherwise.
    bool start(QString* error = nullptr);
    void stop();
    int port() const { return m_port; }

    // Every message accepted so far: {"mail_from", "rcpt_tos", "login", "message": {...}}.
    QList<QJsonObject> messages() const;
    // The raw bytes of the n-th message (1-based).
    QByteArray rawMessage(int n) const;

    // A loopback port on which nothing listens.
    static int closedPort();

private:
    Options m_options;
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
};

} // namespace vt::test
