// "Sipariş Yönetimi" with changes waiting: the supplier list counts them, the
// supplier's lines say "Değişti", its cancellations are listed under them; and
// "Telefonla İletildi" marks a supplier after a confirmation naming it and the
// number of lines, shown in the history as its own channel.
#include "DispatchWorld.h"
#include "Find.h"
#include "ScriptedPrompts.h"

#include "db/Query.h"
#include "dispatch/DispatchHistoryView.h"
#include "dispatch/FSipGonder.h"
#include "orders/OrderSaving.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <memory>

using namespace vt;
using namespace vt::dispatch;
using namespace vt::test;

namespace {

// Each test starts from one supplier, Sebzeci, who has been sent two lines that the branch then
// altered: one has a new quantity, the other is gone. The tests open the window on that state and
// set the telephone mark, one with the button and the other from the row's menu. They check the
// result in the prompts, in the grids and in the SIPHAR rows still at DURUM=0.
class ChangesView : public DispatchWorld {
protected:
    void SetUp() override
    {
        DispatchWorld::SetUp();
        merkez = db.addBranch(QStringLiteral("Merkez"));
        sebzeci = supplier(QStringLiteral("Sebzeci"), QStringLiteral("Sms"), {}, QStringLiteral("5320000001"));
        domates = db.addProduct(QStringLiteral("Domates"), QStringLiteral("SEBZE"), sebzeci, QStringLiteral("KG"));
        biber = db.addProduct(QStringLiteral("Biber"), QStringLiteral("SEBZE"), sebzeci, QStringLiteral("KG"));
        orderId = order(merkez, QStringLiteral("M-1"));
        db.addLine(orderId, domates, 10, sebzeci);
        db.addLine(orderId, biber, 5, sebzeci);
        gateway.setDefaultReply(smsReply("00"));
        DispatchRun run(db.connection(), fixtureDay, QStringLiteral("15.12.2026"), settings());
        // The lines have to be sent before the order is edited, because a change or a cancellation
        // exists only against what the supplier was already told. A fatal failure in SetUp also
        // keeps the test body from running on a half-built state.
        ASSERT_FALSE(run.Batch({}).anyFailed());
        // The branch makes the tomatoes 12 and drops the peppers, answering "Evet".
        orders::OrderDraft d;
        d.id = orderId;
        d.number = QStringLiteral("M-1");
        d.date = QDateTime(fixtureDay, QTime(9, 30));
        d.branchName = QStringLiteral("Merkez");
        d.savedBy = QStringLiteral("AYŞE");
        // Biber is cancelled simply by being absent from the draft; Domates goes from 10 to 12.
        d.lines.append({domates, 12.0, sebzeci, true});
        ASSERT_EQ(
            orders::StoreOrder(db.connection(), d, codes::Role(1), QTime(), [] { return orders::ResendAnswer::Yes; })
                .status,
            orders::SaveStatus::Saved);
    }

    // The clock is fixed before the window is built, to 11:00 on the day of the order. The path is
    // captured by value because the opener outlives this function. The settings source captures
    // the fixture, which outlives the window each test holds in a local variable.
    std::unique_ptr<TSipGonder> open()
    {
        const QString path = db.path();
        db.business().clock().setFixed(QDateTime(fixtureDay, QTime(11, 0)));
        auto w = std::make_unique<TSipGonder>(db.connection(), db.business(),
                                              [path](const QString& name) { return TempDatabase::open(path, name); });
        w->setRunSettingsSource([this] { return settings(); });
        // This name is expected later in ILETIM.KULLANICI beside the telephone mark.
        w->setUser(QStringLiteral("YÖNETİCİ"));
        w->resize(1366, 700);
        w->show();
        w->FormCreate();
        return w;
    }

    int merkez = 0, sebzeci = 0, domates = 0, biber = 0, orderId = 0;
};

// The 2 is one changed line (Domates) plus one cancelled line (Biber), although the lines grid
// shows a single row.
const QString confirmText = QStringLiteral("Sebzeci tedarikçisinin 2 satırı telefonla iletildi olarak işaretlenecek; "
                                           "hiçbir ileti gönderilmeyecek. Onaylıyor musunuz?");

TEST_F(ChangesView, ShowsWhatWaitsAndMarksPhoned)
{
    auto w = open();
    auto* suppliers = child<DataGrid>(w.get(), "suppliersGrid");
    auto* lines = child<DataGrid>(w.get(), "supplierLinesGrid");
    auto* cancellations = child<QLabel>(w.get(), "cancellationsLabel");
    ASSERT_EQ(suppliers->visibleRowCount(), 1);
    EXPECT_EQ(suppliers->cellText(0, QStringLiteral("DEGISEN")), QStringLiteral("1"));
    EXPECT_EQ(suppliers->cellText(0, QStringLiteral("IPTALEDILEN")), QStringLiteral("1"));
    ASSERT_EQ(lines->visibleRowCount(), 1);
    EXPECT_EQ(lines->cellText(0, QStringLiteral("URUNADI")), QStringLiteral("Domates"));
    EXPECT_EQ(lines->cellText(0, QStringLiteral("DEGISTI")), QStringLiteral("Değişti"));
    EXPECT_TRUE(cancellations->isVisible());
    // The cancellation quotes the 5 KG that was sent, since the edited order no longer has a
    // quantity for Biber.
    EXPECT_TRUE(cancellations->text().contains(QStringLiteral("İptal: Merkez, Biber 5 KG")))
        << cancellations->text().toStdString();

    // "Hayır" at the confirmation marks nothing.
    ScriptedPrompts no;
    no.expectQuestion(confirmText, PromptButton::No);
    QTest::mouseClick(child<QPushButton>(w.get(), "phonedButton"), Qt::LeftButton);
    EXPECT_TRUE(no.done()) << no.log().join(QLatin1Char('\n')).toStdString();
    // Only the changed Domates line is counted here: the cancelled Biber adds to the 2 in the
    // question but not to the rows at DURUM=0.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SIPHAR WHERE DURUM=0")).toInt(), 1);

    ScriptedPrompts yes;
    yes.expectQuestion(confirmText, PromptButton::Yes)
        .expectMessage(QStringLiteral("2 satır telefonla iletildi olarak işaretlendi."), QStringLiteral("Bilgi"),
                       PromptIcon::Information, PromptButton::Ok);
    QTest::mouseClick(child<QPushButton>(w.get(), "phonedButton"), Qt::LeftButton);
    EXPECT_TRUE(yes.done()) << yes.log().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SIPHAR WHERE DURUM=0")).toInt(), 0);
    // With nothing waiting, the counts are blank cells, not "0".
    EXPECT_EQ(suppliers->cellText(0, QStringLiteral("DEGISEN")), QString());
    EXPECT_EQ(suppliers->cellText(0, QStringLiteral("IPTALEDILEN")), QString());
    EXPECT_EQ(lines->cellText(0, QStringLiteral("DEGISTI")), QString());
    EXPECT_FALSE(cancellations->isVisible());
    EXPECT_TRUE(gateway.requests().size() == 1); // only the first run's SMS

    // Nothing left: the mark says so instead of asking.
    ScriptedPrompts nothing;
    nothing.expectMessage(QStringLiteral("Sebzeci için iletilecek satır yok; işaretlenecek bir şey kalmadı."),
                          QStringLiteral("Bilgi"), PromptIcon::Information, PromptButton::Ok);
    QTest::mouseClick(child<QPushButton>(w.get(), "phonedButton"), Qt::LeftButton);
    EXPECT_TRUE(nothing.done()) << nothing.log().join(QLatin1Char('\n')).toStdString();

    // The history shows the mark as its own channel, with the user.
    auto* pages = child<QTabWidget>(w.get(), "pages");
    pages->setCurrentWidget(child<QWidget>(w.get(), "historyPage"));
    // The record stores the channel as TELEFON, while the search below looks for the displayed
    // word "Telefon".
    const QString user = db.scalar(QStringLiteral("SELECT KULLANICI FROM ILETIM WHERE KANAL='TELEFON'")).toString();
    EXPECT_EQ(user, QStringLiteral("YÖNETİCİ"));
    bool shown = false;
    // Trees and tables are both searched, so the check does not depend on which kind of widget
    // shows the history. The cell must equal "Telefon" exactly; a longer text such as "Telefonla
    // İletildi" does not count.
    for (QTreeWidget* tree : w->findChildren<QTreeWidget*>()) {
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            for (int c = 0; c < tree->columnCount(); ++c)
                shown = shown || (*it)->text(c) == QStringLiteral("Telefon");
        }
    }
    for (QTableView* table : w->findChildren<QTableView*>()) {
        for (int r = 0; r < table->model()->rowCount(); ++r) {
            for (int c = 0; c < table->model()->columnCount(); ++c)
                shown = shown || table->model()->index(r, c).data().toString() == QStringLiteral("Telefon");
        }
    }
    EXPECT_TRUE(shown);
}

// The supplier row's menu has the same mark.
TEST_F(ChangesView, RowMenuMarksPhoned)
{
    auto w = open();
    auto* grid = child<DataGrid>(w.get(), "suppliersGrid");
    QWidget* viewport = grid->view()->viewport();
    // The 2 is a horizontal pixel position, not a column number: it finds whichever column is
    // displayed at the left edge, so the click lands on a visible cell even if the first model
    // columns are hidden or moved.
    const QRect cell = grid->view()->visualRect(
        grid->view()->model()->index(0, 0).siblingAtColumn(grid->view()->horizontalHeader()->logicalIndexAt(2)));
    ScriptedPrompts prompts;
    prompts.expectQuestion(confirmText, PromptButton::Yes)
        .expectMessage(QStringLiteral("2 satır telefonla iletildi olarak işaretlendi."), QStringLiteral("Bilgi"),
                       PromptIcon::Information, PromptButton::Ok);
    QTest::mousePress(viewport, Qt::RightButton, {}, cell.center());
    // QTest's right-button press does not produce a context menu event by itself, so one is sent
    // by hand. sendEvent returns only after the event is handled, so the menu has to open without
    // blocking for the lines below to reach it.
    QContextMenuEvent event(QContextMenuEvent::Mouse, cell.center(), viewport->mapToGlobal(cell.center()));
    QApplication::sendEvent(viewport, &event);
    QTest::mouseRelease(viewport, Qt::RightButton, {}, cell.center());
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    // The menu must be on screen before an action's rectangle is used as a click target.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QAction* phoned = nullptr;
    for (QAction* a : menu->actions()) {
        if (a->text() == QStringLiteral("Telefonla İletildi"))
            phoned = a;
    }
    // Stops here if the entry is missing, since actionGeometry below needs a real action.
    ASSERT_NE(phoned, nullptr);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(phoned).center());
    EXPECT_TRUE(prompts.done()) << prompts.log().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SIPHAR WHERE DURUM=0")).toInt(), 0);
}

} // namespace
