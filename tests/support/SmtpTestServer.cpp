/*
 * Makes short-lived certificates with the openssl command line and runs a Python SMTP server as a
 * child process, so that mail code can talk to a live peer. For TLS the certificates come first,
 * because their file paths go into the server's options. Starting the server turns the options
 * into arguments and blocks until the child prints its port. After that, received mail is
 * exchanged through numbered files in a temporary folder, which are read again on each request.
 */
#include "SmtpTestServer.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcessEnvironment>

namespace vt::test {

// The commands build on each other: each CA signs itself in one req call, the next call makes the
// server's key and signing request, and x509 signs that request with the first CA's key. The chain
// stops at the first failure, so m_error holds that command's output and m_valid stays false.
TestPki::TestPki()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    const QString ext = m_dir.filePath(QStringLiteral("server.ext"));
    {
        // The inner scope closes the file, and so flushes it, before the last openssl command
        // reads it by name.
        QFile f(ext);
        if (!f.open(QIODevice::WriteOnly)) {
            m_error = QStringLiteral("cannot write %1").arg(ext);
            return;
        }
        f.write("basicConstraints=CA:FALSE\n"
                "keyUsage=critical,digitalSignature,keyEncipherment\n"
                "extendedKeyUsage=serverAuth\n"
                "subjectAltName=DNS:localhost\n");
    }
    // -nodes leaves the keys unencrypted, so no command stops to ask for a passphrase.
    const QStringList ecKey{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                            QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    // The name fixes both file names: "ca" gives ca.key and ca.pem, which the signing step and
    // caFile() expect.
    auto caArgs = [&](const QString& name, const QString& cn) {
        return QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ecKey
            + QStringList{QStringLiteral("-keyout"), m_dir.filePath(name + QStringLiteral(".key")),
                          QStringLiteral("-out"),    m_dir.filePath(name + QStringLiteral(".pem")),
                          QStringLiteral("-days"),   QStringLiteral("2"),
                          QStringLiteral("-subj"),   QStringLiteral("/CN=") + cn,
                          QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                          QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")};
    };
    m_valid = openssl(caArgs(QStringLiteral("ca"), QStringLiteral("Velmora Test CA")))
        && openssl(caArgs(QStringLiteral("other-ca"), QStringLiteral("Unrelated Test CA")))
        && openssl(QStringList{QStringLiteral("req")} + ecKey
                   + QStringList{QStringLiteral("-keyout"), keyFile(), QStringLiteral("-out"),
                                 m_dir.filePath(QStringLiteral("localhost.csr")), QStringLiteral("-subj"),
                                 QStringLiteral("/CN=localhost")})
        && openssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                    m_dir.filePath(QStringLiteral("localhost.csr")), QStringLiteral("-CA"), caFile(),
                    QStringLiteral("-CAkey"), m_dir.filePath(QStringLiteral("ca.key")),
                    QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), certFile(), QStringLiteral("-days"),
                    QStringLiteral("2"), QStringLiteral("-extfile"), ext});
}

bool TestPki::openssl(const QStringList& args)
{
    QProcess p;
    p.setWorkingDirectory(m_dir.path());
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"), args);
    // waitForFinished() also returns false when openssl could not be started, so a missing program
    // ends here too. After a timeout the child is still running and has to be killed and awaited
    // before the QProcess goes out of scope.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        m_error = QStringLiteral("openssl %1 failed: %2").arg(args.value(0), QString::fromLocal8Bit(p.readAll()));
        p.kill();
        p.waitForFinished(5000);
        return false;
    }
    return true;
}

SmtpTestServer::SmtpTestServer(Options options) : m_options(std::move(options))
{ }

SmtpTestServer::~SmtpTestServer()
{
    stop();
}

bool SmtpTestServer::start(QString* error)
{
    // Also ends a child that is already running, and returns false so that a caller can return its
    // result directly.
    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        stop();
        return false;
    };
    if (!m_dir.isValid())
        return fail(QStringLiteral("no temporary folder"));
    QStringList args{QStringLiteral(VT_TEST_SUPPORT_DIR "/smtp_test_server.py"), QStringLiteral("--outdir"),
                     m_dir.path(), QStringLiteral("--user"), m_options.user};
    switch (m_options.mode) {
    case Mode::Tls:
        args << QStringLiteral("--mode") << QStringLiteral("tls") << QStringLiteral("--cert") << m_options.certFile
             << QStringLiteral("--key") << m_options.keyFile;
        break;
    case Mode::Plain:
        args << QStringLiteral("--mode") << QStringLiteral("plain");
        break;
    case Mode::Silent:
        args << QStringLiteral("--mode") << QStringLiteral("silent");
        break;
    }
    if (!m_options.refusePrefix.isEmpty())
        args << QStringLiteral("--refuse-prefix") << m_options.refusePrefix;
    if (!m_options.closePrefix.isEmpty())
        args << QStringLiteral("--close-prefix") << m_options.closePrefix;
    if (m_options.delayMs > 0)
        args << QStringLiteral("--delay-ms") << QString::number(m_options.delayMs);

    m_process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The password goes through the environment, which keeps it out of the process's argument
    // list.
    env.insert(QStringLiteral("VT_SMTP_PASSWORD"), m_options.password);
    env.insert(QStringLiteral("PYTHONDONTWRITEBYTECODE"), QStringLiteral("1"));
    m_process->setProcessEnvironment(env);
    // Only the error output is passed on to the test's own; standard output stays readable here
    // because the port line arrives on it.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->start(QStringLiteral("/usr/bin/python3"), args);
    if (!m_process->waitForStarted(10000))
        return fail(QStringLiteral("python3 did not start"));
    QByteArray out;
    // One read may bring just part of the line, so the pieces are gathered up to the newline. The
    // 20 seconds apply to each wait, not to the loop as a whole.
    while (!out.contains('\n')) {
        if (!m_process->waitForReadyRead(20000))
            return fail(QStringLiteral("SMTP test server did not report its port"));
        out += m_process->readAllStandardOutput();
    }
    const QByteArray line = out.left(out.indexOf('\n')).trimmed();
    if (!line.startsWith("PORT "))
        return fail(QStringLiteral("unexpected output from the SMTP test server"));
    // "PORT 40123" gives 40123. Text that is no number gives 0, which the next line treats as a
    // failure.
    m_port = line.mid(5).toInt();
    return m_port > 0 || fail(QStringLiteral("bad port"));
}

// Asks the child to exit and kills it if it has not done so after 5 seconds. A second call does
// nothing, since m_process is null by then. The folder belongs to the object, so messages can
// still be read after a stop.
void SmtpTestServer::stop()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    m_process.reset();
}

QList<QJsonObject> SmtpTestServer::messages() const
{
    QList<QJsonObject> list;
    // The numbering has to be without gaps, as the first file that cannot be opened ends the list:
    // 1.json, 2.json and 4.json give two messages.
    for (int n = 1;; ++n) {
        QFile f(m_dir.filePath(QString::number(n) + QStringLiteral(".json")));
        if (!f.open(QIODevice::ReadOnly))
            break;
        list << QJsonDocument::fromJson(f.readAll()).object();
    }
    return list;
}

QByteArray SmtpTestServer::rawMessage(int n) const
{
    QFile f(m_dir.filePath(QString::number(n) + QStringLiteral(".eml")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Binding to port 0 lets the system pick a free port, which the child prints before it closes the
// socket. The result is 0 when the child does not finish in time or prints no number.
int SmtpTestServer::closedPort()
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import socket; s = socket.socket(); s.bind(('127.0.0.1', 0)); "
                            "print(s.getsockname()[1]); s.close()")});
    if (!p.waitForFinished(10000))
        return 0;
    return p.readAllStandardOutput().trimmed().toInt();
}

} // namespace vt::test
