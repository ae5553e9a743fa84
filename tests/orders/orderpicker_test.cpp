#include "orders/FSipDetay.h"
#include "orders/FSipSec.h"
#include "orders/OrderRights.h"

#include "Children.h"
#include "ScriptedPrompts.h"
#include "StatementCount.h"
#include "TempDatabase.h"
#include "db/Query.h"
#include "db/RowSetModel.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

using vt::CurrentLogin;
using vt::orders::TSipSec;
using vt::test::child;
using vt::test::ScriptedPrompts;
using vt::test::TempDatabase;

namespace {

constexpr int orderCount = 5000;

QString number(int i)
{
    return QStringLiteral("MERKEZ-%1").arg(i, 5, 10, QLatin1Char('0'));
}

// One branch with many orders, one a minute; the newest is the last number.
class LongOrderList : public ::testing::Test {
protected:
    void SetUp() override
    {
        branch = db.addBranch(QStringLiteral("MERKEZ"));
        const QDateTime start(QDate(2022, 1, 1), QTime(8, 0));
        ASSERT_TRUE(db.connection().database().transaction());
        for (int i = 1; i <= orderCount; ++i)
            db.addOrder(branch, number(i), start.addSecs(60 * i).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        ASSERT_TRUE(db.connection().database().commit());
    }

    std::unique_ptr<TSipSec> open()
    {
        CurrentLogin login;
        login.UserName = QStringLiteral("AHMET");
        login.BranchId = branch;
        login.Role = vt::codes::RoleStandard;
        auto picker = std::make_unique<TSipSec>(db.connection(), login);
        picker->FormCreate();
        picker->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(picker.get()));
        QApplication::processEvents();
        return picker;
    }

    static vt::DataGrid* grid(TSipSec& picker) { return child<vt::DataGrid>(picker, "ordersGrid"); }
    static vt::db::Query* rows(TSipSec& picker) { return child<vt::db::Query>(picker, "SipQ"); }

    // Turns the mouse wheel over the grid until the list stops growing and the
    // scroll bar is at its end; returns the wheel turns used.
    static int wheelToEnd(TSipSec& picker)
    {
        QTableView* view = grid(picker)->view();
        QWidget* viewport = view->viewport();
        const QPointF at = viewport->rect().center();
        int turns = 0;
        for (int stillAtEnd = 0; stillAtEnd < 3 && turns < 20000; ++turns) {
            const int before = rows(picker)->recordCount();
            QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120 * 5), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &wheel);
            QApplication::processEvents();
            const QScrollBar* bar = view->verticalScrollBar();
            stillAtEnd = bar->value() == bar->maximum() && rows(picker)->recordCount() == before ? stillAtEnd + 1 : 0;
        }
        return turns;
    }

    TempDatabase db;
    int branch = 0;
};

TEST_F(LongOrderList, ShowsTheFirstBatchAtOnceAndTheRestAsTheWheelTurns)
{
    // Another branch's orders are not in this user's list, nor in its count.
    const int other = db.addBranch(QStringLiteral("KADIKÖY"));
    for (int i = 1; i <= 3; ++i)
        db.addOrder(other, QStringLiteral("KADIKÖY-%1").arg(i), QStringLiteral("2030-01-0%1 09:00:00").arg(i));
    ScriptedPrompts prompts;
    auto picker = open();
    // The footer counts the orders of the list, not the rows read so far.
    EXPECT_EQ(grid(*picker)->footerText(QStringLiteral("SUBE")), QString::number(orderCount));

    // Shown after opening with only the first batch read: newest first, columns fitted.
    EXPECT_EQ(rows(*picker)->recordCount(), vt::db::RowSetModel::batchRows);
    ASSERT_EQ(grid(*picker)->visibleRowCount(), vt::db::RowSetModel::batchRows);
    EXPECT_EQ(grid(*picker)->cellText(0, QStringLiteral("SIPARISNO")), number(orderCount));
    EXPECT_EQ(grid(*picker)->cellText(1, QStringLiteral("SIPARISNO")), number(orderCount - 1));
    EXPECT_EQ(rows(*picker)->text(QStringLiteral("SIPARISNO")), number(orderCount));
    QTableView* view = grid(*picker)->view();
    EXPECT_TRUE(view->visualRect(view->model()->index(0, rows(*picker)->fieldIndex(QStringLiteral("SIPARISNO"))))
                    .intersects(view->viewport()->rect()));

    // The wheel reaches every order, in the statement's order, each once; the
    // current order stays the one chosen before scrolling.
    EXPECT_GT(wheelToEnd(*picker), 1);
    ASSERT_EQ(rows(*picker)->recordCount(), orderCount);
    ASSERT_EQ(grid(*picker)->visibleRowCount(), orderCount);
    EXPECT_EQ(rows(*picker)->text(QStringLiteral("SIPARISNO")), number(orderCount));
    QSet<QString> seen;
    for (int r = 0; r < orderCount; ++r) {
        const QString shown = grid(*picker)->cellText(r, QStringLiteral("SIPARISNO"));
        ASSERT_EQ(shown, number(orderCount - r)) << "row " << r;
        seen.insert(shown);
    }
    EXPECT_EQ(seen.size(), orderCount);
    EXPECT_EQ(grid(*picker)->footerText(QStringLiteral("SUBE")), QString::number(orderCount));
    // Dates and branch names of the first and the last order as read.
    EXPECT_EQ(grid(*picker)->cellText(0, QStringLiteral("TARIH")), QStringLiteral("04.01.2022"));
    EXPECT_EQ(grid(*picker)->cellText(orderCount - 1, QStringLiteral("TARIH")), QStringLiteral("01.01.2022"));
    EXPECT_EQ(grid(*picker)->cellText(orderCount - 1, QStringLiteral("SUBE")), QStringLiteral("MERKEZ"));

    // The oldest order, now on screen, is chosen by clicking it.
    const QModelIndex oldest =
        view->model()->index(orderCount - 1, rows(*picker)->fieldIndex(QStringLiteral("SIPARISNO")));
    ASSERT_TRUE(view->visualRect(oldest).intersects(view->viewport()->rect()));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(oldest).center());
    QTest::mouseClick(child<QPushButton>(picker, "chooseButton"), Qt::LeftButton);
    EXPECT_EQ(picker->result(), QDialog::Accepted);
    EXPECT_EQ(picker->chosenOrder().text(QStringLiteral("SIPARISNO")), number(1));
    EXPECT_TRUE(prompts.done());
}

TEST_F(LongOrderList, TheListsStatementStepsAsideForOtherStatementsAndGoesOnAfterwards)
{
    ScriptedPrompts prompts;
    auto picker = open();
    ASSERT_EQ(rows(*picker)->recordCount(), vt::db::RowSetModel::batchRows);

    // The details read on the same connection; meanwhile another workstation
    // saves an order into the same file, which no open statement of ours holds.
    bool shown = false;
    prompts.expectDialog<vt::orders::TSipDetay>([&](vt::orders::TSipDetay&) {
        shown = true;
        vt::db::Connection other = db.openAnother(QStringLiteral("other-workstation"));
        other.execute(QStringLiteral("INSERT INTO SIPARIS (SUBEID,TARIH,TEKRARSAYI,NOTLAR,ISLENDI,SIPARISNO,KAYDEDEN) "
                                     "VALUES (%1,'2030-01-01 00:00:00',0,'',0,'YENİ',NULL)")
                          .arg(branch));
        other.remove();
    });
    QTest::mouseClick(child<QPushButton>(picker, "detailsButton"), Qt::LeftButton);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(prompts.done());

    // Scrolling goes on after the last order read: each order once, none lost.
    wheelToEnd(*picker);
    ASSERT_EQ(rows(*picker)->recordCount(), orderCount);
    for (int r = 0; r < orderCount; ++r)
        ASSERT_EQ(grid(*picker)->cellText(r, QStringLiteral("SIPARISNO")), number(orderCount - r)) << "row " << r;
}

TEST_F(LongOrderList, AHeaderClickSortsEveryOrderNotOnlyTheFirstBatch)
{
    struct Case {
        int clicks; // on the "Sipariş No" header
        QString first; // shown on top afterwards
    };
    const Case cases[] = {
        {1, number(1)},
        {2, number(orderCount)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clicks);
        ScriptedPrompts prompts;
        auto picker = open();
        ASSERT_LT(rows(*picker)->recordCount(), orderCount);
        QHeaderView* header = grid(*picker)->view()->horizontalHeader();
        const int column = rows(*picker)->fieldIndex(QStringLiteral("SIPARISNO"));
        for (int k = 0; k < c.clicks; ++k) {
            const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                            header->height() / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        }
        EXPECT_EQ(rows(*picker)->recordCount(), orderCount);
        EXPECT_EQ(grid(*picker)->visibleRowCount(), orderCount);
        EXPECT_EQ(grid(*picker)->cellText(0, QStringLiteral("SIPARISNO")), c.first);
    }
}

} // namespace

// A branch user's list comes newest first straight from the index on (SUBEID,
// TARIH): the first rows need no sort of the branch's whole history. The count
// of the footer is asked only after the first rows are painted.
TEST_F(LongOrderList, BranchListReadsItsIndexInOrderAndCountsAfterThePaint)
{
    if (!db.connection().dialect().isEmbedded()) {
        // The server plans by its statistics; the index is there all the same.
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE indexname='ix_siparis_subeid_tarih'"))
                      .toInt(),
                  1);
    } else {
        QSqlQuery plan(db.connection().database());
        ASSERT_TRUE(plan.exec(
            QStringLiteral("EXPLAIN QUERY PLAN ")
            + vt::orders::OrderListStatement(false).replace(QStringLiteral(":SUBEID"), QString::number(branch))));
        QStringList steps;
        while (plan.next())
            steps << plan.value(3).toString();
        const QString text = steps.join(QLatin1Char('\n'));
        EXPECT_TRUE(text.contains(QStringLiteral("IX_SIPARIS_SUBEID_TARIH"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("TEMP B-TREE"))) << text.toStdString();
    }
    vt::test::StatementCount sent;
    CurrentLogin login;
    login.UserName = QStringLiteral("AHMET");
    login.BranchId = branch;
    login.Role = vt::codes::RoleStandard;
    TSipSec picker(db.connection(), login);
    picker.FormCreate();
    EXPECT_EQ(sent.startingWith(QStringLiteral("SELECT COUNT(*)")), 0) << "counted before the first paint";
    picker.show();
    QApplication::processEvents();
    EXPECT_EQ(sent.startingWith(QStringLiteral("SELECT COUNT(*)")), 1);
    EXPECT_EQ(grid(picker)->footerText(QStringLiteral("SUBE")), QString::number(orderCount));
}
