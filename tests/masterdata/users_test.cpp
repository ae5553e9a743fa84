/*
 * Drives the window that lists a branch's users, and the dialog that adds or edits one, through
 * their real widgets against a temporary database. Each test starts from the same three users in
 * two branches, queues the expected dialogs and messages in ScriptedPrompts, and then clicks a
 * button, which opens the dialog and runs the queued steps. Results are read in two ways: from the
 * grid, which shows masks and captions, and by SQL, which gives the stored values. Edit and delete
 * act on the query's current row, so tests first move it with locate or rely on where the previous
 * step left it. The last test carries a saved user on into the login form.
 */
#include "Children.h"
#include "Keys.h"
#include "ScriptedPrompts.h"
#include "TempDatabase.h"

#include "app/LoginForm.h"
#include "app/MainForm.h"
#include "masterdata/FKullaniciEkle.h"
#include "masterdata/FKullanicilar.h"
#include "masterdata/PasswordCodec.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "Find.h"
#include <gtest/gtest.h>

using vt::test::child;
using namespace vt;
using masterdata::TKullaniciEkle;
using masterdata::TKullanicilar;

namespace {

// Gives the form in which a password is expected in the PASSW column. The result of EncodePassword
// is dereferenced at once, so plain must be a text it can encode, like "1234" or "ÇÖZ".
QString stored(const QString& plain)
{
    return *EncodePassword(plain);
}

const QString emptyName = QStringLiteral("Kullanıcı adı boş geçemez.");
// Adding and editing report a taken name in different words, so each test also shows which of the
// two checks ran.
const QString usedOnAdd = QStringLiteral("Kullanıcı adı daha önce kullanılmış.");
const QString usedOnEdit = QStringLiteral("Kullanıcı adı bu şubede daha önce kullanılmış.");
// Fetched from the code under test, so a change of its wording needs no change here.
const QString badPassword = PasswordCharactersProblem();

// Branch A with ALİ (Standart, "1234") and VELİ (Yönetici, "ÇÖZ"); branch B with
// its own ALİ. The users window shows branch A, opened as the branches window
// opens it.
struct UsersFixture : ::testing::Test {
    // Declared before the window because members are destroyed in reverse order: the window works
    // on this database's connection and has to go first.
    test::TempDatabase db;
    int branchA = 0, branchB = 0, ali = 0, veli = 0, aliB = 0;
    std::unique_ptr<TKullanicilar> window;

    // The rows go in before open, so the window's first read finds them. Three users in all is the
    // number that the later count checks start from.
    void SetUp() override
    {
        branchA = db.addBranch(QStringLiteral("A"));
        branchB = db.addBranch(QStringLiteral("B"));
        ali = db.addUser(branchA, QStringLiteral("ALİ"), 0, stored(QStringLiteral("1234")));
        veli = db.addUser(branchA, QStringLiteral("VELİ"), 2, stored(QStringLiteral("ÇÖZ")));
        aliB = db.addUser(branchB, QStringLiteral("ALİ"), 1, stored(QStringLiteral("B")));
        open(branchA);
    }

    void open(int branch)
    {
        // Each call replaces the window, so a child pointer taken from the earlier one must not be
        // used afterwards; the tests look children up again each time.
        window = std::make_unique<TKullanicilar>(db.connection());
        window->readBranch(branch);
        window->show();
    }

    // Reads one column straight from the table, past whatever the window has loaded. A deleted
    // user gives a null value, which the delete test relies on.
    QVariant user(int id, const QString& field) const
    {
        return db.scalar(QStringLiteral("SELECT %1 FROM KULLANICILAR WHERE ID=%2").arg(field).arg(id));
    }
    // A missing user gives 0, since a null value converts to 0; that is why callers assert that
    // the id is greater than 0. The name is put between single quotes as it stands, so it may not
    // contain an apostrophe.
    int idOf(int branch, const QString& name) const
    {
        return db
            .scalar(QStringLiteral("SELECT ID FROM KULLANICILAR WHERE SUBEID=%1 AND ADI='%2'").arg(branch).arg(name))
            .toInt();
    }
    // Counts the users of all branches, so a row written to the wrong branch would show up too.
    int count() const { return db.scalar(QStringLiteral("SELECT COUNT(*) FROM KULLANICILAR")).toInt(); }

    // Collects the text as the grid displays it, row by row, which for PASSW is the mask and for
    // YETKISI the caption.
    QStringList column(const QString& field) const
    {
        QStringList out;
        for (int r = 0; r < child<vt::DataGrid>(window, "listGrid")->visibleRowCount(); ++r)
            out << child<vt::DataGrid>(window, "listGrid")->cellText(r, field);
        return out;
    }

    // Fills the dialog without key rules and presses "Kaydet".
    static void save(TKullaniciEkle& d, const QString& name, const QString& password, int role)
    {
        child<QLineEdit>(d, "userNameEdit")->setText(name);
        child<QLineEdit>(d, "passwordEdit")->setText(password);
        // The position in the list is also the number stored in YETKI: 0 is "Standart", 1 "Şube
        // Yetkilisi" and 2 "Yönetici".
        child<QComboBox>(d, "roleCombo")->setCurrentIndex(role);
        child<QPushButton>(d, "saveButton")->click();
    }
};

} // namespace

TEST_F(UsersFixture, ListsTheBranchsUsersWithMaskedPasswordsAndRoleCaptions)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Şube Kullanıcıları"));
    EXPECT_EQ(child<QToolButton>(window, "newButton")->text(), QStringLiteral("Yeni Kullanıcı"));
    EXPECT_EQ(column(QStringLiteral("ADI")), (QStringList{QStringLiteral("ALİ"), QStringLiteral("VELİ")}));
    EXPECT_EQ(column(QStringLiteral("YETKISI")), (QStringList{QStringLiteral("Standart"), QStringLiteral("Yönetici")}));
    // The mask does not have one star per typed character: "1234" shows six and "ÇÖZ" four.
    EXPECT_EQ(column(QStringLiteral("PASSW")), (QStringList{QStringLiteral("******"), QStringLiteral("****")}));
    // The footer counts the listed rows, so the user of branch B is not in it.
    EXPECT_EQ(child<vt::DataGrid>(window, "listGrid")->footerText(QStringLiteral("ADI")), QStringLiteral("2"));
}

TEST_F(UsersFixture, NewUserIsTypedKeyByKeyAndStoredAsTheLoginComparesIt)
{
    test::ScriptedPrompts prompts;
    // The steps are queued before the click further down, because the dialog opens and closes
    // within that click.
    prompts.expectDialog<TKullaniciEkle>([](TKullaniciEkle& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("KullaniciEkle"));
        EXPECT_EQ(d.focusWidget(), child<QLineEdit>(d, "userNameEdit"));
        EXPECT_EQ(child<QComboBox>(d, "roleCombo")->currentText(), QStringLiteral("Standart"));
        EXPECT_EQ(child<QLineEdit>(d, "passwordEdit")->echoMode(), QLineEdit::Password);
        // Real key presses, because setText would bypass the rules applied while typing. In a
        // name, a small i becomes the dotted capital İ.
        test::typeKeys(child<QLineEdit>(d, "userNameEdit"), QStringLiteral("ayşegül i"));
        EXPECT_EQ(child<QLineEdit>(d, "userNameEdit")->text(), QStringLiteral("AYŞEGÜL İ"));
        QTest::keyClick(child<QLineEdit>(d, "userNameEdit"), Qt::Key_Return);
        EXPECT_EQ(d.focusWidget(), child<QLineEdit>(d, "passwordEdit"));
        // The password field follows another rule than the name: both i and ı become the plain I,
        // so "abiı9" ends up as "ABII9".
        test::typeKeys(child<QLineEdit>(d, "passwordEdit"), QStringLiteral("abiı9"));
        EXPECT_EQ(child<QLineEdit>(d, "passwordEdit")->text(), QStringLiteral("ABII9"));
        QTest::keyClick(child<QLineEdit>(d, "passwordEdit"), Qt::Key_Return);
        EXPECT_EQ(d.focusWidget(), child<QComboBox>(d, "roleCombo"));
        QTest::keyClick(child<QComboBox>(d, "roleCombo"), Qt::Key_Down);
        EXPECT_EQ(child<QComboBox>(d, "roleCombo")->currentText(), QStringLiteral("Şube Yetkilisi"));
        // Return only moves the focus on from field to field; the dialog has to stay open until it
        // is pressed on the save button.
        QTest::keyClick(child<QComboBox>(d, "roleCombo"), Qt::Key_Return);
        EXPECT_EQ(d.focusWidget(), child<QPushButton>(d, "saveButton"));
        EXPECT_TRUE(d.isVisible());
        QTest::keyClick(child<QPushButton>(d, "saveButton"), Qt::Key_Return);
    });
    child<QToolButton>(window, "newButton")->click(); // no message after a new user
    EXPECT_TRUE(prompts.done());

    const int id = idOf(branchA, QStringLiteral("AYŞEGÜL İ"));
    ASSERT_GT(id, 0);
    EXPECT_EQ(user(id, QStringLiteral("PASSW")).toString(), stored(QStringLiteral("ABII9")));
    EXPECT_EQ(user(id, QStringLiteral("YETKI")).toInt(), 1);
    // Two users from the setup and the new one: the list was read again after the save.
    EXPECT_EQ(child<vt::db::Query>(window, "Kullanici")->recordCount(), 3);
    // After an add the query stands on its first row, whereas an edit stays on the edited user.
    EXPECT_EQ(child<vt::db::Query>(window, "Kullanici")->currentRow(), 0);
}

// One click on the new button leads through four rounds: a blank name, a taken name, a password
// with a refused character, and at last a valid entry. After each error the dialog comes back with
// what was entered.
TEST_F(UsersFixture, RefusedEntriesShowTheDialogAgainWithTheEntriesKept)
{
    test::ScriptedPrompts prompts;
    // Spaces alone count as an empty name, yet the next round must show them unchanged.
    prompts.expectDialog<TKullaniciEkle>(
        [](TKullaniciEkle& d) { save(d, QStringLiteral("  "), QStringLiteral("X"), 2); });
    prompts.expectError(emptyName);
    prompts.expectDialog<TKullaniciEkle>([](TKullaniciEkle& d) {
        EXPECT_EQ(child<QLineEdit>(d, "userNameEdit")->text(), QStringLiteral("  "));
        EXPECT_EQ(child<QLineEdit>(d, "passwordEdit")->text(), QStringLiteral("X"));
        EXPECT_EQ(child<QComboBox>(d, "roleCombo")->currentIndex(), 2);
        EXPECT_EQ(d.focusWidget(), child<QLineEdit>(d, "userNameEdit"));
        save(d, QStringLiteral("VELİ"), QStringLiteral("X"), 2);
    });
    prompts.expectError(usedOnAdd);
    prompts.expectDialog<TKullaniciEkle>([](TKullaniciEkle& d) {
        child<QLineEdit>(d, "userNameEdit")->setText(QStringLiteral("DENİZ"));
        // The kept "X" has to be removed first, or the typed keys would be added to it.
        child<QLineEdit>(d, "passwordEdit")->clear();
        test::typeKeys(child<QLineEdit>(d, "passwordEdit"), QStringLiteral("şifre"));
        // Typing turns ş into Ş but does not block it; the character is refused only on saving.
        // The next round replaces it with a plain S, and that is accepted.
        EXPECT_EQ(child<QLineEdit>(d, "passwordEdit")->text(), QStringLiteral("ŞIFRE"));
        child<QPushButton>(d, "saveButton")->click();
    });
    prompts.expectError(badPassword);
    prompts.expectDialog<TKullaniciEkle>([](TKullaniciEkle& d) {
        EXPECT_EQ(child<QLineEdit>(d, "userNameEdit")->text(), QStringLiteral("DENİZ"));
        EXPECT_EQ(child<QLineEdit>(d, "passwordEdit")->text(), QStringLiteral("ŞIFRE"));
        child<QLineEdit>(d, "passwordEdit")->setText(QStringLiteral("SIFRE"));
        child<QPushButton>(d, "saveButton")->click();
    });
    child<QToolButton>(window, "newButton")->click();
    EXPECT_TRUE(prompts.done());
    const int id = idOf(branchA, QStringLiteral("DENİZ"));
    ASSERT_GT(id, 0);
    EXPECT_EQ(user(id, QStringLiteral("PASSW")).toString(), stored(QStringLiteral("SIFRE")));
    EXPECT_EQ(user(id, QStringLiteral("YETKI")).toInt(), 2);
    // Three users plus one: the refused rounds wrote nothing.
    EXPECT_EQ(count(), 4);
}

TEST_F(UsersFixture, AddTestComparesExactlyAgainstThisBranchsList)
{
    test::ScriptedPrompts prompts;
    // A name of another branch, and one that differs only in letter case, pass.
    open(branchB);
    // VELİ exists in branch A only, so it is free in branch B.
    prompts.expectDialog<TKullaniciEkle>([](TKullaniciEkle& d) { save(d, QStringLiteral("VELİ"), QString(), 0); });
    child<QToolButton>(window, "newButton")->click();
    // Branch B already has "ALİ"; "Ali" counts as a different name because the comparison does not
    // fold case.
    prompts.expectDialog<TKullaniciEkle>([](TKullaniciEkle& d) { save(d, QStringLiteral("Ali"), QString(), 0); });
    child<QToolButton>(window, "newButton")->click();
    EXPECT_TRUE(prompts.done());
    EXPECT_GT(idOf(branchB, QStringLiteral("VELİ")), 0);
    const int lower = idOf(branchB, QStringLiteral("Ali"));
    ASSERT_GT(lower, 0);
    // An empty password is stored as the empty text.
    EXPECT_FALSE(user(lower, QStringLiteral("PASSW")).isNull());
    EXPECT_EQ(user(lower, QStringLiteral("PASSW")).toString(), QString());
    EXPECT_EQ(user(lower, QStringLiteral("SUBEID")).toInt(), branchB);
}

TEST_F(UsersFixture, CancelSavesNothing)
{
    test::ScriptedPrompts prompts;
    prompts.expectDialog<TKullaniciEkle>([](TKullaniciEkle& d) {
        child<QLineEdit>(d, "userNameEdit")->setText(QStringLiteral("DENİZ"));
        child<QPushButton>(d, "cancelButton")->click();
    });
    // Covers both ways into the dialog: first an add that is cancelled after typing a name, then
    // an edit that is cancelled untouched.
    child<QToolButton>(window, "newButton")->click();
    prompts.expectDialog<TKullaniciEkle>([](TKullaniciEkle& d) { child<QPushButton>(d, "cancelButton")->click(); });
    child<QToolButton>(window, "editButton")->click();
    EXPECT_TRUE(prompts.done());
    EXPECT_EQ(count(), 3);
    EXPECT_EQ(user(ali, QStringLiteral("ADI")).toString(), QStringLiteral("ALİ"));
}

TEST_F(UsersFixture, EditShowsTheDecodedPasswordAndKeepsTheUserCurrent)
{
    // The edit button works on the query's current row, so VELİ has to be made current first.
    ASSERT_TRUE(child<vt::db::Query>(window, "Kullanici")->locate(QStringLiteral("ID"), veli));
    test::ScriptedPrompts prompts;
    prompts.expectDialog<TKullaniciEkle>([](TKullaniciEkle& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("KullaniciEkle"));
        EXPECT_EQ(child<QLineEdit>(d, "userNameEdit")->text(), QStringLiteral("VELİ"));
        EXPECT_EQ(child<QLineEdit>(d, "passwordEdit")->text(), QStringLiteral("ÇÖZ"));
        EXPECT_EQ(child<QComboBox>(d, "roleCombo")->currentText(), QStringLiteral("Yönetici"));
        // Saved as it stands: its own row is no clash.
        child<QPushButton>(d, "saveButton")->click();
    });
    child<QToolButton>(window, "editButton")->click();
    EXPECT_TRUE(prompts.done());
    EXPECT_EQ(user(veli, QStringLiteral("PASSW")).toString(), stored(QStringLiteral("ÇÖZ")));
    EXPECT_EQ(user(veli, QStringLiteral("YETKI")).toInt(), 2);
    // Saving must leave the query on the same user. The second edit below depends on it, as it
    // does not call locate again.
    EXPECT_EQ(child<vt::db::Query>(window, "Kullanici")->integer(QStringLiteral("ID")), veli);

    // "YENİ" is a refused password from this first round on, yet the name errors come first. The
    // name is therefore checked before the password, and badPassword appears only once the name is
    // in order.
    prompts.expectDialog<TKullaniciEkle>(
        [](TKullaniciEkle& d) { save(d, QStringLiteral("ALİ"), QStringLiteral("YENİ"), 1); });
    prompts.expectError(usedOnEdit);
    prompts.expectDialog<TKullaniciEkle>([](TKullaniciEkle& d) {
        EXPECT_EQ(child<QLineEdit>(d, "userNameEdit")->text(), QStringLiteral("ALİ"));
        child<QLineEdit>(d, "userNameEdit")->setText(QString());
        child<QPushButton>(d, "saveButton")->click();
    });
    prompts.expectError(emptyName);
    prompts.expectDialog<TKullaniciEkle>([](TKullaniciEkle& d) {
        EXPECT_EQ(child<QLineEdit>(d, "passwordEdit")->text(), QStringLiteral("YENİ"));
        child<QLineEdit>(d, "userNameEdit")->setText(QStringLiteral("VELİ2"));
        child<QPushButton>(d, "saveButton")->click();
    });
    prompts.expectError(badPassword);
    prompts.expectDialog<TKullaniciEkle>(
        [](TKullaniciEkle& d) { save(d, QStringLiteral("VELİ2"), QStringLiteral("YENI"), 1); });
    child<QToolButton>(window, "editButton")->click();
    EXPECT_TRUE(prompts.done());
    EXPECT_EQ(user(veli, QStringLiteral("ADI")).toString(), QStringLiteral("VELİ2"));
    EXPECT_EQ(user(veli, QStringLiteral("PASSW")).toString(), stored(QStringLiteral("YENI")));
    EXPECT_EQ(user(veli, QStringLiteral("YETKI")).toInt(), 1);
    // An edit changes name, password and role but leaves the user in its branch.
    EXPECT_EQ(user(veli, QStringLiteral("SUBEID")).toInt(), branchA);
    EXPECT_EQ(child<vt::db::Query>(window, "Kullanici")->integer(QStringLiteral("ID")), veli);
    EXPECT_EQ(child<vt::db::Query>(window, "Kullanici")->text(QStringLiteral("YETKISI")),
              QStringLiteral("Şube Yetkilisi"));
}

TEST_F(UsersFixture, EditMayTakeANameOfAnotherBranch)
{
    // Renames the user of branch B behind the window's back, so that AHMET is taken there but free
    // in branch A.
    db.exec(QStringLiteral("UPDATE KULLANICILAR SET ADI='AHMET' WHERE ID=%1").arg(aliB));
    // Closing and opening runs the query again on the changed table; the right row is then looked
    // up anew before the edit.
    child<vt::db::Query>(window, "Kullanici")->close();
    child<vt::db::Query>(window, "Kullanici")->open();
    ASSERT_TRUE(child<vt::db::Query>(window, "Kullanici")->locate(QStringLiteral("ID"), veli));
    test::ScriptedPrompts prompts;
    prompts.expectDialog<TKullaniciEkle>([](TKullaniciEkle& d) {
        child<QLineEdit>(d, "userNameEdit")->setText(QStringLiteral("AHMET"));
        child<QPushButton>(d, "saveButton")->click();
    });
    child<QToolButton>(window, "editButton")->click();
    EXPECT_TRUE(prompts.done());
    EXPECT_EQ(user(veli, QStringLiteral("ADI")).toString(), QStringLiteral("AHMET"));
}

TEST_F(UsersFixture, RoleWithoutCaptionOpensEmptyAndSavesAsMinusOne)
{
    // 7 lies outside the three captions. The window had already read the old role, so it is opened
    // again to pick up the change.
    db.exec(QStringLiteral("UPDATE KULLANICILAR SET YETKI=7 WHERE ID=%1").arg(ali));
    open(branchA);
    ASSERT_TRUE(child<vt::db::Query>(window, "Kullanici")->locate(QStringLiteral("ID"), ali));
    EXPECT_EQ(child<vt::db::Query>(window, "Kullanici")->text(QStringLiteral("YETKISI")), QString());
    test::ScriptedPrompts prompts;
    prompts.expectDialog<TKullaniciEkle>([](TKullaniciEkle& d) {
        // Without a matching caption nothing is selected, which a combo box reports as -1. Saving
        // writes that position, so the 7 is lost even though the user touched nothing.
        EXPECT_EQ(child<QComboBox>(d, "roleCombo")->currentIndex(), -1);
        child<QPushButton>(d, "saveButton")->click();
    });
    child<QToolButton>(window, "editButton")->click();
    EXPECT_TRUE(prompts.done());
    EXPECT_EQ(user(ali, QStringLiteral("YETKI")).toInt(), -1);
}

TEST_F(UsersFixture, DeleteAsksFirst)
{
    ASSERT_TRUE(child<vt::db::Query>(window, "Kullanici")->locate(QStringLiteral("ID"), veli));
    test::ScriptedPrompts prompts;
    // Answering No must leave the row both stored and current: the second click deletes VELİ
    // without another locate.
    prompts.expectQuestion(QStringLiteral("Kullanıcı siliniyor. Onaylıyor musunuz?"), PromptButton::No);
    child<QToolButton>(window, "deleteButton")->click();
    EXPECT_EQ(count(), 3);
    prompts.expectQuestion(QStringLiteral("Kullanıcı siliniyor. Onaylıyor musunuz?"), PromptButton::Yes);
    prompts.expectMessage(QStringLiteral("Kullanıcı silindi."), titles::success, PromptIcon::Information,
                          PromptButton::Ok);
    child<QToolButton>(window, "deleteButton")->click();
    EXPECT_TRUE(prompts.done());
    EXPECT_EQ(count(), 2);
    EXPECT_TRUE(user(veli, QStringLiteral("ID")).isNull());
    // The list is refreshed as well, not just the table.
    EXPECT_EQ(column(QStringLiteral("ADI")), QStringList{QStringLiteral("ALİ")});
}

TEST_F(UsersFixture, EditAndDeleteDoNothingWithoutUsers)
{
    // A branch without users leaves the query with no current row, the case that each of the three
    // actions has to survive.
    const int empty = db.addBranch(QStringLiteral("C"));
    open(empty);
    test::ScriptedPrompts prompts; // nothing may be shown
    child<QToolButton>(window, "editButton")->click();
    child<QToolButton>(window, "deleteButton")->click();
    // Called directly because an empty grid has no password cell to click.
    window->showPasswordOfCurrentRow();
    EXPECT_TRUE(prompts.done());
}

TEST_F(UsersFixture, PasswordCellButtonShowsTheDecodedPasswordOfTheClickedRow)
{
    // A set size and a processed event loop give the cells their final places before the click
    // position is worked out.
    window->resize(482, 381);
    QApplication::processEvents();
    QTableView* view = child<vt::DataGrid>(window, "listGrid")->view();
    const int passwordColumn = child<vt::db::Query>(window, "Kullanici")->fieldIndex(QStringLiteral("PASSW"));
    // viewRow turns the record's position into the row of the view, which is what the model index
    // needs. Record 1 is VELİ.
    const QRect cell =
        view->visualRect(view->model()->index(child<vt::DataGrid>(window, "listGrid")->viewRow(1), passwordColumn));
    ASSERT_TRUE(cell.isValid());
    test::ScriptedPrompts prompts;
    prompts.expectMessage(QStringLiteral("ÇÖZ"), QStringLiteral("Kullanıcı Şifresi"), PromptIcon::Information,
                          PromptButton::Ok);
    // The button sits at the right end of the cell, so the click lands four pixels inside that
    // edge.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 4, cell.center().y()));
    EXPECT_TRUE(prompts.done());
    // A click on the masked text itself shows nothing.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 4, cell.center().y()));
    // No locate is called in this test; it is the clicks that made VELİ's row current.
    EXPECT_EQ(child<vt::db::Query>(window, "Kullanici")->integer(QStringLiteral("ID")), veli);
}

TEST_F(UsersFixture, KapatClosesTheWindow)
{
    ASSERT_TRUE(window->isVisible());
    child<QToolButton>(window, "closeButton")->click();
    // Closing only hides the window; the fixture still owns it, so its result can be read
    // afterwards.
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), int(QDialog::Rejected));
}

// Joins the two sides that must agree: the dialog that encodes a typed password and the login form
// that compares it. The same keys, "çiçek1", go into both, so a different typing rule in either
// field would make the login fail.
TEST_F(UsersFixture, SavedUserLogsInWithThePasswordTypedTheSameWay)
{
    test::ScriptedPrompts prompts;
    prompts.expectDialog<TKullaniciEkle>([](TKullaniciEkle& d) {
        child<QLineEdit>(d, "userNameEdit")->setText(QStringLiteral("AYÇA"));
        test::typeKeys(child<QLineEdit>(d, "passwordEdit"), QStringLiteral("çiçek1"));
        child<QComboBox>(d, "roleCombo")->setCurrentIndex(2);
        child<QPushButton>(d, "saveButton")->click();
    });
    child<QToolButton>(window, "newButton")->click();
    EXPECT_TRUE(prompts.done());

    // Declared before the login form, which is handed a reference to it and so must be destroyed
    // first.
    TMain main;
    main.setData(db.connection());
    TLoginForm login(main, db.connection());
    login.show();
    // The user list is expected to hold the users of the selected branch, so the test stops here
    // if that is not A.
    ASSERT_EQ(vt::test::child<QComboBox>(&login, "branchList")->currentText(), QStringLiteral("A"));
    vt::test::child<QComboBox>(&login, "userList")
        ->setCurrentIndex(vt::test::child<QComboBox>(&login, "userList")->findText(QStringLiteral("AYÇA")));
    test::typeKeys(vt::test::child<QLineEdit>(&login, "passwordEdit"), QStringLiteral("çiçek1"));
    vt::test::child<QPushButton>(&login, "loginButton")->click();
    // The test never shows the main window itself, so its being visible means that the login was
    // accepted.
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(main.CurrentLogin().UserName, QStringLiteral("AYÇA"));
    EXPECT_EQ(main.CurrentLogin().Role, 2);
}
