/*
 * Checks the rules for e-mail addresses and GSM numbers, then the supplier list window and its
 * add/edit dialog. Rule tests call the functions and the number editor directly; window tests seed
 * a temporary database, open the window, queue the expected prompts and click; dialog tests show
 * the dialog without a database and send it keys. Numbers pass through two forms, the mask seen in
 * the editor and the ten stored positions, and the tests follow them both ways. Because focus
 * decides when an editor is checked, the dialog has to be the active window before keys are sent.
 */
#include "Children.h"
#include "GridChecks.h"
#include "Keys.h"
#include "OnScreen.h"
#include "ScriptedPrompts.h"
#include "TempDatabase.h"

#include "app/MainForm.h"
#include "app/Windows.h"
#include "db/Query.h"
#include "masterdata/ContactRules.h"
#include "masterdata/FTdEkle.h"
#include "masterdata/FTedarikciler.h"
#include "masterdata/GsmEdit.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "Find.h"
#include <gtest/gtest.h>

using vt::test::child;
using namespace vt;
using namespace vt::masterdata;

namespace {

// ---- contact rules ----------------------------------------------------------

struct MailCase {
    const char* address;
    bool valid;
};

// Runs the test below once for each listed address, so one wrong answer does not hide the others.
class EmailRule : public ::testing::TestWithParam<MailCase> { };

TEST_P(EmailRule, AcceptsOnlyTheAllowedShape)
{
    // The addresses are UTF-8 bytes in the source, so they must be decoded as such for "ş" to
    // reach the rule as one letter.
    const MailCase c = GetParam();
    EXPECT_EQ(IsValidEmail(QString::fromUtf8(c.address)), c.valid) << c.address;
}

// The accepted pair shows that capitals, digits, dots, underscore and hyphen may stand before the
// at sign. The empty address is invalid for the rule itself; it is the dialog that leaves an empty
// editor unchecked.
INSTANTIATE_TEST_SUITE_P(Addresses, EmailRule,
                         ::testing::Values(MailCase{"siparis@velmora.com.tr", true}, MailCase{"A.b_c-9@x.co", true},
                                           MailCase{"a@b.", false}, // ends with a dot
                                           MailCase{"ali.veli@velmora", false}, // no dot after @
                                           MailCase{"a@b@c.com", false}, // two at signs
                                           MailCase{"velmora.com", false}, // no at sign
                                           MailCase{"şube@velmora.com", false}, // Turkish letter
                                           MailCase{"ali @velmora.com", false}, // space
                                           MailCase{"a,b@velmora.com", false}, MailCase{"", false}));

// The stored form drops the brackets and the hyphen but keeps a missing digit as a space, so it
// stays ten characters long: "(   )123-4567" becomes three spaces and "1234567". That fixed width
// lets the mask be rebuilt without knowing what was left out. An empty string also gives the empty
// mask, which covers a row with no number at all.
TEST(GsmRule, StoredValueIsTheTenPositions)
{
    EXPECT_EQ(GsmDigits(QStringLiteral("(532)123-4567")), QStringLiteral("5321234567"));
    EXPECT_EQ(GsmDigits(QStringLiteral("(   )123-4567")), QStringLiteral("   1234567"));
    EXPECT_EQ(GsmDigits(GsmEdit::emptyMaskText()), QString(10, QLatin1Char(' ')));
    EXPECT_EQ(GsmMaskText(QStringLiteral("   1234567")), QStringLiteral("(   )123-4567"));
    EXPECT_EQ(GsmMaskText(QString()), GsmEdit::emptyMaskText());
}

// Positions count the mask's own characters: the bracket is 0, the area code 1 to 3, the other
// digits 5 to 7 and 9 to 12. Typing from 5 therefore skips the area code, and the number is still
// complete, because only the last seven digits are required.
TEST(GsmEditor, TypedDigitsFillThePositions)
{
    // A partly typed area code moves to the right: "53" from position 1 and "12" from position 2
    // both leave the first place blank. The digits after the bracket stay where they were typed.
    struct Row {
        int caret;
        const char* keys;
        const char* maskText;
        bool complete;
    } rows[] = {
        {1, "5321234567", "(532)123-4567", true}, {5, "1234567", "(   )123-4567", true}, // area code left out
        {1, "53", "( 53)   -    ", false}, // left-out optional digits come first
        {2, "12", "( 12)   -    ", false},        {5, "123", "(   )123-    ", false},
    };
    for (const Row& r : rows) {
        // A new editor for each row, so that nothing typed before is left in the mask.
        GsmEdit edit;
        edit.show();
        EXPECT_EQ(edit.maskText(), GsmEdit::emptyMaskText());
        edit.setFocus();
        // Set after the focus, so that the focus change cannot move the caret away from the wanted
        // position.
        edit.setCursorPosition(r.caret);
        QTest::keyClicks(&edit, QString::fromLatin1(r.keys));
        EXPECT_EQ(edit.maskText(), QString::fromLatin1(r.maskText)) << r.keys;
        EXPECT_EQ(edit.isComplete(), r.complete) << r.keys;
    }
}

// Takes stored values to the mask and back, including one without an area code and one that is all
// spaces; each must return unchanged.
TEST(GsmEditor, ShowsAStoredNumberInItsPositions)
{
    for (const char* stored : {"5321234567", "   1234567", "          "}) {
        GsmEdit edit;
        edit.setMaskText(GsmMaskText(QString::fromLatin1(stored)));
        EXPECT_EQ(GsmDigits(edit.maskText()), QString::fromLatin1(stored));
        // Loading must not count as a change, since the dialog checks a number for completeness
        // only after the user has changed it.
        EXPECT_FALSE(edit.isModified());
    }
}

// ---- the window -------------------------------------------------------------

struct SuppliersFixture : ::testing::Test {
    // Declared before the window, so that it is destroyed after it; the window was given this
    // connection.
    test::TempDatabase db;
    std::unique_ptr<TTedarikciler> window;

    // The list is read in here, so suppliers have to be seeded first. Pending events are handled
    // at the end because later tests measure the panel and click cells by position.
    void open()
    {
        window = std::make_unique<TTedarikciler>(db.connection());
        window->resize(1000, 700);
        window->FormCreate();
        window->show();
        QApplication::processEvents();
    }

    // Types key by key, so the editors apply their own case rules; setText() and setPlainText()
    // leave the text as given.
    static void type(QWidget* w, const QString& text)
    {
        w->setFocus();
        test::typeKeys(w, text);
    }
};

// The title is the only entry a supplier needs; everything else has to be stored with a usable
// default.
TEST_F(SuppliersFixture, NewSupplierWithTitleOnlyIsStoredWithDefaults)
{
    open();
    test::ScriptedPrompts prompts;
    prompts.expectDialog<TTdEkle>([](TTdEkle& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Yeni Tedarikçi Ekleniyor"));
        EXPECT_EQ(child<QComboBox>(d, "methodCombo")->currentText(), QStringLiteral("Mail"));
        EXPECT_EQ(child<vt::masterdata::GsmEdit>(d, "gsmEdit")->maskText(), GsmEdit::emptyMaskText());
        // Holds both Turkish pairs: i must become İ and ı must become I, which gives "ÇİÇEK GIDA".
        type(child<QLineEdit>(d, "titleEdit"), QStringLiteral("çiçek gıda"));
        child<QPushButton>(d, "saveButton")->click();
    });
    child<QPushButton>(window, "newButton")->click();
    ASSERT_TRUE(prompts.done());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM TEDARIKCI")).toInt(), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT UNVAN FROM TEDARIKCI")).toString(), QStringLiteral("ÇİÇEK GIDA"));
    // Read from the left: no mail, no second mail, ten spaces for the empty number, no address,
    // then the method. A NULL column would make the whole expression NULL, so the match also shows
    // that the empty entries are stored as empty strings.
    EXPECT_EQ(
        db.scalar(QStringLiteral(
                      "SELECT MAIL || '|' || MAIL2 || '|' || GSM || '|' || ADRES || '|' || YONTEM FROM TEDARIKCI"))
            .toString(),
        QStringLiteral("||          ||Mail"));
    EXPECT_EQ(child<vt::db::Query>(window, "Tedarikci")->recordCount(), 1);
}

// One click covers both showings of the dialog. The first save is refused for its title alone, and
// the other entries have to survive until the second save stores them.
TEST_F(SuppliersFixture, BlankTitleShowsTheSameDialogAgainWithEntriesKept)
{
    open();
    test::ScriptedPrompts prompts;
    prompts.expectDialog<TTdEkle>([](TTdEkle& d) {
        // Three spaces are entered to show that blanks count as no title.
        type(child<QLineEdit>(d, "titleEdit"), QStringLiteral("   "));
        type(child<QLineEdit>(d, "mailEdit"), QStringLiteral("SIPARIS@ORNEK.COM"));
        child<vt::masterdata::GsmEdit>(d, "gsmEdit")->setFocus();
        // Starts behind the area code, so the stored number has three spaces in front of its seven
        // digits.
        child<vt::masterdata::GsmEdit>(d, "gsmEdit")->setCursorPosition(5);
        QTest::keyClicks(child<vt::masterdata::GsmEdit>(d, "gsmEdit"), QStringLiteral("1234567"));
        // Index 2 is "Tümü", as the second showing confirms.
        child<QComboBox>(d, "methodCombo")->setCurrentIndex(2);
        child<QPlainTextEdit>(d, "addressMemo")->setFocus();
        child<QPlainTextEdit>(d, "addressMemo")->setPlainText(QStringLiteral("Sanayi Mah.\nNo: 5"));
        child<QPushButton>(d, "saveButton")->click();
    });
    prompts.expectError(QStringLiteral("Tedarikçi ünvanı boş geçilemez."));
    prompts.expectDialog<TTdEkle>([](TTdEkle& d) {
        EXPECT_EQ(child<QLineEdit>(d, "mailEdit")->text(), QStringLiteral("siparis@ornek.com"));
        EXPECT_EQ(child<QComboBox>(d, "methodCombo")->currentText(), QStringLiteral("Tümü"));
        // The refused title is still in the box, so its spaces are cleared first; otherwise they
        // would stand in front of the new name.
        child<QLineEdit>(d, "titleEdit")->clear();
        type(child<QLineEdit>(d, "titleEdit"), QStringLiteral("ÖZ TEDARİK"));
        child<QPushButton>(d, "saveButton")->click();
    });
    child<QPushButton>(window, "newButton")->click();
    ASSERT_TRUE(prompts.done()) << prompts.log().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT UNVAN || '|' || MAIL || '|' || GSM || '|' || YONTEM FROM TEDARIKCI"))
                  .toString(),
              QStringLiteral("ÖZ TEDARİK|siparis@ornek.com|   1234567|Tümü"));
    // The memo works with a single line feed, while the database gets carriage return and line
    // feed.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT ADRES FROM TEDARIKCI")).toString(),
              QStringLiteral("Sanayi Mah.\r\nNo: 5"));
}

// Unlike products, suppliers are not tested for a duplicate name, so the same title gives a second
// row and no error.
TEST_F(SuppliersFixture, SameTitleTwiceIsStoredTwiceAndListIsNotReread)
{
    db.addSupplier(QStringLiteral("AYNI"));
    open();
    test::ScriptedPrompts prompts;
    prompts.expectDialog<TTdEkle>([](TTdEkle& d) {
        type(child<QLineEdit>(d, "titleEdit"), QStringLiteral("AYNI"));
        child<QPushButton>(d, "saveButton")->click();
    });
    child<QPushButton>(window, "newButton")->click();
    ASSERT_TRUE(prompts.done());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM TEDARIKCI WHERE UNVAN='AYNI'")).toInt(), 2);
    // The new row stays where it was inserted, before the row that was current.
    EXPECT_EQ(child<vt::db::Query>(window, "Tedarikci")->currentRow(), 0);
    // The list was not read again, so an id above 0 shows that the inserted row was given the one
    // the database assigned.
    EXPECT_GT(child<vt::db::Query>(window, "Tedarikci")->integer(QStringLiteral("ID")), 0);
}

// Changes only the title. The number without an area code, the method and the address of two lines
// have to come back exactly as they were loaded.
TEST_F(SuppliersFixture, EditLoadsTheRowAndWritesItBack)
{
    const int id = db.addSupplier(QStringLiteral("ESKİ"), QStringLiteral("Sms"), QStringLiteral("eski@ornek.com"),
                                  QStringLiteral("   1234567"));
    // The line break is built in SQL from its two characters, the form in which the dialog itself
    // stores an address.
    db.exec(QStringLiteral("UPDATE TEDARIKCI SET ADRES='Satır 1' || char(13) || char(10) || 'Satır 2' WHERE ID=%1")
                .arg(id));
    open();
    test::ScriptedPrompts prompts;
    prompts.expectDialog<TTdEkle>([](TTdEkle& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Tedarikçi Düzenleniyor : ESKİ"));
        EXPECT_EQ(child<QLineEdit>(d, "mailEdit")->text(), QStringLiteral("eski@ornek.com"));
        EXPECT_EQ(child<vt::masterdata::GsmEdit>(d, "gsmEdit")->maskText(), QStringLiteral("(   )123-4567"));
        EXPECT_EQ(child<QComboBox>(d, "methodCombo")->currentText(), QStringLiteral("Sms"));
        // Carriage return and line feed show as one line break in the memo.
        EXPECT_EQ(child<QPlainTextEdit>(d, "addressMemo")->toPlainText(), QStringLiteral("Satır 1\nSatır 2"));
        // Puts the caret behind the loaded title without selecting it, so that the typed text is
        // added and does not replace it.
        child<QLineEdit>(d, "titleEdit")->end(false);
        type(child<QLineEdit>(d, "titleEdit"), QStringLiteral(" yeni"));
        child<QPushButton>(d, "saveButton")->click();
    });
    child<QPushButton>(window, "editButton")->click();
    ASSERT_TRUE(prompts.done());
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT UNVAN || '|' || GSM || '|' || YONTEM FROM TEDARIKCI WHERE ID=%1").arg(id))
            .toString(),
        QStringLiteral("ESKİ YENİ|   1234567|Sms"));
    // The break is again a single pair: the round trip through the memo neither lost nor doubled
    // it.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT ADRES FROM TEDARIKCI WHERE ID=%1").arg(id)).toString(),
              QStringLiteral("Satır 1\r\nSatır 2"));
}

TEST_F(SuppliersFixture, AddressCellOpensItsFullTextInAPopupMemo)
{
    const int id = db.addSupplier(QStringLiteral("TED"));
    db.exec(QStringLiteral("UPDATE TEDARIKCI SET ADRES='Satır 1' || char(13) || char(10) || 'Satır 2' WHERE ID=%1")
                .arg(id));
    open();
    // A cell has one line only, so the whole line break is shown as one space.
    EXPECT_EQ(child<vt::DataGrid>(window, "listGrid")->cellText(0, QStringLiteral("ADRES")),
              QStringLiteral("Satır 1 Satır 2"));
    QTableView* view = child<vt::DataGrid>(window, "listGrid")->view();
    // Takes the column from the query's field index, so the test does not depend on where the
    // address stands in the grid.
    const QModelIndex cell =
        view->model()->index(0, child<vt::db::Query>(window, "Tedarikci")->fieldIndex(QStringLiteral("ADRES")));
    // A user's double click: the first click, then the second one.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
    // Stops the test if there is no popup, since the lines after it use the pointer.
    ASSERT_NE(child<QPlainTextEdit>(window, "addressPopup"), nullptr);
    EXPECT_TRUE(child<QPlainTextEdit>(window, "addressPopup")->isVisible());
    EXPECT_EQ(child<QPlainTextEdit>(window, "addressPopup")->toPlainText(), QStringLiteral("Satır 1\nSatır 2"));
    child<QPlainTextEdit>(window, "addressPopup")->hide();
}

TEST_F(SuppliersFixture, EditAndDeleteDoNothingOnAnEmptyList)
{
    open();
    test::ScriptedPrompts prompts; // any prompt fails the test
    child<QPushButton>(window, "editButton")->click();
    child<QPushButton>(window, "deleteButton")->click();
    EXPECT_TRUE(prompts.done());
}

// It is the order line that prevents the delete. The product naming this supplier would not be
// enough, as the next test shows by deleting a supplier that a product still names.
TEST_F(SuppliersFixture, SupplierNamedByAnOrderLineCannotBeDeleted)
{
    const int branch = db.addBranch(QStringLiteral("MERKEZ"));
    const int supplier = db.addSupplier(QStringLiteral("KULLANILAN"));
    const int product = db.addProduct(QStringLiteral("UN"), QStringLiteral("KURU"), supplier);
    const int order = db.addOrder(branch, QStringLiteral("S-1"), QStringLiteral("2026-12-15 10:00:00"));
    db.addLine(order, product, 2, supplier);
    open();
    test::ScriptedPrompts prompts;
    // Only the refusal is queued, so the question whether to delete must not come first.
    prompts.expectMessage(QStringLiteral("Bu tedarikçiye ait hareketler mevcut. Silinemez."),
                          QStringLiteral("İşlem Başarısız"), PromptIcon::Error, PromptButton::Ok);
    child<QPushButton>(window, "deleteButton")->click();
    ASSERT_TRUE(prompts.done());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM TEDARIKCI")).toInt(), 1);
}

// Answers the question with "No" and then with "Yes" on the same row, so that the first pass shows
// that nothing was deleted before the answer.
TEST_F(SuppliersFixture, DeleteAsksThenRereadsAndProductsLoseTheirSupplier)
{
    const int keep = db.addSupplier(QStringLiteral("KALAN"));
    const int gone = db.addSupplier(QStringLiteral("GİDEN"));
    const int product = db.addProduct(QStringLiteral("UN"), QStringLiteral("KURU"), gone);
    open();
    // The delete button works on the current row; without this step KALAN could be the one
    // deleted.
    ASSERT_TRUE(child<vt::db::Query>(window, "Tedarikci")->locate(QStringLiteral("ID"), gone));
    {
        // Each answer has its own script in its own block, so that only one script exists at a
        // time.
        test::ScriptedPrompts prompts;
        prompts.expectQuestion(QStringLiteral("Tedarikçi siliniyor. Onaylıyor musunuz?"), PromptButton::No);
        child<QPushButton>(window, "deleteButton")->click();
        ASSERT_TRUE(prompts.done());
    }
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM TEDARIKCI")).toInt(), 2);
    {
        test::ScriptedPrompts prompts;
        prompts.expectQuestion(QStringLiteral("Tedarikçi siliniyor. Onaylıyor musunuz?"), PromptButton::Yes);
        prompts.expectMessage(QStringLiteral("GİDEN ünvanlı tedarikçi silindi."), QStringLiteral("İşlem Başarılı"),
                              PromptIcon::Information, PromptButton::Ok);
        child<QPushButton>(window, "deleteButton")->click();
        ASSERT_TRUE(prompts.done());
    }
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM TEDARIKCI")).toInt(), 1);
    // The re-read list starts on its first row, which is now the supplier that was kept.
    EXPECT_EQ(child<vt::db::Query>(window, "Tedarikci")->currentRow(), 0);
    EXPECT_EQ(child<vt::db::Query>(window, "Tedarikci")->integer(QStringLiteral("ID")), keep);
    // The product keeps the id; its supplier title now reads empty.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT TED_ID FROM URUNLER WHERE ID=%1").arg(product)).toInt(), gone);
    // TED_ID inside the inner SELECT is the product's column, so the title is looked up for each
    // product. No supplier has that id any more, and the lookup gives NULL.
    EXPECT_TRUE(
        db.scalar(QStringLiteral("SELECT (SELECT UNVAN FROM TEDARIKCI WHERE ID=TED_ID) FROM URUNLER")).isNull());
}

// The same product is on all three lines, and only the supplier written on the line decides where
// it is shown: two lines for A and one for B, although A is the product's own supplier.
TEST_F(SuppliersFixture, MovementsPanelFollowsTheCurrentSupplier)
{
    const int branch = db.addBranch(QStringLiteral("KADIKÖY"));
    const int a = db.addSupplier(QStringLiteral("A"));
    const int b = db.addSupplier(QStringLiteral("B"));
    const int un = db.addProduct(QStringLiteral("UN"), QStringLiteral("KURU"), a, QStringLiteral("KG"));
    const int order = db.addOrder(branch, QStringLiteral("S-1"), QStringLiteral("2026-12-15 10:00:00"));
    db.addLine(order, un, 2.5, a, true);
    db.addLine(order, un, 1, a);
    db.addLine(order, un, 4, b);
    open();
    EXPECT_FALSE(window->movementsOpen());
    child<QPushButton>(window, "movementsButton")->click();
    EXPECT_TRUE(window->movementsOpen());
    EXPECT_EQ(child<QTabWidget>(window, "movementsTabs")->height(), 250);
    // Moving to a row reads its movements, so the counts below belong to A whatever row was
    // current when the panel opened.
    ASSERT_TRUE(child<vt::db::Query>(window, "Tedarikci")->locate(QStringLiteral("ID"), a));
    EXPECT_EQ(child<vt::db::Query>(window, "THareket")->recordCount(), 2);
    EXPECT_EQ(child<vt::DataGrid>(window, "movementsGrid")->footerText(QStringLiteral("TARIH")), QStringLiteral("2"));
    // The product name, the unit and the branch are not stored on the line, so these cells show
    // that the query brings them in from their own tables.
    EXPECT_EQ(child<vt::DataGrid>(window, "movementsGrid")->cellText(0, QStringLiteral("ADI")), QStringLiteral("UN"));
    EXPECT_EQ(child<vt::DataGrid>(window, "movementsGrid")->cellText(0, QStringLiteral("BIRIM")), QStringLiteral("KG"));
    EXPECT_EQ(child<vt::DataGrid>(window, "movementsGrid")->cellText(0, QStringLiteral("SUBE")),
              QStringLiteral("KADIKÖY"));
    ASSERT_TRUE(child<vt::db::Query>(window, "Tedarikci")->locate(QStringLiteral("ID"), b));
    EXPECT_EQ(child<vt::db::Query>(window, "THareket")->recordCount(), 1);
    // Pressed again while open: nothing changes.
    child<QPushButton>(window, "movementsButton")->click();
    EXPECT_EQ(child<vt::db::Query>(window, "THareket")->recordCount(), 1);
    EXPECT_EQ(child<QTabWidget>(window, "movementsTabs")->height(), 250);
}

// ---- the dialog's editors ---------------------------------------------------

struct DialogFixture : ::testing::Test {
    // Built anew for each test and used without a database, since only the behaviour of the
    // editors is tested.
    TTdEkle dialog;
    // The focus tests rely on hasFocus(), which is true only in the active window. When an ASSERT
    // fails in SetUp, googletest does not run the test body.
    void SetUp() override
    {
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
};

// Enter and Tab take different ways: Enter visits each editor in turn, while Tab goes from the
// first mail straight to the number.
TEST_F(DialogFixture, EnterFollowsTheChainAndTabTheTabOrder)
{
    EXPECT_TRUE(child<QLineEdit>(dialog, "titleEdit")->hasFocus());
    const QList<QWidget*> chain{
        child<QLineEdit>(dialog, "titleEdit"),   child<QLineEdit>(dialog, "mailEdit"),
        child<QLineEdit>(dialog, "mail2Edit"),   child<vt::masterdata::GsmEdit>(dialog, "gsmEdit"),
        child<QComboBox>(dialog, "methodCombo"), child<QPlainTextEdit>(dialog, "addressMemo")};
    // Stops before the last editor, so six editors give five moves; the memo treats Enter
    // differently and is tested on its own.
    for (int i = 0; i + 1 < chain.size(); ++i) {
        // Stops at the first broken link, since a key sent to an editor without the focus would
        // say nothing about the chain.
        ASSERT_TRUE(chain.at(i)->hasFocus()) << i;
        QTest::keyClick(chain.at(i), Qt::Key_Return);
        EXPECT_TRUE(chain.at(i + 1)->hasFocus()) << i;
    }
    // Enter in the memo makes a new line and the dialog stays open.
    QTest::keyClick(child<QPlainTextEdit>(dialog, "addressMemo"), Qt::Key_Return);
    EXPECT_EQ(child<QPlainTextEdit>(dialog, "addressMemo")->toPlainText(), QStringLiteral("\n"));
    EXPECT_TRUE(dialog.isVisible());

    // Tab from here passes over the second mail editor, which Enter does not.
    child<QLineEdit>(dialog, "mailEdit")->setFocus();
    QTest::keyClick(child<QLineEdit>(dialog, "mailEdit"), Qt::Key_Tab);
    EXPECT_TRUE(child<vt::masterdata::GsmEdit>(dialog, "gsmEdit")->hasFocus());
}

// The check belongs to leaving the editor: a bad address may be typed freely, but neither Tab nor
// Enter gets past it.
TEST_F(DialogFixture, EmailEditorTakesLowerCaseAndRefusesABadAddressWhenLeft)
{
    test::ScriptedPrompts prompts;
    child<QLineEdit>(dialog, "mailEdit")->setFocus();
    QTest::keyClicks(child<QLineEdit>(dialog, "mailEdit"), QStringLiteral("Ali@Velmora"));
    EXPECT_EQ(child<QLineEdit>(dialog, "mailEdit")->text(), QStringLiteral("ali@velmora"));
    // Queued before the key is sent, because the box is shown while the key is being handled.
    prompts.expectError(QStringLiteral("Geçersiz e-posta adresi girdiniz."));
    QTest::keyClick(child<QLineEdit>(dialog, "mailEdit"), Qt::Key_Tab);
    ASSERT_TRUE(prompts.done());
    // The focus is back in the refused editor, so the user can go on typing at once.
    EXPECT_TRUE(child<QLineEdit>(dialog, "mailEdit")->hasFocus());

    QTest::keyClicks(child<QLineEdit>(dialog, "mailEdit"), QStringLiteral(".com"));
    QTest::keyClick(child<QLineEdit>(dialog, "mailEdit"), Qt::Key_Return);
    EXPECT_TRUE(child<QLineEdit>(dialog, "mail2Edit")->hasFocus());

    // An empty editor is not tested.
    QTest::keyClick(child<QLineEdit>(dialog, "mail2Edit"), Qt::Key_Return);
    EXPECT_TRUE(child<vt::masterdata::GsmEdit>(dialog, "gsmEdit")->hasFocus());
}

// An empty number may be passed over, but one that was begun has to be finished. What counts is
// whether the user changed the editor, not whether it is empty.
TEST_F(DialogFixture, IncompleteNumberKeepsTheFocusOnlyAfterAChange)
{
    test::ScriptedPrompts prompts;
    child<vt::masterdata::GsmEdit>(dialog, "gsmEdit")->setFocus();
    QTest::keyClick(child<vt::masterdata::GsmEdit>(dialog, "gsmEdit"), Qt::Key_Tab); // untouched: no check
    EXPECT_TRUE(child<QComboBox>(dialog, "methodCombo")->hasFocus());

    child<vt::masterdata::GsmEdit>(dialog, "gsmEdit")->setFocus();
    child<vt::masterdata::GsmEdit>(dialog, "gsmEdit")->setCursorPosition(1);
    // Five digits from the start of the mask fill the area code 532 and then 1 and 2, which leaves
    // five of the required seven missing.
    QTest::keyClicks(child<vt::masterdata::GsmEdit>(dialog, "gsmEdit"), QStringLiteral("53212"));
    prompts.expectError(QStringLiteral("Numara eksik veya hatalı girildi."));
    QTest::keyClick(child<vt::masterdata::GsmEdit>(dialog, "gsmEdit"), Qt::Key_Return);
    ASSERT_TRUE(prompts.done());
    EXPECT_TRUE(child<vt::masterdata::GsmEdit>(dialog, "gsmEdit")->hasFocus());

    // Continues where the refusal left the caret: 532, 12 and 34567 together make 5321234567.
    QTest::keyClicks(child<vt::masterdata::GsmEdit>(dialog, "gsmEdit"), QStringLiteral("34567"));
    QTest::keyClick(child<vt::masterdata::GsmEdit>(dialog, "gsmEdit"), Qt::Key_Return);
    EXPECT_TRUE(child<QComboBox>(dialog, "methodCombo")->hasFocus());
    EXPECT_EQ(GsmDigits(child<vt::masterdata::GsmEdit>(dialog, "gsmEdit")->maskText()), QStringLiteral("5321234567"));
}

// Opens the window from the ribbon, as the user does. A filled list shows that embedding has read
// it without a separate call from the test.
TEST(TTedarikcilerInMain, RibbonButtonEmbedsTheWindowWithItsListReadAndKapatHidesIt)
{
    test::TempDatabase db;
    db.addSupplier(QStringLiteral("TED"));
    TMain main;
    main.setData(db.connection());
    RegisterWindows(main);
    vt::test::child<QToolButton>(&main, "suppliersButton")->click();
    // Null both when nothing was embedded and when the window has another type.
    auto* window = qobject_cast<TTedarikciler*>(main.embeddedWindow());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(child<vt::db::Query>(window, "Tedarikci")->recordCount(), 1);
    EXPECT_FALSE(window->movementsOpen());
    child<QPushButton>(window, "closeButton")->click();
    // The window is asked again after its close button, so it has to be hidden and still exist.
    EXPECT_FALSE(window->isVisible());
}

} // namespace

// The movements grid's captions stay whole whichever supplier is current (each
// one re-reads the grid), and its dates show date and time in the one format.
TEST_F(SuppliersFixture, MovementsCaptionsStayWholeFromSupplierToSupplier)
{
    const int branch = db.addBranch(QStringLiteral("KADIKÖY"));
    const int a = db.addSupplier(QStringLiteral("A"));
    const int b = db.addSupplier(QStringLiteral("B"));
    // Has no lines, so the captions are also checked above an empty grid.
    const int none = db.addSupplier(QStringLiteral("C"));
    const int un = db.addProduct(QStringLiteral("UN"), QStringLiteral("KURU"), a, QStringLiteral("KG"));
    db.addLine(db.addOrder(branch, QStringLiteral("S-1"), QStringLiteral("2026-12-15 10:00:00")), un, 2, a);
    db.addLine(db.addOrder(branch, QStringLiteral("S-2"), QStringLiteral("2026-12-16 08:05:00")), un, 1, b);
    open();
    child<QPushButton>(window, "movementsButton")->click();
    // The supplier without lines stands in the middle, so the grid is emptied and filled again. B
    // comes last because its date is read after the loop.
    for (int supplier : {a, none, b}) {
        ASSERT_TRUE(child<vt::db::Query>(window, "Tedarikci")->locate(QStringLiteral("ID"), supplier));
        EXPECT_EQ(test::clippedCaptions(*child<vt::DataGrid>(window, "movementsGrid")), QStringList()) << supplier;
    }
    // The stored "2026-12-16 08:05:00" loses its seconds and starts with the day.
    EXPECT_EQ(child<vt::DataGrid>(window, "movementsGrid")->cellText(0, QStringLiteral("TARIH")),
              QStringLiteral("16.12.2026 08:05"));
}

// "Vazgeç" cancels whatever the editors hold: an invalid e-mail or an
// incomplete GSM number left for it is not checked, the dialog just closes.
TEST_F(DialogFixture, VazgecCancelsWithoutCheckingTheEditorLeft)
{
    // An editor, by object name, and a text it would refuse if it were left in the usual way.
    struct Case {
        const char* editor;
        QString typed;
    };
    // The first address has no dot after the at sign, the second text has no at sign, and the
    // number stops after the area code.
    const Case cases[] = {{"mailEdit", QStringLiteral("ali@velmora")},
                          {"mail2Edit", QStringLiteral("yanlis")},
                          {"gsmEdit", QStringLiteral("532")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.editor);
        // The case before has closed the dialog, so it is shown and activated again each time.
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        // Works for the number editor too, which is itself a line edit.
        auto* editor = child<QLineEdit>(dialog, c.editor);
        editor->setFocus();
        QTest::keyClicks(editor, c.typed);
        test::ScriptedPrompts prompts; // no box
        // Clicks the button on the screen, because the focus has to leave the editor as it does
        // for a user; QPushButton::click() would leave it there and the check on leaving would not
        // be put to the test.
        test::clickWhereShown(child<QPushButton>(dialog, "cancelButton"));
        EXPECT_TRUE(prompts.done()) << prompts.log().join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        // Empties the editor, so that the next case has only its own bad entry in the dialog.
        editor->clear();
    }
}
