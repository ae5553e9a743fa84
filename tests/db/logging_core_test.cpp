/*
 * Runs the logging functions end to end: the fixture-based tests install a logger on a temporary
 * directory, write through Qt's category macros and read the result back as UTF-8 text. The level,
 * directory and redaction functions are also called directly, without a logger. The installed
 * logger belongs to the whole process, so every install needs an uninstall before its directory
 * goes away. Secrets must be registered before the messages that contain them are logged.
 */
#include "db/Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

using namespace vt;

namespace {

QString readAll(const QString& path)
{
    // A file that cannot be opened reads as empty text, so absence checks mean something only
    // beside a check that expected text is there.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// TearDown runs even when an ASSERT leaves the test early, and before the members are destroyed,
// so logging has stopped by the time QTemporaryDir deletes the folder.
struct LoggingFixture : ::testing::Test {
    QTemporaryDir dir;
    // Neither level of this path exists when a test begins, so a log file found here also shows
    // that the directories were created.
    QString logDir() const { return dir.path() + QStringLiteral("/state/velmora-tedarik"); }
    // The default limit of 1 MiB is far above what the tests using it write, so rotation cannot
    // split their output across files.
    void start(logging::Level level, qint64 maxBytes = 1024 * 1024, int kept = 3)
    {
        logging::Options o;
        o.directory = logDir();
        o.level = level;
        o.toStandardError = false;
        o.maxFileBytes = maxBytes;
        o.keptFiles = kept;
        logging::install(o);
    }
    void TearDown() override { logging::uninstall(); }
};

} // namespace

TEST(LoggingLevel, TextsOfTheSetting)
{
    // Case and surrounding blanks do not matter, and empty or unknown text falls back to Info
    // rather than failing.
    const struct {
        const char* text;
        logging::Level level;
    } cases[] = {
        {"debug", logging::Level::Debug},  {" DEBUG ", logging::Level::Debug},  {"info", logging::Level::Info},
        {"", logging::Level::Info},        {"rubbish", logging::Level::Info},   {"Warning", logging::Level::Warning},
        {"warn", logging::Level::Warning}, {"error", logging::Level::Critical}, {"critical", logging::Level::Critical}};
    for (const auto& c : cases)
        EXPECT_EQ(logging::levelFromText(QString::fromUtf8(c.text)), c.level) << c.text;
}

TEST(LoggingDirectory, FollowsXdgStateHome)
{
    // The environment is shared by the whole process, so a value set outside is put back at the
    // end. A variable that was not set simply stays unset.
    const QByteArray saved = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", "/srv/state");
    EXPECT_EQ(logging::defaultDirectory(), QStringLiteral("/srv/state/velmora-tedarik"));
    qunsetenv("XDG_STATE_HOME");
    EXPECT_EQ(logging::defaultDirectory(), QDir::homePath() + QStringLiteral("/.local/state/velmora-tedarik"));
    if (!saved.isEmpty())
        qputenv("XDG_STATE_HOME", saved);
}

TEST_F(LoggingFixture, LinesCarryLevelCategoryAndTurkishTextAndHonourTheLevel)
{
    start(logging::Level::Info);
    qCDebug(lcConnection) << "ayrıntı görünmez";
    qCInfo(lcConnection, "Bağlanılıyor: %s", "sunucu\\ÖRNEK,1433");
    qCWarning(lcDispatch, "ÇANKAYA ŞUBE: e-posta reddedildi");
    // The critical macro shows up in the file under the word "error", as expected below.
    qCCritical(lcDatabase, "database is locked");
    const QString file = logging::currentFile();
    ASSERT_EQ(file, logDir() + QStringLiteral("/velmora-tedarik.log"));
    const QString text = readAll(file);
    EXPECT_FALSE(text.contains(QStringLiteral("ayrıntı görünmez")));
    // The leading blank and the closing newline pin the level word and the end of the message,
    // while whatever comes earlier on the line stays unchecked.
    EXPECT_TRUE(text.contains(QStringLiteral(" info velmora.connection: Bağlanılıyor: sunucu\\ÖRNEK,1433\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(" warning velmora.dispatch: ÇANKAYA ŞUBE: e-posta reddedildi\n")));
    EXPECT_TRUE(text.contains(QStringLiteral(" error velmora.database: database is locked\n")));
    // Masks out the owner's bits: mode 0600 leaves nothing and passes, while 0640 leaves ReadGroup
    // and fails.
    EXPECT_EQ(
        QFileInfo(file).permissions()
            & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
        QFileDevice::Permissions());

    // A stricter level set later drops what the earlier one let through.
    start(logging::Level::Warning);
    qCInfo(lcApp, "sonraki bilgi");
    qCWarning(lcApp, "sonraki uyarı");
    // The path taken before the second install is reused, so installing again must go on writing
    // to the same file.
    const QString after = readAll(file);
    EXPECT_FALSE(after.contains(QStringLiteral("sonraki bilgi")));
    EXPECT_TRUE(after.contains(QStringLiteral("sonraki uyarı")));
}

TEST_F(LoggingFixture, SecretsNeverReachTheFileWhateverTheMessage)
{
    start(logging::Level::Debug);
    // The secret contains a semicolon, which is also the separator of the connection string below.
    // Cutting the value at the first semicolon would leave ";1" behind, so the whole string has to
    // be matched.
    logging::addSecret(QStringLiteral("Gizli*Şifre;1"));
    logging::addSecret(QStringLiteral("x")); // too short to be told apart from ordinary text
    qCInfo(lcConnection) << "DRIVER={FreeTDS};UID=sa;PWD=Gizli*Şifre;1;DATABASE=VT";
    qCWarning(lcDispatch, "login refused for user x with Gizli*Şifre;1");
    const QString text = readAll(logging::currentFile());
    EXPECT_FALSE(text.contains(QStringLiteral("Gizli*Şifre;1")));
    EXPECT_TRUE(text.contains(QStringLiteral("PWD=***;DATABASE=VT"))) << text.toStdString();
    // The one-letter secret "x" stays readable, while the long one in the same line is replaced.
    EXPECT_TRUE(text.contains(QStringLiteral("for user x with ***")));
}

TEST_F(LoggingFixture, TheFileRotatesAndKeepsTheNewestGenerations)
{
    start(logging::Level::Info, 2000, 2);
    // At over 40 bytes each, 200 lines come to more than 8,000 bytes. The current file and two
    // kept ones hold about 6,000, so the oldest output has to be dropped.
    for (int i = 0; i < 200; ++i)
        qCInfo(lcApp, "satır %03d ..........................................", i);
    const QString base = logDir() + QStringLiteral("/velmora-tedarik.log");
    EXPECT_TRUE(QFile::exists(base));
    EXPECT_TRUE(QFile::exists(base + QStringLiteral(".1")));
    EXPECT_TRUE(QFile::exists(base + QStringLiteral(".2")));
    EXPECT_FALSE(QFile::exists(base + QStringLiteral(".3")));
    // The extra 200 bytes leave room for a line that crosses the limit.
    for (const QString& f : QStringList{base, base + QStringLiteral(".1"), base + QStringLiteral(".2")})
        EXPECT_LE(QFileInfo(f).size(), 2000 + 200) << f.toStdString();
    EXPECT_TRUE(readAll(base).contains(QStringLiteral("satır 199")));
}

TEST_F(LoggingFixture, LinesFromSeveralThreadsStayWhole)
{
    start(logging::Level::Info);
    QList<QThread*> threads;
    for (int t = 0; t < 4; ++t) {
        // The lambda copies t because the loop variable changes while the threads run.
        // QThread::create hands over a thread that is not started and that the caller must delete.
        threads << QThread::create([t] {
            for (int i = 0; i < 250; ++i)
                qCInfo(lcDispatch, "iş parçası %d satır %d bitti", t, i);
        });
        threads.last()->start();
    }
    for (QThread* t : threads) {
        // A QThread must not be destroyed while running. Waiting for all four also means every
        // line has been logged before the file is read.
        t->wait();
        delete t;
    }
    // The newline after the last line would add an empty piece, which is skipped, so 4 threads of
    // 250 lines give exactly 1000. Two lines run together would lower the count.
    const QStringList lines = readAll(logging::currentFile()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1000);
    for (const QString& line : lines)
        ASSERT_TRUE(line.endsWith(QStringLiteral(" bitti"))
                    && line.contains(QStringLiteral("velmora.dispatch: iş parçası")))
            << line.toStdString();
}

// A secret is found in whatever letter case or usual encoding a server echoes it.
TEST(LoggingRedact, EveryFormOfTheSecretGoes)
{
    // The slash, ampersand and ü each change in some form: percent-encoding turns them into %2F,
    // %26 and %C3%BC, and XML escaping turns the ampersand into &amp;.
    const QString secret = QStringLiteral("Sms-Gizli/9&ü");
    const struct {
        const char* name;
        QString text;
    } cases[] = {
        {"as is", QStringLiteral("parola Sms-Gizli/9&ü yanlış")},
        {"upper case", QStringLiteral("PAROLA SMS-GIZLI/9&Ü YANLIŞ")},
        {"lower case", QStringLiteral("parola sms-gizli/9&ü yanlış")},
        {"percent-encoded",
         QStringLiteral("pass=") + QString::fromLatin1(QUrl::toPercentEncoding(secret)) + QStringLiteral("&x=1")},
        {"xml-escaped", QStringLiteral("<pass>Sms-Gizli/9&amp;ü</pass>")},
        {"base64", QStringLiteral("AUTH ") + QString::fromLatin1(secret.toUtf8().toBase64())},
    };
    for (const auto& c : cases) {
        const QString out = logging::redact(c.text, secret);
        // For base64 this is the check that counts, since the word "gizli" is not visible in that
        // text even before redaction.
        EXPECT_TRUE(out.contains(QStringLiteral("***"))) << c.name << ": " << out.toStdString();
        EXPECT_FALSE(out.contains(QStringLiteral("gizli"), Qt::CaseInsensitive)) << c.name << ": " << out.toStdString();
    }
    // An empty string matches at every position, so replacing it would scatter stars through the
    // text. The text must come back unchanged.
    EXPECT_EQ(logging::redact(QStringLiteral("metin"), QString()), QStringLiteral("metin"));
}

// The file's level does not silence standard error: warnings reach it with
// LogLevel=error too.
TEST_F(LoggingFixture, StandardErrorGetsWarningsWhateverTheFileLevel)
{
    QTemporaryFile captured;
    ASSERT_TRUE(captured.open());
    // Text still buffered from earlier would otherwise end up in the capture file.
    std::fflush(stderr);
    // Keeps a second descriptor for the real standard error, so it can be restored after dup2 has
    // pointed it at the temporary file.
    const int saved = ::dup(STDERR_FILENO);
    ASSERT_GE(saved, 0);
    ASSERT_GE(::dup2(captured.handle(), STDERR_FILENO), 0);
    {
        logging::Options o;
        o.directory = logDir();
        o.level = logging::Level::Critical;
        o.toStandardError = true;
        logging::install(o);
        qCWarning(lcApp, "uyarı standart hataya");
        qCInfo(lcApp, "bilgi hiçbir yere");
        // TearDown uninstalls once more after this, so a repeated uninstall has to be harmless.
        logging::uninstall();
    }
    // Pushes out buffered text while the descriptor still points at the capture file. After the
    // restore it would go to the real standard error.
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    const QString err = readAll(captured.fileName());
    EXPECT_TRUE(err.contains(QStringLiteral("uyarı standart hataya"))) << err.toStdString();
    EXPECT_FALSE(err.contains(QStringLiteral("bilgi hiçbir yere")));
    const QString file = readAll(logDir() + QStringLiteral("/velmora-tedarik.log"));
    EXPECT_FALSE(file.contains(QStringLiteral("uyarı standart hataya"))) << file.toStdString();
}
