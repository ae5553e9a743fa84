/*
 * Drives the product list window and its add/edit dialog through their child widgets on a
 * temporary database, then compares stored rows, queries and grids with what the clicks should
 * have left. A typical test seeds rows, calls open() so that the window reads them, queues the
 * expected dialogs and boxes in a ScriptedPrompts, and only then clicks. The whole exchange runs
 * inside that click: the queued lambdas act on each dialog as it appears, and prompts.done() is
 * checked once the click has returned. Two plain TESTs cover the dialog on its own and the window
 * embedded in the main form.
 */
#include "Children.h"
#include "GridChecks.h"
#include "Keys.h"
#include "ScriptedPrompts.h"
#include "StatementCount.h"
#include "TempDatabase.h"

#include "app/MainForm.h"
#include "app/Windows.h"
#include "db/Query.h"
#include "masterdata/FTedSec.h"
#include "masterdata/FUrunEkle.h"
#include "masterdata/FUrunListe.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "Find.h"
#include <functional>
#include <vector>

using vt::test::child;
using namespace vt;
using namespace vt::masterdata;

namespace {

// Collects the entries in index order, so a comparison with a list checks the order as well as the
// content. An empty entry is kept as an empty string, which is how the blank unit is seen.
QStringList items(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// googletest builds a new fixture for each test, so each one starts from its own database and no
// window. The database is declared before the window because members are destroyed in reverse
// order: the window, which was given the connection, must go first.
struct ProductsFixture : ::testing::Test {
    test::TempDatabase db;
    // Null until open() is called; a test looks up children of the window only after that.
    std::unique_ptr<TUrunListe> window;

    // Rows have to be seeded before this call, since the tests expect the list to hold them as
    // soon as it returns. The fixed size leaves room for the 250 pixel panel and for rows that are
    // clicked by position, and the pending events are handled so that the layout can be measured.
    void open()
    {
        window = std::make_unique<TUrunListe>(db.connection());
        window->resize(1000, 700);
        window->FormCreate();
        window->show();
        QApplication::processEvents();
    }

    // Static, so that dialog lambdas without a capture can call it. It goes through key presses,
    // which the editor turns into capitals; tests that need the text exactly as given use
    // setText() instead.
    static void type(QWidget* w, const QString& text)
    {
        w->setFocus();
        test::typeKeys(w, text);
    }

    // Joins four columns into one string, so that a single comparison covers the row. An empty
    // column leaves two bars side by side, as in "UN||süt ürünleri|1". A NULL in one of them would
    // make the whole SQL expression NULL and the result empty, so a match also shows that none of
    // the four is NULL.
    QString product(int id) const
    {
        return db
            .scalar(QStringLiteral("SELECT ADI || '|' || BIRIM || '|' || DEPARTMAN || '|' || TED_ID "
                                   "FROM URUNLER WHERE ID=%1")
                        .arg(id))
            .toString();
    }
};

// One click on the new button carries the whole course: the dialog is saved without a department,
// the error is shown, the dialog comes back with its entries, and a department is made from inside
// it before the second save.
TEST_F(ProductsFixture, FirstProductNeedsANewDepartment)
{
    open();
    test::ScriptedPrompts prompts;
    prompts.expectDialog<TUrunEkle>([](TUrunEkle& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Yeni ürün ekleniyor..."));
        // With no product stored there is no department to offer, which is what makes the first
        // save fail.
        EXPECT_EQ(child<QComboBox>(d, "departmentCombo")->count(), 0);
        // The order matters to other tests: the blank unit is the eighth entry, so index 7 selects
        // it.
        EXPECT_EQ(
            items(child<QComboBox>(d, "unitCombo")),
            (QStringList{QStringLiteral("ADET"), QStringLiteral("ÇUVAL"), QStringLiteral("GRAM"), QStringLiteral("KG"),
                         QStringLiteral("KOLİ"), QStringLiteral("KOVA"), QStringLiteral("LİTRE"), QString()}));
        EXPECT_EQ(child<QComboBox>(d, "unitCombo")->currentText(), QStringLiteral("ADET"));
        // Typed in small letters on purpose: the second dialog must show "ŞEKER I", which proves
        // both the capitals and that the refused entry was kept.
        type(child<QLineEdit>(d, "productNameEdit"), QStringLiteral("şeker ı"));
        child<QPushButton>(d, "saveButton")->click();
    });
    prompts.expectError(QStringLiteral("Departman seçimi zorunludur."));
    prompts.expectDialog<TUrunEkle>([](TUrunEkle& d) {
        EXPECT_EQ(child<QLineEdit>(d, "productNameEdit")->text(), QStringLiteral("ŞEKER I"));
        child<QComboBox>(d, "unitCombo")
            ->setCurrentIndex(child<QComboBox>(d, "unitCombo")->findText(QStringLiteral("KG")));
        // The input box is answered before click() returns, so the next line can already read the
        // new department as the selected one.
        child<QPushButton>(d, "newDepartmentButton")->click();
        EXPECT_EQ(child<QComboBox>(d, "departmentCombo")->currentText(), QStringLiteral("kuru gıda"));
        child<QPushButton>(d, "saveButton")->click();
    });
    prompts.expectInput(QStringLiteral("Ürün departmanı"), QStringLiteral("Departman adı belirtin : "),
                        QStringLiteral("kuru gıda"));
    // The input box is asked for inside the second dialog, before the dialog returns.
    child<QPushButton>(window, "newButton")->click();
    // Stops here when the exchange went another way, because the checks below would only repeat
    // that failure. The log shows which prompts really came.
    ASSERT_TRUE(prompts.done()) << prompts.log().join(QLatin1Char('\n')).toStdString();
    // The table was empty before, so the query can only find the row just added.
    const int id = db.scalar(QStringLiteral("SELECT ID FROM URUNLER")).toInt();
    // The -1 at the end is how a product without a supplier is stored.
    EXPECT_EQ(product(id), QStringLiteral("ŞEKER I|KG|kuru gıda|-1"));
    EXPECT_EQ(child<vt::db::Query>(window, "Urun")->recordCount(), 1);
    // The footer under the name column holds the number of rows, as text.
    EXPECT_EQ(child<vt::DataGrid>(window, "listGrid")->footerText(QStringLiteral("ADI")), QStringLiteral("1"));
}

// The rows run one after another on the same window and database, so each saved name is present
// for the rows after it. "UN" is seeded, which makes the second row a duplicate.
TEST_F(ProductsFixture, NameChecksOnAdd)
{
    db.addProduct(QStringLiteral("UN"), QStringLiteral("KURU"));
    open();
    struct Row {
        QString name;
        QString message; // empty: saved
    } rows[] = {
        {QStringLiteral("   "), QStringLiteral("Ürün adı boş geçilemez.")},
        {QStringLiteral("UN"), QStringLiteral("Ürün daha önce eklenmiş.")},
        {QStringLiteral("un"), QString()}, // compared exactly with the loaded list
        {QStringLiteral(" UN "), QString()}, // spaces kept
    };
    for (const Row& r : rows) {
        // A new script for each row, so that expectations cannot carry over. The lambdas hold r by
        // reference, which works because they run during the click in this same pass.
        test::ScriptedPrompts prompts;
        prompts.expectDialog<TUrunEkle>([&](TUrunEkle& d) {
            EXPECT_EQ(child<QComboBox>(d, "departmentCombo")->currentText(), QStringLiteral("KURU"));
            // setText() does not go through the key handling that makes capitals, so "un" reaches
            // the check in small letters and differs from the stored "UN" by case alone.
            child<QLineEdit>(d, "productNameEdit")->setText(r.name);
            child<QPushButton>(d, "saveButton")->click();
        });
        // A refused name brings the dialog back after the error. The second lambda has to cancel
        // it, since the dialog would otherwise keep the click from returning.
        if (!r.message.isEmpty()) {
            prompts.expectError(r.message);
            prompts.expectDialog<TUrunEkle>([&](TUrunEkle& d) {
                EXPECT_EQ(child<QLineEdit>(d, "productNameEdit")->text(), r.name);
                child<QPushButton>(d, "cancelButton")->click();
            });
        }
        child<QPushButton>(window, "newButton")->click();
        ASSERT_TRUE(prompts.done()) << r.name.toStdString();
        // The name is put into the SQL as a quoted literal, which works because no test name holds
        // a quote. The condition groups as (saved or "UN") ? 1 : 0, so three blanks give 0, "UN"
        // gives 1 for the seeded row alone, and "un" and " UN " give 1 each.
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM URUNLER WHERE ADI=:A")
                                .replace(QStringLiteral(":A"), QLatin1Char('\'') + r.name + QLatin1Char('\'')))
                      .toInt(),
                  r.message.isEmpty() || r.name == QStringLiteral("UN") ? 1 : 0)
            << r.name.toStdString();
    }
    // The seeded "UN" plus the saved "un" and " UN " make three.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM URUNLER")).toInt(), 3);
    // The list is read again after a save; the first row becomes current.
    EXPECT_EQ(child<vt::db::Query>(window, "Urun")->recordCount(), 3);
    EXPECT_EQ(child<vt::db::Query>(window, "Urun")->currentRow(), 0);
}

// Checks the duplicate test from both sides: the name of another product is refused, while the
// product's own unchanged name is accepted although it is already in the list.
TEST_F(ProductsFixture, EditKeepsItsOwnNameRefusesAnotherAndStaysOnTheRow)
{
    const int ali = db.addSupplier(QStringLiteral("ALİ TİCARET"));
    db.addProduct(QStringLiteral("ARPA"), QStringLiteral("KURU"));
    const int un = db.addProduct(QStringLiteral("UN"), QStringLiteral("KURU"), ali, QStringLiteral("KG"));
    db.addProduct(QStringLiteral("SÜT"), QStringLiteral("süt ürünleri"));
    open();
    // The edit button works on the current row, so UN has to be made current first.
    ASSERT_TRUE(child<vt::db::Query>(window, "Urun")->locate(QStringLiteral("ID"), un));
    test::ScriptedPrompts prompts;
    prompts.expectDialog<TUrunEkle>([&](TUrunEkle& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Ürün Düzenleniyor : UN"));
        EXPECT_EQ(child<QLineEdit>(d, "productNameEdit")->text(), QStringLiteral("UN"));
        EXPECT_EQ(child<QComboBox>(d, "unitCombo")->currentText(), QStringLiteral("KG"));
        EXPECT_EQ(child<QLineEdit>(d, "supplierEdit")->text(), QStringLiteral("ALİ TİCARET"));
        // The box shows only the title; the id that will be saved is kept beside it and is checked
        // separately.
        EXPECT_EQ(d.entries().supplierId, ali);
        // Three products give two entries, because ARPA and UN share "KURU" and a department is
        // listed once.
        EXPECT_EQ(items(child<QComboBox>(d, "departmentCombo")),
                  (QStringList{QStringLiteral("KURU"), QStringLiteral("süt ürünleri")}));
        EXPECT_EQ(child<QComboBox>(d, "departmentCombo")->currentText(), QStringLiteral("KURU"));
        // "SÜT" belongs to the third product, so this save must be refused.
        child<QLineEdit>(d, "productNameEdit")->setText(QStringLiteral("SÜT"));
        child<QPushButton>(d, "saveButton")->click();
    });
    prompts.expectError(QStringLiteral("Ürün daha önce eklenmiş."));
    prompts.expectDialog<TUrunEkle>([](TUrunEkle& d) {
        child<QLineEdit>(d, "productNameEdit")->setText(QStringLiteral("UN"));
        // Index 1 is "süt ürünleri" in the list checked in the first dialog.
        child<QComboBox>(d, "departmentCombo")->setCurrentIndex(1);
        child<QComboBox>(d, "unitCombo")->setCurrentIndex(7); // the empty unit
        child<QPushButton>(d, "saveButton")->click();
    });
    child<QPushButton>(window, "editButton")->click();
    ASSERT_TRUE(prompts.done()) << prompts.log().join(QLatin1Char('\n')).toStdString();
    // With a supplier id of 1 the row reads "UN||süt ürünleri|1": the gap between the bars is the
    // blank unit, and the supplier is unchanged because nobody touched it.
    EXPECT_EQ(product(un), QStringLiteral("UN||süt ürünleri|%1").arg(ali));
    // After an edit the edited product stays current, unlike an add, which leaves the first row
    // current.
    EXPECT_EQ(child<vt::db::Query>(window, "Urun")->integer(QStringLiteral("ID")), un);
}

// Saving rewrites the supplier even though the user changed nothing: an id whose supplier no
// longer exists is loaded as no supplier and goes back as -1.
TEST_F(ProductsFixture, EditOfAProductWhoseSupplierWasDeletedSavesNoSupplier)
{
    const int gone = db.addSupplier(QStringLiteral("GİDEN"));
    const int un = db.addProduct(QStringLiteral("UN"), QStringLiteral("Kuru"), gone);
    // Done after the product was stored and before the window opens, so that the product still
    // holds the id of a supplier that is gone.
    db.exec(QStringLiteral("DELETE FROM TEDARIKCI"));
    open();
    test::ScriptedPrompts prompts;
    prompts.expectDialog<TUrunEkle>([](TUrunEkle& d) {
        EXPECT_TRUE(child<QLineEdit>(d, "supplierEdit")->text().isEmpty());
        // The title cannot be typed here; a supplier is set through the picker.
        EXPECT_TRUE(child<QLineEdit>(d, "supplierEdit")->isReadOnly());
        child<QPushButton>(d, "saveButton")->click();
    });
    child<QPushButton>(window, "editButton")->click();
    ASSERT_TRUE(prompts.done());
    EXPECT_EQ(product(un), QStringLiteral("UN|ADET|Kuru|-1"));
}

// Uses the dialog without the list window, so the test has to load the departments itself. The
// cases run in sequence on the same dialog, and each group of checks builds on the list left by
// the one before.
TEST_F(ProductsFixture, NewDepartmentBox)
{
    db.addProduct(QStringLiteral("UN"), QStringLiteral("KURU İÇECEK"));
    const QString title = QStringLiteral("Ürün departmanı");
    const QString label = QStringLiteral("Departman adı belirtin : ");
    TUrunEkle dialog(db.connection());
    dialog.loadDepartments();
    ASSERT_EQ(items(child<QComboBox>(dialog, "departmentCombo")), QStringList{QStringLiteral("KURU İÇECEK")});
    test::ScriptedPrompts prompts;

    // Cancelling gives no value and confirming an empty box gives an empty one. Both must end
    // quietly, with no error queued, while a name made of blanks is an error.
    prompts.expectInput(title, label, std::nullopt); // cancelled
    prompts.expectInput(title, label, QString()); // confirmed nothing
    // Each click uses up one of the two queued answers.
    child<QPushButton>(dialog, "newDepartmentButton")->click();
    child<QPushButton>(dialog, "newDepartmentButton")->click();
    EXPECT_EQ(child<QComboBox>(dialog, "departmentCombo")->count(), 1);
    // Loading the list selects nothing, and an abandoned input must leave it that way.
    EXPECT_EQ(child<QComboBox>(dialog, "departmentCombo")->currentIndex(), -1);

    // All four prompts belong to one click. A blank name is reported and the box is shown again; a
    // name that exists is reported too, but then the exchange ends and the existing entry is
    // selected. The match ignores case in the Turkish way, since "kuru içecek" only equals "KURU
    // İÇECEK" when i pairs with İ.
    prompts.expectInput(title, label, QStringLiteral("   "));
    prompts.expectError(QStringLiteral("Departman Adı Geçersiz"));
    prompts.expectInput(title, label, QStringLiteral("kuru içecek"));
    prompts.expectError(QStringLiteral("Departman Zaten Mevcut"));
    child<QPushButton>(dialog, "newDepartmentButton")->click();
    EXPECT_EQ(child<QComboBox>(dialog, "departmentCombo")->count(), 1);
    EXPECT_EQ(child<QComboBox>(dialog, "departmentCombo")->currentText(), QStringLiteral("KURU İÇECEK"));

    // An accepted name keeps its outer spaces and its small letters. It comes first in the list
    // and is selected.
    prompts.expectInput(title, label, QStringLiteral(" meyve "));
    child<QPushButton>(dialog, "newDepartmentButton")->click();
    EXPECT_EQ(items(child<QComboBox>(dialog, "departmentCombo")),
              (QStringList{QStringLiteral(" meyve "), QStringLiteral("KURU İÇECEK")}));
    EXPECT_EQ(child<QComboBox>(dialog, "departmentCombo")->currentIndex(), 0);
    EXPECT_TRUE(prompts.done());
}

// Nothing is queued, so the test holds only if both clicks return without a prompt.
TEST_F(ProductsFixture, EditAndDeleteDoNothingOnAnEmptyList)
{
    open();
    test::ScriptedPrompts prompts;
    child<QPushButton>(window, "editButton")->click();
    child<QPushButton>(window, "deleteButton")->click();
    EXPECT_TRUE(prompts.done());
}

// The refusal comes in place of the question: only the error box is queued, and a request for
// confirmation would not match it.
TEST_F(ProductsFixture, ProductNamedByAnOrderLineCannotBeDeleted)
{
    const int branch = db.addBranch(QStringLiteral("MERKEZ"));
    const int un = db.addProduct(QStringLiteral("UN"), QStringLiteral("KURU"));
    const int order = db.addOrder(branch, QStringLiteral("S-1"), QStringLiteral("2026-12-15 10:00:00"));
    // The line names no supplier, so the reference to the product alone has to be enough.
    db.addLine(order, un, 1, -1);
    open();
    test::ScriptedPrompts prompts;
    prompts.expectMessage(QStringLiteral("Bu ürüne ait hareketler mevcut. Silinemez."),
                          QStringLiteral("İşlem Başarısız"), PromptIcon::Error, PromptButton::Ok);
    child<QPushButton>(window, "deleteButton")->click();
    ASSERT_TRUE(prompts.done());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM URUNLER")).toInt(), 1);
}

// The two products differ in their lines, two for ARPA and none for BUĞDAY, so the record count of
// the movements query tells which product the panel is showing.
TEST_F(ProductsFixture, DeleteWithThePanelOpenShowsTheLinesOfTheNewCurrentProduct)
{
    const int branch = db.addBranch(QStringLiteral("MERKEZ"));
    const int supplier = db.addSupplier(QStringLiteral("TED"));
    const int arpa = db.addProduct(QStringLiteral("ARPA"), QStringLiteral("A"), supplier);
    const int bugday = db.addProduct(QStringLiteral("BUĞDAY"), QStringLiteral("B"));
    const int order = db.addOrder(branch, QStringLiteral("S-1"), QStringLiteral("2026-12-15 10:00:00"));
    db.addLine(order, arpa, 3, supplier, true);
    db.addLine(order, arpa, 1.5, supplier);
    open();
    EXPECT_FALSE(window->movementsOpen());
    child<QPushButton>(window, "movementsButton")->click();
    EXPECT_TRUE(window->movementsOpen());
    EXPECT_EQ(child<QTabWidget>(window, "movementsTabs")->height(), 250);
    // Opening the panel reads the lines of the product that is already current, which is ARPA
    // after the window opens.
    EXPECT_EQ(child<vt::db::Query>(window, "uHareket")->recordCount(), 2);
    EXPECT_EQ(child<vt::DataGrid>(window, "movementsGrid")->footerText(QStringLiteral("TARIH")), QStringLiteral("2"));
    EXPECT_EQ(child<vt::DataGrid>(window, "movementsGrid")->cellText(0, QStringLiteral("UNVAN")),
              QStringLiteral("TED"));
    // Stored as 1.5 and shown with the decimal comma.
    EXPECT_EQ(child<vt::DataGrid>(window, "movementsGrid")->cellText(1, QStringLiteral("MIKTAR")),
              QStringLiteral("1,5"));
    child<QPushButton>(window, "movementsButton")->click(); // already open: nothing changes
    EXPECT_EQ(child<QTabWidget>(window, "movementsTabs")->height(), 250);
    // Collapsed by the user with the splitter, the button opens it again.
    child<QSplitter>(window, "splitter")->setSizes({600, 0});
    // The open state has to follow the real splitter sizes. A flag set by the button would still
    // say open here, and the next click would then do nothing.
    EXPECT_FALSE(window->movementsOpen());
    child<QPushButton>(window, "movementsButton")->click();
    EXPECT_TRUE(window->movementsOpen());
    EXPECT_EQ(child<QTabWidget>(window, "movementsTabs")->height(), 250);

    // Moving the list to another product is enough to read its movements; the panel is not
    // touched.
    ASSERT_TRUE(child<vt::db::Query>(window, "Urun")->locate(QStringLiteral("ID"), bugday));
    EXPECT_EQ(child<vt::db::Query>(window, "uHareket")->recordCount(), 0);
    // Delete the product without lines; the re-read makes ARPA current again.
    test::ScriptedPrompts prompts;
    // The question and the result message come from the same click, in this order.
    prompts.expectQuestion(QStringLiteral("Ürün siliniyor. Onaylıyor musunuz?"), PromptButton::Yes);
    prompts.expectMessage(QStringLiteral("BUĞDAY adlı ürün silindi."), QStringLiteral("İşlem Başarılı"),
                          PromptIcon::Information, PromptButton::Ok);
    child<QPushButton>(window, "deleteButton")->click();
    ASSERT_TRUE(prompts.done());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM URUNLER WHERE ID=%1").arg(bugday)).toInt(), 0);
    EXPECT_EQ(child<vt::db::Query>(window, "Urun")->integer(QStringLiteral("ID")), arpa);
    // Back from 0 to 2, which shows that the panel was read for ARPA and not left with the result
    // of the deleted product.
    EXPECT_EQ(child<vt::db::Query>(window, "uHareket")->recordCount(), 2);
}

// The movements read once per change of the product: the panel opened, another
// product clicked, an edit saved (back on the edited product), a delete (back on
// the first product).
TEST_F(ProductsFixture, MovementsReadOncePerChangeOfTheProduct)
{
    // The three products get one, no and two lines, so the footer count alone tells whose
    // movements are on screen.
    const int branch = db.addBranch(QStringLiteral("MERKEZ"));
    const int supplier = db.addSupplier(QStringLiteral("TED"));
    const int arpa = db.addProduct(QStringLiteral("ARPA"), QStringLiteral("A"), supplier);
    db.addProduct(QStringLiteral("BUĞDAY"), QStringLiteral("B"));
    const int misir = db.addProduct(QStringLiteral("MISIR"), QStringLiteral("C"), supplier);
    const int order = db.addOrder(branch, QStringLiteral("S-1"), QStringLiteral("2026-12-15 10:00:00"));
    db.addLine(order, arpa, 3, supplier);
    db.addLine(order, misir, 1, supplier);
    db.addLine(order, misir, 2, supplier);
    open();
    auto* list = child<vt::DataGrid>(window, "listGrid");
    auto* movements = child<vt::DataGrid>(window, "movementsGrid");
    auto* uHareket = child<vt::db::Query>(window, "uHareket");
    // Uses a real mouse click, since locate() would bypass the view. The column is the one found 5
    // pixels from the left edge, because the first column of the model need not be the first one
    // shown.
    auto clickRow = [&](int row) {
        QTableView* view = list->view();
        const QRect cell = view->visualRect(view->model()->index(row, view->horizontalHeader()->logicalIndexAt(5)));
        // A failed ASSERT leaves only this lambda. The failure is recorded, but the step goes on
        // to its own checks.
        ASSERT_TRUE(view->viewport()->rect().contains(cell.center()));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    };
    test::ScriptedPrompts prompts;
    // One user action with the name and the line count expected once it is over.
    struct Step {
        const char* what;
        std::function<void()> act;
        QString product;
        QString lines;
    };
    // The order is part of the test, as each step starts where the last one ended. The rows are
    // ARPA 0, BUĞDAY 1 and MISIR 2; the rename keeps MISIR in place, so row 1 is still BUĞDAY when
    // it is clicked and deleted.
    const std::vector<Step> steps = {
        {"panel opened", [&] { child<QPushButton>(window, "movementsButton")->click(); }, QStringLiteral("ARPA"),
         QStringLiteral("1")},
        {"another product clicked", [&] { clickRow(2); }, QStringLiteral("MISIR"), QStringLiteral("2")},
        {"edit saved",
         [&] {
             // Queued inside the step, right before the click that uses it, because all steps
             // share one script and done() is checked after each.
             prompts.expectDialog<TUrunEkle>([](TUrunEkle& d) {
                 child<QLineEdit>(d, "productNameEdit")->setText(QStringLiteral("MISIR UNU"));
                 child<QPushButton>(d, "saveButton")->click();
             });
             child<QPushButton>(window, "editButton")->click();
         },
         QStringLiteral("MISIR UNU"), QStringLiteral("2")},
        {"product without lines clicked", [&] { clickRow(1); }, QStringLiteral("BUĞDAY"), QStringLiteral("0")},
        {"it is deleted",
         [&] {
             prompts.expectQuestion(QStringLiteral("Ürün siliniyor. Onaylıyor musunuz?"), PromptButton::Yes);
             prompts.expectMessage(QStringLiteral("BUĞDAY adlı ürün silindi."), QStringLiteral("İşlem Başarılı"),
                                   PromptIcon::Information, PromptButton::Ok);
             child<QPushButton>(window, "deleteButton")->click();
         },
         QStringLiteral("ARPA"), QStringLiteral("1")},
    };
    // Created after open(), so that the reads made while the window was opening are not part of
    // the first step.
    test::StatementCount count;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        ASSERT_TRUE(prompts.done()) << prompts.log().join(QLatin1Char('\n')).toStdString();
        // Exactly one: none would mean that the panel still shows the old product, and two that
        // the same lines were fetched again while the list was re-read and put back on its row.
        EXPECT_EQ(count.of(uHareket->sql()), 1);
        count.clear();
        EXPECT_EQ(child<vt::db::Query>(window, "Urun")->text(QStringLiteral("ADI")), step.product);
        EXPECT_EQ(movements->footerText(QStringLiteral("TARIH")), step.lines);
    }
}

// After "No" nothing else may appear, so the question is the only prompt queued.
TEST_F(ProductsFixture, DeleteAnsweredNoKeepsTheProduct)
{
    db.addProduct(QStringLiteral("UN"), QStringLiteral("KURU"));
    open();
    test::ScriptedPrompts prompts;
    prompts.expectQuestion(QStringLiteral("Ürün siliniyor. Onaylıyor musunuz?"), PromptButton::No);
    child<QPushButton>(window, "deleteButton")->click();
    ASSERT_TRUE(prompts.done());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM URUNLER")).toInt(), 1);
}

// Follows the supplier through three visits to the picker in one dialog: VELİ is chosen, a
// cancelled visit keeps it, and ALİ then replaces it.
TEST_F(ProductsFixture, SupplierChosenThroughThePickerAndReplacedButNotRemoved)
{
    const int ali = db.addSupplier(QStringLiteral("ALİ"));
    const int veli = db.addSupplier(QStringLiteral("VELİ"));
    db.addProduct(QStringLiteral("ARPA"), QStringLiteral("KURU"));
    open();
    test::ScriptedPrompts prompts;
    // Captures the script itself, because the picker opens while this dialog is still running and
    // its expectations are added step by step from in here.
    prompts.expectDialog<TUrunEkle>([&](TUrunEkle& d) {
        type(child<QLineEdit>(d, "productNameEdit"), QStringLiteral("UN"));
        prompts.expectDialog<TTedSec>([&](TTedSec& picker) {
            // With no supplier chosen yet the picker starts on its first row.
            EXPECT_EQ(child<vt::db::Query>(picker, "TedSecQuery")->currentRow(), 0);
            ASSERT_TRUE(child<vt::db::Query>(picker, "TedSecQuery")->locate(QStringLiteral("ID"), veli));
            child<QToolButton>(picker, "selectButton")->click();
        });
        child<QAction>(d, "pickSupplierAction")->trigger();
        EXPECT_EQ(child<QLineEdit>(d, "supplierEdit")->text(), QStringLiteral("VELİ"));
        EXPECT_EQ(d.entries().supplierId, veli);
        // After a choice the focus moves on to the department. Asking the dialog for its focus
        // widget does not need the window to be active, as hasFocus() would.
        EXPECT_EQ(d.focusWidget(), child<QComboBox>(d, "departmentCombo"));

        // Enter in the department box: focus to "Kaydet", then the picker again,
        // placed on the supplier in the box; Cancel keeps it.
        prompts.expectDialog<TTedSec>([&](TTedSec& picker) {
            EXPECT_EQ(child<vt::db::Query>(picker, "TedSecQuery")->text(QStringLiteral("UNVAN")),
                      QStringLiteral("VELİ"));
            child<QToolButton>(picker, "cancelButton")->click();
        });
        QTest::keyClick(child<QComboBox>(d, "departmentCombo"), Qt::Key_Return);
        EXPECT_EQ(d.focusWidget(), child<QPushButton>(d, "saveButton"));
        // The cancelled picker has left the earlier choice alone.
        EXPECT_EQ(d.entries().supplierId, veli);
        // Enter was taken by the box and did not close the dialog.
        EXPECT_TRUE(d.isVisible());

        // Enter in the unit box does the same; this time another supplier.
        prompts.expectDialog<TTedSec>([&](TTedSec& picker) {
            ASSERT_TRUE(child<vt::db::Query>(picker, "TedSecQuery")->locate(QStringLiteral("ID"), ali));
            child<QToolButton>(picker, "selectButton")->click();
        });
        // The focus was left on the save button, so it has to be brought to the unit box before
        // the key is sent.
        child<QComboBox>(d, "unitCombo")->setFocus();
        QTest::keyClick(child<QComboBox>(d, "unitCombo"), Qt::Key_Return);
        EXPECT_EQ(child<QLineEdit>(d, "supplierEdit")->text(), QStringLiteral("ALİ"));
        child<QPushButton>(d, "saveButton")->click();
    });
    child<QPushButton>(window, "newButton")->click();
    ASSERT_TRUE(prompts.done()) << prompts.log().join(QLatin1Char('\n')).toStdString();
    // The last choice is the one stored.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT TED_ID FROM URUNLER WHERE ADI='UN'")).toInt(), ali);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT DEPARTMAN FROM URUNLER WHERE ADI='UN'")).toString(),
              QStringLiteral("KURU"));
}

TEST(ProductDialog, EnterInTheNameMovesToTheUnitAndNeverCloses)
{
    test::TempDatabase db;
    TUrunEkle dialog(db.connection());
    dialog.show();
    // hasFocus() is true only in the active window, so the dialog is activated and waited for
    // before the first focus check.
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_TRUE(child<QLineEdit>(dialog, "productNameEdit")->hasFocus());
    // The small i must become İ, the Turkish capital with a dot, where a plain upper-casing would
    // give I.
    test::typeKeys(child<QLineEdit>(dialog, "productNameEdit"), QStringLiteral("içli köfte"));
    EXPECT_EQ(child<QLineEdit>(dialog, "productNameEdit")->text(), QStringLiteral("İÇLİ KÖFTE"));
    // In a QDialog the Enter key normally presses the default button; here it has to stay within
    // the editors.
    QTest::keyClick(child<QLineEdit>(dialog, "productNameEdit"), Qt::Key_Return);
    EXPECT_TRUE(child<QComboBox>(dialog, "unitCombo")->hasFocus());
    EXPECT_TRUE(dialog.isVisible());
}

// Goes the way the user does, from the ribbon of the main form. The connection is set and the
// windows are registered before the button is clicked.
TEST(TUrunListeInMain, RibbonButtonEmbedsTheWindowWithItsListReadAndKapatHidesIt)
{
    test::TempDatabase db;
    db.addProduct(QStringLiteral("UN"), QStringLiteral("KURU"));
    TMain main;
    main.setData(db.connection());
    RegisterWindows(main);
    vt::test::child<QToolButton>(&main, "productsButton")->click();
    // The cast gives null both when nothing was embedded and when it is a window of another type.
    auto* window = qobject_cast<TUrunListe*>(main.embeddedWindow());
    ASSERT_NE(window, nullptr);
    // No call to FormCreate() here: a filled list shows that embedding the window has already read
    // it.
    EXPECT_EQ(child<vt::db::Query>(window, "Urun")->recordCount(), 1);
    EXPECT_FALSE(window->movementsOpen());
    child<QPushButton>(window, "closeButton")->click();
    // The pointer is still used after the close button, so closing has to hide the window and not
    // destroy it at once.
    EXPECT_FALSE(window->isVisible());
}

} // namespace

// The movements grid's captions stay whole whichever product is current (each
// one re-reads the grid), and its dates show date and time in the one format.
TEST_F(ProductsFixture, MovementsCaptionsStayWholeFromProductToProduct)
{
    const int branch = db.addBranch(QStringLiteral("KADIKÖY"));
    const int supplier = db.addSupplier(QStringLiteral("ANADOLU UN"));
    const int un = db.addProduct(QStringLiteral("UN"), QStringLiteral("KURU"), supplier, QStringLiteral("KG"));
    const int tuz = db.addProduct(QStringLiteral("TUZ"), QStringLiteral("KURU"), supplier, QStringLiteral("KG"));
    // Has no order line, so the captions are also checked above an empty grid.
    const int none = db.addProduct(QStringLiteral("ŞEKER"), QStringLiteral("KURU"), supplier, QStringLiteral("KG"));
    db.addLine(db.addOrder(branch, QStringLiteral("S-1"), QStringLiteral("2026-12-15 10:00:00")), un, 2, supplier);
    db.addLine(db.addOrder(branch, QStringLiteral("S-2"), QStringLiteral("2026-12-16 08:05:00")), tuz, 1, supplier);
    open();
    child<QPushButton>(window, "movementsButton")->click();
    // The product without lines comes between the two that have some, so the grid goes from filled
    // to empty and back. TUZ comes last because its date is checked after the loop.
    for (int product : {un, none, tuz}) {
        ASSERT_TRUE(child<vt::db::Query>(window, "Urun")->locate(QStringLiteral("ID"), product));
        EXPECT_EQ(test::clippedCaptions(*child<vt::DataGrid>(window, "movementsGrid")), QStringList()) << product;
    }
    // Stored as "2026-12-16 08:05:00": the day comes first and the seconds are dropped.
    EXPECT_EQ(child<vt::DataGrid>(window, "movementsGrid")->cellText(0, QStringLiteral("TARIH")),
              QStringLiteral("16.12.2026 08:05"));
}
