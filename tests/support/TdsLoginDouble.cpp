/*
 * Runs a Python script that plays a SQL Server as a child process. Starting turns the options into
 * command-line arguments, with the result sets written to a JSON file in a temporary folder, then
 * launches the script and reads its port from standard output. Arguments and port are kept so that
 * a restart can reuse them. The event log lies in the same folder and is parsed afresh on each
 * request.
 */
#include "TdsLoginDouble.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

namespace vt::test {

TdsLoginDouble::TdsLoginDouble() = default;

TdsLoginDouble::~TdsLoginDouble()
{
    stop();
}

QString TdsLoginDouble::toolPath()
{
    return QStringLiteral(VT_TEST_SUPPORT_DIR "/tds_stand_in.py");
}

bool TdsLoginDouble::start(const Options& options, QString* error)
{
    const auto failed = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!QFileInfo::exists(toolPath()))
        return failed(QStringLiteral("missing ") + toolPath());
    QStringList args{toolPath(), QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--log"),
                     m_dir.filePath(QStringLiteral("events.jsonl"))};
    if (options.acceptPassword)
        args << QStringLiteral("--accept-password") << *options.acceptPassword;
    if (options.silent)
        args << QStringLiteral("--silent");
    if (!options.certFile.isEmpty())
        args << QStringLiteral("--cert") << options.certFile << QStringLiteral("--key") << options.keyFile;
    if (options.forceEncryption)
        args << QStringLiteral("--force-encryption");
    // Columns typed "@TABLE" take their type and NOT NULL from the business schema.
    args << QStringLiteral("--schema") << QStringLiteral(VT_SOURCE_DIR "/src/schema/sqlserver.sql");
    if (!options.results.isEmpty()) {
        QJsonArray script;
        for (const Options::Result& r : options.results) {
            QJsonArray columns;
            for (const auto& [name, type] : r.columns)
                columns.append(QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("type"), type}});
            QJsonArray rows;
            for (const QVariantList& row : r.rows) {
                QJsonArray values;
                // Nulls are written explicitly, because converting a typed null variant could
                // yield that type's default, such as 0 for an int.
                for (const QVariant& v : row)
                    values.append(v.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue::fromVariant(v));
                rows.append(values);
            }
            QJsonObject entry{{QStringLiteral("match"), r.match},
                              {QStringLiteral("columns"), columns},
                              {QStringLiteral("rows"), rows}};
            if (r.times > 0)
                entry.insert(QStringLiteral("times"), r.times);
            // The script takes seconds: 1500 ms is written as 1.5.
            if (r.delayMs > 0)
                entry.insert(QStringLiteral("delay"), r.delayMs / 1000.0);
            if (r.errorNumber != 0)
                entry.insert(
                    QStringLiteral("error"),
                    QJsonObject{{QStringLiteral("number"), r.errorNumber}, {QStringLiteral("message"), r.errorText}});
            script.append(entry);
        }
        QFile f(m_dir.filePath(QStringLiteral("script.json")));
        if (!f.open(QIODevice::WriteOnly) || f.write(QJsonDocument(script).toJson()) < 0)
            return failed(QStringLiteral("cannot write the stand-in's script"));
        // Closing writes out what is still buffered; the script must find the whole JSON when it
        // starts.
        f.close();
        args << QStringLiteral("--script") << f.fileName();
    }
    m_args = args;
    return launch(args, error);
}

bool TdsLoginDouble::restart(QString* error)
{
    // The old process has to be gone first: it holds the port, and the same QProcess object is
    // started again.
    stop();
    QStringList args = m_args;
    // Replaces the value after --port, so "--port 0" becomes "--port 40123" when that was the last
    // port. This needs an earlier start(), as m_args is empty before it. m_args itself keeps the
    // 0.
    args[args.indexOf(QStringLiteral("--port")) + 1] = QString::number(m_port);
    return launch(args, error);
}

bool TdsLoginDouble::launch(const QStringList& args, QString* error)
{
    const auto failed = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
#ifdef Q_OS_LINUX
    // Runs in the child before the script is executed. The kernel then kills the child when the
    // thread that started it ends, so a crashed test run leaves no process behind.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
#endif
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(QStringLiteral("/usr/bin/python3"), args);
    if (!m_process.waitForStarted(10000))
        return failed(QStringLiteral("the TDS double did not start"));
    // One deadline covers all waits, so output that trickles in does not extend the 20 seconds.
    // The wait is at least 1 ms, even if the deadline passes between the check and the call.
    const QDeadlineTimer deadline(20000);
    QByteArray line;
    while (!deadline.hasExpired() && !m_process.canReadLine()) {
        if (!m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            break;
    }
    line = m_process.readLine().trimmed();
    if (!line.startsWith("PORT ")) {
        // Ending the child first means that all of its error output has arrived when it is read
        // for the message.
        stop();
        return failed(QStringLiteral("the TDS double gave no port: ")
                      + QString::fromUtf8(m_process.readAllStandardError()));
    }
    m_port = line.mid(5).toInt();
    return m_port > 0;
}

// Leaves m_port as it is, which restart() relies on.
void TdsLoginDouble::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QList<QJsonObject> TdsLoginDouble::events(const QString& kind) const
{
    QList<QJsonObject> out;
    QFile f(m_dir.filePath(QStringLiteral("events.jsonl")));
    if (!f.open(QIODevice::ReadOnly))
        return out;
    while (!f.atEnd()) {
        // A line that is not a complete JSON object, such as one still being written, parses to an
        // empty object and is skipped.
        const QJsonObject o = QJsonDocument::fromJson(f.readLine()).object();
        if (!o.isEmpty() && (kind.isEmpty() || o.value(QStringLiteral("event")).toString() == kind))
            out << o;
    }
    return out;
}

} // namespace vt::test
