/*
 * Runs the program's start from the command line to the main window, through ParseStartupOptions()
 * and RunProgram(). The fixture gives each run a temporary settings file and SQLite database. A
 * test first queues its dialog handlers and expected messages in ScriptedPrompts; they are used up
 * while RunProgram() shows its windows. The callback given to RunProgram() is called with the main
 * window after a login, so tests record the login there, or fail there when none may happen.
 * Afterwards count() opens the database anew to check what was stored.
 */
#include "Keys.h"
#include "MariaDbServer.h"
#include "ScriptedPrompts.h"
#include "TempDatabase.h"
#include "TextInput.h"

#include "app/FIlkKurulum.h"
#include "app/FirstRun.h"
#include "app/LoginForm.h"
#include "app/MainForm.h"
#include "app/Startup.h"
#include "db/LocalSettings.h"
#include "db/Query.h"
#include "masterdata/TextRules.h"
#include "orders/FSipDetay.h"
#include "ui/Pictures.h"
#include "ui/Ribbon.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "Find.h"
#include <gtest/gtest.h>

using namespace vt;
using vt::test::child;

namespace {

// Needs a QApplication, not just a QCoreApplication, to exist before the tests run, because the
// cast does not check the type.
QApplication& app()
{
    return *static_cast<QApplication*>(QCoreApplication::instance());
}

// Opens the file under a connection name of its own and removes the connection before returning,
// so it can be called repeatedly and between runs without holding the database.
int count(const QString& file, const QString& sql)
{
    auto c = db::Connection::openSqlite(file, QStringLiteral("startup-check"));
    db::Query q(c, sql);
    q.open();
    // The value is fetched by field name, so the name of the first column is asked for; this way
    // the SQL needs no alias for its COUNT.
    const int n = q.integer(q.fieldName(0));
    q.close();
    c.remove();
    return n;
}

// GoogleTest makes a new fixture for each test, so each starts with an empty directory in which
// neither file exists yet. The directory and its files go when the fixture is destroyed.
struct StartupFixture : ::testing::Test {
    QTemporaryDir dir;
    StartupOptions options;
    void SetUp() override
    {
        options.configFile = dir.filePath(QStringLiteral("velmora.ini"));
        options.databaseFile = dir.filePath(QStringLiteral("business.sqlite"));
    }
};

} // namespace

TEST(StartupOptions, ParsesTheCommandLine)
{
    // The parser writes to exit only when the program has to end; -1 is not a status it uses here,
    // so finding it afterwards means "go on". The options are given in both forms, with a separate
    // value and with '='.
    int exit = -1;
    const auto o = ParseStartupOptions({QStringLiteral("prog"), QStringLiteral("--config"), QStringLiteral("/x/a.ini"),
                                        QStringLiteral("--database=/x/b.sqlite"), QStringLiteral("--demo")},
                                       &exit);
    EXPECT_EQ(exit, -1);
    EXPECT_EQ(o.configFile, QStringLiteral("/x/a.ini"));
    EXPECT_EQ(o.databaseFile, QStringLiteral("/x/b.sqlite"));
    EXPECT_TRUE(o.demo);
    ParseStartupOptions({QStringLiteral("prog"), QStringLiteral("--no-such-option")}, &exit);
    EXPECT_EQ(exit, 2);
}

TEST(StartupOptions, ScheduledDispatchOptions)
{
    int exit = -1;
    const auto o = ParseStartupOptions({QStringLiteral("prog"), QStringLiteral("--dispatch"), QStringLiteral("--day"),
                                        QStringLiteral("2026-03-14"), QStringLiteral("--supplier=ŞEKERCİ A.Ş."),
                                        QStringLiteral("--dry-run"), QStringLiteral("--parallel"), QStringLiteral("3")},
                                       &exit);
    EXPECT_EQ(exit, -1);
    EXPECT_TRUE(o.dispatch);
    EXPECT_EQ(o.dispatchOptions.day, QDate(2026, 3, 14));
    EXPECT_EQ(o.dispatchOptions.supplier, QStringLiteral("ŞEKERCİ A.Ş."));
    EXPECT_TRUE(o.dispatchOptions.dryRun);
    EXPECT_EQ(o.dispatchOptions.parallel, 3);
    // exit still holds -1 from the first call, and a second valid command line must leave it so.
    const auto plain = ParseStartupOptions({QStringLiteral("prog"), QStringLiteral("--dispatch")}, &exit);
    EXPECT_EQ(exit, -1);
    EXPECT_FALSE(plain.dispatchOptions.day.isValid()); // today, when the run starts
    EXPECT_EQ(plain.dispatchOptions.parallel, 0); // the run's own default

    // The rows sit at the edges of what is accepted: 0 and 17 for --parallel, a day in the right
    // form that the calendar lacks, a supplier made of blanks only. The last three are valid
    // options in combinations that are not allowed.
    const struct {
        const char* label;
        QStringList arguments;
    } wrong[] = {
        {"a day that does not exist",
         {QStringLiteral("--dispatch"), QStringLiteral("--day"), QStringLiteral("2026-02-30")}},
        {"a day in another form",
         {QStringLiteral("--dispatch"), QStringLiteral("--day"), QStringLiteral("14.03.2026")}},
        {"no parallel sending at all",
         {QStringLiteral("--dispatch"), QStringLiteral("--parallel"), QStringLiteral("0")}},
        {"too many at once", {QStringLiteral("--dispatch"), QStringLiteral("--parallel"), QStringLiteral("17")}},
        {"not a number", {QStringLiteral("--dispatch"), QStringLiteral("--parallel"), QStringLiteral("dört")}},
        {"an empty supplier", {QStringLiteral("--dispatch"), QStringLiteral("--supplier"), QStringLiteral("  ")}},
        {"a dry run without --dispatch", {QStringLiteral("--dry-run")}},
        {"a day without --dispatch", {QStringLiteral("--day"), QStringLiteral("2026-03-14")}},
        {"demo data and a dispatch", {QStringLiteral("--dispatch"), QStringLiteral("--demo")}},
    };
    for (const auto& c : wrong) {
        // Set back for each row; otherwise the status left by the row before would let a row pass
        // that the parser wrongly accepts.
        exit = -1;
        // The first entry is the program's name, as in argv, and is not read as an option.
        ParseStartupOptions(QStringList{QStringLiteral("prog")} + c.arguments, &exit);
        EXPECT_EQ(exit, ExitUsage) << c.label;
    }
}

TEST_F(StartupFixture, EmptyEmbeddedDatabaseAsksForTheFirstAdministratorThenLogsIn)
{
    test::ScriptedPrompts prompts;
    // One handler makes three attempts in the same window, two refused and one accepted. A refusal
    // keeps the window open with what was typed, which is why only the repeated password is
    // entered again.
    prompts.expectDialog<TIlkKurulum>([](TIlkKurulum& d) {
        child<QPushButton>(&d, "saveButton")->click(); // nothing typed yet: refused, stays open
        test::typeKeys(child<QLineEdit>(&d, "branchEdit"), QStringLiteral("merkez şube"));
        test::typeKeys(child<QLineEdit>(&d, "administratorEdit"), QStringLiteral("ilker"));
        test::typeKeys(child<QLineEdit>(&d, "passwordEdit"), QStringLiteral("gizli1"));
        test::typeKeys(child<QLineEdit>(&d, "passwordAgainEdit"), QStringLiteral("gizli2"));
        child<QPushButton>(&d, "saveButton")->click(); // passwords differ: refused
        child<QLineEdit>(&d, "passwordAgainEdit")->clear();
        test::typeKeys(child<QLineEdit>(&d, "passwordAgainEdit"), QStringLiteral("gizli1"));
        child<QPushButton>(&d, "saveButton")->click();
    });
    // The two refusals come up while the handler above is running. They can be queued after it,
    // because no handler runs before RunProgram() is called.
    prompts.expectError(QStringLiteral("Şube adı boş geçilemez."));
    prompts.expectError(QStringLiteral("Şifreler aynı değil."));
    prompts.expectDialog<TLoginForm>([](TLoginForm& d) {
        // The names were typed in small letters and come back in Turkish capitals: "ilker" becomes
        // "İLKER" with a dotted capital, where the usual mapping would give "ILKER".
        EXPECT_EQ(child<QComboBox>(&d, "branchList")->currentText(), QStringLiteral("MERKEZ ŞUBE"));
        EXPECT_EQ(child<QComboBox>(&d, "userList")->currentText(), QStringLiteral("İLKER"));
        test::typeKeys(child<QLineEdit>(&d, "passwordEdit"), QStringLiteral("gizli1"));
        // Return in the password field logs in, without a click on the button.
        QTest::keyClick(child<QLineEdit>(&d, "passwordEdit"), Qt::Key_Return);
    });
    bool loggedIn = false;
    const int status = RunProgram(app(), options, false, [&](TMain& main) {
        loggedIn = true;
        EXPECT_TRUE(main.isVisible());
        // The same number as the YETKI counted in the database below: the first user is an
        // administrator, and the administrator's tab shows.
        EXPECT_EQ(main.CurrentLogin().Role, 2);
        EXPECT_TRUE(child<vt::Ribbon>(&main, "ribbon")->isTabVisible(vt::TMain::AdministratorTab));
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(loggedIn);
    EXPECT_EQ(count(options.databaseFile, QStringLiteral("SELECT COUNT(*) FROM KULLANICILAR WHERE YETKI=2")), 1);
}

TEST_F(StartupFixture, CancelledSetupOrKapatEndsWithoutTheMainWindow)
{
    {
        // The block ends this script's life before the next one is set up for the second run.
        test::ScriptedPrompts prompts;
        prompts.expectDialog<TIlkKurulum>([](TIlkKurulum& d) { child<QPushButton>(&d, "cancelButton")->click(); });
        // Giving up the setup is no error, so the status is 0, as it is for closing the login
        // window below.
        EXPECT_EQ(RunProgram(app(), options, false, [](TMain&) { ADD_FAILURE() << "logged in"; }), 0);
    }
    // That the query works at all shows that the tables were already created; the cancelled setup
    // only left them without a branch.
    EXPECT_EQ(count(options.databaseFile, QStringLiteral("SELECT COUNT(*) FROM SUBELER")), 0);
    // The database left by the first run still has no users. With demo set it is filled, so the
    // login window comes up and not the setup window again.
    options.demo = true;
    test::ScriptedPrompts prompts;
    prompts.expectDialog<TLoginForm>([](TLoginForm& d) { child<QPushButton>(&d, "closeButton")->click(); });
    EXPECT_EQ(RunProgram(app(), options, false, [](TMain&) { ADD_FAILURE() << "logged in"; }), 0);
}

namespace {
// Searches the list of files mapped into this process, which Linux gives in /proc/self/maps. The
// '/' in front ties the match to the start of a file name, while the open end lets "libcurl.so"
// match a name with a version behind it. The result is also false where the list cannot be opened.
bool libraryMapped(const QByteArray& library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(QByteArray("/" + library));
}

// Qt lists hidden top-level widgets too, so this finds windows that were built but not shown; the
// test below depends on that for the details window. W needs Q_OBJECT for the cast.
template <class W> QList<W*> topLevel()
{
    QList<W*> found;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* one = qobject_cast<W*>(w))
            found << one;
    }
    return found;
}
} // namespace

// While the login window shows, it is the only window built: no main window
// and no order details window yet, and libcurl is not loaded; its banner is shown whole at the size it was
// drawn. A login of each outcome: KAPAT builds nothing more, a good password
// builds the main window (shown) and the hidden details window.
TEST_F(StartupFixture, TheLoginWindowComesFirstAndTheMainWindowAfterTheLogin)
{
    options.demo = true;
    // Both runs use the same database: the first fills it and closes the login window, the second
    // finds it filled and logs in.
    for (const bool logIn : {false, true}) {
        SCOPED_TRACE(logIn ? "logged in" : "KAPAT");
        test::ScriptedPrompts prompts;
        prompts.expectDialog<TLoginForm>([&](TLoginForm& d) {
            EXPECT_TRUE(topLevel<TMain>().isEmpty());
            EXPECT_TRUE(topLevel<orders::TSipDetay>().isEmpty());
            // The mapping belongs to the whole process, so nothing that ran earlier in it may have
            // loaded the library either.
            EXPECT_FALSE(libraryMapped("libcurl.so")) << "only a send loads it";
            const auto* banner = child<QLabel>(&d, "banner");
            EXPECT_EQ(banner->pixmap().size(), QSize(409, 209));
            // Compares the pixels as well as the size, so a banner that was scaled and then
            // brought back to its size would not pass.
            EXPECT_EQ(banner->pixmap().toImage(), pictureImage(QStringLiteral("banner")));
            // Maps the picture's corner into the dialog's coordinates: the whole rectangle has to
            // lie inside the dialog, or an edge would be cut off.
            EXPECT_TRUE(d.rect().contains(QRect(banner->mapTo(&d, QPoint(0, 0)), banner->pixmap().size())));
            if (!logIn) {
                QTest::mouseClick(child<QPushButton>(&d, "closeButton"), Qt::LeftButton);
                return;
            }
            const DemoUser user = demoUsers().front();
            auto* branches = child<QComboBox>(&d, "branchList");
            branches->setCurrentIndex(branches->findText(user.branch));
            auto* users = child<QComboBox>(&d, "userList");
            users->setCurrentIndex(users->findText(user.name));
            test::typeKeys(child<QLineEdit>(&d, "passwordEdit"), user.password);
            QTest::mouseClick(child<QPushButton>(&d, "loginButton"), Qt::LeftButton);
        });
        bool loggedIn = false;
        EXPECT_EQ(RunProgram(app(), options, false,
                             [&](TMain& main) {
                                 loggedIn = true;
                                 EXPECT_TRUE(main.isVisible());
                                 EXPECT_EQ(topLevel<TMain>(), QList<TMain*>{&main});
                                 // An ASSERT, because front() on the next line needs an element.
                                 // It leaves only the callback, and RunProgram() goes on.
                                 ASSERT_EQ(topLevel<orders::TSipDetay>().size(), 1);
                                 EXPECT_FALSE(topLevel<orders::TSipDetay>().front()->isVisible());
                             }),
                  0);
        // Checks both directions: the callback must run after a good password and must not run
        // after KAPAT.
        EXPECT_EQ(loggedIn, logIn);
        EXPECT_TRUE(topLevel<TMain>().isEmpty()); // gone with the run
    }
}

TEST_F(StartupFixture, DemoDataGivesUsersOfEveryRole)
{
    options.demo = true;
    // Each user gets a complete run of its own on the same database, so every run after the first
    // is also a start with --demo on filled tables.
    for (const DemoUser& user : demoUsers()) {
        SCOPED_TRACE(user.name.toStdString());
        test::ScriptedPrompts prompts;
        prompts.expectDialog<TLoginForm>([&](TLoginForm& d) {
            child<QComboBox>(&d, "branchList")
                ->setCurrentIndex(child<QComboBox>(&d, "branchList")->findText(user.branch));
            child<QComboBox>(&d, "userList")->setCurrentIndex(child<QComboBox>(&d, "userList")->findText(user.name));
            test::typeKeys(child<QLineEdit>(&d, "passwordEdit"), user.password);
            child<QPushButton>(&d, "loginButton")->click();
        });
        // Not a role of any demo user, so a run that never reaches the main window cannot pass by
        // chance.
        int role = -1;
        EXPECT_EQ(RunProgram(app(), options, false, [&](TMain& main) { role = main.CurrentLogin().Role; }), 0);
        EXPECT_EQ(role, user.role);
    }
    // A second --demo on a filled database adds nothing.
    EXPECT_EQ(count(options.databaseFile, QStringLiteral("SELECT COUNT(*) FROM SUBELER")), 3);
    // DISTINCT counts different values instead of rows: the demo data has to cover three values
    // each of YONTEM and YETKI, however many suppliers and users it has.
    EXPECT_EQ(count(options.databaseFile, QStringLiteral("SELECT COUNT(DISTINCT YONTEM) FROM TEDARIKCI")), 3);
    EXPECT_EQ(count(options.databaseFile, QStringLiteral("SELECT COUNT(DISTINCT YETKI) FROM KULLANICILAR")), 3);
    EXPECT_GE(count(options.databaseFile, QStringLiteral("SELECT COUNT(DISTINCT DEPARTMAN) FROM URUNLER")), 3);
}

TEST_F(StartupFixture, UnreachableDirectoryShowsTheFailureBoxAndNoLoginWindow)
{
    // A local port at which nothing listens, so the connection attempt fails quickly and without a
    // network.
    const int port = test::freeLoopbackPort();
    LocalSettings settings(options.configFile);
    settings.setValue(QStringLiteral("DirectoryHost"), QStringLiteral("127.0.0.1"));
    settings.setValue(QStringLiteral("DirectoryPort"), port);
    settings.setValue(QStringLiteral("DirectoryDatabase"), QStringLiteral("dizin"));
    settings.setValue(QStringLiteral("DirectoryUser"), QStringLiteral("okuyucu"));
    settings.setValue(QStringLiteral("DirectoryPassword"), QStringLiteral("s3cret"));
    settings.setValue(QStringLiteral("DirectoryCustomerKey"), QStringLiteral("VELMORA"));
    // The settings now include a password, so the file must be open to its owner alone. The check
    // comes after the last setValue(), when the file has its final content.
    const QFile::Permissions perms = QFile::permissions(options.configFile);
    EXPECT_TRUE(perms.testFlag(QFile::ReadOwner) && perms.testFlag(QFile::WriteOwner));
    EXPECT_FALSE(perms & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));

    test::ScriptedPrompts prompts;
    // The box offers to try again or to leave; the script answers with Exit, which ends the run.
    prompts.expectMessage(
        QStringLiteral("Bağlantı kurulamadı. Lütfen \"Cyberoam SSL Vpn Client\" programını çalıştırıp "
                       "bağlantı yaparak tekrar deneyiniz."),
        QStringLiteral("Bağlantı Hatası"), PromptIcon::Warning, PromptButton::Retry | PromptButton::Exit,
        PromptButton::Exit);
    // Unlike a cancelled login, a start that failed gives a status other than 0, so a caller can
    // tell the two apart.
    EXPECT_NE(RunProgram(app(), options, false, [](TMain&) { ADD_FAILURE() << "logged in"; }), 0);
}

// The first-run window bounds its names by their columns like the branch and
// user windows: a paste that does not fit or carries a direction override is
// refused whole with its message, and nothing is cut and stored.
TEST_F(StartupFixture, FirstRunRefusesNamesThatDoNotFitWhole)
{
    const QString tooLong = QString(201, QLatin1Char('A'));
    // The override is written as a number because the character itself would be invisible here and
    // would turn the text around it.
    const QString spoofed = QStringLiteral("MERKEZ") + QChar(0x202E) + QStringLiteral("EBUŞ");
    using vt::test::paste;
    test::ScriptedPrompts prompts;
    prompts.expectDialog<TIlkKurulum>([&](TIlkKurulum& d) {
        paste(child<QLineEdit>(&d, "branchEdit"), tooLong);
        // Empty, and not the first part of the long name: a paste is taken whole or not at all.
        // After each refusal the field can still be typed into, as the entries further down show.
        EXPECT_EQ(child<QLineEdit>(&d, "branchEdit")->text(), QString());
        paste(child<QLineEdit>(&d, "branchEdit"), spoofed);
        EXPECT_EQ(child<QLineEdit>(&d, "branchEdit")->text(), QString());
        paste(child<QLineEdit>(&d, "administratorEdit"), QString(51, QLatin1Char('B')));
        EXPECT_EQ(child<QLineEdit>(&d, "administratorEdit")->text(), QString());
        test::typeKeys(child<QLineEdit>(&d, "branchEdit"), QStringLiteral("merkez"));
        test::typeKeys(child<QLineEdit>(&d, "administratorEdit"), QStringLiteral("ilker"));
        test::typeKeys(child<QLineEdit>(&d, "passwordEdit"), QStringLiteral("gizli1"));
        test::typeKeys(child<QLineEdit>(&d, "passwordAgainEdit"), QStringLiteral("gizli1"));
        child<QPushButton>(&d, "saveButton")->click();
    });
    // The expected texts come from the masterdata rule itself, so the window has to give the same
    // wording. They are queued in the order of the pastes. TextProblem() has to return a problem
    // for each value, since its result is dereferenced.
    prompts.expectError(*masterdata::TextProblem(masterdata::fields::branchName, tooLong));
    prompts.expectError(
        *masterdata::TextProblem(masterdata::fields::branchName, spoofed, masterdata::TextMoment::Entering));
    prompts.expectError(*masterdata::TextProblem(masterdata::fields::userName, QString(51, QLatin1Char('B'))));
    prompts.expectDialog<TLoginForm>([](TLoginForm& d) { child<QPushButton>(&d, "closeButton")->click(); });
    // No callback is given: the login window is closed by the script, so there is no main window
    // to look at.
    EXPECT_EQ(RunProgram(app(), options, false, {}), 0);
    EXPECT_EQ(count(options.databaseFile, QStringLiteral("SELECT COUNT(*) FROM SUBELER WHERE SUBE='MERKEZ'")), 1);
    // Together with the count before it, this shows that the typed name is the only branch and
    // that no cut or altered one was stored beside it.
    EXPECT_EQ(count(options.databaseFile, QStringLiteral("SELECT COUNT(*) FROM SUBELER")), 1);
}

// Demo users never go into a shared server: --demo with one configured ends
// with status 2 before any connection is tried (nothing listens at these hosts).
TEST_F(StartupFixture, DemoIsRefusedForASharedServer)
{
    // Each entry holds the keys that are enough to make the setup a shared one: a server type with
    // its host, or a directory host alone.
    const QList<QList<QPair<QString, QString>>> shared{
        {{QStringLiteral("ServerType"), QStringLiteral("PostgreSQL")},
         {QStringLiteral("ServerHost"), QStringLiteral("192.0.2.1")}},
        {{QStringLiteral("DirectoryHost"), QStringLiteral("192.0.2.1")}},
    };
    for (const auto& keys : shared) {
        SCOPED_TRACE(keys.first().first.toStdString());
        // QSettings would add to an existing file, so without this the second case would still
        // have the server keys of the first.
        QFile::remove(options.configFile);
        {
            // QSettings writes its changes out at the latest when it is destroyed, so the block
            // has to end before RunProgram() reads the file.
            QSettings ini(options.configFile, QSettings::IniFormat);
            for (const auto& [key, value] : keys)
                ini.setValue(key, value);
        }
        options.demo = true;
        test::ScriptedPrompts prompts; // no box, no dialog expected
        QElapsedTimer waited;
        waited.start();
        EXPECT_EQ(RunProgram(app(), options, false, [](TMain&) { ADD_FAILURE() << "logged in"; }), 2);
        // The host lies in a range reserved for documentation, where an attempt would normally
        // wait for a timeout. A quick end therefore shows that none was made.
        EXPECT_LT(waited.elapsed(), 5000) << "a connection was tried";
        EXPECT_TRUE(prompts.done());
        // The refusal must not fall back to the embedded database and put the demo users there.
        EXPECT_FALSE(QFileInfo::exists(options.databaseFile));
    }
}

// The start reads only the tables of the login; the rest of the file is checked
// after the login, off the UI thread, and damage found there is told as a
// warning while the main window stays.
TEST_F(StartupFixture, DamageOutsideTheLoginTablesIsToldAfterTheLogin)
{
    {
        // Built here and not with options.demo, because the damage has to be in the file before
        // the program opens it. The login tables are made and filled first, the table T last, so
        // T's pages lie towards the end.
        db::Connection c = db::Connection::openSqlite(options.databaseFile, QStringLiteral("startup-damaged"));
        c.createSchema();
        FillDemoData(c);
        c.execute(QStringLiteral("CREATE TABLE T (A TEXT)"));
        // 2000 rows of 200 digits are 400,000 bytes, close to a hundred pages of 4096 bytes for T
        // alone.
        c.execute(QStringLiteral("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I+1 FROM N WHERE I<2000) "
                                 "INSERT INTO T SELECT printf('%0200d', I) FROM N"));
        // Closes the database, so that its content is in the file before the bytes are changed
        // directly.
        c.remove();
    }
    {
        QFile f(options.databaseFile);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const qint64 pages = f.size() / 4096;
        // Makes sure that the file is long enough for the third page from its end to belong to T
        // and not to a table the login reads.
        ASSERT_GT(pages, 100);
        f.seek((pages - 3) * 4096); // a page of T, written last
        // Overwrites the start of the page, where SQLite keeps the page header. The file keeps its
        // length, so only reading that page or checking the whole file finds the damage.
        f.write(QByteArray(600, char(0xAB)));
    }
    test::ScriptedPrompts prompts;
    prompts.expectDialog<TLoginForm>([](TLoginForm& d) {
        child<QComboBox>(&d, "branchList")
            ->setCurrentIndex(child<QComboBox>(&d, "branchList")->findText(QStringLiteral("MERKEZ")));
        child<QComboBox>(&d, "userList")
            ->setCurrentIndex(child<QComboBox>(&d, "userList")->findText(QStringLiteral("YÖNETİCİ")));
        test::typeKeys(child<QLineEdit>(&d, "passwordEdit"), QStringLiteral("1234"));
        child<QPushButton>(&d, "loginButton")->click();
    });
    // Only the beginning is compared, because the technical detail that follows is SQLite's own
    // text. The path is the absolute one, in the platform's notation.
    prompts.expectMessageStartingWith(
        QStringLiteral("Veritabanı dosyasında bozukluk bulundu:\n%1\nYaptığınız işi bitirip programı kapatınız; "
                       "dosyayı yedeğinden geri yükleyiniz ya da sistem yöneticinize başvurunuz. Bozuk bölümü okuyan "
                       "işlemler hata verecektir.\n\nTeknik ayrıntı: ")
            .arg(QDir::toNativeSeparators(QFileInfo(options.databaseFile).absoluteFilePath())),
        QStringLiteral("Uyarı"), PromptIcon::Warning, PromptButton::Ok);
    bool loggedIn = false;
    EXPECT_EQ(RunProgram(app(), options, false,
                         [&](TMain& main) {
                             loggedIn = true;
                             QElapsedTimer waited;
                             waited.start();
                             // The check runs on another thread and its warning is shown by the UI
                             // thread, so the callback must keep events going with qWait() until
                             // the warning has come. Returning at once would end the run too
                             // early; the limit of 30 seconds keeps a missing warning from hanging
                             // the test.
                             while (!prompts.done() && waited.elapsed() < 30000)
                                 QTest::qWait(20);
                             EXPECT_TRUE(main.isVisible());
                         }),
              0);
    EXPECT_TRUE(loggedIn);
    // The loop above also ends at its time limit, so this is what proves that the warning was
    // shown.
    EXPECT_TRUE(prompts.done());
}
