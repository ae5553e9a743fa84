/*
 * Works the main window mostly through its ribbon buttons and checks how it embeds, replaces and
 * hides its child windows, who can reach the administrator tab, and what is cleaned from the order
 * tables before an order window opens. The fixture gives the main window factories that build
 * plain test windows and note them in a list of guarded pointers, so a test clicks and then
 * compares the main window with that list. Opening a window destroys the one before it, while
 * Kapat merely hides it. The geometry test builds its own main windows and passes the place
 * between them in a file.
 */
#include "OnScreen.h"
#include "PostgresServer.h"
#include "ScriptedPrompts.h"
#include "StatementCount.h"
#include "TempDatabase.h"

#include "app/MainForm.h"
#include "app/Windows.h"
#include "db/Query.h"
#include "ui/DataGrid.h"
#include "ui/EmbeddedWindow.h"
#include "ui/PictureBox.h"
#include "ui/Ribbon.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QScreen>
#include <QSqlQuery>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <functional>

#include "Find.h"
#include <QWidget>
#include <gtest/gtest.h>

using namespace vt;
using vt::test::child;

namespace {

// A working window as the real ones behave: "Kapat" closes it.
class TestWindow : public EmbeddedWindow {
public:
    explicit TestWindow(QString name) : name(std::move(name)) { }
    // Called by the main window after the factory has returned, so a factory can still set
    // failOnCreate on the new object.
    void FormCreate() override
    {
        // Set before the throw, so that a failing window also shows that its creation was started.
        created = true;
        if (failOnCreate)
            throw std::runtime_error("ilk sorgu başarısız");
    }
    QString name;
    bool created = false;
    bool failOnCreate = false;
};

struct MainFixture : ::testing::Test {
    // Destroyed last, after the main window that works on its connection.
    test::TempDatabase db;
    TMain main;
    // An entry turns null when its window is deleted but stays in the list. The size therefore
    // counts the windows ever built, and a null entry proves that one was destroyed.
    QList<QPointer<TestWindow>> made;

    void SetUp() override
    {
        main.setData(db.connection());
        main.setBusiness(db.business());
        // The three report kinds have no factory here; the tests for their buttons register what
        // they need.
        for (auto kind : {TMain::WindowKind::Subeler, TMain::WindowKind::Tedarikciler, TMain::WindowKind::UrunListe,
                          TMain::WindowKind::YeniSiparis, TMain::WindowKind::SipGonder}) {
            // kind is copied because the loop variable is gone when a button calls the factory.
            // this stays valid, as the fixture owns the main window.
            main.setWindowFactory(kind, [this, kind](TMain&) {
                // Created without a parent: the main window takes it over when it embeds it.
                auto* w = new TestWindow(TMain::roleName(kind));
                made << w;
                return w;
            });
        }
        // A fixed size keeps the layout the same for the tests that click on places on the screen.
        main.resize(1366, 800);
        main.show();
    }
};

} // namespace

TEST_F(MainFixture, RibbonHasBothTabsAndAllNineButtons)
{
    // Only the fixed first 18 characters are compared; whatever follows the dash is left open.
    EXPECT_EQ(main.windowTitle().left(18), QStringLiteral("Velmora Tedarik - "));
    Ribbon* r = child<vt::Ribbon>(&main, "ribbon");
    ASSERT_EQ(r->tabCount(), 2);
    EXPECT_EQ(r->tabCaption(0), QStringLiteral("Yönetici Menüsü"));
    EXPECT_EQ(r->tabCaption(1), QStringLiteral("Sipariş İşlemleri"));
    EXPECT_EQ(r->currentTab(), vt::TMain::AdministratorTab);
    QStringList admin, orders;
    for (QToolButton* b : r->buttons(vt::TMain::AdministratorTab)) {
        admin << b->text();
        EXPECT_EQ(b->toolTip(), b->text());
        EXPECT_FALSE(b->icon().isNull()) << b->text().toStdString();
        EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    }
    for (QToolButton* b : r->buttons(vt::TMain::OrdersTab))
        orders << b->text();
    EXPECT_EQ(admin,
              (QStringList{QStringLiteral("Şube Tanımları"), QStringLiteral("Tedarikçi Tanımları"),
                           QStringLiteral("Stok Tanımları"), QStringLiteral("Sipariş Yönetimi"),
                           QStringLiteral("Ayarlar"), QStringLiteral("Ürün Tedarik Analiz Raporu"),
                           QStringLiteral("Şube Tedarik Analiz Raporu"), QStringLiteral("Tedarikçi Analiz Raporu")}));
    // One button here and eight on the administrator tab make up the nine.
    EXPECT_EQ(orders, QStringList{QStringLiteral("Sipariş Oluştur")});
    EXPECT_FALSE(child<vt::PictureBox>(&main, "background")->picture().isNull());
    EXPECT_EQ(DataGrid::emptyText(), QStringLiteral("<Gösterilecek kayıt yok>"));
}

TEST_F(MainFixture, EmbeddingReplacesThePreviousWindowAndCollapsesTheRibbon)
{
    child<QToolButton>(&main, "branchesButton")->click();
    ASSERT_EQ(made.size(), 1);
    // A guarded pointer of its own, which turns null as soon as the next click destroys the
    // window.
    QPointer<TestWindow> first = made[0];
    EXPECT_EQ(main.embeddedRoleName(), QStringLiteral("Subeler"));
    EXPECT_TRUE(first->created);
    // Being embedded means three things here: the client area is the parent, the widget is no
    // longer a top-level window, and it fills the whole area.
    EXPECT_EQ(first->parentWidget(), child<QWidget>(&main, "clientArea"));
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(first->isWindow());
    EXPECT_EQ(first->geometry(), child<QWidget>(&main, "clientArea")->rect());
    EXPECT_FALSE(child<vt::Ribbon>(&main, "ribbon")->showTabGroups());
    EXPECT_FALSE(child<vt::PictureBox>(&main, "background")->isVisible());

    child<QToolButton>(&main, "suppliersButton")->click();
    EXPECT_TRUE(first.isNull()); // destroyed without a question
    ASSERT_EQ(made.size(), 2);
    EXPECT_EQ(main.embeddedWindow(), made[1].data());
    EXPECT_EQ(main.embeddedRoleName(), QStringLiteral("Tedarikciler"));

    // The same button twice gives a fresh window.
    child<QToolButton>(&main, "newOrderButton")->click();
    child<QToolButton>(&main, "newOrderButton")->click();
    // Four windows have been built by now: one each for branches and suppliers, and two for the
    // order button, the first of which is already gone.
    ASSERT_EQ(made.size(), 4);
    EXPECT_TRUE(made[2].isNull());
    EXPECT_EQ(main.embeddedWindow(), made[3].data());
}

TEST_F(MainFixture, KapatShowsTheRibbonGroupsAndTheBackgroundAgain)
{
    child<QToolButton>(&main, "productsButton")->click();
    // A plain pointer is enough up to the click on branchesButton, which deletes the window. After
    // that the guarded entry made[0] is asked instead.
    TestWindow* w = made.last();
    w->Kapat();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(child<vt::Ribbon>(&main, "ribbon")->showTabGroups());
    EXPECT_TRUE(child<vt::PictureBox>(&main, "background")->isVisible());
    // The hidden window lives until the next one is embedded.
    EXPECT_EQ(main.embeddedWindow(), w);
    child<QToolButton>(&main, "branchesButton")->click();
    EXPECT_TRUE(made[0].isNull());
}

// After "Kapat" of each window, opened by a real click (and once through the
// tab drop-down), every large button of the current tab is on screen again and
// a real click on it opens its window.
TEST_F(MainFixture, AfterKapatEveryButtonOfTheTabIsOnScreenAndClickable)
{
    struct Case {
        QToolButton* opener;
        int tab;
        // True when the button is reached by clicking its tab while the groups are folded, false
        // when the groups are open.
        bool throughDropDown;
    };
    const QList<Case> cases = {
        {child<QToolButton>(&main, "branchesButton"), vt::TMain::AdministratorTab, false},
        {child<QToolButton>(&main, "suppliersButton"), vt::TMain::AdministratorTab, false},
        {child<QToolButton>(&main, "productsButton"), vt::TMain::AdministratorTab, false},
        {child<QToolButton>(&main, "dispatchButton"), vt::TMain::AdministratorTab, false},
        {child<QToolButton>(&main, "newOrderButton"), vt::TMain::OrdersTab, false},
        {child<QToolButton>(&main, "branchesButton"), vt::TMain::AdministratorTab, true},
        {child<QToolButton>(&main, "newOrderButton"), vt::TMain::OrdersTab, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opener->text().toStdString() + (c.throughDropDown ? " (drop-down)" : ""));
        // Taken before either way of opening, so a drop-down case adds two windows to it and a
        // direct case adds one. This is why the check further down asks for more than before and
        // not for exactly one more.
        const qsizetype before = made.size();
        if (c.throughDropDown) {
            // A window of the other tab first, so the groups are folded and the tab drops them down.
            const bool fromOrders = c.tab == vt::TMain::AdministratorTab;
            // For branchesButton the window opened first is the one of newOrderButton on the
            // orders tab; for newOrderButton it is the one of productsButton on the administrator
            // tab.
            child<vt::Ribbon>(&main, "ribbon")
                ->setCurrentTab(fromOrders ? vt::TMain::OrdersTab : vt::TMain::AdministratorTab);
            // Lets the ribbon finish its layout for the new tab, since the next click goes by the
            // place of the button.
            QApplication::processEvents();
            test::clickWhereShown(fromOrders ? child<QToolButton>(&main, "newOrderButton")
                                             : child<QToolButton>(&main, "productsButton"));
            ASSERT_NE(main.embeddedWindow(), nullptr);
            ASSERT_FALSE(child<vt::Ribbon>(&main, "ribbon")->showTabGroups());
            QTabBar* tabs = child<vt::Ribbon>(&main, "ribbon")->tabBar();
            // The place of a tab in the row is searched for through its tabData, which holds the
            // ribbon's own tab number, so the test does not rely on the two being equal.
            const int index = [&] {
                for (int i = 0; i < tabs->count(); ++i)
                    if (tabs->tabData(i).toInt() == c.tab)
                        return i;
                return -1;
            }();
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
            ASSERT_TRUE(child<vt::Ribbon>(&main, "ribbon")->groupsDroppedDown());
            QTest::mouseClick(c.opener, Qt::LeftButton, {}, c.opener->rect().center());
        } else {
            child<vt::Ribbon>(&main, "ribbon")->setCurrentTab(c.tab);
            QApplication::processEvents();
            // The helper returns the reason why a button cannot be reached, or an empty text.
            // Comparing with QString() puts that reason into the failure message.
            ASSERT_EQ(test::whyNotReachable(c.opener), QString());
            test::clickWhereShown(c.opener);
        }
        ASSERT_GT(made.size(), before);
        TestWindow* w = made.last();
        ASSERT_EQ(main.embeddedWindow(), w);
        w->Kapat();
        // Kapat brings the groups back, and their layout has to be done before the buttons are
        // looked for on the screen.
        QApplication::processEvents();
        // Closing a window must leave the user on the tab it was opened from.
        EXPECT_EQ(child<vt::Ribbon>(&main, "ribbon")->currentTab(), c.tab);
        for (QToolButton* b : child<vt::Ribbon>(&main, "ribbon")->buttons(c.tab))
            EXPECT_EQ(test::whyNotReachable(b), QString()) << b->text().toStdString();
        EXPECT_TRUE(child<vt::PictureBox>(&main, "background")->isVisible());
    }
    // And the buttons work: a real click on the first one opens its window.
    const qsizetype before = made.size();
    child<vt::Ribbon>(&main, "ribbon")->setCurrentTab(vt::TMain::AdministratorTab);
    QApplication::processEvents();
    test::clickWhereShown(child<QToolButton>(&main, "suppliersButton"));
    ASSERT_EQ(made.size(), before + 1);
    EXPECT_EQ(main.embeddedRoleName(), QStringLiteral("Tedarikciler"));
}

// Roles 0 and 1 get the main window with the administrator tab hidden: no click,
// key, wheel turn or drop-down may make it current or show one of its buttons.
TEST_F(MainFixture, HiddenAdministratorTabCannotBeReachedByAnyInput)
{
    Ribbon* r = child<vt::Ribbon>(&main, "ribbon");
    // The test hides the tab directly instead of logging in with a lower role, so nothing but the
    // ribbon's own behaviour is under test.
    r->setTabVisible(vt::TMain::AdministratorTab, false);
    QApplication::processEvents();
    QTabBar* tabs = r->tabBar();
    // Returns the first sign that the tab can be reached, or an empty text. It looks at the
    // current tab, at the captions in the tab row and at the buttons. A button that is invisible
    // but enabled counts as reached too.
    const auto adminReached = [&] {
        if (r->currentTab() == vt::TMain::AdministratorTab)
            return QStringLiteral("administrator tab is current");
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == QStringLiteral("Yönetici Menüsü"))
                return QStringLiteral("administrator tab is in the tab row");
        for (QToolButton* b : r->buttons(vt::TMain::AdministratorTab))
            if (b->isVisible() || b->isEnabled())
                return QString(b->text() + QStringLiteral(" can be seen or used"));
        return QString();
    };
    // Tries each kind of input on the window as it stands and checks after each step or group of
    // steps, so a failure names the input that got through. It runs twice: with the groups open
    // and with a window embedded.
    const auto tryEverything = [&](const char* when) {
        SCOPED_TRACE(when);
        tabs->setFocus();
        for (int k : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Home, Qt::Key_End, Qt::Key_PageUp, Qt::Key_PageDown,
                      Qt::Key_Up, Qt::Key_Down}) {
            QTest::keyClick(tabs, Qt::Key(k));
            EXPECT_EQ(adminReached(), QString()) << "key " << k;
        }
        // These are sent to the main window and not to the tab row, since shortcuts for changing
        // tabs would be handled there.
        for (auto mods : {Qt::KeyboardModifiers(Qt::ControlModifier),
                          Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier)}) {
            QTest::keyClick(&main, Qt::Key_Tab, mods);
            QTest::keyClick(&main, Qt::Key_Backtab, mods);
            QTest::keyClick(&main, Qt::Key_PageUp, mods);
            QTest::keyClick(&main, Qt::Key_PageDown, mods);
            EXPECT_EQ(adminReached(), QString());
        }
        // 120 is one notch of an ordinary mouse wheel in Qt. Three notches in one event check that
        // a larger step does not jump past the tab that is left.
        for (int step : {120, -120, 120 * 3, -120 * 3}) {
            const QPoint at = tabs->rect().center();
            QWheelEvent wheel(at, tabs->mapToGlobal(at), QPoint(), QPoint(0, step), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(tabs, &wheel);
            EXPECT_EQ(adminReached(), QString()) << "wheel " << step;
        }
        // Clicks along the whole row in steps of 8 pixels, so a leftover clickable strip of the
        // hidden tab would be hit as well.
        for (int x = 0; x < tabs->width(); x += 8) {
            QTest::mouseClick(tabs, Qt::LeftButton, {}, QPoint(x, tabs->height() / 2));
            EXPECT_EQ(adminReached(), QString()) << "click at " << x;
            // A click on a tab can change whether the groups are open. Opening them again gives
            // each following click the same start, also in the run with an embedded window.
            r->setShowTabGroups(true);
        }
    };
    tryEverything("groups shown");
    // With the administrator tab hidden, the orders tab has to have become current without any
    // help from the test.
    EXPECT_EQ(r->currentTab(), vt::TMain::OrdersTab);
    EXPECT_EQ(test::whyNotReachable(child<QToolButton>(&main, "newOrderButton")), QString());

    test::clickWhereShown(child<QToolButton>(&main, "newOrderButton"));
    ASSERT_EQ(main.embeddedRoleName(), QStringLiteral("YeniSiparis"));
    tryEverything("window embedded, tab row folded");
    // Kapat shows the ribbon groups again, which must not bring back the groups of the hidden tab.
    made.last()->Kapat();
    QApplication::processEvents();
    EXPECT_EQ(adminReached(), QString());
    EXPECT_EQ(test::whyNotReachable(child<QToolButton>(&main, "newOrderButton")), QString());
}

TEST_F(MainFixture, TabClickDropsItsGroupsOverTheCollapsedWindow)
{
    child<QToolButton>(&main, "branchesButton")->click();
    ASSERT_FALSE(child<vt::Ribbon>(&main, "ribbon")->showTabGroups());
    QTabBar* tabs = child<vt::Ribbon>(&main, "ribbon")->tabBar();
    // Both tabs are visible here, so the tab number serves directly as the place in the row.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(vt::TMain::OrdersTab).center());
    EXPECT_TRUE(child<vt::Ribbon>(&main, "ribbon")->groupsDroppedDown());
    EXPECT_EQ(child<vt::Ribbon>(&main, "ribbon")->currentTab(), vt::TMain::OrdersTab);
    EXPECT_TRUE(child<QToolButton>(&main, "newOrderButton")->isVisible());
    child<QToolButton>(&main, "newOrderButton")->click();
    // Using a button ends the drop-down, and the new window again starts with folded groups.
    EXPECT_FALSE(child<vt::Ribbon>(&main, "ribbon")->groupsDroppedDown());
    EXPECT_EQ(main.embeddedRoleName(), QStringLiteral("YeniSiparis"));
    EXPECT_FALSE(child<vt::Ribbon>(&main, "ribbon")->showTabGroups());
}

TEST_F(MainFixture, OrphanOrdersAreRemovedBeforeTheOrderWindowsOnly)
{
    const int branch = db.addBranch(QStringLiteral("A"));
    const int product = db.addProduct(QStringLiteral("UN"), QStringLiteral("K"));
    const int kept = db.addOrder(branch, QStringLiteral("1"), QStringLiteral("2026-01-01 10:00:00"));
    db.addLine(kept, product, 1, -1);
    db.addOrder(branch, QStringLiteral("2"), QStringLiteral("2026-01-01 10:00:00")); // no lines
    db.addLine(999, product, 1, -1); // no header
    // The number of orders first, the number of lines second.
    const auto counts = [&] {
        return std::pair(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SIPARIS")).toInt(),
                         db.scalar(QStringLiteral("SELECT COUNT(*) FROM SIPHAR")).toInt());
    };
    child<QToolButton>(&main, "branchesButton")->click();
    // The branches window is no order window, so the order without lines and the line of order 999
    // are both still there.
    EXPECT_EQ(counts(), std::pair(2, 2));
    child<QToolButton>(&main, "dispatchButton")->click();
    // Order 2 and the line of order 999 are gone; the order that has a line stays with it.
    EXPECT_EQ(counts(), std::pair(1, 1));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT ID FROM SIPARIS")).toInt(), kept);

    // A new order without lines shows that newOrderButton cleans up as well, not just
    // dispatchButton.
    db.addOrder(branch, QStringLiteral("3"), QStringLiteral("2026-01-01 10:00:00"));
    child<QToolButton>(&main, "newOrderButton")->click();
    EXPECT_EQ(counts(), std::pair(1, 1));
}

// Lines without an order number: they stop the removal of orders without lines
// and go themselves only with the last order, as they always have.
TEST_F(MainFixture, OrphanCleanUpAroundLinesWithoutAnOrderNumber)
{
    const int branch = db.addBranch(QStringLiteral("A"));
    const int product = db.addProduct(QStringLiteral("UN"), QStringLiteral("K"));
    const int kept = db.addOrder(branch, QStringLiteral("1"), QStringLiteral("2026-01-01 10:00:00"));
    db.addLine(kept, product, 1, -1);
    const int empty = db.addOrder(branch, QStringLiteral("2"), QStringLiteral("2026-01-01 10:00:00"));
    db.addLine(999, product, 1, -1);
    db.exec(QStringLiteral("INSERT INTO SIPHAR (SIPARISID,URUNID,MIKTAR,TED_ID,DURUM) VALUES (NULL,%1,1,-1,0)")
                .arg(product));
    // Lists the order numbers found in either table: the order's own ID in SIPARIS, the order a
    // line points to in SIPHAR. COALESCE turns a missing number into 0, so such a line shows up as
    // "0".
    const auto ids = [&](const QString& table) {
        QStringList out;
        db::Query q(
            db.connection(),
            QStringLiteral("SELECT COALESCE(%1,0) FROM %2 ORDER BY ID")
                .arg(table == QStringLiteral("SIPHAR") ? QStringLiteral("SIPARISID") : QStringLiteral("ID"), table));
        q.open();
        for (int r = 0; r < q.recordCount(); ++r)
            out << q.valueAt(r, 0).toString();
        return out;
    };
    // The steps build on each other and must run in this order. The rules follow SQL's NOT IN: a
    // NULL in the list makes the test unknown for every order not found in it, so no order is
    // removed. A NULL compared with existing orders is unknown too, so that line stays. Against an
    // empty list NOT IN is true even for NULL, so with the last order gone the line goes too.
    const struct {
        const char* step;
        QString sql;
        QStringList orders;
        QStringList lines;
    } steps[] = {
        {"null line present",
         QString(),
         {QString::number(kept), QString::number(empty)},
         {QString::number(kept), QStringLiteral("0")}},
        {"null line gone",
         QStringLiteral("DELETE FROM SIPHAR WHERE SIPARISID IS NULL"),
         {QString::number(kept)},
         {QString::number(kept)}},
        {"no order left",
         QStringLiteral(
             "DELETE FROM SIPARIS; INSERT INTO SIPHAR (SIPARISID,URUNID,MIKTAR,TED_ID,DURUM) VALUES (NULL,1,1,-1,0)"),
         {},
         {}},
    };
    for (const auto& step : steps) {
        // The last step holds two statements, run one after the other. The empty text of the first
        // step gives no parts at all, so nothing runs before its click.
        for (const QString& sql : step.sql.split(QStringLiteral("; "), Qt::SkipEmptyParts))
            db.exec(sql);
        child<QToolButton>(&main, "dispatchButton")->click();
        EXPECT_EQ(ids(QStringLiteral("SIPARIS")), step.orders) << step.step;
        EXPECT_EQ(ids(QStringLiteral("SIPHAR")), step.lines) << step.step;
    }
}

// The clean-up reads only the orphans the triggers list, yet removes what the
// two statements over every order and line removed ("NOT IN"), case by case:
// each case's expected rows are what those statements leave, run and rolled
// back on the same data. When nothing is to go, nothing is written.
TEST_F(MainFixture, CleanUpRemovesWhatTheWholeTableStatementsRemoved)
{
    const int branch = db.addBranch(QStringLiteral("A"));
    const int product = db.addProduct(QStringLiteral("UN"), QStringLiteral("K"));
    // Adds an order without lines and returns its ID; the cases differ in the date to cover both
    // old and recent orders.
    const auto order = [&](const char* number, const char* at) {
        return db.addOrder(branch, QString::fromLatin1(number), QString::fromLatin1(at));
    };
    const auto line = [&](int orderId) { return db.addLine(orderId, product, 1, -1); };
    // Adds a line whose order number is NULL, which the line helper cannot do because it takes an
    // int.
    const auto unnumbered = [&] {
        db.exec(QStringLiteral("INSERT INTO SIPHAR (SIPARISID,URUNID,MIKTAR,TED_ID,DURUM) VALUES (NULL,%1,1,-1,0)")
                    .arg(product));
    };
    const auto rows = [&] {
        QStringList out;
        for (const QString& sql : {QStringLiteral("SELECT ID FROM SIPARIS ORDER BY ID"),
                                   QStringLiteral("SELECT ID FROM SIPHAR ORDER BY ID")}) {
            // Uses the same connection as the transaction below, so it also sees deletions that
            // are not committed yet.
            QSqlQuery q(db.connection().database());
            EXPECT_TRUE(q.exec(sql));
            QStringList ids;
            while (q.next())
                ids << q.value(0).toString();
            out << ids.join(QLatin1Char(','));
        }
        return out;
    };
    // What the statements over whole tables leave, without keeping it.
    const auto leftByWholeTables = [&] {
        // Works out the expected result on the real rows: delete inside a transaction, read what
        // is left, roll back. It has to run before the click, while the orphans are still there.
        QSqlDatabase data = db.connection().database();
        EXPECT_TRUE(data.transaction());
        QSqlQuery q(data);
        EXPECT_TRUE(q.exec(QStringLiteral("DELETE FROM SIPARIS WHERE ID NOT IN (SELECT SIPARISID FROM SIPHAR)")));
        EXPECT_TRUE(q.exec(QStringLiteral("DELETE FROM SIPHAR WHERE SIPARISID NOT IN (SELECT ID FROM SIPARIS)")));
        // Releases the query before the rows are read and the transaction is rolled back.
        q.finish();
        const QStringList left = rows();
        EXPECT_TRUE(data.rollback());
        return left;
    };
    const struct {
        const char* name;
        std::function<void()> fill;
    } cases[] = {
        {"empty tables", [] {}},
        {"every order has lines",
         [&] {
             line(order("1", "2016-03-01 10:00:00"));
             line(order("2", "2026-01-02 09:00:00"));
         }},
        {"orders of other days without lines, lines of orders gone",
         [&] {
             // Orders 1 and 4 have lines and stay. Orders 2 and 3 go, as do the three lines
             // pointing to 987654 and -3, which leaves two orders and two lines.
             line(order("1", "2026-01-02 09:00:00"));
             order("2", "2016-03-01 10:00:00");
             order("3", "2021-07-15 23:59:59");
             line(order("4", "2019-05-05 08:00:00"));
             line(987654);
             line(987654);
             line(-3);
         }},
        {"the last line of an old order deleted",
         [&] {
             // The order had a line at first and becomes an orphan only through the deletion, so
             // the trigger on deleted lines must list it.
             const int old = order("1", "2017-02-02 10:00:00");
             const int l = line(old);
             line(order("2", "2026-01-02 09:00:00"));
             db.exec(QStringLiteral("DELETE FROM SIPHAR WHERE ID=%1").arg(l));
         }},
        {"an old order deleted, its lines left",
         [&] {
             // The reverse of the case before: deleting the order leaves two lines behind, and
             // both must go.
             const int old = order("1", "2017-02-02 10:00:00");
             line(old);
             line(old);
             line(order("2", "2026-01-02 09:00:00"));
             db.exec(QStringLiteral("DELETE FROM SIPARIS WHERE ID=%1").arg(old));
         }},
        {"a line moved to another order",
         [&] {
             // The update touches two orders at once: the first loses its only line and goes, the
             // second then has two lines and stays.
             const int from = order("1", "2018-01-01 10:00:00");
             const int to = order("2", "2018-01-02 10:00:00");
             const int l = line(from);
             line(to);
             db.exec(QStringLiteral("UPDATE SIPHAR SET SIPARISID=%1 WHERE ID=%2").arg(to).arg(l));
         }},
        {"a line without an order number keeps every order",
         [&] {
             // Order 2 has no lines but stays because of the line without a number. The line
             // pointing to 555555 is removed all the same, since that side compares with a list of
             // real order IDs.
             line(order("1", "2026-01-02 09:00:00"));
             order("2", "2016-03-01 10:00:00");
             line(555555);
             unnumbered();
         }},
        {"lines without an order number and no order",
         [&] {
             // With no order at all the list is empty, so all three lines go, including the two
             // without a number.
             unnumbered();
             unnumbered();
             line(444444);
         }},
        {"orders only, none with lines",
         [&] {
             // No lines means an empty list, which lets every order go.
             order("1", "2016-03-01 10:00:00");
             order("2", "2026-01-02 09:00:00");
         }},
        {"lines only",
         [&] {
             line(1);
             line(2);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from empty tables. The IDs may go on counting, which does no harm
        // because the cases use the returned IDs and the expected rows are read from the same
        // data.
        db.exec(QStringLiteral("DELETE FROM SIPHAR"));
        db.exec(QStringLiteral("DELETE FROM SIPARIS"));
        c.fill();
        const QStringList before = rows();
        const QStringList expected = leftByWholeTables();
        // Makes sure the rollback really restored the rows; otherwise the click would find the
        // work already done.
        ASSERT_EQ(rows(), before);
        // Created only now, so the deletions made while filling the tables and working out the
        // expected rows are not counted.
        test::StatementCount sent;
        child<QToolButton>(&main, "dispatchButton")->click();
        EXPECT_EQ(rows(), expected);
        // This holds for the first two cases, the empty tables and the orders that all have lines.
        if (expected == before) {
            EXPECT_EQ(sent.startingWith(QStringLiteral("DELETE")), 0) << "wrote with nothing to remove";
        }
        // A second click finds nothing more and writes nothing.
        sent.clear();
        // Uses the other order button, so both are seen to leave cleaned tables alone.
        child<QToolButton>(&main, "newOrderButton")->click();
        EXPECT_EQ(rows(), expected);
        EXPECT_EQ(sent.startingWith(QStringLiteral("DELETE")), 0);
    }
}

// A database of an older version has neither the orphan list nor its triggers:
// the first clean-up adds them and lists the orphans it already had.
TEST_F(MainFixture, CleanUpOnADatabaseOfAnOlderVersion)
{
    const int branch = db.addBranch(QStringLiteral("A"));
    const int product = db.addProduct(QStringLiteral("UN"), QStringLiteral("K"));
    // PostgreSQL needs the table in DROP TRIGGER, SQLite takes the name of the trigger alone.
    const QStringList drops = db.onPostgreSql()
        ? QStringList{QStringLiteral("DROP TRIGGER TR_SIPARIS_YETIM_EKLE ON SIPARIS"),
                      QStringLiteral("DROP TRIGGER TR_SIPARIS_YETIM_SIL ON SIPARIS"),
                      QStringLiteral("DROP TRIGGER TR_SIPARIS_YETIM_DEGIS ON SIPARIS"),
                      QStringLiteral("DROP TRIGGER TR_SIPHAR_YETIM_EKLE ON SIPHAR"),
                      QStringLiteral("DROP TRIGGER TR_SIPHAR_YETIM_SIL ON SIPHAR"),
                      QStringLiteral("DROP TRIGGER TR_SIPHAR_YETIM_DEGIS ON SIPHAR")}
        : QStringList{QStringLiteral("DROP TRIGGER TR_SIPARIS_YETIM_EKLE"),
                      QStringLiteral("DROP TRIGGER TR_SIPARIS_YETIM_SIL"),
                      QStringLiteral("DROP TRIGGER TR_SIPARIS_YETIM_DEGIS"),
                      QStringLiteral("DROP TRIGGER TR_SIPHAR_YETIM_EKLE"),
                      QStringLiteral("DROP TRIGGER TR_SIPHAR_YETIM_SIL"),
                      QStringLiteral("DROP TRIGGER TR_SIPHAR_YETIM_DEGIS")};
    for (const QString& sql : drops)
        db.exec(sql);
    // The list goes after the triggers, so that no trigger is left to work with a table that is
    // gone.
    db.exec(QStringLiteral("DROP TABLE YETIMADAY"));
    db.exec(QStringLiteral("DROP INDEX IX_SIPARIS_SUBEID_TARIH"));
    // These rows are written while no trigger exists, so nothing has listed them: the clean-up
    // must find the order without lines and the line of 999 by itself.
    const int kept = db.addOrder(branch, QStringLiteral("1"), QStringLiteral("2016-01-01 10:00:00"));
    db.addLine(kept, product, 1, -1);
    db.addOrder(branch, QStringLiteral("2"), QStringLiteral("2016-01-01 10:00:00"));
    db.addLine(999, product, 1, -1);
    child<QToolButton>(&main, "dispatchButton")->click();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SIPARIS")).toInt(), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SIPHAR")).toInt(), 1);
    // From now on the triggers keep the list.
    const int emptied = db.addOrder(branch, QStringLiteral("3"), QStringLiteral("2016-01-02 10:00:00"));
    child<QToolButton>(&main, "newOrderButton")->click();
    // The query finds no row, which the helper reports as a null value.
    EXPECT_TRUE(db.scalar(QStringLiteral("SELECT ID FROM SIPARIS WHERE ID=%1").arg(emptied)).isNull());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SIPARIS")).toInt(), 1);
}

TEST_F(MainFixture, CleanUpErrorShowsTheBoxAndOpensNothing)
{
    // Opens a window first, to see what becomes of it when the next one cannot be opened.
    child<QToolButton>(&main, "branchesButton")->click();
    QPointer<TestWindow> previous = made.last();
    db.exec(QStringLiteral("DROP TABLE SIPHAR"));
    // The Turkish cause first, the database's own words under it.
    const QString technical = test::testsOnPostgreSql()
        ? QStringLiteral("ERROR:  relation \"siphar\" does not exist\n"
                         "LINE 1: ...SID)) AS BASLIK, (CASE WHEN EXISTS (SELECT 1 FROM SIPHAR WHE...\n"
                         "                                                             ^\n"
                         "(42P01) (QPSQL: Sorgu oluşturulamıyor)")
        : QStringLiteral("no such table: SIPHAR (İfade yürütülemiyor)");
    test::ScriptedPrompts prompts;
    prompts.expectMessage(QStringLiteral("Veritabanında programın kullandığı bir tablo yok; veritabanı bu sürüme göre "
                                         "kurulmamış olabilir. Sistem yöneticinize haber verin.\n\nTeknik ayrıntı: ")
                              + technical,
                          QStringLiteral("Velmora Tedarik"), PromptIcon::Error, PromptButton::Ok);
    child<QToolButton>(&main, "newOrderButton")->click();
    // The old window is gone although no new one came. The list still counts one window, so the
    // error struck before the factory was called.
    EXPECT_TRUE(previous.isNull());
    EXPECT_EQ(made.size(), 1);
    EXPECT_EQ(main.embeddedWindow(), nullptr);
}

TEST_F(MainFixture, ErrorWhileCreatingLeavesTheWindowEmbedded)
{
    // Takes the place of the fixture's factory for this kind and switches on the failure before
    // FormCreate is called.
    main.setWindowFactory(TMain::WindowKind::UrunListe, [this](TMain&) {
        auto* w = new TestWindow(QStringLiteral("x"));
        w->failOnCreate = true;
        made << w;
        return w;
    });
    test::ScriptedPrompts prompts;
    prompts.expectMessage(QStringLiteral("ilk sorgu başarısız"), QStringLiteral("Velmora Tedarik"), PromptIcon::Error,
                          PromptButton::Ok);
    child<QToolButton>(&main, "productsButton")->click();
    ASSERT_EQ(made.size(), 1);
    // Unlike an error in the clean-up, this one comes when the window already exists, so it stays
    // embedded and visible after the message.
    EXPECT_EQ(main.embeddedWindow(), made[0].data());
    EXPECT_TRUE(made[0]->isVisible());
}

TEST_F(MainFixture, AnalysisReportButtonsOpenTheirWindows)
{
    for (auto kind :
         {TMain::WindowKind::UrunAnaliz, TMain::WindowKind::SubeAnaliz, TMain::WindowKind::TedarikciAnaliz}) {
        main.setWindowFactory(kind, [this, kind](TMain&) {
            auto* w = new TestWindow(TMain::roleName(kind));
            made << w;
            return w;
        });
    }
    // The names must be those that roleName() gives for the three kinds, since the main window
    // reports the embedded window by that name.
    const QList<QPair<QToolButton*, QString>> buttons{
        {child<QToolButton>(&main, "productReportButton"), QStringLiteral("UrunAnaliz")},
        {child<QToolButton>(&main, "branchReportButton"), QStringLiteral("SubeAnaliz")},
        {child<QToolButton>(&main, "supplierReportButton"), QStringLiteral("TedarikciAnaliz")}};
    for (const auto& [button, role] : buttons) {
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(main.embeddedRoleName(), role);
        // Guards the calls of last() below, which need a list that is not empty.
        ASSERT_FALSE(made.isEmpty());
        EXPECT_TRUE(made.last()->isVisible());
        EXPECT_FALSE(child<vt::Ribbon>(&main, "ribbon")->showTabGroups());
        made.last()->Kapat();
        EXPECT_TRUE(child<vt::Ribbon>(&main, "ribbon")->showTabGroups());
        // The button has to be back on screen, as the next pass sends its mouse click to the
        // button beside it.
        EXPECT_TRUE(button->isVisible());
    }
}

// The report windows come from their own library, beside the program or in its
// private library folder. This test program has none beside it: a report button
// then says why in the error box and leaves the main window as it was.
TEST_F(MainFixture, ReportButtonWithoutTheReportLibraryTellsWhy)
{
    // Registers the program's own factories on the fixture's main window, which so far has none
    // for the report kinds.
    RegisterWindows(main);
    for (const char* name : {"productReportButton", "branchReportButton", "supplierReportButton"}) {
        // Created anew in each pass, so the message is expected once per button.
        test::ScriptedPrompts prompts;
        prompts.expectMessage(QStringLiteral("Rapor pencereleri açılamıyor: velmora-tedarik-reports.so bulunamadı."),
                              QStringLiteral("Velmora Tedarik"), PromptIcon::Error, PromptButton::Ok);
        QToolButton* button = child<QToolButton>(&main, name);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(main.embeddedWindow(), nullptr) << name;
        EXPECT_TRUE(child<vt::Ribbon>(&main, "ribbon")->showTabGroups()) << name;
        // The button stays usable after the error, so the user can simply try again.
        EXPECT_TRUE(button->isVisible() && button->isEnabled()) << name;
    }
}

// The main window opens maximised over the whole available screen, also where no
// window manager maximises it (it used to keep a few pixels), and comes back
// where the user left it; the place is kept beside the local settings file,
// which stays untouched.
TEST(MainWindowGeometry, FirstStartCoversTheScreenAndTheLeftPlaceComesBack)
{
    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("site.ini"));
    // Only the file name changes: site.ini gives site-window.ini in the same directory.
    const QString state = TMain::stateFileFor(settings);
    EXPECT_EQ(state, dir.filePath(QStringLiteral("site-window.ini")));
    const QRect left(40, 50, 700, 500);
    {
        // The first main window is destroyed at the end of this block, so the second one can know
        // the place from the file alone.
        TMain main;
        main.setStateFile(state);
        main.ShowMainWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
        const QRect area = main.screen()->availableGeometry();
        EXPECT_TRUE(main.isMaximized());
        EXPECT_EQ(main.frameGeometry().size(), area.size());
        // What a desktop without a window manager shows: the normal geometry.
        EXPECT_GE(main.normalGeometry().width(), area.width() * 9 / 10);
        EXPECT_GE(main.normalGeometry().height(), area.height() * 9 / 10);
        // Leaves the maximised state before setting the place, so that what is saved on closing is
        // an ordinary window at 40, 50 with 700 by 500 pixels.
        main.showNormal();
        main.setGeometry(left);
        main.close();
    }
    EXPECT_TRUE(QFileInfo::exists(state));
    // The settings file was not there at the start and must not have been created along the way.
    EXPECT_FALSE(QFileInfo::exists(settings));
    {
        TMain main;
        main.setStateFile(state);
        main.ShowMainWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
        // With a saved place the start no longer maximises: the window comes back in the normal
        // state, exactly where it was left.
        EXPECT_FALSE(main.isMaximized());
        EXPECT_EQ(main.geometry(), left);
    }
}
