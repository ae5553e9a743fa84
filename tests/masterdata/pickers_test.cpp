/*
 * Drives the product and supplier pickers with real mouse and key events over a temporary
 * database, then checks what they hand back. Where a test goes through PickProducts or
 * PickSupplier, it first registers a script with expectDialog; the script acts on the open picker
 * during that call and has to end with it closed, so that the call can return. Other tests build
 * the picker directly and must load its list themselves. The product picker returns a list and the
 * supplier picker a single row, and both return no value on cancel.
 */
#include "masterdata/FTedSec.h"
#include "masterdata/FUrunSec.h"

#include "Children.h"
#include "GridChecks.h"
#include "ScriptedPrompts.h"
#include "TempDatabase.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using vt::masterdata::PickedProduct;
using vt::masterdata::PickedSupplier;
using vt::masterdata::PickProducts;
using vt::masterdata::PickSupplier;
using vt::masterdata::TTedSec;
using vt::masterdata::TUrunSec;
using vt::test::child;
using vt::test::ScriptedPrompts;
using vt::test::TempDatabase;

namespace {

// The Turkish texts are UTF-8 literals; converting them explicitly keeps letters such as Ş and ı
// intact whatever the system locale is.
QString q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Clicks a grid row like a user; Ctrl adds it to the selection.
void clickRow(vt::DataGrid* grid, int viewRow, Qt::KeyboardModifiers modifiers = {})
{
    QTableView* view = grid->view();
    // Takes whichever column lies 5 pixels from the left edge of the header. A fixed column number
    // could name a hidden column, whose cell has no area to click.
    const int column = view->horizontalHeader()->logicalIndexAt(5);
    // The index comes from the view's own model, so viewRow counts rows as they are shown, after
    // any sorting.
    const QRect cell = view->visualRect(view->model()->index(viewRow, column));
    // Item views receive their mouse events on the viewport, and visualRect gives viewport
    // coordinates, so the two must go together.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, cell.center());
}

// Aims at the row in the same way as clickRow, but sends a double click without modifiers.
void doubleClickRow(vt::DataGrid* grid, int viewRow)
{
    QTableView* view = grid->view();
    const int column = view->horizontalHeader()->logicalIndexAt(5);
    const QRect cell = view->visualRect(view->model()->index(viewRow, column));
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
}

// Keeps the order of the list, so comparing the result also checks the order in which the picker
// handed the rows over.
QStringList names(const QList<PickedProduct>& products)
{
    QStringList out;
    for (const PickedProduct& p : products)
        out << p.name;
    return out;
}

// Gives each test its own database with four products that cover the supplier cases: an existing
// supplier, none (-1) and an id without a row. They are inserted as ELMA, TUZ, AYRAN, ÇÖREK, which
// differs from alphabetical order, so a test can tell the unsorted list from a sorted one.
class ProductPicker : public ::testing::Test {
protected:
    void SetUp() override
    {
        meyve = db.addSupplier(q("Meyveci Ömer"));
        sut = db.addSupplier(q("Süt Çiftliği"));
        elma = db.addProduct(q("ELMA"), q("MANAV"), meyve, q("KG"));
        tuz = db.addProduct(q("TUZ"), q("KURU"), -1, q("PAKET"));
        ayran = db.addProduct(q("AYRAN"), q("SÜT"), sut, q("ADET"));
        // A supplier id that no row carries any more.
        yetim = db.addProduct(q("ÇÖREK"), q("FIRIN"), 9999, q("ADET"));
    }

    TempDatabase db;
    // Ids as returned by the inserts, so that tests compare with what the database assigned
    // instead of assuming numbers.
    int meyve = 0, sut = 0, elma = 0, tuz = 0, ayran = 0, yetim = 0;
};

TEST_F(ProductPicker, ShowsEveryProductWithItsSupplierInStatementOrder)
{
    TUrunSec picker(db.connection());
    // The picker is built without PickProducts here, so the list has to be read explicitly before
    // the grid has rows to check.
    picker.readList();

    EXPECT_EQ(picker.windowTitle(), q("Ürün Seçimi"));
    // The designed 367 x 367, wider only where the font needs it for the columns.
    EXPECT_GE(picker.width(), 367);
    EXPECT_EQ(picker.height(), 367);
    picker.show();
    // Column widths can only be judged once the window is really on screen, so the test stops here
    // if it never gets exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    EXPECT_EQ(vt::test::clippedCaptions(*child<vt::DataGrid>(picker, "listGrid"), true), QStringList());
    // The trailing blanks are part of the caption and count in the comparison.
    EXPECT_EQ(child<QToolButton>(picker, "selectButton")->text(), q("Seç            "));
    EXPECT_EQ(child<QToolButton>(picker, "cancelButton")->text(), q("Vazgeç        "));
    const QList<QLabel*> labels = child<QStatusBar>(picker, "hintBar")->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.first()->text(), q("Çoklu seçim için CTRL veya SHIFT tuşlarını kullanabilirsiniz."));

    QTableView* view = child<vt::DataGrid>(picker, "listGrid")->view();
    QStringList captions;
    // Walks the header from left to right as the user sees it and maps each position back to its
    // model column, since the two orders can differ. Hidden columns are left out of the captions.
    for (int visual = 0; visual < view->horizontalHeader()->count(); ++visual) {
        const int logical = view->horizontalHeader()->logicalIndex(visual);
        if (!view->isColumnHidden(logical))
            captions << view->model()->headerData(logical, Qt::Horizontal).toString();
    }
    EXPECT_EQ(captions, (QStringList{q("Ürün Adı"), q("Birim"), q("Tedarikçisi")}));
    // Extended selection is what lets Ctrl and Shift clicks gather several rows.
    EXPECT_EQ(view->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(view->editTriggers(), QAbstractItemView::NoEditTriggers);

    // Expected rows in insertion order. TUZ has no supplier and ÇÖREK refers to one that does not
    // exist; both must still be listed, with an empty supplier cell.
    const struct {
        const char* name;
        const char* unit;
        const char* supplier;
    } rows[] = {{"ELMA", "KG", "Meyveci Ömer"},
                {"TUZ", "PAKET", ""},
                {"AYRAN", "ADET", "Süt Çiftliği"},
                {"ÇÖREK", "ADET", ""}};
    ASSERT_EQ(child<vt::DataGrid>(picker, "listGrid")->visibleRowCount(), 4);
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(child<vt::DataGrid>(picker, "listGrid")->cellText(r, QStringLiteral("ADI")), q(rows[r].name));
        EXPECT_EQ(child<vt::DataGrid>(picker, "listGrid")->cellText(r, QStringLiteral("BIRIM")), q(rows[r].unit));
        EXPECT_EQ(child<vt::DataGrid>(picker, "listGrid")->cellText(r, QStringLiteral("TED_UNVAN")),
                  q(rows[r].supplier));
    }
    // TED_ID is not among the visible captions, yet its value can still be read from the grid by
    // field name.
    EXPECT_EQ(child<vt::DataGrid>(picker, "listGrid")->cellText(1, QStringLiteral("TED_ID")), QStringLiteral("-1"));
}

// Rows are clicked in the order 3, 1, 0 but come back as 0, 1, 3, that is ELMA, TUZ, ÇÖREK: the
// grid's order decides, not the order of the clicks.
TEST_F(ProductPicker, SelectedRowsComeBackInTheOrderTheGridShowsThem)
{
    ScriptedPrompts prompts;
    prompts.expectDialog<TUrunSec>([](TUrunSec& picker) {
        // The first click has no modifier, so it replaces any selection the picker opened with;
        // the Ctrl clicks then add to it.
        clickRow(child<vt::DataGrid>(picker, "listGrid"), 3);
        clickRow(child<vt::DataGrid>(picker, "listGrid"), 1, Qt::ControlModifier);
        clickRow(child<vt::DataGrid>(picker, "listGrid"), 0, Qt::ControlModifier);
        QTest::mouseClick(child<QToolButton>(picker, "selectButton"), Qt::LeftButton);
    });
    const auto picked = PickProducts(nullptr, db.connection());
    ASSERT_TRUE(picked.has_value());
    // Must hold before the at() calls below, which need indexes 0 to 2 to exist.
    ASSERT_EQ(picked->size(), 3);
    EXPECT_EQ(names(*picked), (QStringList{q("ELMA"), q("TUZ"), q("ÇÖREK")}));

    const PickedProduct& elmaRow = picked->at(0);
    EXPECT_EQ(elmaRow.id, elma);
    EXPECT_EQ(elmaRow.supplierId, meyve);
    EXPECT_EQ(elmaRow.unit, q("KG"));
    EXPECT_EQ(elmaRow.supplierTitle, q("Meyveci Ömer"));
    // No supplier: -1 and an empty title.
    EXPECT_EQ(picked->at(1).id, tuz);
    EXPECT_EQ(picked->at(1).supplierId, -1);
    EXPECT_EQ(picked->at(1).supplierTitle, QString());
    // A supplier id without its row keeps the id, with an empty title.
    EXPECT_EQ(picked->at(2).supplierId, 9999);
    EXPECT_EQ(picked->at(2).supplierTitle, QString());
}

TEST_F(ProductPicker, SortedGridHandsOverInItsShownOrder)
{
    ScriptedPrompts prompts;
    prompts.expectDialog<TUrunSec>([](TUrunSec& picker) {
        QHeaderView* header = child<vt::DataGrid>(picker, "listGrid")->view()->horizontalHeader();
        // The field's index in the query serves as the header's logical section number, so the
        // click finds the name column wherever it is placed.
        const int adi = child<vt::db::Query>(picker, "Urun")->fieldIndex(QStringLiteral("ADI"));
        // Five pixels in from the section's left edge, to press the caption itself and not the
        // border used for resizing.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(adi) + 5, 5));
        // Proves that the header click sorted the grid before any row is chosen: AYRAN was in the
        // third row of the unsorted list.
        ASSERT_EQ(child<vt::DataGrid>(picker, "listGrid")->cellText(0, QStringLiteral("ADI")), q("AYRAN"));
        clickRow(child<vt::DataGrid>(picker, "listGrid"), 0);
        // Shift extends the selection over the rows in between.
        clickRow(child<vt::DataGrid>(picker, "listGrid"), 2, Qt::ShiftModifier);
        QTest::mouseClick(child<QToolButton>(picker, "selectButton"), Qt::LeftButton);
    });
    const auto picked = PickProducts(nullptr, db.connection());
    ASSERT_TRUE(picked.has_value());
    // Turkish alphabet: C < Ç < E.
    EXPECT_EQ(names(*picked), (QStringList{q("AYRAN"), q("ÇÖREK"), q("ELMA")}));
}

// The two outcomes must stay distinct for the caller: confirming with nothing selected gives a
// value holding an empty list, while cancelling gives no value at all, even with a row selected.
TEST_F(ProductPicker, SecWithoutSelectionIsAnEmptyOkAndVazgecIsNothing)
{
    ScriptedPrompts prompts;
    prompts.expectDialog<TUrunSec>([](TUrunSec& picker) {
        // Makes the selection empty whatever the picker selected on opening.
        child<vt::DataGrid>(picker, "listGrid")->view()->clearSelection();
        QTest::mouseClick(child<QToolButton>(picker, "selectButton"), Qt::LeftButton);
    });
    const auto empty = PickProducts(nullptr, db.connection());
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->isEmpty());

    prompts.expectDialog<TUrunSec>([](TUrunSec& picker) {
        clickRow(child<vt::DataGrid>(picker, "listGrid"), 0);
        QTest::mouseClick(child<QToolButton>(picker, "cancelButton"), Qt::LeftButton);
    });
    EXPECT_FALSE(PickProducts(nullptr, db.connection()).has_value());
}

// Only the buttons end this picker. Double click and Enter, which choose a row in the supplier
// picker, must leave it open here, as must Escape.
TEST_F(ProductPicker, EnterDoubleClickAndEscapeLeaveItOpen)
{
    ScriptedPrompts prompts;
    prompts.expectDialog<TUrunSec>([](TUrunSec& picker) {
        // Selects AYRAN, the third row, so that the final result also shows that none of the three
        // actions changed the selection.
        clickRow(child<vt::DataGrid>(picker, "listGrid"), 2);
        doubleClickRow(child<vt::DataGrid>(picker, "listGrid"), 2);
        EXPECT_TRUE(picker.isVisible()) << "double click";
        QTest::keyClick(child<vt::DataGrid>(picker, "listGrid")->view(), Qt::Key_Return);
        EXPECT_TRUE(picker.isVisible()) << "Enter";
        QTest::keyClick(child<vt::DataGrid>(picker, "listGrid")->view(), Qt::Key_Escape);
        EXPECT_TRUE(picker.isVisible()) << "Escape";
        // Closes the picker at last, so that PickProducts can return.
        QTest::mouseClick(child<QToolButton>(picker, "selectButton"), Qt::LeftButton);
    });
    const auto picked = PickProducts(nullptr, db.connection());
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(names(*picked), QStringList{q("AYRAN")});
}

TEST_F(ProductPicker, ReadsTheListAfreshEachTime)
{
    ScriptedPrompts prompts;
    int shown = 0;
    // One script serves both openings. It writes to shown by reference, so the variable has to
    // outlive both calls, and it cancels because only the row count matters.
    auto count = [&shown](TUrunSec& picker) {
        shown = child<vt::DataGrid>(picker, "listGrid")->visibleRowCount();
        QTest::mouseClick(child<QToolButton>(picker, "cancelButton"), Qt::LeftButton);
    };
    prompts.expectDialog<TUrunSec>(count);
    PickProducts(nullptr, db.connection());
    EXPECT_EQ(shown, 4);
    // Added between the two openings over the same connection; a list kept from the first call
    // would still show 4 rows instead of 5.
    db.addProduct(q("PEYNİR"), q("SÜT"), sut);
    prompts.expectDialog<TUrunSec>(count);
    PickProducts(nullptr, db.connection());
    EXPECT_EQ(shown, 5);
}

// --- supplier picker ---

enum class Act { Sec, Vazgec, DoubleClick, Enter, Escape };

// One run of the supplier picker: the starting state, the user's action and the expected outcome.
// The script checks expectCurrent before it uses clickRow, so that field describes the row chosen
// by startTitle alone. A case with Act::DoubleClick needs a clickRow of 0 or more, because the
// double click is aimed at that row.
struct SupplierCase {
    const char* name;
    bool emptyTable;
    const char* startTitle; // the caller's box text
    const char* expectCurrent; // UNVAN of the current row when shown ("" on an empty list)
    int clickRow; // -1: leave the current row
    Act act;
    bool stillOpen; // the action did not close the picker
    const char* picked; // nullptr: Cancel
};

class SupplierPicker : public ::testing::TestWithParam<SupplierCase> { };

TEST_P(SupplierPicker, ClosesAsTheUserChooses)
{
    const SupplierCase& c = GetParam();
    TempDatabase db;
    // Maps each title to the id its insert returned, so the picked id can be checked along with
    // the title.
    QHash<QString, int> ids;
    if (!c.emptyTable) {
        for (const char* title : {"Meyveci Ömer", "Süt Çiftliği", "Fırıncı Ali"})
            ids.insert(q(title),
                       db.addSupplier(q(title), QStringLiteral("Sms"), QStringLiteral("a@b.com"),
                                      QStringLiteral("5321234567")));
    }
    ScriptedPrompts prompts;
    prompts.expectDialog<TTedSec>([&c](TTedSec& picker) {
        EXPECT_EQ(picker.windowTitle(), q("Tedarikçi Seçimi"));
        // The designed 428 x 242, wider only where the font needs it for the columns.
        EXPECT_GE(picker.width(), 428);
        EXPECT_EQ(picker.height(), 242);
        EXPECT_EQ(vt::test::clippedCaptions(*child<vt::DataGrid>(picker, "listGrid"), true), QStringList());
        // Read before any click, so it shows where the picker placed itself from the caller's
        // title. On an empty list the text is empty.
        EXPECT_EQ(child<vt::db::Query>(picker, "TedSecQuery")->text(QStringLiteral("UNVAN")), q(c.expectCurrent));
        if (c.clickRow >= 0)
            clickRow(child<vt::DataGrid>(picker, "listGrid"), c.clickRow);
        switch (c.act) {
        case Act::Sec:
            QTest::mouseClick(child<QToolButton>(picker, "selectButton"), Qt::LeftButton);
            break;
        case Act::Vazgec:
            QTest::mouseClick(child<QToolButton>(picker, "cancelButton"), Qt::LeftButton);
            break;
        case Act::DoubleClick:
            // The plain click above has already made this row current; the double click then has
            // to confirm it.
            doubleClickRow(child<vt::DataGrid>(picker, "listGrid"), c.clickRow);
            break;
        case Act::Enter:
            // Enter goes to the grid's view, so it acts on the current row, whether that was
            // clicked or set on opening.
            QTest::keyClick(child<vt::DataGrid>(picker, "listGrid")->view(), Qt::Key_Return);
            break;
        case Act::Escape:
            QTest::keyClick(child<vt::DataGrid>(picker, "listGrid")->view(), Qt::Key_Escape);
            break;
        }
        // Compared straight after the action and before the clean-up below, which would hide
        // whether the action itself closed the picker.
        EXPECT_EQ(picker.isVisible(), c.stillOpen);
        // Escape, and Enter on an empty list, leave the picker open. Cancelling it here lets
        // PickSupplier return, which is why those cases expect no value.
        if (picker.isVisible())
            QTest::mouseClick(child<QToolButton>(picker, "cancelButton"), Qt::LeftButton);
    });
    const std::optional<PickedSupplier> picked = PickSupplier(nullptr, db.connection(), q(c.startTitle));
    EXPECT_TRUE(prompts.done());
    // Cancelled cases end here; the checks below dereference the optional and need a value.
    if (!c.picked) {
        EXPECT_FALSE(picked.has_value());
        return;
    }
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(picked->title, q(c.picked));
    EXPECT_EQ(picked->id, ids.value(q(c.picked)));
}

// The rows stand in insertion order, Meyveci Ömer 0, Süt Çiftliği 1, Fırıncı Ali 2, so clickRow 2
// with Act::Sec yields Fırıncı Ali. A starting title that differs only in case, or matches
// nothing, leaves the first row current. On an empty list the select button closes the picker
// without a value, while Enter does not close it. The name field becomes part of the test name, so
// it must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, SupplierPicker,
    ::testing::Values(
        SupplierCase{"SecOnFirstRow", false, "", "Meyveci Ömer", -1, Act::Sec, false, "Meyveci Ömer"},
        SupplierCase{"SecOnClickedRow", false, "", "Meyveci Ömer", 2, Act::Sec, false, "Fırıncı Ali"},
        SupplierCase{"PlacedOnTheCallersSupplier", false, "Süt Çiftliği", "Süt Çiftliği", -1, Act::Sec, false,
                     "Süt Çiftliği"},
        SupplierCase{"TitleMatchIsExact", false, "süt çiftliği", "Meyveci Ömer", -1, Act::Sec, false, "Meyveci Ömer"},
        SupplierCase{"UnknownTitleStaysOnFirstRow", false, "Yok Böyle", "Meyveci Ömer", -1, Act::Sec, false,
                     "Meyveci Ömer"},
        SupplierCase{"Vazgec", false, "Süt Çiftliği", "Süt Çiftliği", 2, Act::Vazgec, false, nullptr},
        SupplierCase{"DoubleClickChooses", false, "", "Meyveci Ömer", 1, Act::DoubleClick, false, "Süt Çiftliği"},
        SupplierCase{"EnterChooses", false, "", "Meyveci Ömer", 2, Act::Enter, false, "Fırıncı Ali"},
        SupplierCase{"EscapeDoesNotClose", false, "", "Meyveci Ömer", -1, Act::Escape, true, nullptr},
        SupplierCase{"EmptyListSecIsCancel", true, "", "", -1, Act::Sec, false, nullptr},
        SupplierCase{"EmptyListEnterDoesNothing", true, "Süt Çiftliği", "", -1, Act::Enter, true, nullptr}),
    [](const ::testing::TestParamInfo<SupplierCase>& info) { return std::string(info.param.name); });

// The picker opens ready for the keyboard: the arrow keys move in its grid at
// once and Enter takes the row, without a click first.
TEST(SupplierPickerKeys, ArrowKeysWorkAsSoonAsItOpens)
{
    TempDatabase db;
    for (const char* title : {"Meyveci Ömer", "Süt Çiftliği", "Fırıncı Ali"})
        db.addSupplier(q(title), QStringLiteral("Sms"), QStringLiteral("a@b.com"), QStringLiteral("5321234567"));
    ScriptedPrompts prompts;
    prompts.expectDialog<TTedSec>([](TTedSec& picker) {
        // Qt reports a focus widget only for an active window, so the picker is activated and
        // waited for before focus is examined.
        QApplication::setActiveWindow(&picker);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&picker));
        QWidget* focused = QApplication::focusWidget();
        // The key clicks below need a real widget, so the script stops here if nothing has the
        // focus.
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(focused, child<vt::DataGrid>(picker, "listGrid")->view());
        // The caller's title puts the picker on row 0, Meyveci Ömer; one step down reaches row 1,
        // Süt Çiftliği, which Enter then returns.
        QTest::keyClick(focused, Qt::Key_Down);
        QTest::keyClick(focused, Qt::Key_Return);
    });
    const std::optional<PickedSupplier> picked = PickSupplier(nullptr, db.connection(), q("Meyveci Ömer"));
    EXPECT_TRUE(prompts.done());
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(picked->title, q("Süt Çiftliği"));
}

TEST(SupplierPickerGrid, ShowsTitleMailAndGsm)
{
    TempDatabase db;
    db.addSupplier(q("Meyveci Ömer"), QStringLiteral("Mail"), QStringLiteral("omer@meyve.com"),
                   QStringLiteral("5321112233"));
    TTedSec picker(db.connection());
    // No PickSupplier call is involved, so the test opens the picker's query itself to fill the
    // grid.
    child<vt::db::Query>(picker, "TedSecQuery")->open();
    QTableView* view = child<vt::DataGrid>(picker, "listGrid")->view();
    QStringList captions;
    // Goes through the columns in model order, skipping hidden ones; unlike the product test it
    // does not look at how the header arranges them.
    for (int c = 0; c < view->model()->columnCount(); ++c) {
        if (!view->isColumnHidden(c))
            captions << view->model()->headerData(c, Qt::Horizontal).toString();
    }
    EXPECT_EQ(captions, (QStringList{q("Ünvan"), q("Mail"), q("Gsm")}));
    EXPECT_EQ(child<vt::DataGrid>(picker, "listGrid")->cellText(0, QStringLiteral("MAIL")),
              QStringLiteral("omer@meyve.com"));
    EXPECT_EQ(child<vt::DataGrid>(picker, "listGrid")->cellText(0, QStringLiteral("GSM")),
              QStringLiteral("5321112233"));
    EXPECT_EQ(view->editTriggers(), QAbstractItemView::NoEditTriggers);
    // One row at most, in keeping with PickSupplier returning a single supplier where PickProducts
    // returns a list.
    EXPECT_EQ(view->selectionMode(), QAbstractItemView::SingleSelection);
}

// The picker as the product dialog and the order window open it: its three
// columns, "Gsm" last, are whole and in sight with the numbers they hold.
TEST(SupplierPickerGrid, GsmColumnIsWholeAndInSight)
{
    TempDatabase db;
    db.addSupplier(q("ANADOLU UN SANAYİ A.Ş."), QStringLiteral("Mail"), QStringLiteral("siparis@anadolu-un.example"),
                   QStringLiteral("5321234567"));
    ScriptedPrompts prompts;
    prompts.expectDialog<TTedSec>([](TTedSec& picker) {
        // The cell positions measured below are only meaningful once the window has been laid out
        // and exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
        EXPECT_EQ(vt::test::clippedCaptions(*child<vt::DataGrid>(picker, "listGrid"), true), QStringList());
        QTableView* view = child<vt::DataGrid>(picker, "listGrid")->view();
        const int gsm = child<vt::db::Query>(picker, "TedSecQuery")->fieldIndex(QStringLiteral("GSM"));
        const QRect cell = view->visualRect(view->model()->index(0, gsm));
        // The column's right edge must lie within the visible area, so the number can be read
        // without scrolling sideways.
        EXPECT_LE(cell.right(), view->viewport()->width());
        // Measured with the view's own font, so the check holds for whatever font is in use: the
        // cell must be at least as wide as the ten digits stored above.
        EXPECT_GE(cell.width(), view->fontMetrics().horizontalAdvance(QStringLiteral("5321234567")));
        QTest::mouseClick(child<QToolButton>(picker, "cancelButton"), Qt::LeftButton);
    });
    // Called without a starting title; the script cancels, so no supplier comes back.
    EXPECT_FALSE(PickSupplier(nullptr, db.connection()).has_value());
    EXPECT_TRUE(prompts.done());
}

} // namespace
