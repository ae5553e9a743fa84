/*
 * Tests the order entry window on a temporary database, with the boxes and dialogs it raises
 * answered by script. The fixture stores branches, suppliers, products and two old orders, and
 * open() fixes the clock and builds the window for a given role. A test queues the expected
 * prompts first, in the order they will appear, and then makes the click that raises them. Results
 * are read from the in-memory line table, from the widgets and by SQL from the stored tables.
 * Order counts include the two old orders, so 2 means nothing was written and 3 means one new
 * order.
 */
#include "orders/FYeniSiparis.h"

#include "../output/OutputReaders.h"
#include "Children.h"
#include "Keys.h"
#include "OnScreen.h"
#include "ScriptedPrompts.h"
#include "TempDatabase.h"

#include "app/MainForm.h"
#include "app/Windows.h"
#include "db/MemTable.h"
#include "masterdata/FTedSec.h"
#include "masterdata/FUrunSec.h"
#include "ui/DataGrid.h"
#include "ui/MiktarForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "Find.h"
#include <gtest/gtest.h>

using vt::test::child;
using namespace vt;
using namespace vt::orders;
using vt::masterdata::TTedSec;
using vt::masterdata::TUrunSec;
using vt::test::ScriptedPrompts;
using vt::test::TempDatabase;

namespace {

const QString unsavedQuestion = QStringLiteral("İşlem kayıt edilmedi. Kayıt edilsin mi?");
const QString unsavedTitle = QStringLiteral("Kayıt onayı");
const QString savedText = QStringLiteral("Sipariş başarıyla kaydedildi.");
const QString lateText = QStringLiteral("Sipariş saatinden sonra işlem yapılamaz. Lütfen şube müdürü ya da "
                                        "satınalma yöneticisi ile iletişime geçiniz.");
// The buttons offered both by the question about unsaved work and by the one about lines already
// sent to the supplier.
const auto yesNoCancel = PromptButton::Yes | PromptButton::No | PromptButton::Cancel;

// Presses keypad keys by caption ("2", ",", "Sil") and then "Onayla", or "Vazgeç" alone.
std::function<void(TMiktar&)> keypad(const QString& keys, bool confirm = true)
{
    // Captures by value, because the handler runs later, when the dialog opens, and the arguments
    // of this call are gone by then.
    return [keys, confirm](TMiktar& k) {
        // "Sil" is written as '<' in the string. Other characters than ',' and '<' are looked up
        // as digit buttons, so the string may hold only digits besides these two.
        for (QChar c : keys) {
            if (c == QLatin1Char(','))
                vt::test::child<QPushButton>(&k, "commaButton")->click();
            else if (c == QLatin1Char('<'))
                vt::test::child<QPushButton>(&k, "deleteButton")->click();
            else
                k.digitButton(c)->click();
        }
        (confirm ? vt::test::child<QPushButton>(&k, "confirmButton") : vt::test::child<QPushButton>(&k, "cancelButton"))
            ->click();
    };
}

void clickRow(DataGrid* grid, int viewRow, Qt::KeyboardModifiers modifiers = {})
{
    QTableView* view = grid->view();
    // The header's column at x = 5 is the leftmost one in view, so the click lands in a visible
    // cell whatever the stored order of the columns is. The row counts as shown in the view, from
    // 0.
    const int column = view->horizontalHeader()->logicalIndexAt(5);
    const QRect cell = view->visualRect(view->model()->index(viewRow, column));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, cell.center());
}

// Checks the caption and the text the keypad opens with before pressing anything, then hands over
// to keypad(), which confirms. A start of "1" tells a new line from a change of an existing one,
// which starts with its own quantity.
std::function<void(TMiktar&)> keypadShowing(const QString& display, const QString& keys)
{
    return [display, keys](TMiktar& k) {
        EXPECT_EQ(k.windowTitle(), QStringLiteral("MİKTAR"));
        EXPECT_EQ(vt::test::child<QLineEdit>(&k, "display")->text(), display);
        keypad(keys)(k);
    };
}

// Two branches, two suppliers, products in two departments.
class NewOrderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        merkez = db.addBranch(QStringLiteral("MERKEZ ŞUBE"));
        kadikoy = db.addBranch(QStringLiteral("KADIKÖY"));
        grocer = db.addSupplier(QStringLiteral("Çınar Toptan"));
        meat = db.addSupplier(QStringLiteral("Öz Et"));
        tomato = db.addProduct(QStringLiteral("Domates"), QStringLiteral("SEBZE"), grocer, QStringLiteral("KG"));
        pepper = db.addProduct(QStringLiteral("Biber"), QStringLiteral("SEBZE"), grocer, QStringLiteral("KG"));
        // Supplier -1 means none; this is the product for the cases without a supplier. Its long
        // name and the leading Ç also serve the checks of captions and name order.
        cucumber = db.addProduct(QStringLiteral("Çarliston Biber Uzun Adlı Ürün"), QStringLiteral("SEBZE"), -1,
                                 QStringLiteral("KASA"));
        mince = db.addProduct(QStringLiteral("Kıyma"), QStringLiteral("ET"), meat, QStringLiteral("KG"));
        // One old order for each branch, without lines. The next number at MERKEZ ŞUBE therefore
        // ends in 2, and SIPHAR holds only what a test saves itself.
        db.addOrder(merkez, QStringLiteral("ESKİ-1"), QStringLiteral("2026-12-01 10:00:00"));
        db.addOrder(kadikoy, QStringLiteral("ESKİ-2"), QStringLiteral("2026-12-01 10:00:00"));
    }

    // The window works on the connection and business objects of db, so it has to go before the
    // fixture's members are destroyed. Deleting the null pointer is harmless when a test opened no
    // window.
    void TearDown() override { delete window; }

    // Role 0 is the standard user and 2 the administrator. A null cutOff writes no AYARLAR row at
    // all, which differs from a row whose SONSAAT is NULL. The row is written before the window is
    // built.
    TYeniSiparis& open(int role = 0, const QString& cutOff = QString())
    {
        if (!cutOff.isNull())
            db.exec(QStringLiteral("INSERT INTO AYARLAR (SONSAAT) VALUES ('%1')").arg(cutOff));
        CurrentLogin login;
        login.UserName = QStringLiteral("AYŞE");
        login.BranchId = merkez;
        login.Role = vt::codes::Role(role);
        // The fixed clock lets the tests compare exact values, such as the order date and the
        // stored "09:41:07".
        db.business().clock().setFixed(QDateTime(QDate(2026, 12, 15), QTime(9, 41, 7)));
        window = new TYeniSiparis(db.connection(), db.business(), login);
        window->resize(1000, 600);
        window->FormCreate();
        window->show();
        return *window;
    }

    // Searches the pages for the first button with this caption. A page has its buttons only once
    // its tab has been chosen, so a test must select the tab first: "Kıyma" is on ET, the tab open
    // at the start, while "Domates" needs index 1.
    QAbstractButton* button(const QString& caption)
    {
        for (int page = 0; page < child<QTabWidget>(window, "departmentPages")->count(); ++page) {
            for (QAbstractButton* b : window->productButtons(page)) {
                if (b->text() == caption)
                    return b;
            }
        }
        ADD_FAILURE() << "no button " << caption.toStdString();
        return nullptr;
    }

    QStringList buttonCaptions(int page)
    {
        QStringList out;
        for (QAbstractButton* b : window->productButtons(page))
            out << b->text();
        return out;
    }

    // "URUNADI MIKTAR BIRIM UNVAN DURUM" per line of the line table.
    QStringList lines()
    {
        QStringList out;
        db::MemTable& t = *child<vt::db::MemTable>(window, "orderLineRows");
        for (int i = 0; i < t.recordCount(); ++i) {
            const auto v = [&](const char* field) { return t.valueAt(i, t.fieldIndex(QString::fromLatin1(field))); };
            // The quantity is formatted with a decimal point, so 2,5 from the keypad reads "2.5"
            // here. A line without a supplier name shows two spaces in a row, as in "12 KASA  0".
            out << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(v("URUNADI").toString())
                       .arg(v("MIKTAR").toDouble())
                       .arg(v("BIRIM").toString(), v("UNVAN").toString())
                       .arg(v("DURUM").toBool() ? 1 : 0);
        }
        return out;
    }

    // Only for a product that is not in the order yet. One that is there already counts up without
    // a dialog, and the queued keypad would stay unanswered.
    void addWithKeypad(const QString& caption, const QString& keys)
    {
        prompts.expectDialog<TMiktar>(keypadShowing(QStringLiteral("1"), keys));
        button(caption)->click();
    }

    // For saves that must succeed: the success box is queued before the click. A question queued
    // earlier by the test is answered first.
    void save()
    {
        prompts.expectMessage(savedText, QStringLiteral("İşlem Başarılı"), PromptIcon::Information, PromptButton::Ok);
        child<QPushButton>(window, "saveButton")->click();
    }

    ScriptedPrompts prompts;
    TempDatabase db;
    TYeniSiparis* window = nullptr;
    int merkez = 0, kadikoy = 0, grocer = 0, meat = 0, tomato = 0, pepper = 0, cucumber = 0, mince = 0;
};

TEST_F(NewOrderTest, OpensWithDepartmentTabsAndANewOrder)
{
    TYeniSiparis& w = open();
    ASSERT_EQ(child<QTabWidget>(w, "departmentPages")->count(), 2);
    // ET comes first although the SEBZE products were stored before it: the tabs follow the name,
    // not the order of storing.
    EXPECT_EQ(child<QTabWidget>(w, "departmentPages")->tabText(0), QStringLiteral("ET"));
    EXPECT_EQ(child<QTabWidget>(w, "departmentPages")->tabText(1), QStringLiteral("SEBZE"));
    for (int page = 0; page < 2; ++page) {
        // The test does not fix the colour of a tab, only its range: with each channel at 127 or
        // more, the tab stays light.
        const QColor c = w.tabColor(page);
        for (int channel : {c.red(), c.green(), c.blue()}) {
            EXPECT_GE(channel, 127);
            EXPECT_LE(channel, 255);
        }
    }
    EXPECT_EQ(buttonCaptions(0), QStringList{QStringLiteral("Kıyma")});
    // The "Tag" property ties a button to its product's ID.
    EXPECT_EQ(w.productButtons(0).value(0)->property("Tag").toInt(), mince);
    // Buttons of a tab are built when it is chosen, in name order.
    child<QTabWidget>(w, "departmentPages")->setCurrentIndex(1);
    // Ç sorts between B and D, as in the Turkish alphabet. By plain character code "Çarliston"
    // would come after "Domates".
    EXPECT_EQ(buttonCaptions(1),
              (QStringList{QStringLiteral("Biber"), QStringLiteral("Çarliston Biber Uzun Adlı Ürün"),
                           QStringLiteral("Domates")}));

    EXPECT_EQ(child<QComboBox>(w, "branchCombo")->count(), 2);
    // The branches are sorted by name too, so index 0 is KADIKÖY although MERKEZ ŞUBE was stored
    // first.
    EXPECT_EQ(child<QComboBox>(w, "branchCombo")->itemText(0), QStringLiteral("KADIKÖY"));
    EXPECT_EQ(child<QComboBox>(w, "branchCombo")->currentText(), QStringLiteral("MERKEZ ŞUBE"));
    // Branch, user and a running number: MERKEZ ŞUBE has one old order, so this one is 2. The
    // other branch's order does not count.
    EXPECT_EQ(child<QLineEdit>(w, "orderNumberEdit")->text(), QStringLiteral("MERKEZ ŞUBE-AYŞE-2"));
    EXPECT_EQ(w.orderDate(), QDateTime(QDate(2026, 12, 15), QTime(9, 41, 7)));
    EXPECT_EQ(child<QDateEdit>(w, "orderDateEdit")->text(), QStringLiteral("15.12.2026"));
    EXPECT_EQ(w.currentOrderId(), -1);
    EXPECT_FALSE(w.isOrderSaved());
    EXPECT_EQ(child<vt::db::MemTable>(w, "orderLineRows")->recordCount(), 0);
    // The table has its fields before the first line exists, so code that looks columns up by name
    // works on an empty order.
    EXPECT_TRUE(child<vt::db::MemTable>(w, "orderLineRows")->hasField(QStringLiteral("URUNADI")));
    // Only administrators choose the branch and the date.
    EXPECT_FALSE(child<QComboBox>(w, "branchCombo")->isEnabled());
    EXPECT_FALSE(child<QDateEdit>(w, "orderDateEdit")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(w, "advancedButton")->isVisible());
    EXPECT_FALSE(child<QLineEdit>(w, "supplierEdit")->isVisible());
}

TEST_F(NewOrderTest, AdministratorChoosesBranchAndDate)
{
    TYeniSiparis& w = open(2);
    EXPECT_TRUE(child<QComboBox>(w, "branchCombo")->isEnabled());
    EXPECT_TRUE(child<QDateEdit>(w, "orderDateEdit")->isEnabled());
    // Index 0 is KADIKÖY, not the branch of the login, so the stored branch shows which of the two
    // was used.
    child<QComboBox>(w, "branchCombo")->setCurrentIndex(0);
    child<QDateEdit>(w, "orderDateEdit")->setDate(QDate(2026, 12, 16));
    addWithKeypad(QStringLiteral("Kıyma"), QStringLiteral("2"));
    save();
    // Saved with the chosen branch and date, at the time the order was started.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT SUBEID FROM SIPARIS WHERE ID=%1").arg(w.currentOrderId())).toInt(),
              kadikoy);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT TARIH FROM SIPARIS WHERE ID=%1").arg(w.currentOrderId())).toString(),
              QStringLiteral("2026-12-16 09:41:07"));
    // "Yeni" keeps the branch; the number counts the administrator's own branch.
    child<QPushButton>(w, "newOrderButton")->click();
    // After the save KADIKÖY has two orders and would give 3; the 2 comes from MERKEZ ŞUBE with
    // its single old order.
    EXPECT_EQ(child<QLineEdit>(w, "orderNumberEdit")->text(), QStringLiteral("KADIKÖY-AYŞE-2"));
}

TEST_F(NewOrderTest, ProductButtonsAddLinesThroughTheKeypad)
{
    TYeniSiparis& w = open();
    addWithKeypad(QStringLiteral("Kıyma"), QStringLiteral("2,5"));
    EXPECT_EQ(lines(), QStringList{QStringLiteral("Kıyma 2.5 KG Öz Et 0")});
    EXPECT_EQ(child<vt::db::MemTable>(w, "orderLineRows")->integer(QStringLiteral("URUNID")), mince);
    EXPECT_EQ(child<vt::db::MemTable>(w, "orderLineRows")->integer(QStringLiteral("TED_ID")), meat);
    EXPECT_FALSE(w.isOrderSaved());
    // The same product again counts up without the keypad.
    button(QStringLiteral("Kıyma"))->click();
    // The press adds 1 to the 2.5 already there. No keypad is queued, so the dialog must not open
    // here.
    EXPECT_EQ(lines(), QStringList{QStringLiteral("Kıyma 3.5 KG Öz Et 0")});
    // A new product whose keypad is cancelled adds nothing.
    child<QTabWidget>(w, "departmentPages")->setCurrentIndex(1);
    prompts.expectDialog<TMiktar>(keypad(QString(), false));
    button(QStringLiteral("Domates"))->click();
    EXPECT_EQ(child<vt::db::MemTable>(w, "orderLineRows")->recordCount(), 1);
    // A product without supplier keeps -1 and an empty supplier name.
    addWithKeypad(QStringLiteral("Çarliston Biber Uzun Adlı Ürün"), QStringLiteral("12"));
    EXPECT_EQ(lines().last(), QStringLiteral("Çarliston Biber Uzun Adlı Ürün 12 KASA  0"));
    // integer() reads the current row, and the line just added is the current one; the first line
    // still has a supplier.
    EXPECT_EQ(child<vt::db::MemTable>(w, "orderLineRows")->integer(QStringLiteral("TED_ID")), -1);
    // The footer counts the lines under the product name and sums the quantities, in comma form:
    // 3,5 + 12 = 15,5.
    EXPECT_EQ(child<vt::DataGrid>(w, "linesGrid")->footerText(QStringLiteral("URUNADI")), QStringLiteral("2"));
    EXPECT_EQ(child<vt::DataGrid>(w, "linesGrid")->footerText(QStringLiteral("MIKTAR")), QStringLiteral("15,5"));
}

struct NoSupplierCase {
    const char* name;
    bool supplierDeleted; // else the product has none (-1)
};

// WithParamInterface adds the parameter to the existing fixture. TestWithParam would bring in a
// second Test base beside the one NewOrderTest already has.
class NoSupplierNotice : public NewOrderTest, public ::testing::WithParamInterface<NoSupplierCase> { };

// Adding a product without a supplier (none set, or deleted since) by a touch
// button and the keypad adds the line and shows a notice line in the window,
// no box; the notice follows the lines and saving is not held up.
TEST_P(NoSupplierNotice, ShownWhileSuchALineIsInTheOrder)
{
    const NoSupplierCase& c = GetParam();
    QString product = QStringLiteral("Çarliston Biber Uzun Adlı Ürün");
    if (c.supplierDeleted) {
        product = QStringLiteral("Kıyma");
        // The supplier goes before the window is opened, so the window meets a product that still
        // names an ID with no TEDARIKCI row behind it.
        db.exec(QStringLiteral("DELETE FROM TEDARIKCI WHERE ID=%1").arg(meat));
    }
    TYeniSiparis& w = open();
    // The mouse clicks and the geometry checks below need a window that is really on screen and
    // laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto* notice = child<QLabel>(w, "NoSupplierNotice");
    auto* pages = child<QTabWidget>(w, "departmentPages");
    // Chooses the tab, queues the keypad and clicks the button with the mouse. An ASSERT in here
    // leaves only the lambda, not the test. The check of prompts.done() reports a keypad that
    // failed to open right at the press that should have opened it.
    const auto press = [&](const QString& caption, const QString& department, const QString& keys) {
        for (int page = 0; page < pages->count(); ++page) {
            if (pages->tabText(page) == department)
                pages->setCurrentIndex(page);
        }
        if (!keys.isEmpty())
            prompts.expectDialog<TMiktar>(keypadShowing(QStringLiteral("1"), keys));
        QAbstractButton* b = button(caption);
        ASSERT_TRUE(b->isVisible());
        QTest::mouseClick(b, Qt::LeftButton);
        ASSERT_TRUE(prompts.done()) << prompts.log().join(QLatin1Char('\n')).toStdString();
    };
    EXPECT_FALSE(notice->isVisible());

    press(QStringLiteral("Domates"), QStringLiteral("SEBZE"), QStringLiteral("2"));
    // A line whose product has a supplier does not bring up the notice.
    EXPECT_FALSE(notice->isVisible());
    press(product, c.supplierDeleted ? QStringLiteral("ET") : QStringLiteral("SEBZE"), QStringLiteral("3"));
    EXPECT_EQ(child<vt::db::MemTable>(w, "orderLineRows")->recordCount(), 2);
    ASSERT_TRUE(notice->isVisible());
    EXPECT_EQ(vt::test::whyNotReachable(notice), QString());
    // heightForWidth is the height the wrapped text needs at this width; a lower label would cut
    // off its last line.
    EXPECT_GE(notice->height(), notice->heightForWidth(notice->width()));
    EXPECT_EQ(notice->text(),
              QStringLiteral("⚠ %1 ürününün tedarikçisi yok. Bu satır, ürün kartında tedarikçi "
                             "seçilene kadar tedarikçiye iletilmez.")
                  .arg(product));
    // The grid keeps its rows in view under the notice.
    EXPECT_GT(child<vt::DataGrid>(w, "linesGrid")->view()->viewport()->height(), 40);

    // Saving goes on as before.
    save();
    EXPECT_TRUE(prompts.done()) << prompts.log().join(QLatin1Char('\n')).toStdString();
    // Both lines are stored, the one without a supplier included, and the notice stays because
    // that line is still in the order.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SIPHAR")).toInt(), 2);
    EXPECT_TRUE(notice->isVisible());

    // "Satır Sil" on that line: the notice goes with it.
    clickRow(child<vt::DataGrid>(w, "linesGrid"), 1);
    vt::test::clickWhereShown(child<QPushButton>(w, "deleteLineButton"));
    EXPECT_EQ(child<vt::db::MemTable>(w, "orderLineRows")->recordCount(), 1);
    EXPECT_FALSE(notice->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Kinds, NoSupplierNotice,
                         ::testing::Values(NoSupplierCase{"noneSet", false}, NoSupplierCase{"deleted", true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct StepCase {
    // The quantity the line has before the button is pressed.
    double quantity;
    const char* button; // "+1", "-1", "sil"
    double expected;
    // When this is set the test checks only that the line is gone, and the expected quantity is
    // not looked at.
    bool gone = false; // the line is deleted
};

class LineButtons : public NewOrderTest, public ::testing::WithParamInterface<StepCase> { };

TEST_P(LineButtons, ChangeOrDeleteTheCurrentLine)
{
    const StepCase c = GetParam();
    TYeniSiparis& w = open();
    addWithKeypad(QStringLiteral("Kıyma"), QStringLiteral("5"));
    // The quantity is written straight into the line table between edit() and post(), because
    // "Onayla" refuses 0 and some rows start at 0 or below.
    child<vt::db::MemTable>(w, "orderLineRows")->edit();
    child<vt::db::MemTable>(w, "orderLineRows")->setValue(QStringLiteral("MIKTAR"), c.quantity);
    child<vt::db::MemTable>(w, "orderLineRows")->post();
    const QString which = QString::fromLatin1(c.button);
    (which == QStringLiteral("+1")       ? child<QPushButton>(w, "plusOneButton")
         : which == QStringLiteral("-1") ? child<QPushButton>(w, "minusOneButton")
                                         : child<QPushButton>(w, "deleteLineButton"))
        ->click();
    if (c.gone) {
        EXPECT_EQ(child<vt::db::MemTable>(w, "orderLineRows")->recordCount(), 0);
    } else {
        ASSERT_EQ(child<vt::db::MemTable>(w, "orderLineRows")->recordCount(), 1);
        EXPECT_DOUBLE_EQ(child<vt::db::MemTable>(w, "orderLineRows")->number(QStringLiteral("MIKTAR")), c.expected);
    }
}

// "-1" deletes a line that would fall to 0 or below, so 1 and 0.5 go while 1.5 becomes 0.5. A line
// already at 0 or at -2 is neither changed nor deleted. "+1" keeps the fraction: 0.5 becomes 1.5.
INSTANTIATE_TEST_SUITE_P(Steps, LineButtons,
                         ::testing::Values(StepCase{3, "+1", 4}, StepCase{0.5, "+1", 1.5}, StepCase{3, "-1", 2},
                                           StepCase{1.5, "-1", 0.5}, StepCase{1, "-1", 0, true},
                                           StepCase{0.5, "-1", 0, true}, StepCase{0, "-1", 0}, StepCase{-2, "-1", -2},
                                           StepCase{7, "sil", 0, true}));

TEST_F(NewOrderTest, LineButtonsOnAnEmptyTableDoNothing)
{
    TYeniSiparis& w = open();
    // With no current line the buttons have nothing to work on, and "+1" must not create a row.
    for (QPushButton* b : {child<QPushButton>(w, "plusOneButton"), child<QPushButton>(w, "minusOneButton"),
                           child<QPushButton>(w, "deleteLineButton")})
        b->click();
    EXPECT_EQ(child<vt::db::MemTable>(w, "orderLineRows")->recordCount(), 0);
}

TEST_F(NewOrderTest, DoubleClickChangesTheQuantityOnTheKeypad)
{
    TYeniSiparis& w = open();
    addWithKeypad(QStringLiteral("Kıyma"), QStringLiteral("5"));
    // Saved first, so that the saved state seen as false further down can only come from the
    // changed quantity.
    save();
    // The keypad opens with the line's 5; '<' turns that into 0 and 3 replaces the 0. Without '<'
    // the digit would be appended, giving 53.
    prompts.expectDialog<TMiktar>(keypadShowing(QStringLiteral("5"), QStringLiteral("<3")));
    w.lineDoubleClick();
    EXPECT_EQ(lines(), QStringList{QStringLiteral("Kıyma 3 KG Öz Et 0")});
    EXPECT_FALSE(w.isOrderSaved());
    save();
    prompts.expectDialog<TMiktar>(keypad(QString(), false));
    w.lineDoubleClick();
    EXPECT_EQ(lines(), QStringList{QStringLiteral("Kıyma 3 KG Öz Et 0")});
    // A cancelled keypad leaves the quantity alone and must not mark the saved order as changed.
    EXPECT_TRUE(w.isOrderSaved());
}

TEST_F(NewOrderTest, TypedProductNameOnlyRenamesTheLine)
{
    TYeniSiparis& w = open();
    addWithKeypad(QStringLiteral("Kıyma"), QStringLiteral("2"));
    QTableView* view = child<vt::DataGrid>(w, "linesGrid")->view();
    view->setFocus();
    view->setCurrentIndex(
        view->model()->index(0, child<vt::db::MemTable>(w, "orderLineRows")->fieldIndex(QStringLiteral("URUNADI"))));
    // The first key opens the cell editor and is also its first letter, so the "ana" typed into
    // the editor makes "Dana".
    QTest::keyClick(view, 'D');
    auto* editor = view->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("ana"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the editor is committed and closed through the event queue
    EXPECT_EQ(lines(), QStringList{QStringLiteral("Dana 2 KG Öz Et 0")});
    // Product and supplier stay those of "Kıyma": a typed name is not looked up among the
    // products.
    EXPECT_EQ(child<vt::db::MemTable>(w, "orderLineRows")->integer(QStringLiteral("URUNID")), mince);
    // The quantity is not typed: it comes from the keypad and the buttons only.
    view->setCurrentIndex(
        view->model()->index(0, child<vt::db::MemTable>(w, "orderLineRows")->fieldIndex(QStringLiteral("MIKTAR"))));
    QTest::keyClicks(view, QStringLiteral("7"));
    EXPECT_EQ(lines(), QStringList{QStringLiteral("Dana 2 KG Öz Et 0")});
}

TEST_F(NewOrderTest, EmptyLineFromAPressOnTheGridIsDroppedWhenAProductIsAdded)
{
    TYeniSiparis& w = open();
    // The grid is still empty, and the press on it appends a blank line, which is the one record
    // counted below.
    QTest::mousePress(child<vt::DataGrid>(w, "linesGrid")->view()->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(child<vt::DataGrid>(w, "linesGrid")->view()->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(child<vt::db::MemTable>(w, "orderLineRows")->recordCount(), 1);
    addWithKeypad(QStringLiteral("Kıyma"), QStringLiteral("2"));
    EXPECT_EQ(lines(), QStringList{QStringLiteral("Kıyma 2 KG Öz Et 0")});
}

TEST_F(NewOrderTest, PickedProductsAreAddedOrCountedUp)
{
    TYeniSiparis& w = open();
    addWithKeypad(QStringLiteral("Kıyma"), QStringLiteral("4"));
    // The picker lists the products in stored order: Domates, Biber, Çarliston, Kıyma.
    prompts.expectDialog<TUrunSec>([](TUrunSec& picker) {
        // Row 3 is "Kıyma", already in the order, and row 0 is "Domates", which is new. The
        // Control click adds the second row to the selection instead of replacing the first.
        clickRow(child<vt::DataGrid>(picker, "listGrid"), 3);
        clickRow(child<vt::DataGrid>(picker, "listGrid"), 0, Qt::ControlModifier);
        child<QToolButton>(picker, "selectButton")->click();
    });
    // The ellipsis button at the right end of the "Ürün Adı" cell.
    QTableView* view = child<vt::DataGrid>(w, "linesGrid")->view();
    const QRect cell = view->visualRect(
        view->model()->index(0, child<vt::db::MemTable>(w, "orderLineRows")->fieldIndex(QStringLiteral("URUNADI"))));
    // Eight pixels in from the right edge is on the ellipsis button; a click in the middle of the
    // cell would miss it.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 8, cell.center().y()));
    EXPECT_TRUE(prompts.done());
    // "Kıyma" goes from 4 to 5, and "Domates" is added with quantity 1. Neither asks for a
    // quantity on the keypad.
    EXPECT_EQ(lines(),
              (QStringList{QStringLiteral("Kıyma 5 KG Öz Et 0"), QStringLiteral("Domates 1 KG Çınar Toptan 0")}));
    // A line that has not been stored yet carries -1 as its order ID.
    EXPECT_EQ(child<vt::db::MemTable>(w, "orderLineRows")
                  ->valueAt(1, child<vt::db::MemTable>(w, "orderLineRows")->fieldIndex(QStringLiteral("SIPARISID")))
                  .toInt(),
              -1);
    EXPECT_EQ(child<vt::db::MemTable>(w, "orderLineRows")
                  ->valueAt(1, child<vt::db::MemTable>(w, "orderLineRows")->fieldIndex(QStringLiteral("URUNID")))
                  .toInt(),
              tomato);
    // "Vazgeç" adds nothing.
    prompts.expectDialog<TUrunSec>([](TUrunSec& picker) {
        clickRow(child<vt::DataGrid>(picker, "listGrid"), 1);
        child<QToolButton>(picker, "cancelButton")->click();
    });
    // Calls the handler directly. The row selected in the picker is thrown away by "Vazgeç", so
    // the count stays at 2.
    w.productNameButtonClick();
    EXPECT_EQ(child<vt::db::MemTable>(w, "orderLineRows")->recordCount(), 2);
}

TEST_F(NewOrderTest, SingleSupplierChoiceAndItsCancellation)
{
    TYeniSiparis& w = open();
    addWithKeypad(QStringLiteral("Kıyma"), QStringLiteral("2"));
    // The question comes before the supplier picker, and the prompts are queued in that order.
    prompts.expectQuestion(QStringLiteral("Bu işlem siparişteki tüm ürünleri tek tedarikçiye yönlendirecektir. "
                                          "Onaylıyor musunuz?"),
                           PromptButton::Yes);
    prompts.expectDialog<TTedSec>([](TTedSec& picker) {
        clickRow(child<vt::DataGrid>(picker, "listGrid"), 0);
        child<QToolButton>(picker, "selectButton")->click();
    });
    // Row 0 of the picker is "Çınar Toptan". The choice changes the lines already in the order as
    // well: "Kıyma" leaves "Öz Et" for it.
    w.supplierPickClick();
    EXPECT_EQ(w.singleSupplierId(), grocer);
    EXPECT_EQ(child<QLineEdit>(w, "supplierEdit")->text(), QStringLiteral("Çınar Toptan"));
    EXPECT_EQ(lines(), QStringList{QStringLiteral("Kıyma 2 KG Çınar Toptan 0")});
    // A product button still gives the product's own supplier; the picker gives the chosen one.
    child<QTabWidget>(w, "departmentPages")->setCurrentIndex(1);
    addWithKeypad(QStringLiteral("Biber"), QStringLiteral("1"));
    EXPECT_EQ(lines().last(), QStringLiteral("Biber 1 KG Çınar Toptan 0"));
    prompts.expectDialog<TUrunSec>([](TUrunSec& picker) {
        clickRow(child<vt::DataGrid>(picker, "listGrid"), 2);
        child<QToolButton>(picker, "selectButton")->click();
    });
    w.productNameButtonClick();
    // This product has no supplier of its own, so the name on the line can only be the one chosen
    // for the whole order.
    EXPECT_EQ(lines().last(), QStringLiteral("Çarliston Biber Uzun Adlı Ürün 1 KASA Çınar Toptan 0"));

    // After Yes, each line whose product has a supplier goes back to it, so "Kıyma" returns to "Öz
    // Et", and a success box follows.
    prompts.expectQuestion(QStringLiteral("Siparişteki tüm ürünler kendi tedarikçilerine yönlendirilecektir. "
                                          "Onaylıyor musunuz?"),
                           PromptButton::Yes);
    prompts.expectMessage(QStringLiteral("İşlem başarıyla tamamlandı"), QStringLiteral("İşlem Başarılı"),
                          PromptIcon::Information, PromptButton::Ok);
    w.clearSupplierClick();
    EXPECT_EQ(w.singleSupplierId(), -1);
    EXPECT_TRUE(child<QLineEdit>(w, "supplierEdit")->text().isEmpty());
    // A product without a supplier keeps the one it had.
    EXPECT_EQ(lines(),
              (QStringList{QStringLiteral("Kıyma 2 KG Öz Et 0"), QStringLiteral("Biber 1 KG Çınar Toptan 0"),
                           QStringLiteral("Çarliston Biber Uzun Adlı Ürün 1 KASA Çınar Toptan 0")}));
    // Answering No changes nothing.
    prompts.expectQuestion(QStringLiteral("Bu işlem siparişteki tüm ürünleri tek tedarikçiye yönlendirecektir. "
                                          "Onaylıyor musunuz?"),
                           PromptButton::No);
    // Only the question is queued: after No the supplier picker must not open.
    w.supplierPickClick();
    EXPECT_EQ(w.singleSupplierId(), -1);
}

TEST_F(NewOrderTest, SaveStoresTheOrderAndASecondSaveUpdatesIt)
{
    TYeniSiparis& w = open(1);
    addWithKeypad(QStringLiteral("Kıyma"), QStringLiteral("3"));
    // The note is typed in small letters and turned into capitals by Turkish rules, with i
    // becoming İ and not I.
    vt::test::typeKeys(child<QPlainTextEdit>(w, "noteEdit"), QStringLiteral("sabah işi"));
    EXPECT_EQ(child<QPlainTextEdit>(w, "noteEdit")->toPlainText(), QStringLiteral("SABAH İŞİ"));
    save();
    EXPECT_GT(w.currentOrderId(), 0);
    EXPECT_TRUE(w.isOrderSaved());
    const QString where = QStringLiteral(" FROM SIPARIS WHERE ID=%1").arg(w.currentOrderId());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT SIPARISNO") + where).toString(), QStringLiteral("MERKEZ ŞUBE-AYŞE-2"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT NOTLAR") + where).toString(), QStringLiteral("SABAH İŞİ"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT KAYDEDEN") + where).toString(), QStringLiteral("AYŞE"));

    // Kept to show that the next save writes to the same order instead of adding another.
    const int id = w.currentOrderId();
    child<QPushButton>(w, "plusOneButton")->click();
    EXPECT_FALSE(w.isOrderSaved());
    save();
    EXPECT_EQ(w.currentOrderId(), id);
    // Two old orders and this one. A second save that inserted again would give 4.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SIPARIS")).toInt(), 3);
    // The saved 3 plus the one "+1" press.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT MIKTAR FROM SIPHAR WHERE SIPARISID=%1").arg(id)).toDouble(), 4.0);

    // Lines already sent: the question whether to send them again.
    db.exec(QStringLiteral("UPDATE SIPHAR SET DURUM=1"));
    child<vt::db::MemTable>(w, "orderLineRows")->edit();
    child<vt::db::MemTable>(w, "orderLineRows")->setValue(QStringLiteral("DURUM"), true);
    child<vt::db::MemTable>(w, "orderLineRows")->post();
    prompts.expectMessage(QStringLiteral("Düzeltilen fiş içinde tedarikçiye bildirilmiş ürünler mevcut. Bunları "
                                         "tekrar bildirmek ister misiniz?"),
                          QStringLiteral("Bildirim"), PromptIcon::Question, yesNoCancel, PromptButton::Cancel);
    // Cancel gives up the whole save, so no success box is queued for this click.
    child<QPushButton>(w, "saveButton")->click();
    EXPECT_FALSE(w.isOrderSaved());
    prompts.expectMessage(QStringLiteral("Düzeltilen fiş içinde tedarikçiye bildirilmiş ürünler mevcut. Bunları "
                                         "tekrar bildirmek ister misiniz?"),
                          QStringLiteral("Bildirim"), PromptIcon::Question, yesNoCancel, PromptButton::Yes);
    // Yes lets the save go on; save() queues the success box behind the question, in the order the
    // two appear.
    save();
    // "Evet" tells the supplier of changes only: the line's quantity is as sent.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT DURUM FROM SIPHAR WHERE SIPARISID=%1").arg(id)).toInt(), 1);
}

TEST_F(NewOrderTest, RefusedSaves)
{
    TYeniSiparis& w = open(0, QStringLiteral("00:00:00"));
    // Standard user after the cut-off (midnight: every time of day is at or after it).
    addWithKeypad(QStringLiteral("Kıyma"), QStringLiteral("3"));
    prompts.expectMessage(lateText, QStringLiteral("İzin Yok"), PromptIcon::Error, PromptButton::Ok);
    child<QPushButton>(w, "saveButton")->click();
    // A refused save leaves the window's order without an ID and writes nothing; the 2 below are
    // the old orders.
    EXPECT_EQ(w.currentOrderId(), -1);
    EXPECT_FALSE(w.isOrderSaved());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SIPARIS")).toInt(), 2);
    // Also for an empty order when "Yeni" is answered with Yes; the new order starts anyway.
    child<QPushButton>(w, "deleteLineButton")->click();
    // Yes first tries to save, which brings the refusal, and only then does the new order start.
    // Hence two prompts for one click.
    prompts.expectMessage(unsavedQuestion, unsavedTitle, PromptIcon::Question, yesNoCancel, PromptButton::Yes);
    prompts.expectMessage(lateText, QStringLiteral("İzin Yok"), PromptIcon::Error, PromptButton::Ok);
    child<QPushButton>(w, "newOrderButton")->click();
    EXPECT_EQ(child<vt::db::MemTable>(w, "orderLineRows")->recordCount(), 0);
}

// The cut-off is asked for at each save, not copied when the window opened:
// another workstation's change in "Ayarlar" applies to the order on screen,
// whichever way it goes.
TEST_F(NewOrderTest, ACutOffChangedAfterTheWindowOpenedApplies)
{
    TYeniSiparis& w = open(0, QStringLiteral("23:59:00"));
    // A second connection to the same database plays the other workstation, so the change reaches
    // the window only through the stored row.
    db::Connection other = db.openAnother(QStringLiteral("other-workstation"));
    // Removes the second connection on the way out of the test. It holds a reference to it and is
    // declared after it, so it is destroyed first, while the connection still exists.
    struct Restore {
        db::Connection& c;
        ~Restore() { c.remove(); }
    } restore{other};
    addWithKeypad(QStringLiteral("Kıyma"), QStringLiteral("3"));
    // Midnight: every time of day is at or after it.
    other.execute(QStringLiteral("UPDATE AYARLAR SET SONSAAT='00:00:00'"));
    prompts.expectMessage(lateText, QStringLiteral("İzin Yok"), PromptIcon::Error, PromptButton::Ok);
    child<QPushButton>(w, "saveButton")->click();
    EXPECT_TRUE(prompts.done());
    EXPECT_EQ(w.currentOrderId(), -1);
    EXPECT_FALSE(w.isOrderSaved());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SIPARIS")).toInt(), 2);
    // The cut-off taken away again: the same order on screen saves.
    other.execute(QStringLiteral("UPDATE AYARLAR SET SONSAAT=NULL"));
    // The lines and the number are still those of the refused order; nothing has to be entered
    // again.
    save();
    EXPECT_GT(w.currentOrderId(), 0);
    EXPECT_TRUE(w.isOrderSaved());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SIPARIS")).toInt(), 3);
}

TEST_F(NewOrderTest, StandardUserWithoutCutOffTimeSaves)
{
    // A settings row is present but its time is NULL. The other tests that pass no cut-off have no
    // row at all; both must mean that there is no limit.
    db.exec(QStringLiteral("INSERT INTO AYARLAR (SONSAAT) VALUES (NULL)"));
    TYeniSiparis& w = open(0);
    addWithKeypad(QStringLiteral("Kıyma"), QStringLiteral("3"));
    save();
    EXPECT_GT(w.currentOrderId(), 0);
}

TEST_F(NewOrderTest, NumberInUseIsRefused)
{
    // The cut-off is midnight, but the administrator is not bound by it: the refusal below is
    // about the number, not about the time.
    TYeniSiparis& w = open(2, QStringLiteral("00:00:00"));
    addWithKeypad(QStringLiteral("Kıyma"), QStringLiteral("3"));
    // Selecting the proposed number first makes the typed text replace it. It becomes "ESKİ-1",
    // the number of the old order at MERKEZ ŞUBE.
    child<QLineEdit>(w, "orderNumberEdit")->selectAll();
    vt::test::typeKeys(child<QLineEdit>(w, "orderNumberEdit"), QStringLiteral("eski-1"));
    EXPECT_EQ(child<QLineEdit>(w, "orderNumberEdit")->text(), QStringLiteral("ESKİ-1"));
    prompts.expectMessage(QStringLiteral("Sipariş numarası başka işlemde kullanışmış. Lütfen Değiştiriniz."),
                          QStringLiteral("Uyarı"), PromptIcon::Warning, PromptButton::Ok);
    child<QPushButton>(w, "saveButton")->click();
    EXPECT_EQ(w.currentOrderId(), -1);
    // With no lines nothing is said and nothing written.
    child<QPushButton>(w, "deleteLineButton")->click();
    // The number is still the one in use, but without lines the save ends before any message, so
    // no prompt is queued.
    child<QPushButton>(w, "saveButton")->click();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SIPARIS")).toInt(), 2);
}

TEST_F(NewOrderTest, YeniAndKapatAskWhetherToSaveFirst)
{
    TYeniSiparis& w = open();
    bool closed = false;
    // The closing signal tells whether "Kapat" went through.
    QObject::connect(&w, &EmbeddedWindow::closing, [&] { closed = true; });
    // A fresh window asks on "Yeni", although the order is empty; Cancel stays.
    child<QLineEdit>(w, "orderNumberEdit")->setText(QStringLiteral("KENDİ-NO"));
    prompts.expectMessage(unsavedQuestion, unsavedTitle, PromptIcon::Question, yesNoCancel, PromptButton::Cancel);
    child<QPushButton>(w, "newOrderButton")->click();
    EXPECT_EQ(child<QLineEdit>(w, "orderNumberEdit")->text(), QStringLiteral("KENDİ-NO"));
    prompts.expectMessage(unsavedQuestion, unsavedTitle, PromptIcon::Question, yesNoCancel, PromptButton::No);
    child<QPushButton>(w, "newOrderButton")->click();
    // The number typed above serves as a marker: Cancel leaves it in place, while No starts a new
    // order with a freshly proposed number.
    EXPECT_EQ(child<QLineEdit>(w, "orderNumberEdit")->text(), QStringLiteral("MERKEZ ŞUBE-AYŞE-2"));
    // "Kapat" on an empty order closes without asking...
    child<QPushButton>(w, "closeButton")->click();
    EXPECT_TRUE(closed);
    // ...and with lines asks; Cancel keeps the window, Yes saves and closes.
    closed = false;
    // "Kapat" has closed the window but the object lives on in the fixture, so it can be shown
    // again and used for the second half.
    w.show();
    addWithKeypad(QStringLiteral("Kıyma"), QStringLiteral("3"));
    prompts.expectMessage(unsavedQuestion, unsavedTitle, PromptIcon::Question, yesNoCancel, PromptButton::Cancel);
    child<QPushButton>(w, "closeButton")->click();
    EXPECT_FALSE(closed);
    // Yes takes the normal way of saving, success box included, and closes the window afterwards.
    prompts.expectMessage(unsavedQuestion, unsavedTitle, PromptIcon::Question, yesNoCancel, PromptButton::Yes);
    prompts.expectMessage(savedText, QStringLiteral("İşlem Başarılı"), PromptIcon::Information, PromptButton::Ok);
    child<QPushButton>(w, "closeButton")->click();
    EXPECT_TRUE(closed);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SIPHAR")).toInt(), 1);
}

TEST_F(NewOrderTest, PrintMenuWorksOnTheStoredOrderOnly)
{
    TYeniSiparis& w = open(1);
    addWithKeypad(QStringLiteral("Kıyma"), QStringLiteral("2,5"));
    // Never stored: the items do nothing and show nothing.
    for (QAction* item :
         {child<QAction>(w, "printerAction"), child<QAction>(w, "pdfAction"), child<QAction>(w, "excelAction")})
        item->trigger();
    save();
    QTemporaryDir dir;
    // The path has no extension; the window adds ".pdf" or ".xls" to it, as the two checks on the
    // files show.
    const QString chosen = QDir(dir.path()).filePath(QStringLiteral("siparis"));
    prompts.expectSaveFile(QStringLiteral("Adobe Pdf Dosyaları|*.pdf"), chosen);
    child<QAction>(w, "pdfAction")->trigger();
    const QString text = vt::test::pdfText(chosen + QStringLiteral(".pdf"));
    EXPECT_TRUE(text.contains(QStringLiteral("MERKEZ ŞUBE-AYŞE-2"))) << text.toStdString();
    // The printed order shows the quantity with two decimals, although it was entered as 2,5.
    EXPECT_TRUE(text.contains(QStringLiteral("2,50"))) << text.toStdString();
    prompts.expectSaveFile(QStringLiteral("Excel Dosyaları|*.xls"), chosen);
    child<QAction>(w, "excelAction")->trigger();
    EXPECT_TRUE(QFile::exists(chosen + QStringLiteral(".xls")));
    prompts.expectPrintDialog(false);
    child<QAction>(w, "printerAction")->trigger();
}

TEST(NewOrderWindow, RegisteredForTheRibbonButton)
{
    ScriptedPrompts prompts;
    TempDatabase db;
    // Declared after db, so it is destroyed first: it uses the connection and the business objects
    // that belong to db.
    TMain main;
    main.setData(db.connection());
    main.setBusiness(db.business());
    CurrentLogin login;
    login.UserName = QStringLiteral("AYŞE");
    login.BranchId = db.addBranch(QStringLiteral("MERKEZ ŞUBE"));
    main.setCurrentLogin(login);
    // The windows have to be registered before the ribbon button is clicked, or there is nothing
    // for it to open.
    RegisterWindows(main);
    vt::test::child<QToolButton>(&main, "newOrderButton")->click();
    auto* window = qobject_cast<TYeniSiparis*>(main.embeddedWindow());
    ASSERT_NE(window, nullptr);
    // No old order in this database, so the number ends in 1 here and not in 2 as in the fixture's
    // tests.
    EXPECT_EQ(child<QLineEdit>(window, "orderNumberEdit")->text(), QStringLiteral("MERKEZ ŞUBE-AYŞE-1"));
}

// Fourteen departments at the width the main window gives the order window:
// the tabs wrap into rows (no scroll arrows), none is cut, the products sit
// below the last row, and every tab is one real click away.
TEST_F(NewOrderTest, ManyDepartmentsWrapIntoRowsAndEachIsOneClickAway)
{
    // Twelve departments, "BÖLÜM 01" to "BÖLÜM 12", join ET and SEBZE and make 14. At 150 pixels
    // each the tabs need 2100, more than the window's 1366, so one row cannot hold them.
    for (int i = 1; i <= 12; ++i)
        db.addProduct(QStringLiteral("Ürün %1").arg(i), QStringLiteral("BÖLÜM %1").arg(i, 2, 10, QLatin1Char('0')),
                      grocer);
    TYeniSiparis& w = open();
    w.resize(1366, 700);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTabBar* bar = child<QTabWidget>(w, "departmentPages")->tabBar();
    ASSERT_EQ(child<QTabWidget>(w, "departmentPages")->count(), 14);
    QSet<int> rows;
    for (int page = 0; page < child<QTabWidget>(w, "departmentPages")->count(); ++page) {
        const QRect tab = w.departmentTabRect(page);
        // Tabs in one row share the same top, so the number of different tops is the number of
        // rows.
        rows.insert(tab.top());
        EXPECT_TRUE(bar->rect().contains(tab)) << page;
        EXPECT_EQ(tab.size(), QSize(150, 50)) << page;
    }
    EXPECT_GE(rows.size(), 3);
    // QTabBar's scroll arrows are tool buttons among its children. They may exist, but none may be
    // visible.
    for (QToolButton* arrow : bar->findChildren<QToolButton*>())
        EXPECT_FALSE(arrow->isVisible());
    // Each tab is painted in its page's colour where it takes its clicks.
    const QImage painted = bar->grab().toImage();
    for (int page = 0; page < child<QTabWidget>(w, "departmentPages")->count(); ++page) {
        // Eight pixels in from the corner is clear of the border and away from the middle of the
        // tab.
        const QColor seen = painted.pixelColor(w.departmentTabRect(page).topLeft() + QPoint(8, 8));
        const QColor own = w.tabColor(page);
        // The limit of 90 is for the three channel differences added together, which leaves the
        // style some room for shading.
        EXPECT_LE(qAbs(seen.red() - own.red()) + qAbs(seen.green() - own.green()) + qAbs(seen.blue() - own.blue()), 90)
            << page;
    }
    // The top of the page is mapped into the tab widget, the same coordinates that the bar's
    // geometry uses.
    const int pagesTop = child<QTabWidget>(w, "departmentPages")
                             ->currentWidget()
                             ->mapTo(child<QTabWidget>(w, "departmentPages"), QPoint(0, 0))
                             .y();
    EXPECT_GE(pagesTop, bar->geometry().bottom());
    // Goes from the last tab to the first. The window starts on tab 0, so each click has to change
    // the page; going upwards, the first click would prove nothing.
    for (int page = child<QTabWidget>(w, "departmentPages")->count() - 1; page >= 0; --page) {
        QTest::mouseClick(bar, Qt::LeftButton, {}, w.departmentTabRect(page).center());
        EXPECT_EQ(child<QTabWidget>(w, "departmentPages")->currentIndex(), page);
        EXPECT_FALSE(w.productButtons(page).isEmpty()) << page;
    }
}

// The order number box shows the whole number, the branch name at its start
// included (it used to show "KÖY ŞUBE-MEHMET-1").
TEST_F(NewOrderTest, OrderNumberBoxShowsTheWholeNumber)
{
    TYeniSiparis& w = open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QLineEdit* box = child<QLineEdit>(w, "orderNumberEdit");
    for (const QString& number :
         {child<QLineEdit>(w, "orderNumberEdit")->text(), QStringLiteral("KADIKÖY ŞUBE-MEHMET-1"),
          QStringLiteral("ÇANKAYA ŞUBE-ZEYNEP-128"), QStringLiteral("M-1")}) {
        box->setText(number);
        // The style works out the area inside the box's frame from these options, so the check
        // uses the space left for text and not the full width of the box.
        QStyleOptionFrame option;
        option.initFrom(box);
        option.lineWidth = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box);
        const QRect text = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
        // Two pixels come off on each side: with a content area 180 wide, a number may be 176
        // wide.
        EXPECT_GE(text.width() - 2 * 2, box->fontMetrics().horizontalAdvance(number)) << qPrintable(number);
        // The box does not shrink with its text; even for "M-1" it stays at least 121 wide.
        EXPECT_GE(box->width(), 121);
    }
    // Longer than the strip can give: the branch name at the start stays in sight.
    box->setText(QStringLiteral("ÇOK UZUN ADLI BİR ŞUBE ADI OLAN MAĞAZA-KULLANICI ADI DA UZUN OLAN-12345"));
    // A line edit scrolls to keep its cursor in view. With the cursor at the end, where setText
    // normally puts it, the start of a long number would be out of sight.
    EXPECT_EQ(box->cursorPosition(), 0);
    // Typed text goes where the user types it.
    box->clear();
    box->setFocus();
    // The cursor may go back to the start only for text set by the program. If it did so after
    // each typed letter, the letters would come out in reverse.
    vt::test::typeKeys(box, QStringLiteral("ŞUBE-1"));
    EXPECT_EQ(box->text(), QStringLiteral("ŞUBE-1"));
}

} // namespace
