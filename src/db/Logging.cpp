/*
 * Takes over Qt's message output and turns each message that passes the levels into a dated entry,
 * with registered secrets starred out, for the log file, standard error or both. install() stores
 * the options, opens the file and sets the category rules; from then on Qt calls handler(), which
 * filters, formats, rotates the file by size and writes. All of them share one State behind a
 * mutex. addSecret() works on later messages only, so a secret has to be registered before
 * anything that may contain it is logged.
 */
#include "db/Logging.h"

#include <QUrl>

#include <algorithm>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>
#include <QStringList>
#include <QThread>

#include <cstdio>
#include <memory>

namespace vt {

// QtInfoMsg keeps debug messages off until install() sets its rules. Those match "velmora.*", so a
// new category needs that prefix to follow the configured level.
Q_LOGGING_CATEGORY(lcApp, "velmora.app", QtInfoMsg)
Q_LOGGING_CATEGORY(lcConnection, "velmora.connection", QtInfoMsg)
Q_LOGGING_CATEGORY(lcDatabase, "velmora.database", QtInfoMsg)
Q_LOGGING_CATEGORY(lcDispatch, "velmora.dispatch", QtInfoMsg)

namespace logging {

namespace {

// The mutex guards options, file and secrets. It is not recursive, so code that holds it must not
// log. previous and installed are used outside it, so install() and uninstall() must not run at
// the same time.
struct State {
    QMutex mutex;
    Options options;
    std::unique_ptr<QFile> file;
    QStringList secrets;
    QtMessageHandler previous = nullptr;
    bool installed = false;
};

State& state()
{
    static State s;
    return s;
}

const char* levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "error";
    case QtFatalMsg:
        return "fatal";
    }
    return "info";
}

// Needed because Qt's own values are not in order of severity: QtInfoMsg is numbered after
// QtFatalMsg.
int rank(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return 0;
    case QtInfoMsg:
        return 1;
    case QtWarningMsg:
        return 2;
    case QtCriticalMsg:
        return 3;
    case QtFatalMsg:
        return 4;
    }
    return 1;
}

// Level must be numbered on the same scale as the message ranks above: handler() compares the two,
// and install() uses the result as an index.
int rank(Level level)
{
    return int(level);
}

// Generation 0 is the file being written; a higher number is an older file, so 2 gives
// "velmora-tedarik.log.2".
QString fileName(const QString& directory, int generation)
{
    const QString base = directory + QStringLiteral("/velmora-tedarik.log");
    return generation == 0 ? base : base + QLatin1Char('.') + QString::number(generation);
}

// The caller holds the mutex. The old file is closed first, so after a failure s.file is null and
// handler() skips the file.
bool openFile(State& s)
{
    s.file.reset();
    if (s.options.directory.isEmpty())
        return false;
    if (!QDir().mkpath(s.options.directory))
        return false;
    // Set at every opening, on a folder that already existed too.
    QFile::setPermissions(s.options.directory,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    auto file = std::make_unique<QFile>(fileName(s.options.directory, 0));
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return false;
    file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    s.file = std::move(file);
    return true;
}

void rotate(State& s)
{
    s.file.reset();
    const QString& dir = s.options.directory;
    QFile::remove(fileName(dir, s.options.keptFiles));
    // Goes from the oldest down because QFile::rename() does not overwrite. With keptFiles 3: .3
    // is removed, .2 becomes .3, .1 becomes .2 and the live file .1. With 0, the removal above
    // takes the live file itself and the loop does not run.
    for (int g = s.options.keptFiles - 1; g >= 0; --g) {
        if (QFile::exists(fileName(dir, g)))
            QFile::rename(fileName(dir, g), fileName(dir, g + 1));
    }
    openFile(s);
}

QString redacted(const State& s, QString text)
{
    for (const QString& secret : s.secrets)
        text = redact(std::move(text), secret);
    return text;
}

// Qt may call this from any thread; the lock keeps entries whole and rotation undisturbed.
void handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    State& s = state();
    {
        QMutexLocker lock(&s.mutex);
        // The level decides what the file gets; standard error gets its own
        // level (warnings and errors) whatever the file's is.
        const bool toFile = rank(type) >= rank(s.options.level);
        const bool toStandardError = s.options.toStandardError && rank(type) >= rank(s.options.standardErrorLevel);
        if (toFile || toStandardError) {
            const QString category =
                context.category ? QString::fromLatin1(context.category) : QStringLiteral("default");
            QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
                + QLatin1Char(' ') + QLatin1String(levelName(type)) + QLatin1Char(' ') + category + QStringLiteral(": ")
                + redacted(s, message);
            // Indents the further lines of a message, so that a line starting with a date is the
            // start of an entry. The closing newline is added afterwards and stays unindented.
            line.replace(QLatin1Char('\n'), QStringLiteral("\n    "));
            const QByteArray bytes = line.toUtf8() + '\n';
            if (toStandardError) {
                std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
                std::fflush(stderr);
            }
            if (s.file && toFile) {
                // Rotates before the write that would pass the limit: with a limit of 1000, 950
                // bytes held and 80 to come, the 80 go to a new file. An empty file is not
                // rotated, so an entry longer than the limit is still written, whole.
                if (s.file->size() + bytes.size() > s.options.maxFileBytes && s.file->size() > 0)
                    rotate(s);
                // Asked again because rotate() may have failed to open the new file.
                if (s.file) {
                    s.file->write(bytes);
                    // Leaves nothing in the program's buffer, so the entry outlives a crash or the
                    // abort below.
                    s.file->flush();
                }
            }
        }
    }
    if (type == QtFatalMsg)
        std::abort();
}

} // namespace

Level levelFromText(const QString& text)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("debug"))
        return Level::Debug;
    if (t == QLatin1String("warning") || t == QLatin1String("warn"))
        return Level::Warning;
    if (t == QLatin1String("error") || t == QLatin1String("critical"))
        return Level::Critical;
    // Empty or unknown text counts as info, so a mistyped level does not stop the log.
    return Level::Info;
}

QString defaultDirectory()
{
#if defined(Q_OS_WIN)
    // This location includes the organization and application names, so they must be set on the
    // application before the call.
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/log");
#else
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    // The XDG rules tell programs to ignore a relative path here.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/velmora-tedarik");
#endif
}

void install(const Options& options)
{
    State& s = state();
    {
        QMutexLocker lock(&s.mutex);
        s.options = options;
        openFile(s);
    }
    // Below the lower of the two levels nothing is formatted at all.
    const char* rules[] = {"velmora.*.debug=true", "velmora.*.debug=false\nvelmora.*.info=true",
                           "velmora.*.debug=false\nvelmora.*.info=false",
                           "velmora.*.debug=false\nvelmora.*.info=false\nvelmora.*.warning=false"};
    // Picks the rule by the more talkative target: file at info (1) and standard error at error
    // (3) give 1, so debug is off and info on. handler() then filters for each target.
    const int lowest =
        options.toStandardError ? std::min(rank(options.level), rank(options.standardErrorLevel)) : rank(options.level);
    // Categories outside "velmora.*" are not touched by these rules; the ranks in handler() filter
    // them.
    QLoggingCategory::setFilterRules(QString::fromLatin1(rules[lowest]));
    // A second install() changes options and file only. Installing the handler again would save
    // handler() itself as the previous one, and uninstall() could not restore Qt's.
    if (!s.installed) {
        s.previous = qInstallMessageHandler(handler);
        s.installed = true;
    }
}

void uninstall()
{
    State& s = state();
    if (s.installed) {
        // Given back before the file is closed, so new messages go elsewhere. One already waiting
        // in handler() on another thread finds no file and skips it.
        qInstallMessageHandler(s.previous);
        s.installed = false;
    }
    QMutexLocker lock(&s.mutex);
    s.file.reset();
    s.options = Options();
    // Secrets survive a repeated install() but not this; they must be registered again afterwards.
    s.secrets.clear();
    QLoggingCategory::setFilterRules(QString());
}

QString currentFile()
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    return s.file ? s.file->fileName() : QString();
}

QString redact(QString text, const QString& secret)
{
    // Replacing an empty string would put stars between all the characters.
    if (secret.isEmpty())
        return text;
    const QString stars = QStringLiteral("***");
    // The secret may appear in a URL or in markup: "a&b" is also sought as "a%26b" and "a&amp;b".
    // Case is ignored because percent codes may be written %2f or %2F.
    for (const QString& form : {secret, QString::fromLatin1(QUrl::toPercentEncoding(secret)), secret.toHtmlEscaped()})
        text.replace(form, stars, Qt::CaseInsensitive);
    // Base64 keeps its letter case; only the secret's own encoding can be
    // found (inside AUTH PLAIN it is mixed with the user name).
    text.replace(QString::fromLatin1(secret.toUtf8().toBase64()), stars);
    return text;
}

void addSecret(const QString& secret)
{
    // Starring out one or two characters would make ordinary words in the log unreadable.
    if (secret.size() < 3)
        return;
    State& s = state();
    QMutexLocker lock(&s.mutex);
    if (!s.secrets.contains(secret))
        s.secrets.append(secret);
}

} // namespace logging
} // namespace vt
