/*
 * Checks the branch list window against a temporary database: how names are compared, what the
 * grids show, and what adding, editing, deleting and opening the users window do. The fixture
 * fills the tables first and then opens the window, whose Sube query holds the current branch that
 * the buttons and the orders grid follow. Tests that change rows directly by SQL call FormCreate
 * again so that the window reads them. Dialogs open inside a button's click, so their answers are
 * queued in ScriptedPrompts before the click and done() is checked after it.
 */
#include "Children.h"
#include "GridChecks.h"
#include "Keys.h"
#include "ScriptedPrompts.h"
#include "TempDatabase.h"

#include "app/MainForm.h"
#include "app/Windows.h"
#include "masterdata/BranchName.h"
#include "masterdata/FKullanicilar.h"
#include "masterdata/FSubeEkle.h"
#include "masterdata/FSubeler.h"
#include "ui/DataGrid.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "Find.h"
#include <gtest/gtest.h>

using vt::test::child;
using namespace vt;
using masterdata::TKullanicilar;
using masterdata::TSubeEkle;
using masterdata::TSubeler;

namespace {

// Expected prompt texts, compared word for word. After added or changed the dialog is finished;
// after emptyName or clash it is shown again.
const QString added = QStringLiteral("Şube eklendi.");
const QString changed = QStringLiteral("Şube düzenlendi.");
const QString emptyName = QStringLiteral("Şube adı boş geçilemez");
const QString clash = QStringLiteral("Şube adı uygun değil");

// Two names and whether they count as the same branch name. The pointers refer to string literals,
// which live as long as the program, so the struct can be copied freely.
struct NamePair {
    const char16_t* a;
    const char16_t* b;
    bool same;
};

class BranchNames : public ::testing::TestWithParam<NamePair> { };

TEST_P(BranchNames, SameNameWhenOnlyVowelsOrSpacesDiffer)
{
    const NamePair p = GetParam();
    const QString a = QString::fromUtf16(p.a), b = QString::fromUtf16(p.b);
    // Compares two truth values, so a pair marked false must really reduce to different texts.
    // MERKEZ gives MRKZ and MERKEZ 2 gives MRKZ2, which differ, as expected.
    EXPECT_EQ(NormalizeBranchName(a) == NormalizeBranchName(b), p.same) << a.toStdString() << " / " << b.toStdString();
}

// The last pair shows that different vowels do not matter either: BEŞİKTAŞ and BAŞIKTAŞ both
// become BŞKTŞ. Ş and Ç are consonants and stay as they are, not folded to S and C.
INSTANTIATE_TEST_SUITE_P(Pairs, BranchNames,
                         ::testing::Values(NamePair{u"KADIKÖY", u"KADIKOY", true}, NamePair{u"MERKEZ", u"MRKZ", true},
                                           NamePair{u"ÇARŞI 1", u"ÇARŞI1", true},
                                           NamePair{u"MERKEZ", u"MERKEZ 2", false},
                                           NamePair{u"AEI OU", u"ıİ öÜ", true}, // both reduce to nothing
                                           NamePair{u"Kadıköy", u"KADIKÖY", false}, // consonants keep their case
                                           NamePair{u"ŞİŞLİ", u"ŞŞL", true}, NamePair{u"BEŞİKTAŞ", u"BAŞIKTAŞ", true}));

TEST(BranchName, DropsExactlyTheSeventeenCharacters)
{
    EXPECT_EQ(NormalizeBranchName(QStringLiteral("AaEeIıİiOoÖöUuÜü ")), QString());
    // Digits and the hyphen stay, and so does the case of the consonants.
    EXPECT_EQ(NormalizeBranchName(QStringLiteral("Kadıköy Çarşı-2")), QStringLiteral("KdkyÇrş-2"));
    EXPECT_EQ(NormalizeBranchName(QString()), QString());
}

// Collects the displayed texts of one field from top to bottom. It reads what the grid shows, so
// dates and states appear in their formatted form and not as stored.
QStringList column(const DataGrid* grid, const QString& field)
{
    QStringList out;
    for (int r = 0; r < grid->visibleRowCount(); ++r)
        out << grid->cellText(r, field);
    return out;
}

// Three branches: KADIKÖY with two orders and a user, MERKEZ with a user and no
// orders, ÇARŞI with nothing.
struct BranchesFixture : ::testing::Test {
    // Declared before the window, so it is destroyed after it; members go in reverse order, and
    // the window works on this database's connection.
    test::TempDatabase db;
    int kadikoy = 0, merkez = 0, carsi = 0;
    std::unique_ptr<TSubeler> window;

    void SetUp() override
    {
        // The two flags are the permissions to see and to copy other branches' orders, BASKAGOR
        // and BASKATEKRAR. KADIKÖY has only the first and MERKEZ only the second, so a mix-up of
        // the two would show.
        kadikoy = db.addBranch(QStringLiteral("KADIKÖY"), true, false);
        merkez = db.addBranch(QStringLiteral("MERKEZ"), false, true);
        carsi = db.addBranch(QStringLiteral("ÇARŞI"));
        // Gives the branch a password value, so that the edit test can show that saving leaves
        // this column alone.
        db.exec(QStringLiteral("UPDATE SUBELER SET PASSW='U0VDUkVU' WHERE ID=%1").arg(kadikoy));
        db.addOrder(kadikoy, QStringLiteral("KADIKÖY-ALİ-1"), QStringLiteral("2026-12-14 09:30:00"));
        const int sent = db.addOrder(kadikoy, QStringLiteral("KADIKÖY-ALİ-2"), QStringLiteral("2026-12-15 10:05:00"));
        // The second order is set apart from the first in state, repeat count and note, which
        // gives each of those grid columns two different values to check.
        db.exec(QStringLiteral("UPDATE SIPARIS SET ISLENDI=1, TEKRARSAYI=2, NOTLAR='ACİL' WHERE ID=%1").arg(sent));
        db.addUser(kadikoy, QStringLiteral("ALİ"), 0, QString());
        db.addUser(merkez, QStringLiteral("VELİ"), 1, QString());
        window = std::make_unique<TSubeler>(db.connection());
        // Called by hand after construction, and after the rows above are in, because this is the
        // step that reads them.
        window->FormCreate();
        window->resize(1000, 600);
        window->show();
    }

    // Moves the window's own query to the branch, as choosing it in the list would. A failed
    // ASSERT leaves only this helper, so the test would carry on with the branch that was current
    // before.
    void select(int id) { ASSERT_TRUE(child<vt::db::Query>(window, "Sube")->locate(QStringLiteral("ID"), id)); }

    // Asks the database and not the window's loaded rows, so it shows what was really saved. The
    // field name is pasted into the SQL text and must therefore be a plain column name.
    QVariant branchValue(int id, const QString& field) const
    {
        return db.scalar(QStringLiteral("SELECT %1 FROM SUBELER WHERE ID=%2").arg(field).arg(id));
    }

    // Gives the first value as a number, which also serves for reading a single flag. A NULL comes
    // out as 0.
    int count(const QString& sql) const { return db.scalar(sql).toInt(); }
};

} // namespace

// At 1366 pixels, as the main window shows it, the two permission captions and
// the orders' captions are whole and in sight, also after another branch is chosen.
TEST_F(BranchesFixture, EveryCaptionIsWholeAndInSight)
{
    window->resize(1366, 700);
    // Column widths are only settled once the window has been laid out on screen, so the captions
    // are measured after this wait.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // One branch with orders and one without, because the orders' captions must fit in both cases.
    for (int branch : {kadikoy, merkez}) {
        select(branch);
        EXPECT_EQ(test::clippedCaptions(*child<vt::DataGrid>(window, "listGrid"), true), QStringList());
        EXPECT_EQ(test::clippedCaptions(*child<vt::DataGrid>(window, "movementsGrid"), true), QStringList());
    }
    // The orders keep the larger part of the window.
    EXPECT_GT(child<QGroupBox>(window, "movementsBox")->width(), window->width() / 3);
}

TEST_F(BranchesFixture, ListsBranchesAndTheCurrentBranchsOrders)
{
    EXPECT_EQ(child<QGroupBox>(window, "branchesBox")->title(), QStringLiteral("Şubeler"));
    EXPECT_EQ(child<QGroupBox>(window, "movementsBox")->title(), QStringLiteral("Hareketler"));
    EXPECT_EQ(column(child<vt::DataGrid>(window, "listGrid"), QStringLiteral("SUBE")),
              (QStringList{QStringLiteral("KADIKÖY"), QStringLiteral("MERKEZ"), QStringLiteral("ÇARŞI")}));
    const auto* model = child<vt::DataGrid>(window, "listGrid")->view()->model();
    QStringList captions;
    // Goes through the first three columns as they stand on screen; logicalIndex turns the visible
    // position into the model's column, which may be in another order.
    for (int v = 0; v < 3; ++v)
        captions << model
                        ->headerData(
                            child<vt::DataGrid>(window, "listGrid")->view()->horizontalHeader()->logicalIndex(v),
                            Qt::Horizontal)
                        .toString();
    EXPECT_EQ(captions,
              (QStringList{QStringLiteral("Şube Adı"), QStringLiteral("Başka Şubenin Siparişlerini Görebilir"),
                           QStringLiteral("Başka Şubenin Siparişlerini Kopyalayabilir")}));
    // The permissions are check boxes that only display.
    const QModelIndex see =
        model->index(0, child<vt::db::Query>(window, "Sube")->fieldIndex(QStringLiteral("BASKAGOR")));
    // Row 0 is KADIKÖY, which was added with the first permission set. The state comes from the
    // check role, while the flags below show that a click cannot change it.
    EXPECT_EQ(see.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_FALSE(model->flags(see) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(model->flags(see) & Qt::ItemIsEditable);

    // The stored 2026-12-14 09:30:00 is shown with the day first and without seconds.
    EXPECT_EQ(column(child<vt::DataGrid>(window, "movementsGrid"), QStringLiteral("TARIH")),
              (QStringList{QStringLiteral("14.12.2026 09:30"), QStringLiteral("15.12.2026 10:05")}));
    // The first order was left as addOrder made it and shows as not transferred; the second has
    // ISLENDI set to 1.
    EXPECT_EQ(column(child<vt::DataGrid>(window, "movementsGrid"), QStringLiteral("DURUM")),
              (QStringList{QStringLiteral("Aktarılmadı"), QStringLiteral("Aktarıldı")}));
    EXPECT_EQ(column(child<vt::DataGrid>(window, "movementsGrid"), QStringLiteral("NOTLAR")),
              (QStringList{QString(), QStringLiteral("ACİL")}));
    EXPECT_EQ(column(child<vt::DataGrid>(window, "movementsGrid"), QStringLiteral("TEKRARSAYI")),
              (QStringList{QStringLiteral("0"), QStringLiteral("2")}));
    // The footer under the date column holds the number of orders, not a date.
    EXPECT_EQ(child<vt::DataGrid>(window, "movementsGrid")->footerText(QStringLiteral("TARIH")), QStringLiteral("2"));

    select(merkez);
    EXPECT_EQ(child<vt::DataGrid>(window, "movementsGrid")->visibleRowCount(), 0);
    // With no orders the footer must say 0 and neither go blank nor keep the 2 of the branch
    // before.
    EXPECT_EQ(child<vt::DataGrid>(window, "movementsGrid")->footerText(QStringLiteral("TARIH")), QStringLiteral("0"));
}

TEST_F(BranchesFixture, OrderWithoutProcessedValueShowsAsTransferred)
{
    // NULL is shown like 1 and not like 0, so a missing value must not be read as "not
    // transferred".
    db.exec(QStringLiteral("UPDATE SIPARIS SET ISLENDI=NULL WHERE SIPARISNO='KADIKÖY-ALİ-1'"));
    window->FormCreate();
    EXPECT_EQ(column(child<vt::DataGrid>(window, "movementsGrid"), QStringLiteral("DURUM")),
              (QStringList{QStringLiteral("Aktarıldı"), QStringLiteral("Aktarıldı")}));
}

TEST_F(BranchesFixture, NewBranchIsTypedInUpperCaseAndSavedWithItsPermissions)
{
    // The current row decides where the new one goes: with MERKEZ chosen, it is inserted just
    // above MERKEZ.
    select(merkez);
    test::ScriptedPrompts prompts;
    // The function is only stored here and runs while the click on the new button has the dialog
    // open, so its checks see the live dialog.
    prompts.expectDialog<TSubeEkle>([](TSubeEkle& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Yeni şube ekleniyor"));
        EXPECT_EQ(d.focusWidget(), child<QLineEdit>(d, "branchNameEdit"));
        EXPECT_FALSE(child<QCheckBox>(d, "seeOtherOrdersCheck")->isChecked());
        EXPECT_FALSE(child<QCheckBox>(d, "useOtherOrdersCheck")->isChecked());
        // Typed key by key, so the upper case comes from the edit field itself. Turkish rules
        // apply: the i of "iç" becomes İ, where the common rule would give a plain I.
        test::typeKeys(child<QLineEdit>(d, "branchNameEdit"), QStringLiteral("üsküdar iç"));
        EXPECT_EQ(child<QLineEdit>(d, "branchNameEdit")->text(), QStringLiteral("ÜSKÜDAR İÇ"));
        // Enter walks name -> first box -> second box -> "Kaydet", which Enter presses.
        QTest::keyClick(child<QLineEdit>(d, "branchNameEdit"), Qt::Key_Return);
        EXPECT_EQ(d.focusWidget(), child<QCheckBox>(d, "seeOtherOrdersCheck"));
        // Space ticks the first box and Enter only moves on. The second box is left alone, which
        // is why the saved flags are expected as 1 and 0.
        QTest::keyClick(child<QCheckBox>(d, "seeOtherOrdersCheck"), Qt::Key_Space);
        QTest::keyClick(child<QCheckBox>(d, "seeOtherOrdersCheck"), Qt::Key_Return);
        EXPECT_EQ(d.focusWidget(), child<QCheckBox>(d, "useOtherOrdersCheck"));
        EXPECT_TRUE(d.isVisible());
        // Uses the keypad's Enter, a different key code from Return, to show that both move the
        // focus. The dialog must stay open until the save button itself is pressed.
        QTest::keyClick(child<QCheckBox>(d, "useOtherOrdersCheck"), Qt::Key_Enter);
        EXPECT_EQ(d.focusWidget(), child<QPushButton>(d, "saveButton"));
        EXPECT_TRUE(d.isVisible());
        QTest::keyClick(child<QPushButton>(d, "saveButton"), Qt::Key_Return);
    });
    prompts.expectMessage(added, titles::success, PromptIcon::Information, PromptButton::Ok);
    child<QPushButton>(window, "newButton")->click();
    EXPECT_TRUE(prompts.done());

    // The database gives out the ID, so it is looked up by name. The value 0 would mean that no
    // such row was saved.
    const int id = db.scalar(QStringLiteral("SELECT ID FROM SUBELER WHERE SUBE='ÜSKÜDAR İÇ'")).toInt();
    ASSERT_GT(id, 0);
    EXPECT_EQ(branchValue(id, QStringLiteral("BASKAGOR")).toInt(), 1);
    EXPECT_EQ(branchValue(id, QStringLiteral("BASKATEKRAR")).toInt(), 0);
    // A new branch starts without a password, stored as NULL.
    EXPECT_TRUE(branchValue(id, QStringLiteral("PASSW")).isNull());
    // Not read again: the new row stands where it was inserted, before MERKEZ, and is current.
    EXPECT_EQ(column(child<vt::DataGrid>(window, "listGrid"), QStringLiteral("SUBE")),
              (QStringList{QStringLiteral("KADIKÖY"), QStringLiteral("ÜSKÜDAR İÇ"), QStringLiteral("MERKEZ"),
                           QStringLiteral("ÇARŞI")}));
    EXPECT_EQ(child<vt::db::Query>(window, "Sube")->integer(QStringLiteral("ID")), id);
}

// The new branch is current at once, and its orders list is empty, not the
// orders of the branch that was current before.
TEST_F(BranchesFixture, NewBranchIsCurrentWithAnEmptyOrdersList)
{
    // KADIKÖY has two orders, so a list that was not refreshed would still show two rows and fail
    // below.
    select(kadikoy);
    ASSERT_EQ(child<vt::DataGrid>(window, "movementsGrid")->visibleRowCount(), 2);
    test::ScriptedPrompts prompts;
    prompts.expectDialog<TSubeEkle>([](TSubeEkle& d) {
        test::typeKeys(child<QLineEdit>(d, "branchNameEdit"), QStringLiteral("ÜSKÜDAR"));
        child<QPushButton>(d, "saveButton")->click();
    });
    prompts.expectMessage(added, titles::success, PromptIcon::Information, PromptButton::Ok);
    child<QPushButton>(window, "newButton")->click();
    EXPECT_TRUE(prompts.done());
    auto* grid = child<vt::DataGrid>(window, "listGrid");
    // Takes the row from the view itself, because the query could already stand on the new branch
    // while the grid still marks another one.
    const QModelIndex current = grid->view()->currentIndex();
    ASSERT_TRUE(current.isValid());
    EXPECT_EQ(grid->view()
                  ->model()
                  ->index(current.row(), child<vt::db::Query>(window, "Sube")->fieldIndex(QStringLiteral("SUBE")))
                  .data()
                  .toString(),
              QStringLiteral("ÜSKÜDAR"));
    EXPECT_EQ(child<vt::DataGrid>(window, "movementsGrid")->visibleRowCount(), 0);
    EXPECT_EQ(child<vt::DataGrid>(window, "movementsGrid")->footerText(QStringLiteral("TARIH")), QStringLiteral("0"));
}

// One click leads through four dialogs: blank, KADIKOY, MRKZ and finally MERKEZ 2. After each
// refusal the error comes first and then the dialog again, and the queue below is in that order.
TEST_F(BranchesFixture, RefusedNamesShowTheDialogAgainWithTheEntriesKept)
{
    test::ScriptedPrompts prompts;
    prompts.expectDialog<TSubeEkle>([](TSubeEkle& d) {
        // Spaces alone count as an empty name and get their own message, not the one for a clash.
        test::typeKeys(child<QLineEdit>(d, "branchNameEdit"), QStringLiteral("   "));
        child<QCheckBox>(d, "useOtherOrdersCheck")->setChecked(true);
        child<QPushButton>(d, "saveButton")->click();
    });
    prompts.expectError(emptyName);
    prompts.expectDialog<TSubeEkle>([](TSubeEkle& d) {
        EXPECT_EQ(child<QLineEdit>(d, "branchNameEdit")->text(), QStringLiteral("   "));
        EXPECT_TRUE(child<QCheckBox>(d, "useOtherOrdersCheck")->isChecked());
        EXPECT_EQ(d.focusWidget(), child<QLineEdit>(d, "branchNameEdit"));
        // KADIKOY reduces to KDKY, the same as the existing KADIKÖY.
        child<QLineEdit>(d, "branchNameEdit")->setText(QStringLiteral("KADIKOY"));
        child<QPushButton>(d, "saveButton")->click();
    });
    prompts.expectError(clash);
    prompts.expectDialog<TSubeEkle>([](TSubeEkle& d) {
        child<QLineEdit>(d, "branchNameEdit")->setText(QStringLiteral("MRKZ"));
        child<QPushButton>(d, "saveButton")->click();
    });
    prompts.expectError(clash);
    prompts.expectDialog<TSubeEkle>([](TSubeEkle& d) {
        EXPECT_EQ(child<QLineEdit>(d, "branchNameEdit")->text(), QStringLiteral("MRKZ"));
        // Reduces to MRKZ2, which no other branch has, so this one is accepted.
        child<QLineEdit>(d, "branchNameEdit")->setText(QStringLiteral("MERKEZ 2"));
        child<QPushButton>(d, "saveButton")->click();
    });
    prompts.expectMessage(added, titles::success, PromptIcon::Information, PromptButton::Ok);
    child<QPushButton>(window, "newButton")->click();
    EXPECT_TRUE(prompts.done());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SUBELER")), 4);
    // The box was ticked in the first dialog only, so a 1 here shows that the entry lasted through
    // all three refusals.
    EXPECT_EQ(count(QStringLiteral("SELECT BASKATEKRAR FROM SUBELER WHERE SUBE='MERKEZ 2'")), 1);
}

TEST_F(BranchesFixture, VowelOnlyNamesClashWithEachOther)
{
    // Its reduced name is empty. Together with the fixture's three branches this makes four rows,
    // the number expected again at the end.
    db.addBranch(QStringLiteral("A E"));
    window->FormCreate();
    test::ScriptedPrompts prompts;
    prompts.expectDialog<TSubeEkle>([](TSubeEkle& d) {
        child<QLineEdit>(d, "branchNameEdit")->setText(QStringLiteral("OU"));
        child<QPushButton>(d, "saveButton")->click();
    });
    // OU also reduces to nothing, but it is not blank, so the answer is the clash and not the
    // empty-name message. Emptiness is judged before the vowels are dropped.
    prompts.expectError(clash);
    prompts.expectDialog<TSubeEkle>([](TSubeEkle& d) { child<QPushButton>(d, "cancelButton")->click(); });
    child<QPushButton>(window, "newButton")->click();
    EXPECT_TRUE(prompts.done());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SUBELER")), 4);
}

TEST_F(BranchesFixture, CancelAddsNothing)
{
    test::ScriptedPrompts prompts;
    prompts.expectDialog<TSubeEkle>([](TSubeEkle& d) {
        child<QLineEdit>(d, "branchNameEdit")->setText(QStringLiteral("YENİ"));
        child<QPushButton>(d, "cancelButton")->click();
    });
    child<QPushButton>(window, "newButton")->click();
    EXPECT_TRUE(prompts.done());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SUBELER")), 3);
    // The window's own rows are counted too, so a row begun for the dialog must not stay behind in
    // the list after a cancel.
    EXPECT_EQ(child<vt::db::Query>(window, "Sube")->recordCount(), 3);
}

TEST_F(BranchesFixture, EditKeepsThePasswordAndMayRenameToTheSameReducedName)
{
    select(kadikoy);
    test::ScriptedPrompts prompts;
    prompts.expectDialog<TSubeEkle>([](TSubeEkle& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Şube Düzenleniyor : KADIKÖY"));
        EXPECT_EQ(child<QLineEdit>(d, "branchNameEdit")->text(), QStringLiteral("KADIKÖY"));
        EXPECT_TRUE(child<QCheckBox>(d, "seeOtherOrdersCheck")->isChecked());
        EXPECT_FALSE(child<QCheckBox>(d, "useOtherOrdersCheck")->isChecked());
        // The new name reduces to the same KDKY as the old one. The comparison has to leave out
        // the branch being edited, or it would clash with itself and no spelling could be
        // corrected.
        child<QLineEdit>(d, "branchNameEdit")->setText(QStringLiteral("KADIKOY"));
        child<QCheckBox>(d, "seeOtherOrdersCheck")->setChecked(false);
        child<QCheckBox>(d, "useOtherOrdersCheck")->setChecked(true);
        child<QPushButton>(d, "saveButton")->click();
    });
    prompts.expectMessage(changed, titles::success, PromptIcon::Information, PromptButton::Ok);
    child<QPushButton>(window, "editButton")->click();
    EXPECT_TRUE(prompts.done());
    EXPECT_EQ(branchValue(kadikoy, QStringLiteral("SUBE")).toString(), QStringLiteral("KADIKOY"));
    EXPECT_EQ(branchValue(kadikoy, QStringLiteral("BASKAGOR")).toInt(), 0);
    EXPECT_EQ(branchValue(kadikoy, QStringLiteral("BASKATEKRAR")).toInt(), 1);
    // The dialog does not show the password, and saving must not clear it.
    EXPECT_EQ(branchValue(kadikoy, QStringLiteral("PASSW")).toString(), QStringLiteral("U0VDUkVU"));
    // The renamed branch stays in row 0, and the grid shows the new text at once.
    EXPECT_EQ(child<vt::DataGrid>(window, "listGrid")->cellText(0, QStringLiteral("SUBE")), QStringLiteral("KADIKOY"));
    EXPECT_EQ(child<vt::db::Query>(window, "Sube")->integer(QStringLiteral("ID")), kadikoy);
}

TEST_F(BranchesFixture, EditRefusesAnotherBranchsNameAndCancelChangesNothing)
{
    // Makes the permission NULL, which differs from a stored 0; the window then has to read its
    // rows again before the dialog can meet it.
    db.exec(QStringLiteral("UPDATE SUBELER SET BASKAGOR=NULL WHERE ID=%1").arg(carsi));
    window->FormCreate();
    select(carsi);
    test::ScriptedPrompts prompts;
    prompts.expectDialog<TSubeEkle>([](TSubeEkle& d) {
        EXPECT_FALSE(child<QCheckBox>(d, "seeOtherOrdersCheck")->isChecked()); // an empty value gives an unticked box
        child<QLineEdit>(d, "branchNameEdit")->setText(QStringLiteral("MERKEZ"));
        child<QPushButton>(d, "saveButton")->click();
    });
    // MERKEZ belongs to another row, so the exception for the branch's own name does not help
    // here.
    prompts.expectError(clash);
    prompts.expectDialog<TSubeEkle>([](TSubeEkle& d) {
        child<QLineEdit>(d, "branchNameEdit")->setText(QStringLiteral(" "));
        child<QPushButton>(d, "saveButton")->click();
    });
    prompts.expectError(emptyName);
    prompts.expectDialog<TSubeEkle>([](TSubeEkle& d) { child<QPushButton>(d, "cancelButton")->click(); });
    child<QPushButton>(window, "editButton")->click();
    EXPECT_TRUE(prompts.done());
    // Two refused saves and a cancel must leave the stored name as it was.
    EXPECT_EQ(branchValue(carsi, QStringLiteral("SUBE")).toString(), QStringLiteral("ÇARŞI"));
}

TEST_F(BranchesFixture, BranchWithOrdersCannotBeDeleted)
{
    select(kadikoy);
    test::ScriptedPrompts prompts;
    // The refusal comes straight away, with no question before it; only this one message is
    // queued.
    prompts.expectMessage(QStringLiteral("Şubeye ait hareketler mevcut. Silinemez."), titles::failure,
                          PromptIcon::Warning, PromptButton::Ok);
    child<QPushButton>(window, "deleteButton")->click();
    EXPECT_TRUE(prompts.done());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SUBELER WHERE ID=%1").arg(kadikoy)), 1);
}

TEST_F(BranchesFixture, DeletingABranchAsksFirstAndLeavesItsUsers)
{
    select(merkez);
    test::ScriptedPrompts prompts;
    prompts.expectQuestion(QStringLiteral("Şube siliniyor. Onaylıyor musunuz?"), PromptButton::No);
    child<QPushButton>(window, "deleteButton")->click();
    // After the answer No the row must still be there, and no further message is expected.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SUBELER WHERE ID=%1").arg(merkez)), 1);

    // The same prompts object takes a second round, so done() at the end covers both clicks.
    prompts.expectQuestion(QStringLiteral("Şube siliniyor. Onaylıyor musunuz?"), PromptButton::Yes);
    prompts.expectMessage(QStringLiteral("Şube silindi."), titles::success, PromptIcon::Information, PromptButton::Ok);
    child<QPushButton>(window, "deleteButton")->click();
    EXPECT_TRUE(prompts.done());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SUBELER WHERE ID=%1").arg(merkez)), 0);
    // Deleting a branch does not delete its users: the row for VELİ stays and still carries the ID
    // of the branch that is gone.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KULLANICILAR WHERE SUBEID=%1").arg(merkez)), 1);
    EXPECT_EQ(column(child<vt::DataGrid>(window, "listGrid"), QStringLiteral("SUBE")),
              (QStringList{QStringLiteral("KADIKÖY"), QStringLiteral("ÇARŞI")}));
}

TEST_F(BranchesFixture, UsersWindowShowsTheCurrentBranch)
{
    select(merkez);
    test::ScriptedPrompts prompts;
    prompts.expectDialog<TKullanicilar>([this](TKullanicilar& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Şube Kullanıcıları : MERKEZ"));
        EXPECT_EQ(w.branchId(), merkez);
        // Only VELİ belongs to MERKEZ. A count of 2 would mean that the list is not limited to the
        // branch.
        EXPECT_EQ(child<vt::db::Query>(w, "Kullanici")->recordCount(), 1);
        EXPECT_EQ(child<vt::db::Query>(w, "Kullanici")->text(QStringLiteral("ADI")), QStringLiteral("VELİ"));
        EXPECT_EQ(w.parentWidget(), window.get());
        // The window has to be closed from inside this function, since the click on the users
        // button returns only after that.
        child<QToolButton>(w, "closeButton")->click();
    });
    child<QPushButton>(window, "usersButton")->click();
    EXPECT_TRUE(prompts.done());
}

TEST_F(BranchesFixture, EditDeleteAndUsersDoNothingOnAnEmptyList)
{
    db.exec(QStringLiteral("DELETE FROM SIPARIS"));
    db.exec(QStringLiteral("DELETE FROM SUBELER"));
    window->FormCreate();
    // Makes sure the list is really empty, as otherwise the three clicks below would not test the
    // case without a current branch.
    ASSERT_EQ(child<vt::db::Query>(window, "Sube")->recordCount(), 0);
    test::ScriptedPrompts prompts; // nothing may be shown
    child<QPushButton>(window, "editButton")->click();
    child<QPushButton>(window, "deleteButton")->click();
    child<QPushButton>(window, "usersButton")->click();
    EXPECT_TRUE(prompts.done());
}

TEST(BranchesWindow, RibbonButtonOpensItAndKapatClosesIt)
{
    test::TempDatabase db;
    db.addBranch(QStringLiteral("MERKEZ"));
    TMain main;
    main.setData(db.connection());
    RegisterWindows(main);
    main.resize(1000, 700);
    main.show();
    vt::test::child<QToolButton>(&main, "branchesButton")->click();
    // The cast gives null both when nothing is embedded and when it is a window of another type,
    // so the ASSERT covers both.
    auto* window = qobject_cast<TSubeler*>(main.embeddedWindow());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(child<vt::db::Query>(window, "Sube")->recordCount(), 1);
    EXPECT_TRUE(window->isVisible());
    child<QPushButton>(window, "closeButton")->click();
    // The pointer is used again after the click, so closing has to hide the window and must not
    // delete it at once.
    EXPECT_FALSE(window->isVisible());
}
