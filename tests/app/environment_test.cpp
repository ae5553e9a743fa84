#include "Version.h"
// A bad environment at start-up never passes silently: the settings file, the
// embedded database file and the display each end in a Turkish message and an
// exit status of their own; --demo on a filled database says so. The display
// and the notice are checked on the real program started as a process.
#include "RecordingPrompts.h"
#include "SmtpTestServer.h"
#include "TempDatabase.h"
#include "Unprivileged.h"

#include "app/BusinessDatabase.h"
#include "app/FirstRun.h"
#include "app/LoginForm.h"
#include "app/MainForm.h"
#include "app/Startup.h"
#include "db/LocalSettings.h"
#include "ui/Prompts.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace vt;
using vt::test::RecordingPrompts;

namespace {

QApplication& app()
{
    return *static_cast<QApplication*>(QCoreApplication::instance());
}

QByteArray sha256Of(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// A database file made by the program, with a few rows.
void makeDatabase(const QString& path)
{
    db::Connection c = db::Connection::openSqlite(path, QStringLiteral("environment-make"));
    c.createSchema();
    FillDemoData(c);
    c.remove();
}

// A database whose pages are damaged in the middle of a table with many rows.
void makeMalformedDatabase(const QString& path)
{
    {
        db::Connection c = db::Connection::openSqlite(path, QStringLiteral("environment-malformed"));
        c.createSchema();
        c.execute(QStringLiteral("CREATE TABLE T (A TEXT)"));
        c.execute(QStringLiteral("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I+1 FROM N WHERE I<500) "
                                 "INSERT INTO T SELECT printf('%0200d', I) FROM N"));
        c.execute(QStringLiteral("CREATE INDEX TI ON T(A)"));
        c.remove();
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const qint64 pages = f.size() / 4096;
    ASSERT_GT(pages, 40);
    // A page in the middle holds table or index rows; its header goes.
    f.seek(pages / 2 * 4096);
    f.write(QByteArray(600, char(0xAB)));
    f.close();
}

struct Start : ::testing::Test {
    QTemporaryDir dir;
    StartupOptions options;
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        options.configFile = dir.filePath(QStringLiteral("config/velmora-tedarik.ini"));
        options.databaseFile = dir.filePath(QStringLiteral("data/velmora-tedarik.sqlite"));
    }
    void TearDown() override { LocalSettings::setCurrent(LocalSettings::defaultPath()); }

    // Runs the start-up with the prompts the caller installed.
    int start()
    {
        return RunProgram(app(), options, false, [](TMain&) { ADD_FAILURE() << "logged in"; });
    }
};

// The owner, group and other bits of a mode (the "user" bits depend on who asks).
constexpr int modeMask = 0x7077;

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

// ---------------------------------------------------------------- settings file

struct SettingsCase {
    const char* name;
    bool folder; // a folder at the path; otherwise a file without read permission
    const char* head; // the box's first line
    const char* advice;
    const char* detail; // empty: the system's reason for the refused open
};

class SettingsFile : public Start, public ::testing::WithParamInterface<SettingsCase> { };

TEST_P(SettingsFile, ThatCannotBeReadStopsTheStartBeforeAnyDatabase)
{
    if (const auto child = test::rerunUnprivilegedIfRoot()) {
        if (child->skipped)
            GTEST_SKIP() << "as root, and no way to run this test as another user here";
        EXPECT_EQ(child->exitCode, 0) << child->output.toStdString();
        return;
    }
    const SettingsCase& c = GetParam();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(options.configFile).absolutePath()));
    if (c.folder) {
        ASSERT_TRUE(QDir().mkpath(options.configFile));
    } else {
        QFile f(options.configFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[General]\nDirectoryHost=sql.example.com\n");
        f.close();
        ASSERT_TRUE(QFile::setPermissions(options.configFile, QFile::Permissions()));
    }

    // The system's own reason, as Qt words it (in Turkish when its translation is loaded).
    QString detail = QString::fromUtf8(c.detail);
    if (detail.isEmpty()) {
        QFile f(options.configFile);
        ASSERT_FALSE(f.open(QIODevice::ReadOnly));
        detail = f.errorString();
    }

    RecordingPrompts prompts;
    EXPECT_EQ(start(), ExitSettingsUnreadable);
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].title, titles::error);
    EXPECT_EQ(prompts.boxes[0].icon, PromptIcon::Error);
    EXPECT_EQ(prompts.boxes[0].text,
              QString::fromUtf8(c.head) + QStringLiteral(":\n") + native(options.configFile) + QLatin1Char('\n')
                  + QString::fromUtf8(c.advice) + QStringLiteral("\nProgram kapatılacak.\n\nTeknik ayrıntı: ")
                  + detail);
    EXPECT_TRUE(prompts.dialogs.isEmpty()) << prompts.dialogs.join(QLatin1Char(',')).toStdString();
    // No quiet fall-back to the embedded database.
    EXPECT_FALSE(QFileInfo::exists(options.databaseFile));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsFile,
    ::testing::Values(SettingsCase{"folder", true, "Yerel ayarlar dosyasının yerinde bir klasör var",
                                   "Klasörü kaldırınız ya da --config ile bir ayar dosyası gösteriniz.",
                                   "Is a directory"},
                      SettingsCase{"mode000", false, "Yerel ayarlar dosyası okunamıyor",
                                   "Dosyanın bu kullanıcı tarafından okunabildiğini (ör. chmod 600) kontrol ediniz.",
                                   ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A file Qt would read as settings with every key at its default (not INI
// text), or a server kind or port the program does not know: the start stops
// with the Turkish cause instead of working on a new embedded database.
TEST_F(Start, SettingsThatAreNotUsableStopTheStart)
{
    struct Case {
        const char* name;
        QByteArray content;
        const char* head;
        const char* detail;
    };
    const char* bad = "Yerel ayarlar dosyası bozuk, ayarlar okunamıyor";
    const char* unknown = "Yerel ayarlar dosyasında programın tanımadığı bir değer var";
    const Case cases[] = {
        {"random bytes", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), bad, "binary content"},
        {"json", "{\"ServerType\": \"PostgreSQL\"}\n", bad, "line 1"},
        {"no equals", "[General]\nServerHost sunucu\n", bad, "line 2"},
        {"sqlite file", QByteArray("SQLite format 3\0", 16), bad, "binary content"},
        {"mistyped kind", "[General]\nServerType=Postgres\nServerHost=sunucu\n", unknown, "ServerType=Postgres"},
        {"port not a number", "[General]\nServerType=PostgreSQL\nServerPort=beş\n", unknown, "ServerPort=beş"},
    };
    ASSERT_TRUE(QDir().mkpath(QFileInfo(options.configFile).absolutePath()));
    // Qt keeps a settings file's content per process while its size and time
    // stay the same: each case's file gets a time of its own.
    QDateTime written = QDateTime::currentDateTime().addSecs(-100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile f(options.configFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.content);
        ASSERT_TRUE(f.flush());
        written = written.addSecs(10);
        ASSERT_TRUE(f.setFileTime(written, QFileDevice::FileModificationTime));
        f.close();
        RecordingPrompts prompts;
        EXPECT_EQ(start(), ExitSettingsUnreadable);
        ASSERT_EQ(prompts.boxes.size(), 1u);
        EXPECT_TRUE(prompts.boxes[0].text.startsWith(QString::fromUtf8(c.head) + QStringLiteral(":\n")))
            << prompts.boxes[0].text.toStdString();
        EXPECT_TRUE(prompts.boxes[0].text.contains(QString::fromUtf8(c.detail))) << prompts.boxes[0].text.toStdString();
        EXPECT_FALSE(QFileInfo::exists(options.databaseFile));
    }
}

// The README's promise: a missing settings file is made owner-only, with
// nothing in it; a folder made for it is owner-only too.
TEST_F(Start, MissingSettingsFileIsCreatedOwnerOnlyAndEmpty)
{
    RecordingPrompts prompts;
    options.demo = true;
    EXPECT_EQ(start(), ExitOk);
    EXPECT_EQ(prompts.dialogs, QStringList{QStringLiteral("vt::TLoginForm")});
    const QFileInfo file(options.configFile);
    ASSERT_TRUE(file.isFile());
    EXPECT_EQ(file.size(), 0);
    EXPECT_EQ(file.permissions() & modeMask, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(QFileInfo(file.absolutePath()).permissions() & modeMask,
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // A value written later keeps the file owner-only.
    LocalSettings(options.configFile).setValue(QStringLiteral("SmsCallTimeout"), 30);
    EXPECT_EQ(QFileInfo(options.configFile).permissions() & modeMask, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(LocalSettings(options.configFile).smsCallTimeout(), 30);
}

// What the program did not make keeps the mode its owner gave it.
TEST_F(Start, ExistingSettingsFileAndFolderKeepTheirModes)
{
    const QFile::Permissions shared = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    const QFile::Permissions openFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
        | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    const QString folder = QFileInfo(options.configFile).absolutePath();
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::setPermissions(folder, openFolder));
    {
        RecordingPrompts prompts;
        options.demo = true;
        EXPECT_EQ(start(), ExitOk);
    }
    EXPECT_EQ(QFileInfo(folder).permissions() & modeMask, openFolder);
    EXPECT_EQ(QFileInfo(options.configFile).permissions() & modeMask, QFile::ReadOwner | QFile::WriteOwner);

    ASSERT_TRUE(QFile::setPermissions(options.configFile, shared));
    {
        RecordingPrompts prompts;
        EXPECT_EQ(start(), ExitOk);
    }
    LocalSettings(options.configFile).setValue(QStringLiteral("SmsCallTimeout"), 30);
    EXPECT_EQ(QFileInfo(options.configFile).permissions() & modeMask, shared);
}

// A settings file that cannot be made (its folder is read-only) is no reason
// to stop: every key reads its default, and start-up says so on stderr.
TEST_F(Start, SettingsFileThatCannotBeMadeLetsTheStartGoOn)
{
    if (const auto child = test::rerunUnprivilegedIfRoot()) {
        if (child->skipped)
            GTEST_SKIP() << "as root, and no way to run this test as another user here";
        EXPECT_EQ(child->exitCode, 0) << child->output.toStdString();
        return;
    }
    const QString folder = QFileInfo(options.configFile).absolutePath();
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    RecordingPrompts prompts;
    options.demo = true;
    EXPECT_EQ(start(), ExitOk);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(prompts.boxes.empty());
    EXPECT_EQ(prompts.dialogs, QStringList{QStringLiteral("vt::TLoginForm")});
    EXPECT_FALSE(QFileInfo::exists(options.configFile));
}

// ---------------------------------------------------------------- database file

struct DatabaseCase {
    const char* name;
    enum Kind { ReadOnlyFile, ReadOnlyFolder, NotADatabase, Malformed } kind;
};

class DatabaseFile : public Start, public ::testing::WithParamInterface<DatabaseCase> { };

TEST_P(DatabaseFile, ThatCannotServeStopsTheStartBeforeTheLogin)
{
    if (const auto child = test::rerunUnprivilegedIfRoot()) {
        if (child->skipped)
            GTEST_SKIP() << "as root, and no way to run this test as another user here";
        EXPECT_EQ(child->exitCode, 0) << child->output.toStdString();
        return;
    }
    const DatabaseCase& c = GetParam();
    const QString folder = QFileInfo(options.databaseFile).absolutePath();
    ASSERT_TRUE(QDir().mkpath(folder));
    int status = ExitOk;
    QString expected;
    switch (c.kind) {
    case DatabaseCase::ReadOnlyFile:
    case DatabaseCase::ReadOnlyFolder:
        makeDatabase(options.databaseFile);
        if (c.kind == DatabaseCase::ReadOnlyFile)
            ASSERT_TRUE(QFile::setPermissions(options.databaseFile, QFile::ReadOwner | QFile::ReadGroup));
        else
            ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        status = ExitDatabaseReadOnly;
        expected = QStringLiteral("Veritabanı dosyasına yazılamıyor:\n") + native(options.databaseFile)
            + (c.kind == DatabaseCase::ReadOnlyFile
                   ? QStringLiteral("\nDosya salt okunur; kayıtlar saklanamaz.")
                   : QStringLiteral("\nDosyanın bulunduğu klasör salt okunur; kayıtlar saklanamaz."))
            + QStringLiteral(" Dosyaya ve bulunduğu klasöre bu kullanıcının yazma izni olduğunu kontrol ediniz. "
                             "Program kapatılacak.");
        break;
    case DatabaseCase::NotADatabase: {
        QFile f(options.databaseFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Şube listesi\nMERKEZ;KADIKÖY\n" + QByteArray(200, 'x'));
        f.close();
        status = ExitDatabaseDamaged;
        break;
    }
    case DatabaseCase::Malformed: {
        // The start checks the whole file after a run that did not end: the mark
        // of such a run (its process gone) is left in the log folder.
        makeMalformedDatabase(options.databaseFile);
        QProcess gone;
        gone.start(QStringLiteral("sleep"), {QStringLiteral("0.2")});
        ASSERT_TRUE(gone.waitForStarted(10000));
        const qint64 gonePid = gone.processId();
        ASSERT_TRUE(gone.waitForFinished(10000));
        const QString mark = embeddedRunMarkPath(options.databaseFile);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(mark).absolutePath()));
        QFile f(mark);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::number(gonePid) + '\n' + QCoreApplication::applicationName().toUtf8() + '\n'
                + QSysInfo::machineHostName().toUtf8() + '\n');
        f.close();
        status = ExitDatabaseDamaged;
        break;
    }
    }
    const QByteArray before = sha256Of(options.databaseFile);

    RecordingPrompts prompts;
    options.demo = true; // would write into the file if it were used
    EXPECT_EQ(start(), status);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].title, titles::error);
    EXPECT_EQ(prompts.boxes[0].icon, PromptIcon::Error);
    const QString text = prompts.boxes[0].text;
    if (status == ExitDatabaseDamaged) {
        const QString head = QStringLiteral("Veritabanı dosyası bozuk ya da bir veritabanı dosyası değil:\n")
            + native(options.databaseFile)
            + QStringLiteral("\nDosyayı yedeğinden geri yükleyiniz ya da sistem yöneticinize başvurunuz. "
                             "Program kapatılacak.\n\nTeknik ayrıntı: ");
        EXPECT_TRUE(text.startsWith(head)) << text.toStdString();
        EXPECT_GT(text.size(), head.size()) << "no technical text";
        if (c.kind == DatabaseCase::NotADatabase)
            EXPECT_TRUE(text.startsWith(head + QStringLiteral("file is not a database"))) << text.toStdString();
    } else {
        EXPECT_EQ(text, expected);
    }
    EXPECT_TRUE(prompts.dialogs.isEmpty()) << prompts.dialogs.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(sha256Of(options.databaseFile), before);
}

// A folder where the database file should be: SQLite cannot open it at all.
TEST_F(Start, DatabasePathThatCannotBeOpenedEndsWithStatusOne)
{
    ASSERT_TRUE(QDir().mkpath(options.databaseFile));
    RecordingPrompts prompts;
    EXPECT_EQ(start(), ExitNoDatabase);
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].title, titles::error);
    const QString head = QStringLiteral("Veritabanı dosyası açılamadı:\n") + native(options.databaseFile)
        + QStringLiteral("\nDosyanın yolunu (--database) ve izinlerini kontrol ediniz. Program kapatılacak."
                         "\n\nTeknik ayrıntı: ");
    EXPECT_TRUE(prompts.boxes[0].text.startsWith(head)) << prompts.boxes[0].text.toStdString();
    EXPECT_GT(prompts.boxes[0].text.size(), head.size());
    EXPECT_TRUE(prompts.dialogs.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, DatabaseFile,
                         ::testing::Values(DatabaseCase{"readOnlyFile", DatabaseCase::ReadOnlyFile},
                                           DatabaseCase{"readOnlyFolder", DatabaseCase::ReadOnlyFolder},
                                           DatabaseCase{"notADatabase", DatabaseCase::NotADatabase},
                                           DatabaseCase{"malformed", DatabaseCase::Malformed}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- display

struct DisplayCase {
    const char* name;
    QStringList arguments;
    QList<QPair<QString, QString>> environment;
    const char* reason; // empty: a display is available
};

TEST(NoDisplay, ReasonFollowsThePlatformQtWouldUse)
{
    const auto none = QList<QPair<QString, QString>>{};
    const QString prog = QStringLiteral("velmora-tedarik");
    const DisplayCase cases[] = {
        {"nothing set", {prog}, none, "DISPLAY ve WAYLAND_DISPLAY ayarlı değil"},
        {"X display", {prog}, {{QStringLiteral("DISPLAY"), QStringLiteral(":0")}}, ""},
        {"Wayland display", {prog}, {{QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-1")}}, ""},
        {"offscreen asked for", {prog}, {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")}}, ""},
        {"xcb asked for without DISPLAY",
         {prog},
         {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")},
          {QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-1")}},
         "DISPLAY ayarlı değil"},
        {"wayland asked for with options",
         {prog},
         {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland:nogl")},
          {QStringLiteral("DISPLAY"), QStringLiteral(":0")}},
         "WAYLAND_DISPLAY ayarlı değil"},
        {"fallback list",
         {prog},
         {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland;xcb")},
          {QStringLiteral("DISPLAY"), QStringLiteral(":0")}},
         ""},
        {"-platform wins",
         {prog, QStringLiteral("-platform"), QStringLiteral("offscreen")},
         {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")}},
         ""},
        {"--platform xcb",
         {prog, QStringLiteral("--platform"), QStringLiteral("xcb")},
         {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")}},
         "DISPLAY ayarlı değil"},
    };
    for (const DisplayCase& c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment env;
        for (const auto& [name, value] : c.environment)
            env.insert(name, value);
        EXPECT_EQ(NoDisplayReason(c.arguments, env), QString::fromUtf8(c.reason));
    }
}

namespace {

QString programFile()
{
    return QStringLiteral(VT_PROGRAM_FILE);
}

QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return env;
}

struct Finished {
    int exitCode = -1;
    QString out, err;
};

Finished runProgram(const QStringList& arguments, const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(programFile(), arguments);
    Finished f;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished(5000);
        f.err = QStringLiteral("(did not end)");
        return f;
    }
    f.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    f.out = QString::fromUtf8(p.readAllStandardOutput());
    f.err = QString::fromUtf8(p.readAllStandardError());
    return f;
}

// An X display number nobody serves on this machine.
QString freeDisplay()
{
    for (int n = 90; n < 200; ++n) {
        if (!QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))
            && !QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            return QStringLiteral(":%1").arg(n);
    }
    return {};
}

} // namespace

TEST(NoDisplay, TheProgramSaysSoInTurkishAndEndsWithItsStatus)
{
    QTemporaryDir dir;
    const QStringList arguments{QStringLiteral("--config"), dir.filePath(QStringLiteral("v.ini")),
                                QStringLiteral("--database"), dir.filePath(QStringLiteral("v.sqlite"))};
    {
        SCOPED_TRACE("no display variable");
        const Finished f = runProgram(arguments, withoutDisplay());
        EXPECT_EQ(f.exitCode, ExitNoDisplay);
        EXPECT_EQ(f.err, NoDisplayText(QStringLiteral("DISPLAY ve WAYLAND_DISPLAY ayarlı değil")) + QLatin1Char('\n'));
    }
    {
        SCOPED_TRACE("a display nobody serves");
        const QString display = freeDisplay();
        ASSERT_FALSE(display.isEmpty());
        QProcessEnvironment env = withoutDisplay();
        env.insert(QStringLiteral("DISPLAY"), display);
        const Finished f = runProgram(arguments, env);
        EXPECT_EQ(f.exitCode, ExitNoDisplay);
        // The Turkish sentence first; Qt's own text follows for support.
        EXPECT_TRUE(
            f.err.startsWith(NoDisplayText(display + QStringLiteral(" ekranı yanıt vermiyor")) + QLatin1Char('\n')))
            << f.err.toStdString();
        EXPECT_TRUE(f.err.contains(QStringLiteral("could not connect to display"))) << f.err.toStdString();
    }
    // Nothing was started: no settings file, no database.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("v.sqlite"))));
}

TEST(Usage, WrongCommandLineEndsWithStatusTwoWithoutADisplay)
{
    const Finished f = runProgram({QStringLiteral("--no-such-option")}, withoutDisplay());
    EXPECT_EQ(f.exitCode, ExitUsage);
    // The Turkish sentence first, the parser's own words under it.
    EXPECT_TRUE(
        f.err.startsWith(QStringLiteral("Komut satırı hatalı; seçenekleri görmek için: velmora-tedarik --help\n")))
        << f.err.toStdString();
    EXPECT_TRUE(
        f.err.contains(QStringLiteral("\nBilinmeyen seçenek: no-such-option (Unknown option 'no-such-option'.)")))
        << f.err.toStdString();
}

TEST(Usage, VersionAndHelpNeedNoDisplay)
{
    const Finished version = runProgram({QStringLiteral("--version")}, withoutDisplay());
    EXPECT_EQ(version.exitCode, ExitOk);
    EXPECT_EQ(version.out, QStringLiteral("velmora-tedarik " VT_VERSION "\n"));
    const Finished help = runProgram({QStringLiteral("--help")}, withoutDisplay());
    EXPECT_EQ(help.exitCode, ExitOk);
    for (const char* option : {"--config", "--database", "--demo", "--version", "--help"})
        EXPECT_TRUE(help.out.contains(QLatin1String(option))) << option;
    // Qt's own words of the help are Turkish too.
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("Kullanım: velmora-tedarik [seçenekler]")))
        << help.out.toStdString();
    EXPECT_TRUE(help.out.contains(QStringLiteral("\nSeçenekler:\n"))) << help.out.toStdString();
    EXPECT_FALSE(help.out.contains(QStringLiteral("Usage:")) || help.out.contains(QStringLiteral("Options:")));
}

namespace {
// The program with --demo on a database of `dir` that already holds data,
// offscreen: it goes on to its login window.
void startOnFilledDatabase(QProcess& p, const QTemporaryDir& dir)
{
    const QString file = dir.filePath(QStringLiteral("v.sqlite"));
    makeDatabase(file);
    QProcessEnvironment env = withoutDisplay();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
    p.setProcessEnvironment(env);
    p.setReadChannel(QProcess::StandardError);
    p.start(programFile(),
            {QStringLiteral("--demo"), QStringLiteral("--config"), dir.filePath(QStringLiteral("v.ini")),
             QStringLiteral("--database"), file});
}
} // namespace

// --demo on a database that already holds data: one line on stderr, and the
// program goes on to the login window (it is still running).
TEST(DemoNotice, FilledDatabaseGetsOneLineAndTheLogin)
{
    QTemporaryDir dir;
    QProcess p;
    startOnFilledDatabase(p, dir);
    ASSERT_TRUE(p.waitForStarted(30000));
    const QString notice = QStringLiteral("--demo: veritabanında zaten kayıt var, örnek veriler eklenmedi "
                                          "(yalnızca boş bir veritabanı doldurulur).");
    QString err;
    while (!err.contains(notice) && p.state() == QProcess::Running && p.waitForReadyRead(60000))
        err += QString::fromUtf8(p.readAllStandardError());
    err += QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(err.count(notice), 1) << err.toStdString();
    EXPECT_TRUE(err.contains(notice + QLatin1Char('\n')));
    // Not an error: it waits at the login window.
    EXPECT_FALSE(p.waitForFinished(1500));
    EXPECT_EQ(p.state(), QProcess::Running);
    p.kill();
    p.waitForFinished(10000);
}

// The program waiting at its login window has not loaded what only later work
// needs: the reports' Qt Charts (and the OpenGL widgets under it), the ODBC
// driver manager, libcurl, the image format plug-ins.
TEST(DemoNotice, LoginWindowWaitsWithoutTheLibrariesOfLaterWork)
{
    QTemporaryDir dir;
    QProcess p;
    startOnFilledDatabase(p, dir);
    ASSERT_TRUE(p.waitForStarted(30000));
    QString err;
    while (!err.contains(QStringLiteral("--demo:")) && p.state() == QProcess::Running && p.waitForReadyRead(60000))
        err += QString::fromUtf8(p.readAllStandardError());
    // At the login window, as the test above.
    ASSERT_FALSE(p.waitForFinished(1500)) << err.toStdString();
    QFile maps(QStringLiteral("/proc/%1/maps").arg(p.processId()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    EXPECT_TRUE(mapped.contains("libQt6Widgets.so")) << "the maps of another process were read";
    for (const char* library : {"libQt6Charts.so", "libQt6OpenGLWidgets.so", "libodbc.so", "libcurl.so",
                                "/imageformats/", "velmora-tedarik-reports.so"})
        EXPECT_FALSE(mapped.contains(library)) << library;
    p.kill();
    p.waitForFinished(10000);
}

// The log of a workstation that showed "Bağlantı Hatası" says why, and never
// carries the directory's password.
TEST(Log, FailedConnectionLeavesItsCauseAndNoSecret)
{
    QTemporaryDir dir;
    const QString secret = QStringLiteral("Dizin-Gizli-3;x");
    const int port = test::SmtpTestServer::closedPort();
    {
        QFile ini(dir.filePath(QStringLiteral("v.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[General]\nDirectoryHost=127.0.0.1\nDirectoryPort=%1\nDirectoryDatabase=dizin\n"
                                 "DirectoryUser=okuyucu\nDirectoryPassword=%2\nDirectoryCustomerKey=VELMORA\n"
                                 "LogLevel=debug\n")
                      .arg(port)
                      .arg(secret)
                      .toUtf8());
    }
    QProcessEnvironment env = withoutDisplay();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_STATE_HOME"), dir.filePath(QStringLiteral("state")));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(programFile(), {QStringLiteral("--config"), dir.filePath(QStringLiteral("v.ini"))});
    ASSERT_TRUE(p.waitForStarted(10000));
    // The "Bağlantı Hatası" box waits for a click nobody gives; the log is written before it.
    const QString logFile = dir.filePath(QStringLiteral("state/velmora-tedarik/velmora-tedarik.log"));
    QString log;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 30000 && !log.contains(QStringLiteral("İş veritabanı açılamadı"))) {
        QThread::msleep(100);
        QFile f(logFile);
        if (f.open(QIODevice::ReadOnly))
            log = QString::fromUtf8(f.readAll());
    }
    p.kill();
    p.waitForFinished(5000);
    EXPECT_TRUE(log.contains(QStringLiteral("info velmora.app: Velmora Tedarik " VT_VERSION " başladı")))
        << log.toStdString();
    EXPECT_TRUE(
        log.contains(QStringLiteral("velmora.connection: Bağlantı dizini okunuyor: 127.0.0.1:%1, veritabanı dizin, "
                                    "kullanıcı okuyucu, müşteri anahtarı VELMORA")
                         .arg(port)))
        << log.toStdString();
    // The cause: the directory server refused the connection.
    EXPECT_TRUE(log.contains(QStringLiteral("warning velmora.connection: Bağlantı dizini okunamadı: "))
                && log.contains(QStringLiteral("127.0.0.1")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Can't connect"))) << log.toStdString();
    EXPECT_FALSE(log.contains(secret));
    EXPECT_FALSE(log.contains(QStringLiteral("Dizin-Gizli")));
}
