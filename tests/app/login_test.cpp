/*
 * Drives the login form through its child widgets over a temporary database and checks the outcome
 * on the main window it was given. The fixture seeds three branches with their users and then
 * shows a form. The user list follows the chosen branch, so a test picks the branch first, then
 * the user, then types the password. An accepted login hides the form, shows the main window and
 * leaves user, role and branch rights in its CurrentLogin. A wrong password goes through a
 * scripted message box and leaves the form open.
 */
#include "Keys.h"
#include "ScriptedPrompts.h"
#include "TempDatabase.h"

#include "app/LoginForm.h"
#include "app/MainForm.h"
#include "db/Logging.h"
#include "masterdata/PasswordCodec.h"
#include "ui/Ribbon.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "Find.h"
#include <gtest/gtest.h>

using namespace vt;
using vt::test::child;

namespace {

// Gives a password in the form the user rows hold it. The codec's result is dereferenced directly,
// so plain must be text it can encode, as 1234, ÇÖZ and IIÇ9 are.
QString stored(const QString& plain)
{
    return *EncodePassword(plain);
}

// Keeps the order of the box, so comparing the result with a list checks the sorting as well as
// the entries.
QStringList items(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Two branches (A with two users, B with one) and a branch without users.
struct LoginFixture : ::testing::Test {
    // Members are destroyed in reverse order: the form goes before the main window it was built
    // with, and both go before the database whose connection they use.
    test::TempDatabase db;
    int branchA = 0, branchB = 0, branchEmpty = 0;
    TMain main;
    std::unique_ptr<TLoginForm> form;

    void SetUp() override
    {
        // B is added before A, so a list that merely followed the order of insertion would open on
        // B and fail the first test.
        branchB = db.addBranch(QStringLiteral("B"), true, false);
        branchA = db.addBranch(QStringLiteral("A"), false, false);
        branchEmpty = db.addBranch(QStringLiteral("C BOŞ"), true, true);
        db.addUser(branchA, QStringLiteral("ALİ"), 0, stored(QStringLiteral("1234")));
        db.addUser(branchA, QStringLiteral("YÖNETİCİ"), 2, stored(QStringLiteral("ÇÖZ")));
        db.addUser(branchB, QStringLiteral("BETÜL"), 1, stored(QStringLiteral("IIÇ9")));
        // The rows are in place before the form is built, and the main window has its connection
        // before any login can reach it.
        main.setData(db.connection());
        form = std::make_unique<TLoginForm>(main, db.connection());
        form->show();
    }

    // Picks an entry from code. The index change signal is what makes the form react, and Qt sends
    // it only when the index really changes. ASSERT_GE leaves just this helper, so after a missing
    // entry the calling test is marked failed but runs on.
    void choose(QComboBox* box, const QString& text)
    {
        const int i = box->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        box->setCurrentIndex(i);
    }

    // Makes one whole login attempt, ending with Return in the password box. The branch comes
    // first because it decides what the user list holds, and the box is cleared so that text left
    // in it cannot join the typed password.
    void login(const QString& branch, const QString& user, const QString& typed)
    {
        choose(child<QComboBox>(form.get(), "branchList"), branch);
        choose(child<QComboBox>(form.get(), "userList"), user);
        child<QLineEdit>(form.get(), "passwordEdit")->clear();
        test::typeKeys(child<QLineEdit>(form.get(), "passwordEdit"), typed);
        QTest::keyClick(child<QLineEdit>(form.get(), "passwordEdit"), Qt::Key_Return);
    }
};

} // namespace

TEST_F(LoginFixture, OpensOnTheFirstBranchWithItsUsersListed)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Velmora Tedarik Yönetici Girişi"));
    EXPECT_EQ(items(child<QComboBox>(form.get(), "branchList")),
              (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C BOŞ")}));
    EXPECT_EQ(child<QComboBox>(form.get(), "branchList")->currentText(), QStringLiteral("A"));
    EXPECT_EQ(items(child<QComboBox>(form.get(), "userList")),
              (QStringList{QStringLiteral("ALİ"), QStringLiteral("YÖNETİCİ")}));
    EXPECT_EQ(child<QComboBox>(form.get(), "userList")->currentText(), QStringLiteral("ALİ"));

    // Going to B and back to A shows that the user list is replaced and not added to: two names,
    // then one, then the same two.
    choose(child<QComboBox>(form.get(), "branchList"), QStringLiteral("B"));
    EXPECT_EQ(items(child<QComboBox>(form.get(), "userList")), QStringList{QStringLiteral("BETÜL")});
    // focusWidget() names the child of this window that last got the focus, so the check also
    // holds while the window itself is not the active one.
    EXPECT_EQ(form->focusWidget(), child<QLineEdit>(form.get(), "passwordEdit"));
    choose(child<QComboBox>(form.get(), "branchList"), QStringLiteral("A"));
    EXPECT_EQ(items(child<QComboBox>(form.get(), "userList")),
              (QStringList{QStringLiteral("ALİ"), QStringLiteral("YÖNETİCİ")}));
}

TEST_F(LoginFixture, BranchWithoutUsersLeavesNothingToLogInAs)
{
    test::ScriptedPrompts prompts; // no prompt expected
    choose(child<QComboBox>(form.get(), "branchList"), QStringLiteral("C BOŞ"));
    EXPECT_EQ(child<QComboBox>(form.get(), "userList")->count(), 0);
    // With no user to log in as, the click has no visible effect: the form stays open and the main
    // window stays hidden.
    child<QPushButton>(form.get(), "loginButton")->click();
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(main.isVisible());
}

TEST_F(LoginFixture, TypedCharactersAreUpperCasedKeyByKey)
{
    // Both i and ı become a plain I, not the Turkish İ, while ş, ç and ğ get their own capitals
    // and digits pass unchanged. This is why the stored password IIÇ9 can be typed as iıç9.
    test::typeKeys(child<QLineEdit>(form.get(), "passwordEdit"), QStringLiteral("iışçğ09a"));
    EXPECT_EQ(child<QLineEdit>(form.get(), "passwordEdit")->text(), QStringLiteral("IIŞÇĞ09A"));
    // Text the program puts in keeps its letters.
    child<QLineEdit>(form.get(), "passwordEdit")->setText(QStringLiteral("iş"));
    EXPECT_EQ(child<QLineEdit>(form.get(), "passwordEdit")->text(), QStringLiteral("iş"));
    EXPECT_EQ(child<QLineEdit>(form.get(), "passwordEdit")->echoMode(), QLineEdit::Password);
}

TEST_F(LoginFixture, WrongPasswordShowsTheErrorAndEmptiesTheBox)
{
    test::ScriptedPrompts prompts;
    // One expectation for each of the two refused logins below, 12345 and 12ş.
    prompts.expectMessage(QStringLiteral("Şifre Hatalı"), QStringLiteral("Hatalı Giriş"), PromptIcon::Error,
                          PromptButton::Ok);
    prompts.expectMessage(QStringLiteral("Şifre Hatalı"), QStringLiteral("Hatalı Giriş"), PromptIcon::Error,
                          PromptButton::Ok);
    // 12345 starts with the right password 1234, so a comparison that stopped at the stored length
    // would let it in.
    login(QStringLiteral("A"), QStringLiteral("ALİ"), QStringLiteral("12345"));
    EXPECT_EQ(child<QLineEdit>(form.get(), "passwordEdit")->text(), QString());
    // The emptied box has the focus again, so the next attempt can be typed straight away.
    EXPECT_EQ(form->focusWidget(), child<QLineEdit>(form.get(), "passwordEdit"));
    EXPECT_TRUE(form->isVisible());
    // A letter without a stored form (ş -> Ş) never matches.
    login(QStringLiteral("A"), QStringLiteral("ALİ"), QStringLiteral("12ş"));
    EXPECT_FALSE(main.isVisible());
}

TEST_F(LoginFixture, TheRightPasswordLogsInWithTheRoleAndBranchRights)
{
    struct Case {
        QString branch, user, typed;
        int role;
        bool see, repeat, adminTab;
    };
    // Rights come from the branch except for the highest role here: BETÜL may see other branches
    // because B was seeded with true, false, while YÖNETİCİ gets both rights although A was seeded
    // with false, false.
    const Case cases[] = {
        {QStringLiteral("A"), QStringLiteral("ALİ"), QStringLiteral("1234"), 0, false, false, false},
        {QStringLiteral("B"), QStringLiteral("BETÜL"), QStringLiteral("iıç9"), 1, true, false, false},
        {QStringLiteral("A"), QStringLiteral("YÖNETİCİ"), QStringLiteral("çöz"), 2, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user.toStdString());
        // An accepted login changes both windows, so every case gets its own pair over the same
        // database.
        TMain freshMain;
        TLoginForm freshForm(freshMain, db.connection());
        freshForm.show();
        // The form from SetUp is still on screen and is dropped in the first pass. In later passes
        // the pointer is already empty and reset() does nothing.
        form.reset();
        const int b = child<QComboBox>(&freshForm, "branchList")->findText(c.branch);
        child<QComboBox>(&freshForm, "branchList")->setCurrentIndex(b);
        child<QComboBox>(&freshForm, "userList")
            ->setCurrentIndex(child<QComboBox>(&freshForm, "userList")->findText(c.user));
        test::typeKeys(child<QLineEdit>(&freshForm, "passwordEdit"), c.typed);
        // Key_Enter is the key of the number pad. The login helper uses Key_Return, so both keys
        // are covered.
        QTest::keyClick(child<QLineEdit>(&freshForm, "passwordEdit"), Qt::Key_Enter);
        EXPECT_EQ(freshForm.result(), QDialog::Accepted);
        EXPECT_FALSE(freshForm.isVisible());
        EXPECT_TRUE(freshMain.isVisible());
        EXPECT_TRUE(freshMain.windowState().testFlag(Qt::WindowMaximized));
        const CurrentLogin& login = freshMain.CurrentLogin();
        EXPECT_EQ(login.UserName, c.user);
        EXPECT_EQ(login.Role, c.role);
        EXPECT_EQ(login.BranchId, c.branch == QStringLiteral("A") ? branchA : branchB);
        EXPECT_EQ(login.CanSeeOtherBranches, c.see);
        EXPECT_EQ(login.CanRepeatOtherBranches, c.repeat);
        // Of the three roles tried, 2 alone gets the administrator tab and starts on it; the other
        // two start on the orders tab, which all three see.
        EXPECT_EQ(child<vt::Ribbon>(&freshMain, "ribbon")->isTabVisible(vt::TMain::AdministratorTab), c.adminTab);
        EXPECT_TRUE(child<vt::Ribbon>(&freshMain, "ribbon")->isTabVisible(vt::TMain::OrdersTab));
        EXPECT_EQ(child<vt::Ribbon>(&freshMain, "ribbon")->currentTab(),
                  c.adminTab ? vt::TMain::AdministratorTab : vt::TMain::OrdersTab);
    }
}

TEST_F(LoginFixture, EmptyOrNullStoredPasswordTakesAnEmptyBoxAndNullsReadAsDefaults)
{
    const int branch = db.addBranch(QStringLiteral("D"));
    db.addUser(branch, QStringLiteral("BOŞ"), 1, QString());
    // This row names neither password nor role, so both are left to the column defaults. BOŞ above
    // has an explicit role 1 and an empty password.
    db.exec(QStringLiteral("INSERT INTO KULLANICILAR (ADI,SUBEID) VALUES ('NULL',%1)").arg(branch));
    db.exec(QStringLiteral("UPDATE SUBELER SET BASKAGOR=NULL, BASKATEKRAR=NULL WHERE ID=%1").arg(branch));
    for (const QString& user : {QStringLiteral("BOŞ"), QStringLiteral("NULL")}) {
        TMain freshMain;
        TLoginForm freshForm(freshMain, db.connection());
        // The form is not shown in this test. Changing an index and calling click() work on hidden
        // widgets too, and nothing is typed, so the password box is still empty at the login.
        child<QComboBox>(&freshForm, "branchList")
            ->setCurrentIndex(child<QComboBox>(&freshForm, "branchList")->findText(QStringLiteral("D")));
        child<QComboBox>(&freshForm, "userList")
            ->setCurrentIndex(child<QComboBox>(&freshForm, "userList")->findText(user));
        child<QPushButton>(&freshForm, "loginButton")->click();
        EXPECT_EQ(freshForm.result(), QDialog::Accepted) << user.toStdString();
        // BOŞ keeps the role 1 it was added with, and the row without a role reads as 0.
        EXPECT_EQ(freshMain.CurrentLogin().Role, user == QStringLiteral("NULL") ? 0 : 1);
        EXPECT_FALSE(freshMain.CurrentLogin().CanSeeOtherBranches);
        EXPECT_FALSE(child<vt::Ribbon>(&freshMain, "ribbon")->isTabVisible(vt::TMain::AdministratorTab));
    }
}

TEST_F(LoginFixture, ClosesOnlyThroughItsButtons)
{
    // Escape rejects an ordinary QDialog and close() hides it. This form has to withstand both, so
    // that closeButton is the way out without a login and reports Rejected.
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible());
    form->close();
    EXPECT_TRUE(form->isVisible());
    child<QPushButton>(form.get(), "closeButton")->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Rejected);
    EXPECT_FALSE(main.isVisible());
}

TEST(Login, SingleBranchDatabaseCanLogIn)
{
    test::TempDatabase db;
    const int branch = db.addBranch(QStringLiteral("MERKEZ"));
    db.addUser(branch, QStringLiteral("ADMIN"), 2, *EncodePassword(QStringLiteral("GIZLI")));
    TMain main;
    TLoginForm form(main, db.connection());
    // No branch or user is chosen here: the form must have selected the single entry of both lists
    // by itself, or the typed password would belong to nobody.
    form.show();
    test::typeKeys(child<QLineEdit>(&form, "passwordEdit"), QStringLiteral("gizli"));
    QTest::keyClick(child<QLineEdit>(&form, "passwordEdit"), Qt::Key_Return);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(main.CurrentLogin().UserName, QStringLiteral("ADMIN"));
}

// Each login is in the log with its user, branch and outcome; the password never is.
TEST_F(LoginFixture, EachLoginIsLoggedWithoutThePassword)
{
    // Declared first so that the directory is still there when the log is uninstalled and its file
    // is read back.
    QTemporaryDir logs;
    logging::Options o;
    o.directory = logs.path();
    o.toStandardError = false;
    logging::install(o);
    test::ScriptedPrompts prompts;
    prompts.expectMessage(QStringLiteral("Şifre Hatalı"), QStringLiteral("Hatalı Giriş"), PromptIcon::Error,
                          PromptButton::Ok);
    // The refused password differs from the right one, so its text can be searched for in the log
    // on its own.
    login(QStringLiteral("A"), QStringLiteral("ALİ"), QStringLiteral("98765"));
    login(QStringLiteral("A"), QStringLiteral("ALİ"), QStringLiteral("1234"));
    EXPECT_TRUE(main.isVisible());
    // The name is asked for while the log is still installed; the file is read after uninstall(),
    // when the log has let go of it.
    const QString file = logging::currentFile();
    logging::uninstall();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("Giriş reddedildi (şifre hatalı): ALİ, şube A"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Giriş: ALİ, şube A, yetki 0"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("98765")));
}

// Typing in the branch list searches it (Qt's own search) and keeps the
// focus there, so the letters never land in the password; Enter takes the
// branch found and moves on to the password, as a choice with the mouse does.
TEST_F(LoginFixture, TypingInTheBranchListSearchesBeforeMovingOn)
{
    auto* branches = child<QComboBox>(form.get(), "branchList");
    auto* password = child<QLineEdit>(form.get(), "passwordEdit");
    // A widget really receives the focus only in the active window, so the test stops here if the
    // window cannot be activated.
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    branches->setFocus();
    // Letters typed without a pause add up to one search text, so C, space and B together find C
    // BOŞ.
    QTest::keyClicks(branches, QStringLiteral("C B"));
    EXPECT_EQ(branches->currentText(), QStringLiteral("C BOŞ"));
    EXPECT_EQ(form->focusWidget(), branches);
    EXPECT_EQ(password->text(), QString());
    QTest::keyClicks(branches, QStringLiteral("B"));
    // The B typed just before still belongs to the running search and makes it "C BB", which fits
    // no branch. Waiting longer than the input interval ends that search, so the next B starts a
    // new one and finds branch B.
    QTest::qWait(QApplication::keyboardInputInterval() + 50);
    QTest::keyClicks(branches, QStringLiteral("B"));
    EXPECT_EQ(branches->currentText(), QStringLiteral("B"));
    EXPECT_EQ(form->focusWidget(), branches);
    // Return in the branch list confirms the branch and must not count as a login: the form stays
    // open and the user list now shows the user of B.
    QTest::keyClick(branches, Qt::Key_Return);
    EXPECT_EQ(form->focusWidget(), password);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(child<QComboBox>(form.get(), "userList")->currentText(), QStringLiteral("BETÜL"));
    // A choice not typed (the list opened and an entry picked) moves on at once, as before.
    branches->setFocus();
    // B is current at this point, so choosing A is a real change and the form gets its signal.
    choose(branches, QStringLiteral("A"));
    EXPECT_EQ(form->focusWidget(), password);
}
