/*
 * Checks who may edit, repeat or look into an order, first on the bare decision functions and then
 * through the order picker window. The fixture fills a temporary database with orders of three
 * branches, and open() shows a picker for a given login. A test clicks a row, presses a button and
 * then looks at the dialog's result, at repeatChosen() and at the prompts. An expected message or
 * dialog has to be scripted before the press that brings it up, because it appears during that
 * press. The login carries the rights as they were at login, while the list follows the branch's
 * row in the database, and some tests set the two apart on purpose.
 */
#include "orders/FSipDetay.h"
#include "orders/FSipSec.h"
#include "orders/OrderRights.h"

#include "Children.h"
#include "ScriptedPrompts.h"
#include "TempDatabase.h"
#include "db/Query.h"
#include "ui/DataGrid.h"

#include <QFrame>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using vt::CurrentLogin;
using vt::PromptButton;
using vt::PromptIcon;
using vt::orders::TSipDetay;
using vt::orders::TSipSec;
using vt::test::child;
using vt::test::ScriptedPrompts;
using vt::test::TempDatabase;

namespace {

QString q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Refusals of the choose, repeat and details buttons, in this order. Their titles differ too:
// "Yetki Yok", "Hata" and "İzin yok".
const QString editRefused = QString::fromUtf8("Başka şubenin siparişini düzenleme yetkiniz bulunmamaktadır.");
const QString repeatRefused = QString::fromUtf8("Başka şubenin siparişini tekrarlama izniniz yok.");
const QString detailsRefused = QString::fromUtf8("Başka şubenin siparişini görme yetkiniz bulunmamaktadır");

// The rights come from the arguments and not from the branch's row, so a test can give a login
// that disagrees with the database. Role 0 is the standard user, 1 the branch manager and 2 the
// administrator.
CurrentLogin login(int branch, int role, bool see, bool repeat)
{
    CurrentLogin l;
    l.UserName = QStringLiteral("AHMET");
    l.BranchId = branch;
    l.Role = vt::codes::Role(role);
    l.CanSeeOtherBranches = see;
    l.CanRepeatOtherBranches = repeat;
    return l;
}

// Order numbers shown, top to bottom.
QStringList shownNumbers(const TSipSec& picker)
{
    QStringList out;
    for (int r = 0; r < child<vt::DataGrid>(picker, "ordersGrid")->visibleRowCount(); ++r)
        out << child<vt::DataGrid>(picker, "ordersGrid")->cellText(r, QStringLiteral("SIPARISNO"));
    return out;
}

// Makes the order with this number the chosen one, by clicking its row.
void choose(TSipSec& picker, const QString& number)
{
    for (int r = 0; r < child<vt::DataGrid>(picker, "ordersGrid")->visibleRowCount(); ++r) {
        if (child<vt::DataGrid>(picker, "ordersGrid")->cellText(r, QStringLiteral("SIPARISNO")) == number) {
            QTableView* view = child<vt::DataGrid>(picker, "ordersGrid")->view();
            // logicalIndexAt(5) gives the column lying 5 pixels from the header's left edge. That
            // column is on screen whatever the column order, whereas a hidden column would give an
            // empty rectangle and the click would miss the row.
            const QRect cell = view->visualRect(view->model()->index(r, view->horizontalHeader()->logicalIndexAt(5)));
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
            // Confirms that the query's current record followed the click. ASSERT leaves this
            // helper but not the calling test, which goes on with its next line after a failure
            // here.
            ASSERT_EQ(child<vt::db::Query>(picker, "SipQ")->text(QStringLiteral("SIPARISNO")), number);
            return;
        }
    }
    FAIL() << "order not listed: " << number.toStdString();
}

// Branch A may see nothing else, B may see others but not repeat them, C may do both.
class OrderPicker : public ::testing::Test {
protected:
    // The dates deliberately disagree with the order of insertion: newest first gives a2, b1, c1,
    // a1. Lines exist for a1 and b1, so the details of a2 and c1 are empty.
    void SetUp() override
    {
        a = db.addBranch(q("ANKARA"));
        b = db.addBranch(q("BURSA"), true, false);
        c = db.addBranch(q("ÇORUM"), true, true);
        sup = db.addSupplier(q("Meyveci Ömer"));
        elma = db.addProduct(q("ELMA"), q("MANAV"), sup, q("KG"));
        a1 = db.addOrder(a, q("ANKARA-AHMET-1"), q("2026-12-10 09:00:00"));
        b1 = db.addOrder(b, q("BURSA-AYŞE-1"), q("2026-12-12 10:30:00"));
        a2 = db.addOrder(a, q("ANKARA-AHMET-2"), q("2026-12-14 08:15:00"));
        c1 = db.addOrder(c, q("ÇORUM-İLKER-1"), q("2026-12-11 16:00:00"));
        db.addLine(a1, elma, 2.5, sup);
        db.addLine(b1, elma, 3, sup, true);
    }

    // FormCreate runs before show, as the tests expect a filled list straight away. The picker
    // belongs to the caller and is gone when the test body ends, before the fixture's database is
    // destroyed.
    std::unique_ptr<TSipSec> open(const CurrentLogin& l)
    {
        auto picker = std::make_unique<TSipSec>(db.connection(), l);
        picker->FormCreate();
        picker->show();
        return picker;
    }

    TempDatabase db;
    // Row IDs filled by SetUp: branches, supplier, product, then the orders named after their
    // branch.
    int a = 0, b = 0, c = 0, sup = 0, elma = 0, a1 = 0, a2 = 0, b1 = 0, c1 = 0;
};

TEST(OrderRights, DecisionsByRoleAndBranch)
{
    // One combination of role and rights against the branch of an order, followed by the three
    // expected answers.
    struct Row {
        int role;
        bool see, repeat;
        int orderBranch;
        bool edit, repeatOk, details;
    };
    // The user's branch is 1.
    const Row rows[] = {
        {0, false, false, 1, true, true, true},
        {0, false, false, 2, false, false, false},
        {0, true, false, 2, false, false, true},
        {1, true, true, 2, false, true, true},
        {1, false, true, 2, false, true, false},
        {2, true, true, 2, true, true, true},
        // An empty list gives the order branch 0.
        {1, false, false, 0, false, false, false},
    };
    // An order of the own branch passes all three checks without any right. For another branch,
    // editing takes role 2, repeating follows the repeat flag and details follow the see flag. For
    // example, role 1 with see off and repeat on may repeat an order of branch 2 but neither edit
    // it nor look into it.
    for (const Row& r : rows) {
        const CurrentLogin l = login(1, r.role, r.see, r.repeat);
        // Names the failing row, since the expectations below are shared by the whole table.
        SCOPED_TRACE(testing::Message() << "role " << r.role << " see " << r.see << " repeat " << r.repeat << " branch "
                                        << r.orderBranch);
        EXPECT_EQ(vt::orders::CanEditOrder(l, r.orderBranch), r.edit);
        EXPECT_EQ(vt::orders::CanRepeatOrder(l, r.orderBranch), r.repeatOk);
        EXPECT_EQ(vt::orders::CanSeeOrderDetails(l, r.orderBranch), r.details);
    }
}

TEST_F(OrderPicker, LooksAndColumns)
{
    ScriptedPrompts prompts;
    auto picker = open(login(a, 0, false, false));
    EXPECT_EQ(picker->windowTitle(), q("Sipariş Seçimi"));
    EXPECT_EQ(picker->size(), QSize(807, 526));
    EXPECT_FALSE(picker->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(child<QWidget>(picker, "buttonBar")->height(), 41);
    EXPECT_EQ(child<QPushButton>(picker, "detailsButton")->text(), q("Detaylar"));
    EXPECT_EQ(child<QPushButton>(picker, "repeatButton")->text(), q("Tekrarla"));
    EXPECT_EQ(child<QPushButton>(picker, "chooseButton")->text(), q("Seç"));
    EXPECT_EQ(child<QPushButton>(picker, "cancelButton")->text(), q("Vazgeç"));
    EXPECT_EQ(child<QPushButton>(picker, "chooseButton")->size(), QSize(100, 35));
    EXPECT_LT(child<QPushButton>(picker, "repeatButton")->x(), child<QPushButton>(picker, "chooseButton")->x());

    QStringList captions;
    QHeaderView* header = child<vt::DataGrid>(picker, "ordersGrid")->view()->horizontalHeader();
    // Read by visual position, so the expected captions also fix the order of the columns on
    // screen.
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        if (!header->isSectionHidden(logical))
            captions << child<vt::DataGrid>(picker, "ordersGrid")
                            ->view()
                            ->model()
                            ->headerData(logical, Qt::Horizontal)
                            .toString();
    }
    EXPECT_EQ(captions,
              (QStringList{q("Şube"), q("Tarih"), q("Sipariş No"), q("Notlar"), q("Tekrar Sayısı"),
                           q("Tamamı Bildirildi"), q("Son İşlem Yapan")}));
    // Row 0 is the newest order, a2 of 14 December 08:15; the grid shows its date without the
    // time.
    EXPECT_EQ(child<vt::DataGrid>(picker, "ordersGrid")->cellText(0, QStringLiteral("TARIH")), q("14.12.2026"));
    EXPECT_EQ(child<vt::DataGrid>(picker, "ordersGrid")->cellText(0, QStringLiteral("SUBE")), q("ANKARA"));
    EXPECT_EQ(child<vt::DataGrid>(picker, "ordersGrid")->cellText(0, QStringLiteral("ISLENDI")), q("0"));
    // Counts the listed orders: this login sees the two of ANKARA and not the other two.
    EXPECT_EQ(child<vt::DataGrid>(picker, "ordersGrid")->footerText(QStringLiteral("SUBE")), QStringLiteral("2"));
}

TEST_F(OrderPicker, ListFollowsRoleAndTheBranchsCurrentRight)
{
    ScriptedPrompts prompts;
    // The picker is a temporary that lives until the end of the statement, so the windows of this
    // test do not overlap.
    EXPECT_EQ(shownNumbers(*open(login(a, 0, false, false))), (QStringList{q("ANKARA-AHMET-2"), q("ANKARA-AHMET-1")}));
    // Newest first: 14, 12, 11 and 10 December.
    const QStringList all{q("ANKARA-AHMET-2"), q("BURSA-AYŞE-1"), q("ÇORUM-İLKER-1"), q("ANKARA-AHMET-1")};
    EXPECT_EQ(shownNumbers(*open(login(b, 1, true, false))), all);
    // ANKARA has no right to see other branches in its row at this point, so it is the
    // administrator's role that opens the full list.
    EXPECT_EQ(shownNumbers(*open(login(a, 2, true, true))), all);

    // The list reads the branch's right now, not as it was at login.
    db.exec(QStringLiteral("UPDATE SUBELER SET BASKAGOR=1 WHERE ID=%1").arg(a));
    // The login still says it may not see others, yet all four orders are listed, because BASKAGOR
    // is now 1.
    EXPECT_EQ(shownNumbers(*open(login(a, 0, false, false))), all);
    db.exec(QStringLiteral("UPDATE SUBELER SET BASKAGOR=0 WHERE ID=%1").arg(b));
    // The reverse: the login claims the right, the branch's row has lost it, and the list shrinks
    // to the own order.
    EXPECT_EQ(shownNumbers(*open(login(b, 1, true, false))), QStringList{q("BURSA-AYŞE-1")});
}

TEST_F(OrderPicker, SeeingOtherBranchesDoesNotAllowEditingThem)
{
    ScriptedPrompts prompts;
    auto picker = open(login(b, 0, true, false));
    choose(*picker, q("ANKARA-AHMET-1"));
    // Scripted before the click, as the message box comes up while the click is being handled.
    prompts.expectMessage(editRefused, q("Yetki Yok"), PromptIcon::Error, PromptButton::Ok);
    QTest::mouseClick(child<QPushButton>(picker, "chooseButton"), Qt::LeftButton);
    EXPECT_TRUE(prompts.done());
    EXPECT_TRUE(picker->isVisible());
    // A dialog's result is Rejected before it is closed as well, so it is the visibility check
    // above that shows the picker stayed open.
    EXPECT_EQ(picker->result(), QDialog::Rejected);

    choose(*picker, q("BURSA-AYŞE-1"));
    QTest::mouseClick(child<QPushButton>(picker, "chooseButton"), Qt::LeftButton);
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(picker->result(), QDialog::Accepted);
    EXPECT_FALSE(picker->repeatChosen());
    // After closing, SipQ still stands on the chosen row, so the order's ID can be read from it.
    EXPECT_EQ(child<vt::db::Query>(picker, "SipQ")->integer(QStringLiteral("ID")), b1);
}

TEST_F(OrderPicker, AdministratorEditsAnyBranchsOrder)
{
    ScriptedPrompts prompts;
    auto picker = open(login(a, 2, true, true));
    // An order of ÇORUM chosen by a login of ANKARA; the role alone decides, and no message is
    // scripted.
    choose(*picker, q("ÇORUM-İLKER-1"));
    QTest::mouseClick(child<QPushButton>(picker, "chooseButton"), Qt::LeftButton);
    EXPECT_EQ(picker->result(), QDialog::Accepted);
    EXPECT_FALSE(picker->repeatChosen());
}

TEST_F(OrderPicker, RepeatNeedsTheRightForOtherBranches)
{
    {
        ScriptedPrompts prompts;
        // This login may see other branches but not repeat their orders, so the row can be chosen
        // and the refusal comes at the button.
        auto picker = open(login(b, 1, true, false));
        choose(*picker, q("ÇORUM-İLKER-1"));
        prompts.expectMessage(repeatRefused, q("Hata"), PromptIcon::Error, PromptButton::Ok);
        QTest::mouseClick(child<QPushButton>(picker, "repeatButton"), Qt::LeftButton);
        EXPECT_TRUE(picker->isVisible());
        EXPECT_FALSE(picker->repeatChosen());

        // The own branch's order repeats without the right.
        choose(*picker, q("BURSA-AYŞE-1"));
        QTest::mouseClick(child<QPushButton>(picker, "repeatButton"), Qt::LeftButton);
        EXPECT_EQ(picker->result(), QDialog::Accepted);
        EXPECT_TRUE(picker->repeatChosen());
    }
    {
        // The second scope starts with its own prompts and picker, after those of the first are
        // gone.
        ScriptedPrompts prompts;
        auto picker = open(login(c, 1, true, true));
        choose(*picker, q("ANKARA-AHMET-1"));
        QTest::mouseClick(child<QPushButton>(picker, "repeatButton"), Qt::LeftButton);
        EXPECT_EQ(picker->result(), QDialog::Accepted);
        // Accepted is the result of both choosing and repeating; repeatChosen() is what tells them
        // apart.
        EXPECT_TRUE(picker->repeatChosen());
    }
}

TEST_F(OrderPicker, DetailsShowTheChosenOrdersLinesAndThePickerStaysOpen)
{
    ScriptedPrompts prompts;
    auto picker = open(login(b, 0, true, false));
    choose(*picker, q("ANKARA-AHMET-1"));
    bool shown = false;
    // The callback runs while the details window is open, within the mouse click below. Capturing
    // the local flag by reference is therefore valid, and the flag proves that the window did
    // appear.
    prompts.expectDialog<TSipDetay>([&](TSipDetay& d) {
        shown = true;
        EXPECT_EQ(d.windowTitle(), q("Sipariş Detayları"));
        // ASSERT leaves the lambda here, so the cell checks below are skipped if the row is
        // missing.
        ASSERT_EQ(child<vt::DataGrid>(d, "linesGrid")->visibleRowCount(), 1);
        EXPECT_EQ(child<vt::DataGrid>(d, "linesGrid")->cellText(0, QStringLiteral("URUNADI")), q("ELMA"));
        EXPECT_EQ(child<vt::DataGrid>(d, "linesGrid")->cellText(0, QStringLiteral("MIKTAR")), q("2,5"));
        EXPECT_EQ(child<vt::DataGrid>(d, "linesGrid")->cellText(0, QStringLiteral("UNVAN")), q("Meyveci Ömer"));
    });
    QTest::mouseClick(child<QPushButton>(picker, "detailsButton"), Qt::LeftButton);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(prompts.done());
    EXPECT_TRUE(picker->isVisible());
}

TEST_F(OrderPicker, DetailsOfAnotherBranchNeedTheRightToSee)
{
    ScriptedPrompts prompts;
    // The branch got the see right after this login: the list shows every order, details stay refused.
    auto picker = open(login(a, 1, false, true));
    // The login copied into the picker keeps see = false; the database row alone changes.
    db.exec(QStringLiteral("UPDATE SUBELER SET BASKAGOR=1 WHERE ID=%1").arg(a));
    // Runs a second time to read the list again. The first reading was made before the update and
    // holds ANKARA's orders, so BURSA's could not be chosen from it.
    picker->FormCreate();
    choose(*picker, q("BURSA-AYŞE-1"));
    prompts.expectMessage(detailsRefused, q("İzin yok"), PromptIcon::Error, PromptButton::Ok);
    QTest::mouseClick(child<QPushButton>(picker, "detailsButton"), Qt::LeftButton);
    EXPECT_TRUE(prompts.done());
    EXPECT_TRUE(picker->isVisible());

    choose(*picker, q("ANKARA-AHMET-2"));
    // An order of the own branch opens without the see right. It has no lines, so the details come
    // up with an empty grid instead of being refused.
    prompts.expectDialog<TSipDetay>(
        [](TSipDetay& d) { EXPECT_EQ(child<vt::DataGrid>(d, "linesGrid")->visibleRowCount(), 0); });
    QTest::mouseClick(child<QPushButton>(picker, "detailsButton"), Qt::LeftButton);
    EXPECT_TRUE(prompts.done());
}

TEST_F(OrderPicker, CancelAndEmptyList)
{
    ScriptedPrompts prompts;
    auto picker = open(login(a, 0, false, false));
    QTest::mouseClick(child<QPushButton>(picker, "cancelButton"), Qt::LeftButton);
    EXPECT_EQ(picker->result(), QDialog::Rejected);
    EXPECT_FALSE(picker->isVisible());

    // A branch without orders: nothing to choose, nothing refused, the picker stays.
    const int empty = db.addBranch(q("EDİRNE"));
    // The repeat right is on here, so it cannot be a missing right that keeps the repeat button
    // from closing the picker.
    auto none = open(login(empty, 0, false, true));
    EXPECT_EQ(child<vt::DataGrid>(none, "ordersGrid")->visibleRowCount(), 0);
    // No prompt is scripted for the three presses. An empty list gives the order branch 0, for
    // which the rights functions say no, so the picker has to notice that there is no order before
    // it shows a refusal.
    QTest::mouseClick(child<QPushButton>(none, "chooseButton"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(none, "repeatButton"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(none, "detailsButton"), Qt::LeftButton);
    EXPECT_TRUE(none->isVisible());
    EXPECT_FALSE(none->repeatChosen());
    EXPECT_TRUE(prompts.done());
}

TEST_F(OrderPicker, NotesOpenInAReadOnlyPopup)
{
    ScriptedPrompts prompts;
    // The form of arg with two strings replaces both places in one pass, so a percent sign in the
    // note would not be taken for a placeholder. The note holds a real line break.
    db.exec(QStringLiteral("UPDATE SIPARIS SET NOTLAR='%1' WHERE ID=%2")
                .arg(q("SABAH GELSİN\nKAPIDAN"), QString::number(a2)));
    auto picker = open(login(a, 0, false, false));
    // The grid cell shows the line break as a space, to keep the note on one line.
    EXPECT_EQ(child<vt::DataGrid>(picker, "ordersGrid")->cellText(0, QStringLiteral("NOTLAR")),
              q("SABAH GELSİN KAPIDAN"));
    QTableView* view = child<vt::DataGrid>(picker, "ordersGrid")->view();
    // The query's field index is used as the model's column, which holds because the grid's model
    // keeps a column for each field, shown or hidden.
    const QRect cell = view->visualRect(
        view->model()->index(0, child<vt::db::Query>(picker, "SipQ")->fieldIndex(QStringLiteral("NOTLAR"))));
    // The single click makes the cell current before the double click on the same spot asks for
    // the popup.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    // Looked up by object name below the picker, so the popup has to be one of its children.
    auto* notes = picker->findChild<QFrame*>(QStringLiteral("NotesPopup"));
    ASSERT_NE(notes, nullptr);
    auto* text = notes->findChild<QPlainTextEdit*>();
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isReadOnly());
    // The popup gives the stored text with its line break, unlike the cell.
    EXPECT_EQ(text->toPlainText(), q("SABAH GELSİN\nKAPIDAN"));
    EXPECT_TRUE(picker->isVisible());
    EXPECT_TRUE(prompts.done());
}

} // namespace
