// The dispatch window: the day's views, deleting, the quantity keypad and the
// two runs started from the window (on a worker thread with a connection of
// their own) against the gateway double and a real SMTP server.
#include "DispatchWorld.h"
#include "Find.h"
#include "GridChecks.h"
#include "OnScreen.h"
#include "ScriptedPrompts.h"
#include "StatementCount.h"

#include "db/Query.h"
#include "dispatch/DispatchClaims.h"
#include "dispatch/DispatchHistoryView.h"
#include "dispatch/DispatchRecord.h"
#include "dispatch/FSipGonder.h"
#include "dispatch/RunProgressDialog.h"
#include "dispatch/RunSummaryDialog.h"
#include "ui/DataGrid.h"
#include "ui/MiktarForm.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace vt;
using namespace vt::dispatch;
using namespace vt::test;

namespace {

const QString deleteTitle = QStringLiteral("Silme işlemi");
const QString irreversible = QStringLiteral("Bu işlemin geri dönüşü yoktur. Devam etmek istediğinize emin misiniz?");
const QString done = QStringLiteral("İşlem tamamlandı.");
// Ends a batch run, while the text above ends a deletion.
const QString batchDone = QStringLiteral("Gönderim tamamlandı.");
const auto yesNo = PromptButton::Yes | PromptButton::No;
// Why a send failed, as the boxes add it after their own text.
const QString recipientRefused = QStringLiteral("Mail sunucusu alıcı adresini kabul etmedi. Tedarikçinin e-posta "
                                                "adreslerini kontrol ediniz.\nTeknik ayrıntı: RCPT failed: 550");
// Cause and technical text of a gateway refusal. The "x" at the end is the description the
// scripted replies are expected to carry, so smsRefused("11") ends in "yanıt kodu 11, x".
QString smsRefused(const char* code)
{
    return QStringLiteral("SMS servisi mesajı kabul etmedi. SMS bakiyesini ve Ayarlar'daki SMS kullanıcı adını ve "
                          "şifresini kontrol ediniz.\nTeknik ayrıntı: yanıt kodu %1, x")
        .arg(QLatin1String(code));
}

// Fixture with two branches and a way to open the window on the fixture day. Tests put their
// suppliers, orders and lines into the database first and call open() after that, because the
// window reads its views while opening.
class Window : public DispatchWorld {
protected:
    void SetUp() override
    {
        // The base has to go first: it sets up the database that the branches are added to.
        DispatchWorld::SetUp();
        merkez = db.addBranch(QStringLiteral("Merkez"));
        sisli = db.addBranch(QStringLiteral("Şişli"));
    }

    std::unique_ptr<TSipGonder> open()
    {
        // Copied into the function below, which the run calls to get its own connection to the
        // same file.
        const QString path = db.path();
        // Sets the window's day: with this clock the date editor starts on 15.12.2026, the day the
        // fixture's orders belong to.
        db.business().clock().setFixed(QDateTime(fixtureDay, QTime(11, 0)));
        auto w = std::make_unique<TSipGonder>(db.connection(), db.business(),
                                              [path](const QString& name) { return TempDatabase::open(path, name); });
        // Called whenever the window asks for its settings, and not just once. Tests replace it
        // with setRunSettingsSource() to change the gateway between two runs of the same window.
        w->setRunSettingsSource([this] { return settings(); });
        w->resize(986, 500);
        w->show();
        // Called by hand after show(). Once it returns the views are filled, and tests look at
        // them straight away.
        w->FormCreate();
        return w;
    }

    // Run settings whose gateway is a port nothing listens on, and the text a
    // call to it fails with there: the cause the boxes show.
    std::pair<RunSettings, QString> closedGateway()
    {
        // The port is picked once and kept in the returned settings, so the call below and the
        // later run go to the same address and fail with the same text, even if that text names
        // the port.
        RunSettings broken = settings();
        broken.gateway.address = QStringLiteral("http://127.0.0.1:%1%2")
                                     .arg(SmsGatewayDouble::closedPort())
                                     .arg(QLatin1String(SmsGatewayDouble::servicePath));
        QString errorText;
        // Makes the failing call directly to learn its text, so the tests need not spell out a
        // library's message. If the call did not fail the text would stay empty, which the callers
        // rule out with an ASSERT.
        try {
            sms::SendOrderSms({smsUser, smsPass}, QStringLiteral("5321112233"), QStringLiteral("x"), broken.gateway);
        } catch (const sms::SmsError& e) {
            errorText = e.message();
        }
        return {broken, errorText};
    }

    // Returns a column as the user sees it: rows in the order shown, values as formatted, such as
    // "2,5" for 2.5.
    static QStringList column(const DataGrid* grid, const QString& field)
    {
        QStringList out;
        for (int r = 0; r < grid->visibleRowCount(); ++r)
            out << grid->cellText(r, field);
        return out;
    }

    int merkez = 0;
    int sisli = 0;
};

// A real left click on a grid row.
void clickRow(DataGrid* grid, int viewRow)
{
    // logicalIndexAt() takes a position in pixels, so 2 means the column under the left edge, the
    // first one visible, and not column number 2. Asking the model for column 0 alone could hit a
    // hidden column, whose rectangle is empty.
    const QRect cell = grid->view()->visualRect(
        grid->view()->model()->index(viewRow, 0).siblingAtColumn(grid->view()->horizontalHeader()->logicalIndexAt(2)));
    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, cell.center());
}

// A right click on a grid row, then a left click on `item` of the menu it opens.
void chooseFromRowMenu(DataGrid* grid, int viewRow, const QString& item)
{
    // The steps follow what a mouse does: press, context menu event, release, then a click inside
    // the menu. The ASSERTs return from this helper only and not from the test, so callers still
    // have to check that their scripted prompts were used up.
    QWidget* viewport = grid->view()->viewport();
    const QRect cell = grid->view()->visualRect(
        grid->view()->model()->index(viewRow, 0).siblingAtColumn(grid->view()->horizontalHeader()->logicalIndexAt(2)));
    QTest::mousePress(viewport, Qt::RightButton, {}, cell.center());
    // QTest's mouse press does not produce a context menu event by itself, so it is sent by hand,
    // with both the local and the screen position of the same point.
    QContextMenuEvent event(QContextMenuEvent::Mouse, cell.center(), viewport->mapToGlobal(cell.center()));
    QApplication::sendEvent(viewport, &event);
    QTest::mouseRelease(viewport, Qt::RightButton, {}, cell.center());
    // The menu has to be open and not blocking by now: a menu run with exec() inside the event
    // would not let sendEvent() return until it had closed.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << "no menu opened";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    for (QAction* action : menu->actions()) {
        if (action->text() == item) {
            ASSERT_TRUE(action->isEnabled());
            // Whatever the item starts, a modal dialog included, runs inside this click. Prompts
            // have to be scripted before the helper is called.
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            return;
        }
    }
    // An open popup would take the mouse from the rest of the test, so it is closed before the
    // failure is reported.
    menu->hide();
    FAIL() << "no menu item " << item.toStdString();
}

// "Supplier | Sonuç" per row of a run's summary.
QStringList summaryRows(RunSummaryDialog& d)
{
    // Columns 0 and 3 of the grid are "Tedarikçi" and "Sonuç". A supplier with two channels has
    // both results in one text, divided by a line break.
    auto* grid = vt::test::child<QTableWidget>(&d, "summaryGrid");
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r)
        out << grid->item(r, 0)->text() + QStringLiteral(" | ") + grid->item(r, 3)->text();
    return out;
}

// The run's summary comes after the boxes: its rows are kept in `rows`, then
// `button` ("closeButton" or "resendButton") is clicked.
void expectSummary(ScriptedPrompts& prompts, QStringList* rows, const char* button = "closeButton")
{
    // Only registers the expectation. The handler runs later, when the dialog opens, and writes
    // through the pointer then, so `rows` has to live until the run is over. The order of the
    // expect calls is the order in which the windows must come.
    prompts.expectDialog<RunSummaryDialog>([rows, button](RunSummaryDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("İletim Özeti"));
        if (rows)
            *rows = summaryRows(d);
        QTest::mouseClick(vt::test::child<QPushButton>(&d, button), Qt::LeftButton);
    });
}

// The single run shows one window: its outcome (what its box used to say, with
// the same title and icon) heads the summary, and no box comes before it.
void expectSingleSummary(ScriptedPrompts& prompts, QStringList* rows, const QString& text, const QString& title,
                         PromptIcon icon)
{
    // Everything is captured by value because the strings passed in may be temporaries that are
    // gone when the dialog opens. Only `rows` points back to the caller, and it may be null.
    prompts.expectDialog<RunSummaryDialog>([=](RunSummaryDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("İletim Özeti"));
        EXPECT_TRUE(vt::test::child<QWidget>(&d, "outcomePanel")->isVisible());
        EXPECT_EQ(vt::test::child<QLabel>(&d, "outcomeText")->text(), text);
        EXPECT_EQ(vt::test::child<QLabel>(&d, "outcomeTitle")->text(), title);
        // The icon's kind is read from its accessible name, the same three words
        // sendcause_test.cpp uses.
        const QString kind = icon == PromptIcon::Error ? QStringLiteral("Hata")
            : icon == PromptIcon::Warning              ? QStringLiteral("Uyarı")
                                                       : QStringLiteral("Bilgi");
        EXPECT_EQ(vt::test::child<QLabel>(&d, "outcomeIcon")->accessibleName(), kind);
        // The name alone would pass with no picture drawn, so the pixmap is checked as well.
        EXPECT_FALSE(vt::test::child<QLabel>(&d, "outcomeIcon")->pixmap().isNull());
        if (rows)
            *rows = summaryRows(d);
        QTest::mouseClick(vt::test::child<QPushButton>(&d, "closeButton"), Qt::LeftButton);
    });
}

TEST_F(Window, OpensOnTheSupplierTabWithTodaysViews)
{
    // "Bakkal" is added before "Anadolu", so a supplier list in the order of insertion would fail
    // the check below.
    const int b = supplier(QStringLiteral("Bakkal"), QStringLiteral("Sms"));
    const int a = supplier(QStringLiteral("Anadolu"), QStringLiteral("Mail"), QStringLiteral("a@firma.test"));
    // The Şişli order comes first by insertion and by time, yet the orders grid must show Merkez
    // first. In these data the order by branch name and the order from late to early coincide.
    const int o1 = order(sisli, QStringLiteral("S-1"), QStringLiteral("08:15:00"));
    const int o2 = order(merkez, QStringLiteral("M-1"), QStringLiteral("10:45:00"));
    line(o1, a, QStringLiteral("Domates"), 2.5);
    // Already marked as sent, and still expected in the supplier's lines: the view shows the whole
    // day and not just what is left to send.
    line(o2, a, QStringLiteral("Biber"), 1, true);
    line(o2, b, QStringLiteral("Ekmek"), 10, false, QStringLiteral("ADET"));
    // Another day's order is not shown.
    line(db.addOrder(merkez, QStringLiteral("X"), QStringLiteral("2026-12-14 09:00:00")), a, QStringLiteral("Eski"), 1);

    auto w = open();
    EXPECT_EQ(child<QTabWidget>(w.get(), "pages")->currentWidget(), child<QWidget>(w.get(), "suppliersPage"));
    // The spaces around the caption are part of the text.
    EXPECT_EQ(child<QTabWidget>(w.get(), "pages")->tabText(0), QStringLiteral("     Siparişler     "));
    EXPECT_EQ(child<QDateEdit>(w.get(), "dayEdit")->text(), QStringLiteral("15.12.2026"));

    EXPECT_EQ(column(child<DataGrid>(w.get(), "suppliersGrid"), QStringLiteral("UNVAN")),
              (QStringList{QStringLiteral("Anadolu"), QStringLiteral("Bakkal")}));
    // The first supplier's lines by branch name.
    EXPECT_EQ(column(child<DataGrid>(w.get(), "supplierLinesGrid"), QStringLiteral("SUBESI")),
              (QStringList{QStringLiteral("Merkez"), QStringLiteral("Şişli")}));
    // The products follow the branches: "Biber" belongs to Merkez, "Domates" to Şişli.
    EXPECT_EQ(column(child<DataGrid>(w.get(), "supplierLinesGrid"), QStringLiteral("URUNADI")),
              (QStringList{QStringLiteral("Biber"), QStringLiteral("Domates")}));
    // Quantities drop needless decimals and use a comma, so 1 stays "1" and 2.5 becomes "2,5".
    EXPECT_EQ(column(child<DataGrid>(w.get(), "supplierLinesGrid"), QStringLiteral("MIKTAR")),
              (QStringList{QStringLiteral("1"), QStringLiteral("2,5")}));

    EXPECT_EQ(column(child<DataGrid>(w.get(), "ordersGrid"), QStringLiteral("SUBE")),
              (QStringList{QStringLiteral("Merkez"), QStringLiteral("Şişli")}));
    EXPECT_EQ(column(child<DataGrid>(w.get(), "ordersGrid"), QStringLiteral("TARIH")),
              (QStringList{QStringLiteral("15.12.2026"), QStringLiteral("15.12.2026")}));
    EXPECT_EQ(column(child<DataGrid>(w.get(), "ordersGrid"), QStringLiteral("SAAT")),
              (QStringList{QStringLiteral("10:45"), QStringLiteral("08:15")}));
    // The footer under the branch column counts the orders.
    EXPECT_EQ(child<DataGrid>(w.get(), "ordersGrid")->footerText(QStringLiteral("SUBE")), QStringLiteral("2"));
    // The two lines of the first order shown, M-1. The line of S-1 is not among them.
    EXPECT_EQ(column(child<DataGrid>(w.get(), "orderLinesGrid"), QStringLiteral("URUNADI")).size(), 2);

    // Selecting the other supplier shows its lines.
    child<db::Query>(w.get(), "TedList")->locate(QStringLiteral("TED_ID"), b);
    // Moving the supplier list is enough: the lines follow without another call.
    EXPECT_EQ(column(child<DataGrid>(w.get(), "supplierLinesGrid"), QStringLiteral("URUNADI")),
              QStringList{QStringLiteral("Ekmek")});

    // A day without orders: four empty views.
    child<QDateEdit>(w.get(), "dayEdit")->setDate(fixtureDay.addDays(1));
    for (const db::RowSet* q : {static_cast<db::RowSet*>(child<db::Query>(w.get(), "SipList")),
                                static_cast<db::RowSet*>(child<db::Query>(w.get(), "SipHar")),
                                static_cast<db::RowSet*>(child<db::Query>(w.get(), "TedList")),
                                static_cast<db::RowSet*>(child<db::Query>(w.get(), "TedHar"))})
        EXPECT_EQ(q->recordCount(), 0);
}

// Each detail grid reads its lines once per change of its order or supplier:
// when the window opens, when the day changes (by a key in the date editor) and
// when the user clicks another row of the master grid.
TEST_F(Window, EachDetailReadsOncePerChangeOfItsMaster)
{
    const int a = supplier(QStringLiteral("Anadolu"), QStringLiteral("Mail"), QStringLiteral("a@firma.test"));
    const int b = supplier(QStringLiteral("Bakkal"), QStringLiteral("Sms"));
    const int o1 = order(sisli, QStringLiteral("S-1"), QStringLiteral("08:15:00"));
    const int o2 = order(merkez, QStringLiteral("M-1"), QStringLiteral("10:45:00"));
    line(o1, a, QStringLiteral("Domates"), 2.5);
    line(o2, b, QStringLiteral("Ekmek"), 10, false, QStringLiteral("ADET"));
    // An order of the next day, so that the step to 16.12 finds something in both detail grids and
    // has to read it.
    line(db.addOrder(merkez, QStringLiteral("Y"), QStringLiteral("2026-12-16 09:00:00")), a, QStringLiteral("Yarın"),
         1);

    // Made before the window opens, because the first step counts the statements of the opening
    // itself.
    StatementCount count;
    auto w = open();
    auto* SipHar = child<db::Query>(w.get(), "SipHar");
    auto* TedHar = child<db::Query>(w.get(), "TedHar");
    // One user action, how often each detail query may run because of it, and what both detail
    // grids show afterwards. The texts are checked too, since a count of zero is right only if the
    // grid still shows the proper lines.
    struct Step {
        const char* what;
        std::function<void()> act;
        int sipHar, tedHar;
        QStringList orderLines, supplierLines;
    };
    // Hides the free function of the same name inside this test. It also checks that the cell is
    // really inside the viewport: a click that misses would read nothing and look like a saved
    // query.
    auto clickRow = [&](const char* gridName, int row) {
        QTableView* view = child<DataGrid>(w.get(), gridName)->view();
        const int column = view->horizontalHeader()->logicalIndexAt(5); // the first column shown
        const QRect cell = view->visualRect(view->model()->index(row, column));
        ASSERT_FALSE(cell.isEmpty());
        ASSERT_TRUE(view->viewport()->rect().contains(cell.center()));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    };
    auto* tabs = child<QTabWidget>(w.get(), "pages");
    // Anadolu's line is in the Şişli order and Bakkal's in the Merkez order, so the two detail
    // grids start on different lines and a mix-up of the two would show. A step on one master
    // expects no statement for the other master's details.
    const std::vector<Step> steps = {
        {"window opens", [] {}, 1, 1, {QStringLiteral("Ekmek")}, {QStringLiteral("Domates")}},
        {"another supplier clicked",
         [&] { clickRow("suppliersGrid", 1); },
         0,
         1,
         {QStringLiteral("Ekmek")},
         {QStringLiteral("Ekmek")}},
        {"another order clicked",
         [&] {
             // The orders grid is on the first tab and has to be visible to be clicked. Changing
             // the tab is part of the counted step, so it must not cause a read of its own.
             QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(0).center());
             ASSERT_EQ(tabs->currentIndex(), 0);
             clickRow("ordersGrid", 1);
         },
         1,
         0,
         {QStringLiteral("Domates")},
         {QStringLiteral("Ekmek")}},
        {"next day by the up key",
         [&] {
             auto* date = child<QDateEdit>(w.get(), "dayEdit");
             date->setFocus();
             // The up key changes the section the cursor is in. With the day chosen, 15.12.2026
             // becomes 16.12.2026.
             date->setCurrentSection(QDateTimeEdit::DaySection);
             QTest::keyClick(date, Qt::Key_Up);
             ASSERT_EQ(date->date(), fixtureDay.addDays(1));
         },
         1,
         1,
         {QStringLiteral("Yarın")},
         {QStringLiteral("Yarın")}},
    };
    for (const Step& step : steps) {
        // The opening has already happened, and clearing the counter here would throw away just
        // what the first step checks. The texts are compared as std::string because comparing two
        // char pointers would compare addresses.
        if (std::string(step.what) != "window opens") {
            count.clear();
            step.act();
        }
        SCOPED_TRACE(step.what);
        // Statements are counted by their text, so the query objects' own SQL serves as the key.
        EXPECT_EQ(count.of(SipHar->sql()), step.sipHar);
        EXPECT_EQ(count.of(TedHar->sql()), step.tedHar);
        EXPECT_EQ(column(child<DataGrid>(w.get(), "orderLinesGrid"), QStringLiteral("URUNADI")), step.orderLines);
        EXPECT_EQ(column(child<DataGrid>(w.get(), "supplierLinesGrid"), QStringLiteral("URUNADI")), step.supplierLines);
    }
}

// At 1366 pixels: the supplier list shares its width (a long title is whole,
// "Yöntem" does not take the rest), no caption of the four grids is cut, the
// progress box of a single-supplier run shows its whole text, and after the
// run re-reads the supplier lines they still fit their content, the send time
// in the one date-time format.
TEST_F(Window, GridsAndProgressShowWholeTextsAroundARun)
{
    const QString title = QStringLiteral("ANADOLU UN SANAYİ VE TİCARET A.Ş.");
    const int s = supplier(title, QStringLiteral("Sms"));
    // The long order number puts strain on the columns of the orders and lines grids.
    line(order(merkez, QStringLiteral("MERKEZ-YÖNETİCİ-1")), s, QStringLiteral("Domates"), 2);
    gateway.enqueue(smsReply("00"));
    auto w = open();
    w->resize(1366, 700);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    QHeaderView* suppliers = child<DataGrid>(w.get(), "suppliersGrid")->view()->horizontalHeader();
    // Sections are looked up by field name, so the test does not depend on the position of the
    // columns in the query.
    const int unvan = suppliers->sectionSize(child<db::Query>(w.get(), "TedList")->fieldIndex(QStringLiteral("UNVAN")));
    EXPECT_GE(unvan, child<DataGrid>(w.get(), "suppliersGrid")->view()->fontMetrics().horizontalAdvance(title));
    EXPECT_LT(suppliers->sectionSize(child<db::Query>(w.get(), "TedList")->fieldIndex(QStringLiteral("YONTEM"))),
              unvan);
    // Equal widths mean that the columns fill the grid exactly, with neither a scroll bar nor an
    // empty strip.
    EXPECT_EQ(columnsWidth(*child<DataGrid>(w.get(), "suppliersGrid")),
              child<DataGrid>(w.get(), "suppliersGrid")->view()->viewport()->width());
    for (const DataGrid* grid :
         {child<DataGrid>(w.get(), "ordersGrid"), child<DataGrid>(w.get(), "orderLinesGrid"),
          child<DataGrid>(w.get(), "suppliersGrid"), child<DataGrid>(w.get(), "supplierLinesGrid")})
        EXPECT_EQ(clippedCaptions(*grid), QStringList());

    QString progressText;
    bool progressWhole = false;
    // Measured at the moment the text is shown, since the progress window is hidden again when the
    // run is over. The window itself is the context object, so the connection ends with it.
    QObject::connect(child<RunProgressDialog>(w.get(), "progressDialog"), &RunProgressDialog::textShown, w.get(),
                     [&](const QString& text) {
                         // The signal also comes with no text, which must not overwrite the last
                         // real one.
                         if (text.isEmpty())
                             return;
                         progressText = text;
                         const auto* label = child<RunProgressDialog>(w.get(), "progressDialog")->findChild<QLabel*>();
                         // Whole means three things here: wide enough for the text, tall enough
                         // for one line of the font, and lying entirely inside the dialog.
                         progressWhole = label && label->width() >= label->fontMetrics().horizontalAdvance(text)
                             && label->height() >= label->fontMetrics().height()
                             && child<RunProgressDialog>(w.get(), "progressDialog")->rect().contains(label->geometry());
                     });
    ScriptedPrompts prompts;
    QStringList summary;
    expectSingleSummary(prompts, &summary, QStringLiteral("Mesaj başarıyla gönderildi."), titles::success,
                        PromptIcon::Information);
    // Returns only after the run and its summary, so everything below looks at the finished state.
    child<QAction>(w.get(), "sendSupplierAction")->trigger();
    EXPECT_EQ(summary, QStringList{title + QStringLiteral(" | Kabul edildi")});
    EXPECT_TRUE(prompts.done()) << prompts.log().join(QLatin1Char('\n')).toStdString();
    // The supplier's title and method, as in "Bakkal - Sms".
    EXPECT_EQ(progressText, title + QStringLiteral(" - Sms"));
    EXPECT_TRUE(progressWhole);

    const QString sentAt = child<DataGrid>(w.get(), "supplierLinesGrid")->cellText(0, QStringLiteral("ILETIM_TARIHI"));
    // Two digits for day and month, four for the year, then hours and minutes without seconds.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d$")).match(sentAt).hasMatch())
        << qPrintable(sentAt);
    QHeaderView* lines = child<DataGrid>(w.get(), "supplierLinesGrid")->view()->horizontalHeader();
    // The send time was empty before the run, so the column fits only if the widths are worked out
    // again after the lines are re-read.
    EXPECT_GE(lines->sectionSize(child<db::Query>(w.get(), "TedHar")->fieldIndex(QStringLiteral("ILETIM_TARIHI"))),
              child<DataGrid>(w.get(), "supplierLinesGrid")->view()->fontMetrics().horizontalAdvance(sentAt));
    EXPECT_EQ(columnsWidth(*child<DataGrid>(w.get(), "supplierLinesGrid")),
              child<DataGrid>(w.get(), "supplierLinesGrid")->view()->viewport()->width());
    EXPECT_EQ(clippedCaptions(*child<DataGrid>(w.get(), "supplierLinesGrid")), QStringList());
}

// The progress box has room for its text line before the first supplier comes,
// is as wide as its caption needs, and grows at once for a long supplier title.
TEST(RunProgress, TextLineIsWholeFromTheStart)
{
    // Needs no database, so it uses a plain TEST instead of the Window fixture.
    RunProgressDialog box;
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    const auto* label = box.findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    // Measured before any text was set: the room for the line must not depend on there being a
    // text.
    EXPECT_GE(label->height(), label->fontMetrics().height());
    EXPECT_GE(box.width(), titleBarWidth(RunProgressDialog::caption()));
    const QString title = QStringLiteral("ANADOLU UN SANAYİ VE TİCARET ANONİM ŞİRKETİ KONYA BÖLGE MÜDÜRLÜĞÜ - Tümü");
    box.setText(title);
    // No events are processed between setText() and this check, so the box has to lay itself out
    // within the call.
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(title));
    EXPECT_TRUE(box.rect().contains(label->geometry()));
}

struct DeleteCase {
    const char* name;
    PromptButton first;
    PromptButton second; // None: not asked
    bool deleted;
};

// Uses the window fixture with the two answers as parameter.
class DeleteOrder : public Window, public ::testing::WithParamInterface<DeleteCase> { };

TEST_P(DeleteOrder, TwoQuestionsThenOrderAndLinesGo)
{
    const DeleteCase& c = GetParam();
    const int s = supplier(QStringLiteral("Anadolu"), QStringLiteral("Mail"));
    const int o1 = order(merkez, QStringLiteral("M-1"));
    const int o2 = order(sisli, QStringLiteral("S-1"));
    line(o1, s, QStringLiteral("Domates"), 1);
    line(o1, s, QStringLiteral("Biber"), 1);
    line(o2, s, QStringLiteral("Patates"), 1);
    auto w = open();
    // The deletion works on the current order, so the test is valid only if M-1 is the one
    // selected.
    ASSERT_EQ(child<db::Query>(w.get(), "SipList")->integer(QStringLiteral("ID")), o1);

    ScriptedPrompts prompts;
    prompts.expectMessage(QStringLiteral("Seçili sipariş ve tüm satırları silinecektir. Onaylıyor musunuz?"),
                          deleteTitle, PromptIcon::Question, yesNo, c.first);
    // The second question appears only after a Yes to the first, and its default meaning changes
    // with its text: it warns that there is no way back.
    if (c.second != PromptButton::None)
        prompts.expectMessage(irreversible, titles::warning, PromptIcon::Warning, yesNo, c.second);
    // The closing message belongs to a deletion that took place. A No at either question ends
    // without another box.
    if (c.deleted)
        prompts.expectMessage(done, titles::info, PromptIcon::Information, PromptButton::Ok);
    child<QAction>(w.get(), "deleteOrderAction")->trigger();
    EXPECT_TRUE(prompts.done());

    // The order has two lines, and they go or stay together with it.
    const int left = c.deleted ? 0 : 2;
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SIPHAR WHERE SIPARISID=%1").arg(o1)).toInt(), left);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SIPARIS WHERE ID=%1").arg(o1)).toInt(), c.deleted ? 0 : 1);
    EXPECT_EQ(child<db::Query>(w.get(), "SipList")->recordCount(), c.deleted ? 1 : 2);
    // After the deletion the grid shows the one line of S-1, which moved up to be the current
    // order. After a No it still shows the two lines of M-1.
    EXPECT_EQ(column(child<DataGrid>(w.get(), "orderLinesGrid"), QStringLiteral("URUNADI")).size(), c.deleted ? 1 : 2);
    // The supplier tab is not re-read.
    EXPECT_EQ(child<db::Query>(w.get(), "TedHar")->recordCount(), 3);
}

// Covers each way through the questions: both confirmed, stopped at the first, stopped at the
// second.
INSTANTIATE_TEST_SUITE_P(Answers, DeleteOrder,
                         ::testing::Values(DeleteCase{"yesYes", PromptButton::Yes, PromptButton::Yes, true},
                                           DeleteCase{"no", PromptButton::No, PromptButton::None, false},
                                           DeleteCase{"yesNo", PromptButton::Yes, PromptButton::No, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Window, DeletingTheLastLineKeepsTheOrder)
{
    const int s = supplier(QStringLiteral("Anadolu"), QStringLiteral("Mail"));
    const int o = order(merkez, QStringLiteral("M-1"));
    const int l = line(o, s, QStringLiteral("Domates"), 1);
    auto w = open();

    // The same two questions as for a whole order, with a first text of its own.
    ScriptedPrompts prompts;
    prompts
        .expectMessage(QStringLiteral("Seçili ürün satırı silinecektir. Onaylıyor musunuz?"), deleteTitle,
                       PromptIcon::Question, yesNo, PromptButton::Yes)
        .expectMessage(irreversible, titles::warning, PromptIcon::Warning, yesNo, PromptButton::Yes)
        .expectMessage(done, titles::info, PromptIcon::Information, PromptButton::Ok);
    child<QAction>(w.get(), "deleteLineAction")->trigger();
    EXPECT_TRUE(prompts.done());
    EXPECT_TRUE(db.scalar(QStringLiteral("SELECT ID FROM SIPHAR WHERE ID=%1").arg(l)).isNull());
    // The order stays in the list with no lines left. Removing an order is a separate action.
    EXPECT_EQ(child<db::Query>(w.get(), "SipList")->recordCount(), 1);
    EXPECT_EQ(child<db::Query>(w.get(), "SipHar")->recordCount(), 0);
}

// One session on the keypad: the quantity before, the keys pressed, the quantity that must end up
// in the database.
struct QuantityCase {
    const char* name;
    double start;
    bool sent;
    const char* keys; // S = "Sil", , and digits; then "Onayla"
    double want;
};

class ChangeQuantity : public Window, public ::testing::WithParamInterface<QuantityCase> { };

TEST_P(ChangeQuantity, KeypadValueIsWritten)
{
    const QuantityCase& c = GetParam();
    const int s = supplier(QStringLiteral("Anadolu"), QStringLiteral("Mail"));
    const int l = line(order(merkez, QStringLiteral("M-1")), s, QStringLiteral("Domates"), c.start, c.sent);
    auto w = open();

    ScriptedPrompts prompts;
    QString caption, startShown;
    // The keypad is modal, so its keys are pressed from the handler while the triggered action is
    // waiting.
    prompts.expectDialog<TMiktar>([&](TMiktar& k) {
        caption = k.windowTitle();
        startShown = vt::test::child<QLineEdit>(&k, "display")->text();
        for (char key : std::string(c.keys)) {
            // 'S' stands for the delete button and ',' for the comma button. Any other character
            // has to be a digit, because it goes to digitButton().
            QPushButton* b = key == 'S' ? vt::test::child<QPushButton>(&k, "deleteButton")
                : key == ','            ? vt::test::child<QPushButton>(&k, "commaButton")
                                        : k.digitButton(QLatin1Char(key));
            QTest::mouseClick(b, Qt::LeftButton);
        }
        QTest::mouseClick(vt::test::child<QPushButton>(&k, "confirmButton"), Qt::LeftButton);
    });
    child<QAction>(w.get(), "changeQuantityAction")->trigger();
    EXPECT_TRUE(prompts.done());
    EXPECT_EQ(caption, QStringLiteral("MİKTAR"));
    // The display opens with the current quantity, which is why a key pressed first is added to it
    // instead of replacing it.
    EXPECT_EQ(startShown, QuantityToKeypadText(c.start));
    EXPECT_DOUBLE_EQ(db.scalar(QStringLiteral("SELECT MIKTAR FROM SIPHAR WHERE ID=%1").arg(l)).toDouble(), c.want);
    // Changing the quantity leaves the sent mark alone, for a line already sent as well as for a
    // new one.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT DURUM FROM SIPHAR WHERE ID=%1").arg(l)).toInt(), c.sent ? 1 : 0);
    // Checks the window's own record, since the new value has to show without reopening the
    // window.
    EXPECT_DOUBLE_EQ(child<db::Query>(w.get(), "SipHar")->number(QStringLiteral("MIKTAR")), c.want);
}

// Starting from 5, the key 3 gives 53, while delete and then 3 gives 3. Starting from 2,5, the
// keys comma and 5 lead to a text with two commas, and the quantity written is then 1.
INSTANTIATE_TEST_SUITE_P(Keys, ChangeQuantity,
                         ::testing::Values(QuantityCase{"appendsToCurrent", 5, false, "3", 53},
                                           QuantityCase{"clearedFirst", 5, true, "S3", 3},
                                           QuantityCase{"twoCommasGiveOne", 2.5, false, ",5", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Window, QuantityCancelChangesNothing)
{
    const int s = supplier(QStringLiteral("Anadolu"), QStringLiteral("Mail"));
    const int l = line(order(merkez, QStringLiteral("M-1")), s, QStringLiteral("Domates"), 4);
    auto w = open();
    ScriptedPrompts prompts;
    prompts.expectDialog<TMiktar>([](TMiktar& k) {
        // A key is pressed before cancelling, so the display differs from the stored 4 and a write
        // would be noticed.
        QTest::mouseClick(k.digitButton(QLatin1Char('9')), Qt::LeftButton);
        QTest::mouseClick(vt::test::child<QPushButton>(&k, "cancelButton"), Qt::LeftButton);
    });
    child<QAction>(w.get(), "changeQuantityAction")->trigger();
    EXPECT_DOUBLE_EQ(db.scalar(QStringLiteral("SELECT MIKTAR FROM SIPHAR WHERE ID=%1").arg(l)).toDouble(), 4);
}

// The batch run from the button: progress per supplier, the summary, the
// not-notified list with both titles, and the views re-read at the end.
TEST_F(Window, BatchRunReportsAndRereads)
{
    const int a = supplier(QStringLiteral("A Posta"), QStringLiteral("Mail"), QStringLiteral("a@firma.test"));
    // The number is stored without its country code. The gateway gets it with 90 in front, which
    // is the form used for the replies below.
    const int b = supplier(QStringLiteral("B Mesaj"), QStringLiteral("Sms"), {}, QStringLiteral("5320000002"));
    const int c = supplier(QStringLiteral("C Ret"), QStringLiteral("Mail"), QStringLiteral("refused@firma.test"));
    const int d = supplier(QStringLiteral("D Mesaj"), QStringLiteral("Sms"), {}, QStringLiteral("5320000004"));
    const int o = order(merkez, QStringLiteral("M-1"));
    // One line per supplier, so each mark checked at the end tells of exactly one send.
    const int la = line(o, a, QStringLiteral("Domates"), 1);
    const int lb = line(o, b, QStringLiteral("Ekmek"), 2);
    const int lc = line(o, c, QStringLiteral("Un"), 3);
    const int ld = line(o, d, QStringLiteral("Süt"), 4);
    // Suppliers go several at once: each SMS gets its answer by its number.
    gateway.replyFor("905320000002", smsReply("00"));
    // The second SMS is refused with code 30, which together with the refused address of "C Ret"
    // gives one failure for each channel.
    gateway.replyFor("905320000004", smsReply("30"));
    auto w = open();
    // The starting point of the last checks: the first supplier's only line is not sent yet.
    ASSERT_EQ(child<db::Query>(w.get(), "TedHar")->recordCount(), 1);
    EXPECT_FALSE(child<db::Query>(w.get(), "TedHar")->boolean(QStringLiteral("DURUM")));

    // Records the progress texts in the order they were shown, for the comparison after the run.
    QSignalSpy texts(child<RunProgressDialog>(w.get(), "progressDialog"), &RunProgressDialog::textShown);
    bool dialogShownDuringRun = false;
    ScriptedPrompts prompts;
    // The windows of a batch run come in this order: completion, the list of suppliers not
    // notified, the summary. The list names the suppliers one to a line, then gives the sentence,
    // then a cause for each after a blank line.
    prompts.expectMessage(batchDone, QStringLiteral("İşlem Tamamlandı"), PromptIcon::Information, PromptButton::Ok)
        .expectMessage(QStringLiteral("C Ret\nD Mesaj\n tedarikçilere sipariş bildirilemedi. Lütfen iletişim "
                                      "bilgilerini kontrol ediniz\n\nC Ret: ")
                           + recipientRefused + QStringLiteral("\n\nD Mesaj: ") + smsRefused("30"),
                       QStringLiteral("Eksik İşlem"), PromptIcon::Warning, yesNo, PromptButton::Yes);
    QStringList summary;
    expectSummary(prompts, &summary);
    QObject::connect(child<RunProgressDialog>(w.get(), "progressDialog"), &RunProgressDialog::textShown, w.get(), [&] {
        // Written anew with each progress text, so the value left at the end is the one from the
        // last signal. It asks for three things at once: progress visible, run marked as running,
        // start button off.
        dialogShownDuringRun = child<RunProgressDialog>(w.get(), "progressDialog")->isVisible() && w->isRunning()
            && !child<QPushButton>(w.get(), "sendNewButton")->isEnabled();
        // A second run cannot start while this one works.
        w->sendNewClick();
        // Called directly because the button is disabled at this point. A second run that did
        // start would show as extra gateway requests or as unscripted boxes.
        w->sendSupplierClick();
    });
    // Taken before the run, since a connection left behind under its own name would stay
    // registered in QSqlDatabase.
    const QStringList connectionsBefore = QSqlDatabase::connectionNames();
    QTest::mouseClick(child<QPushButton>(w.get(), "sendNewButton"), Qt::LeftButton);
    // The run's own connection is gone with it.
    EXPECT_EQ(QSqlDatabase::connectionNames(), connectionsBefore);
    // One request for each SMS supplier, so neither the calls made during the run nor a repeat
    // added another.
    EXPECT_EQ(gateway.requests().size(), 2);
    EXPECT_TRUE(prompts.done()) << prompts.log().join(QLatin1Char('\n')).toStdString();

    EXPECT_TRUE(dialogShownDuringRun);
    // The rows follow the supplier list even though the sends overlap and may finish in another
    // order.
    EXPECT_EQ(summary,
              (QStringList{QStringLiteral("A Posta | Kabul edildi"), QStringLiteral("B Mesaj | Kabul edildi"),
                           QStringLiteral("C Ret | Gönderilemedi"), QStringLiteral("D Mesaj | Gönderilemedi")}));
    EXPECT_EQ(child<RunProgressDialog>(w.get(), "progressDialog")->windowTitle(),
              QStringLiteral("Mesajlar Gönderiliyor..."));
    QStringList shown;
    for (const QList<QVariant>& args : texts)
        shown << args.value(0).toString();
    // Texts sent to clear the label are not progress and are dropped.
    shown.removeAll(QString());
    // The progress texts come in the supplier order too, each one exactly once.
    EXPECT_EQ(shown,
              (QStringList{QStringLiteral("A Posta - Mail"), QStringLiteral("B Mesaj - Sms"),
                           QStringLiteral("C Ret - Mail"), QStringLiteral("D Mesaj - Sms")}));
    // One step for each supplier, the failed ones included.
    EXPECT_EQ(child<RunProgressDialog>(w.get(), "progressDialog")->position(), 4);
    EXPECT_FALSE(child<RunProgressDialog>(w.get(), "progressDialog")->isVisible());
    EXPECT_FALSE(w->isRunning());
    EXPECT_TRUE(child<QPushButton>(w.get(), "sendNewButton")->isEnabled());

    // Only the lines of suppliers that were reached are marked. The failed ones stay at 0, which
    // keeps them due for a later run.
    EXPECT_EQ(durum(la).toInt(), 1);
    EXPECT_EQ(durum(lb).toInt(), 1);
    EXPECT_EQ(durum(lc).toInt(), 0);
    EXPECT_EQ(durum(ld).toInt(), 0);
    // Re-opened on the first supplier, whose line now reads as sent.
    EXPECT_EQ(child<db::Query>(w.get(), "TedList")->integer(QStringLiteral("TED_ID")), a);
    // The same record was unsent before the run, so a true value here shows that the view was read
    // again.
    EXPECT_TRUE(child<db::Query>(w.get(), "TedHar")->boolean(QStringLiteral("DURUM")));
    EXPECT_FALSE(child<db::Query>(w.get(), "TedHar")->text(QStringLiteral("ILETIM_TARIHI")).isEmpty());
}

TEST_F(Window, BatchRunOnAnEmptyDayOnlyReportsCompletion)
{
    auto w = open();
    ScriptedPrompts prompts;
    // No summary is scripted: a day without suppliers has no rows to show, and the completion box
    // is all there is.
    prompts.expectMessage(batchDone, QStringLiteral("İşlem Tamamlandı"), PromptIcon::Information, PromptButton::Ok);
    QTest::mouseClick(child<QPushButton>(w.get(), "sendNewButton"), Qt::LeftButton);
    EXPECT_TRUE(prompts.done());
    EXPECT_TRUE(gateway.requests().isEmpty());
}

// The box of missing mail settings comes from the run's thread and is shown
// on the UI thread, once per mailed supplier.
TEST_F(Window, MissingMailSettingsBoxPerSupplier)
{
    db.exec(QStringLiteral("UPDATE AYARLAR SET MAILSMTP=''"));
    const int a = supplier(QStringLiteral("A Posta"), QStringLiteral("Mail"), QStringLiteral("a@firma.test"));
    const int b = supplier(QStringLiteral("B Posta"), QStringLiteral("Mail"), QStringLiteral("b@firma.test"));
    const int o = order(merkez, QStringLiteral("M-1"));
    line(o, a, QStringLiteral("Domates"), 1);
    line(o, b, QStringLiteral("Biber"), 1);
    auto w = open();
    ScriptedPrompts prompts;
    // Two boxes, one for each of the two mailed suppliers, both shown while the run is under way
    // and so before the completion box. No cause follows the names in the list this time, as the
    // boxes already gave it.
    prompts.expectPlain(QStringLiteral("Mail ayarları eksik. Mail gönderilemedi."))
        .expectPlain(QStringLiteral("Mail ayarları eksik. Mail gönderilemedi."))
        .expectMessage(batchDone, QStringLiteral("İşlem Tamamlandı"), PromptIcon::Information, PromptButton::Ok)
        .expectMessage(QStringLiteral("A Posta\nB Posta\n tedarikçilere sipariş bildirilemedi. Lütfen iletişim "
                                      "bilgilerini kontrol ediniz"),
                       QStringLiteral("Eksik İşlem"), PromptIcon::Warning, yesNo, PromptButton::No);
    QStringList summary;
    // The summary comes although the list was answered with No. The batch test answers Yes and
    // gets the summary as well.
    expectSummary(prompts, &summary);
    QTest::mouseClick(child<QPushButton>(w.get(), "sendNewButton"), Qt::LeftButton);
    EXPECT_EQ(summary,
              (QStringList{QStringLiteral("A Posta | Gönderilemedi"), QStringLiteral("B Posta | Gönderilemedi")}));
    EXPECT_TRUE(prompts.done()) << prompts.log().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(smtp->messages().isEmpty());
}

// One outcome of a single run: how the supplier is notified, what each channel answers, and the
// text, title and icon heading the summary. No reply is queued when smsCode is not given.
struct SingleBoxCase {
    const char* name;
    const char* method;
    QByteArray smsCode;
    const char* mail;
    const char* text;
    const char* title;
    PromptIcon icon;
    QString why = {}; // added after the box's own text: why a channel failed
};

// Uses the window fixture with the expected outcome as parameter.
class SingleRunBox : public Window, public ::testing::WithParamInterface<SingleBoxCase> { };

// "Siparişleri İlet" on the second supplier: one window, the outcome heading
// its summary, and the views re-read with the current row kept on that supplier.
TEST_P(SingleRunBox, OneBoxByOutcome)
{
    const SingleBoxCase& c = GetParam();
    // A supplier that sorts before the chosen one. Without it the current row would be the first
    // in any case, and a selection lost by the re-read would go unnoticed.
    const int first = supplier(QStringLiteral("A Önce"), QStringLiteral("Mail"), QStringLiteral("a@firma.test"));
    const int s = supplier(QStringLiteral("B Seçili"), QString::fromUtf8(c.method), QString::fromUtf8(c.mail));
    const int o = order(merkez, QStringLiteral("M-1"));
    line(o, first, QStringLiteral("Elma"), 1);
    // The line is marked as sent from the start, and the single run sends it all the same. Its
    // mark therefore stays 1 in the failing cases too.
    const int l = line(o, s, QStringLiteral("Ayva"), 2, true);
    if (!c.smsCode.isEmpty())
        gateway.enqueue(smsReply(c.smsCode));
    auto w = open();
    ASSERT_TRUE(child<db::Query>(w.get(), "TedList")->locate(QStringLiteral("TED_ID"), s));

    ScriptedPrompts prompts;
    QStringList summary;
    // The cause is added behind the box's own text, so a success is compared with its plain text
    // only.
    expectSingleSummary(prompts, &summary, QString::fromUtf8(c.text) + c.why, QString::fromUtf8(c.title), c.icon);
    child<QAction>(w.get(), "sendSupplierAction")->trigger();
    ASSERT_EQ(summary.size(), 1);
    // Only the supplier is compared here, since the result column differs from case to case.
    EXPECT_TRUE(summary.first().startsWith(QStringLiteral("B Seçili | "))) << summary.first().toStdString();
    EXPECT_TRUE(prompts.done()) << prompts.log().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(child<db::Query>(w.get(), "TedList")->integer(QStringLiteral("TED_ID")), s);
    // The lines shown belong to the supplier that was kept, not just to any row.
    EXPECT_EQ(child<db::Query>(w.get(), "TedHar")->text(QStringLiteral("URUNADI")), QStringLiteral("Ayva"));
    EXPECT_FALSE(child<RunProgressDialog>(w.get(), "progressDialog")->isVisible());
    // The line was sent before; a success sends it again with a new time.
    EXPECT_EQ(durum(l).toInt(), 1);
}

// For a supplier with one channel a refusal is a warning, followed by the cause after a blank
// line. For "Tümü" each cause carries its channel, "SMS: " before "Mail: ", and the icon grades
// the result: information if both went, a warning if one did, an error if none did. The title is
// then "Bilgi" in all four cases.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, SingleRunBox,
    ::testing::Values(
        SingleBoxCase{"smsAccepted", "Sms", "00", "", "Mesaj başarıyla gönderildi.", "İşlem Başarılı",
                      PromptIcon::Information},
        SingleBoxCase{"smsRefused", "Sms", "11", "",
                      "Mesaj gönderilemedi. Lütfen mesaj bakiyenizi ve kullanıcı adı-şifre ayarlarınızı kontrol "
                      "ediniz.",
                      "İşlem Başarısız", PromptIcon::Warning, QStringLiteral("\n\n") + smsRefused("11")},
        SingleBoxCase{"mailSent",
                      "Mail",
                      {},
                      "b@firma.test",
                      "Mail başarıyla gönderildi.",
                      "İşlem Başarılı",
                      PromptIcon::Information},
        SingleBoxCase{"mailRefused",
                      "Mail",
                      {},
                      "refused@firma.test",
                      "Mail gönderilemedi. Lütfen mail ayarlarınızı kontrol ediniz.",
                      "İşlem Başarısız",
                      PromptIcon::Warning,
                      QStringLiteral("\n\n") + recipientRefused},
        SingleBoxCase{"both", "Tümü", "00", "b@firma.test", "Mail ve sms başarı ile gönderildi", "Bilgi",
                      PromptIcon::Information},
        SingleBoxCase{"mailOnly", "Tümü", "11", "b@firma.test", "Mail gönderildi fakat SMS gönderilemedi", "Bilgi",
                      PromptIcon::Warning, QStringLiteral("\n\nSMS: ") + smsRefused("11")},
        SingleBoxCase{"smsOnly", "Tümü", "00", "refused@firma.test", "Sms gönderildi fakat MAIL gönderilemedi", "Bilgi",
                      PromptIcon::Warning, QStringLiteral("\n\nMail: ") + recipientRefused},
        SingleBoxCase{
            "neither", "Tümü", "11", "refused@firma.test", "MAIL ve SMS gönderilemedi", "Bilgi", PromptIcon::Error,
            QStringLiteral("\n\nSMS: ") + smsRefused("11") + QStringLiteral("\n\nMail: ") + recipientRefused}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Window, SingleRunWithAnUnknownMethodDoesNothing)
{
    // Methods are compared exactly: "sms" is not "Sms". Such a supplier gets neither a message nor
    // a box, so no prompt is scripted.
    const int s = supplier(QStringLiteral("A"), QStringLiteral("sms"));
    line(order(merkez, QStringLiteral("M-1")), s, QStringLiteral("Elma"), 1);
    auto w = open();
    ScriptedPrompts prompts;
    child<QAction>(w.get(), "sendSupplierAction")->trigger();
    EXPECT_TRUE(gateway.requests().isEmpty());
}

// An error raised in the run ends it: the error box, the dialog gone, the
// window usable again and a later run possible.
// A gateway that cannot be reached fails its supplier only: the run goes on
// to the end, lists the supplier with the cause, and frees the window.
TEST_F(Window, GatewayErrorFailsOneSupplierAndFreesTheWindow)
{
    // The failing supplier stands between two mailed ones, so the second mail shows that the run
    // went past the failure.
    const int a = supplier(QStringLiteral("A Posta"), QStringLiteral("Mail"), QStringLiteral("a@firma.test"));
    const int b = supplier(QStringLiteral("B Mesaj"), QStringLiteral("Sms"));
    const int c = supplier(QStringLiteral("C Posta"), QStringLiteral("Mail"), QStringLiteral("c@firma.test"));
    const int o = order(merkez, QStringLiteral("M-1"));
    const int la = line(o, a, QStringLiteral("Domates"), 1);
    const int lb = line(o, b, QStringLiteral("Ekmek"), 2);
    const int lc = line(o, c, QStringLiteral("Un"), 3);
    const auto [broken, errorText] = closedGateway();
    ASSERT_FALSE(errorText.isEmpty());
    // The text is shown to the user in a box, so the account's password must not be part of it.
    EXPECT_FALSE(errorText.contains(smsPass));

    auto w = open();
    // Replaces the settings after the window was opened, which works because the window asks for
    // them when a run starts.
    w->setRunSettingsSource([broken] { return broken; });
    {
        // The block ends this script before a second one is set up for the next run.
        ScriptedPrompts prompts;
        prompts.expectMessage(batchDone, QStringLiteral("İşlem Tamamlandı"), PromptIcon::Information, PromptButton::Ok)
            .expectMessage(QStringLiteral("B Mesaj\n tedarikçilere sipariş bildirilemedi. Lütfen iletişim bilgilerini "
                                          "kontrol ediniz\n\nB Mesaj: ")
                               + errorText,
                           QStringLiteral("Eksik İşlem"), PromptIcon::Warning, yesNo, PromptButton::Yes);
        QStringList summary;
        expectSummary(prompts, &summary);
        QTest::mouseClick(child<QPushButton>(w.get(), "sendNewButton"), Qt::LeftButton);
        EXPECT_EQ(summary,
                  (QStringList{QStringLiteral("A Posta | Kabul edildi"), QStringLiteral("B Mesaj | Gönderilemedi"),
                               QStringLiteral("C Posta | Kabul edildi")}));
        EXPECT_TRUE(prompts.done()) << prompts.log().join(QLatin1Char('\n')).toStdString();
    }
    // From here on the window has to be as usable as after a run without failures: no progress
    // box, not running, button enabled.
    EXPECT_FALSE(child<RunProgressDialog>(w.get(), "progressDialog")->isVisible());
    EXPECT_FALSE(w->isRunning());
    EXPECT_TRUE(child<QPushButton>(w.get(), "sendNewButton")->isEnabled());
    // A failed supplier does not take back the marks of the others.
    EXPECT_EQ(durum(la).toInt(), 1);
    EXPECT_EQ(durum(lb).toInt(), 0);
    EXPECT_EQ(durum(lc).toInt(), 1);
    // The marks made by the run show.
    EXPECT_TRUE(child<db::Query>(w.get(), "TedHar")->boolean(QStringLiteral("DURUM")));

    // The gateway works again, and the same window is used for a second run.
    w->setRunSettingsSource([this] { return settings(); });
    gateway.enqueue(smsReply("00"));
    ScriptedPrompts prompts;
    // No list of failures is scripted, because this time nothing may fail.
    prompts.expectMessage(batchDone, QStringLiteral("İşlem Tamamlandı"), PromptIcon::Information, PromptButton::Ok);
    expectSummary(prompts, nullptr);
    QTest::mouseClick(child<QPushButton>(w.get(), "sendNewButton"), Qt::LeftButton);
    EXPECT_TRUE(prompts.done());
    // The line left at 0 by the first run was picked up by the second without any special step.
    EXPECT_EQ(durum(lb).toInt(), 1);
}

// Lines whose product has no supplier (none set, -1, or the supplier deleted)
// are one row at the end of the supplier list, captioned and painted as needing
// a supplier, with their lines below; "Siparişleri İlet" on it sends nothing and
// says what to do.
TEST_F(Window, LinesWithoutSupplierAreOneRowThatSaysWhatToDo)
{
    const int a = supplier(QStringLiteral("Anadolu"), QStringLiteral("Mail"), QStringLiteral("a@firma.test"));
    // Exists only long enough for a line to refer to it. It is deleted below.
    const int gone = supplier(QStringLiteral("Kapanan Firma"), QStringLiteral("Sms"));
    const int o = order(merkez, QStringLiteral("M-1"));
    line(o, a, QStringLiteral("Domates"), 1);
    line(o, -1, QStringLiteral("Kiraz"), 2);
    const int unset = line(o, -1, QStringLiteral("Ayva"), 3);
    // Sets the third kind: no supplier number at all, where "Kiraz" has -1.
    db.exec(QStringLiteral("UPDATE SIPHAR SET TED_ID=NULL WHERE ID=%1").arg(unset));
    line(order(sisli, QStringLiteral("S-1")), gone, QStringLiteral("Nar"), 4);
    // Removes the supplier but not the line, so "Nar" keeps an id that leads nowhere.
    db.exec(QStringLiteral("DELETE FROM TEDARIKCI WHERE ID=%1").arg(gone));

    auto w = open();
    w->resize(1366, 700);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    auto* suppliers = child<DataGrid>(w.get(), "suppliersGrid");
    // Three lines in three different states and two orders, and still a single row at the end of
    // the list.
    ASSERT_EQ(column(suppliers, QStringLiteral("UNVAN")),
              (QStringList{QStringLiteral("Anadolu"), TSipGonder::noSupplierCaption()}));
    EXPECT_EQ(clippedCaptions(*suppliers), QStringList());

    // The row is painted in the warning colour while it is not selected.
    QTableView* view = suppliers->view();
    const QRect methodCell = view->visualRect(
        view->model()->index(1, child<db::Query>(w.get(), "TedList")->fieldIndex(QStringLiteral("YONTEM"))));
    // Taken before any click on the row, since the selection would paint over its colour.
    const QImage painted = view->viewport()->grab().toImage();
    // The point lies 3 pixels inside the right edge at half height, where the cell shows its
    // background and not its text.
    EXPECT_EQ(QColor(painted.pixel(methodCell.right() - 3, methodCell.center().y())), TSipGonder::noSupplierColor());
    const QRect firstRow = view->visualRect(view->model()->index(0, 0));
    // An ordinary row has to look different at the same place, otherwise the colour would mark
    // nothing.
    EXPECT_NE(QColor(painted.pixel(methodCell.right() - 3, firstRow.center().y())), TSipGonder::noSupplierColor());

    clickRow(suppliers, 1);
    // All three kinds are listed together, those from the Merkez order and the one from Şişli.
    EXPECT_EQ(column(child<DataGrid>(w.get(), "supplierLinesGrid"), QStringLiteral("URUNADI")),
              (QStringList{QStringLiteral("Ayva"), QStringLiteral("Kiraz"), QStringLiteral("Nar")}));

    ScriptedPrompts prompts;
    prompts.expectMessage(QStringLiteral("Bu satırların tedarikçisi yok. Ürün kartında tedarikçi seçip yeniden "
                                         "deneyin."),
                          titles::warning, PromptIcon::Warning, PromptButton::Ok);
    // Goes through the menu as a user would. The item is enabled on this row, and the answer is an
    // explanation instead of a run.
    chooseFromRowMenu(suppliers, 1, QStringLiteral("Siparişleri İlet"));
    EXPECT_TRUE(prompts.done()) << prompts.log().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(gateway.requests().isEmpty());
    EXPECT_TRUE(smtp->messages().isEmpty());
    // Looks at the whole table: no line of the day may have been marked.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SIPHAR WHERE DURUM=1")).toInt(), 0);

    // The order's lines name the missing supplier too.
    EXPECT_EQ(
        column(child<DataGrid>(w.get(), "orderLinesGrid"), QStringLiteral("TEDARIKCI")),
        (QStringList{QStringLiteral("Anadolu"), TSipGonder::noSupplierCaption(), TSipGonder::noSupplierCaption()}));
}

// Rows of the dispatch record (see DispatchRecord.h) made by hand: one attempt
// with the lines it carried.
class History : public Window {
protected:
    // One attempt as the record keeps it. The title is stored along with the supplier's id, and
    // the quantities are those that were sent, which may differ from the order's present ones.
    struct Attempt {
        QString run;
        QString at; // time of the fixture day, or a whole date and time
        int supplier;
        QString title;
        QString channel;
        QString to;
        bool accepted;
        QString reason;
        QString code;
        QList<QPair<int, double>> lines; // SIPHAR.ID, quantity as sent
    };

    // Writes the attempt and its lines straight into the tables, so a test can choose times,
    // failures and quantities without making a run.
    void record(const Attempt& a, const QString& user = QStringLiteral("YÖNETİCİ"))
    {
        // A time such as "11:00:05" has 8 characters and gets the fixture day in front. Anything
        // longer is taken as a whole date and time, and its first 10 characters become the day.
        const QString at = a.at.size() > 8 ? a.at : QStringLiteral("2026-12-15 ") + a.at;
        // A plain QSqlQuery on the fixture's connection, because the new row's id is needed for
        // the lines.
        QSqlQuery q(QSqlDatabase::database(db.connection().name()));
        q.prepare(QStringLiteral("INSERT INTO ILETIM (CALISMA,TARIH,GUN,KULLANICI,TED_ID,UNVAN,KANAL,ALICI,KABUL,"
                                 "NEDENKODU,NEDEN,TEKNIK,KOD) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        // The values have to stand in the order of the 13 columns named above. An accepted attempt
        // gets no reason code, a failed one gets "RED".
        for (const QVariant& v : QVariantList{a.run, at, at.left(10), user, a.supplier, a.title, a.channel, a.to,
                                              a.accepted ? 1 : 0, a.accepted ? QString() : QStringLiteral("RED"),
                                              a.reason, QString(QStringLiteral("teknik ") + a.code), a.code})
            q.addBindValue(v);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        const qlonglong id = q.lastInsertId().toLongLong();
        // The order id is taken from the line itself by INSERT ... SELECT, so an id that is not in
        // SIPHAR adds no row. ISARETLENDI follows the attempt: a line counts as marked only if the
        // message was accepted.
        for (const auto& [lineId, quantity] : a.lines)
            db.exec(QStringLiteral("INSERT INTO ILETIMHAR (ILETIMID,SIPHARID,SIPARISID,MIKTAR,ISARETLENDI) SELECT "
                                   "%1,ID,SIPARISID,%2,%3 FROM SIPHAR WHERE ID=%4")
                        .arg(id)
                        .arg(quantity)
                        .arg(a.accepted ? 1 : 0)
                        .arg(lineId));
    }

    // The tabs by index: 0 is the orders, 1 the suppliers, 2 the history.
    static void clickTab(TSipGonder* w, int index)
    {
        QTabBar* bar = child<QTabWidget>(w, "pages")->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    }

    // A tree item's texts, empty columns left out.
    static QString texts(const QTreeWidgetItem* item)
    {
        // Group rows and attempt rows fill different columns. Leaving out the empty ones keeps the
        // expected texts short, at the price of not checking which column a text is in.
        QStringList out;
        for (int c = 0; c < item->columnCount(); ++c) {
            if (!item->text(c).isEmpty())
                out << item->text(c);
        }
        return out.join(QStringLiteral(" | "));
    }
};

const QString gatewaySaysNo = QStringLiteral("SMS servisi mesajı kabul etmedi (yanıt kodu 30).");

// The third tab shows the chosen day's attempts by supplier, newest first, and
// resends to the suppliers whose last attempt failed.
TEST_F(History, DayTabGroupsAttemptsBySupplier)
{
    // Three suppliers for three situations: one attempt that went, two that failed, and two
    // channels of which the later one went.
    const int a = supplier(QStringLiteral("Anadolu"), QStringLiteral("Mail"), QStringLiteral("a@firma.test"));
    const int b = supplier(QStringLiteral("Bakkal"), QStringLiteral("Sms"));
    const int c = supplier(QStringLiteral("Cemil"), QStringLiteral("Tümü"), QStringLiteral("c@firma.test"));
    const int o = order(merkez, QStringLiteral("M-1"));
    const int la = line(o, a, QStringLiteral("Domates"), 2);
    const int lb = line(o, b, QStringLiteral("Ekmek"), 5);
    const int lc = line(o, c, QStringLiteral("Un"), 1);
    // The arguments are run, time, supplier, title, channel, recipient, accepted, reason, code,
    // and the lines carried with their quantities.
    record({QStringLiteral("R1"),
            QStringLiteral("11:00:00"),
            a,
            QStringLiteral("Anadolu"),
            QStringLiteral("MAIL"),
            QStringLiteral("a@firma.test"),
            true,
            {},
            QStringLiteral("<m1@velmora.test>"),
            {{la, 2}}});
    record({QStringLiteral("R1"),
            QStringLiteral("11:00:05"),
            b,
            QStringLiteral("Bakkal"),
            QStringLiteral("SMS"),
            QStringLiteral("905321112233"),
            false,
            gatewaySaysNo,
            QStringLiteral("30"),
            {{lb, 5}}});
    // The SMS of a "Tümü" supplier failed, its mail of the same run went.
    record({QStringLiteral("R1"),
            QStringLiteral("11:00:07"),
            c,
            QStringLiteral("Cemil"),
            QStringLiteral("SMS"),
            QStringLiteral("905321112233"),
            false,
            gatewaySaysNo,
            QStringLiteral("30"),
            {{lc, 1}}});
    // Two seconds after the failed SMS of the same supplier, which makes this accepted mail the
    // last attempt.
    record({QStringLiteral("R1"),
            QStringLiteral("11:00:09"),
            c,
            QStringLiteral("Cemil"),
            QStringLiteral("MAIL"),
            QStringLiteral("c@firma.test"),
            true,
            {},
            QStringLiteral("<m2@velmora.test>"),
            {{lc, 1}}});
    // A second failure in a later run, so Bakkal has two attempts and the latest one of the day.
    record({QStringLiteral("R2"),
            QStringLiteral("11:10:00"),
            b,
            QStringLiteral("Bakkal"),
            QStringLiteral("SMS"),
            QStringLiteral("905321112233"),
            false,
            gatewaySaysNo,
            QStringLiteral("30"),
            {{lb, 5}}});
    // Another day's attempt is not shown.
    record({QStringLiteral("R0"),
            QStringLiteral("2026-12-14 18:00:00"),
            a,
            QStringLiteral("Anadolu"),
            QStringLiteral("MAIL"),
            QStringLiteral("a@firma.test"),
            true,
            {},
            QStringLiteral("<m0@velmora.test>"),
            {}});

    auto w = open();
    w->resize(1366, 700);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    EXPECT_EQ(child<QTabWidget>(w.get(), "pages")->tabText(2), QStringLiteral("İletim Geçmişi"));
    // The history is looked at only after its tab was clicked, as a user would reach it.
    clickTab(w.get(), 2);
    ASSERT_EQ(child<QTabWidget>(w.get(), "pages")->currentWidget(), child<QWidget>(w.get(), "historyPage"));

    auto* tree = child<QTreeWidget>(w.get(), "historyTree");
    QStringList shown;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* top = tree->topLevelItem(i);
        shown << texts(top);
        for (int k = 0; k < top->childCount(); ++k) {
            shown << QStringLiteral("  ") + texts(top->child(k));
            // An item under a collapsed group has no valid rectangle, so this shows that the
            // groups are open without a click.
            EXPECT_TRUE(tree->visualItemRect(top->child(k)).isValid()) << "expanded";
        }
    }
    // The groups follow their latest attempt: Bakkal 11:10:00, Cemil 11:00:09, Anadolu 11:00:00,
    // and inside a group the newest comes first as well. The "1" behind the code is the number of
    // lines carried and not their quantity, which was 5 for Bakkal.
    EXPECT_EQ(
        shown,
        (QStringList{
            QStringLiteral("Bakkal | Son iletim başarısız | 2 deneme"),
            QStringLiteral("  11:10:00 | YÖNETİCİ | SMS | 905321112233 | Gönderilemedi | 30 | 1 | ") + gatewaySaysNo,
            QStringLiteral("  11:00:05 | YÖNETİCİ | SMS | 905321112233 | Gönderilemedi | 30 | 1 | ") + gatewaySaysNo,
            QStringLiteral("Cemil | Son iletim kabul edildi | 2 deneme"),
            QStringLiteral("  11:00:09 | YÖNETİCİ | E-posta | c@firma.test | Kabul edildi | <m2@velmora.test> | 1"),
            QStringLiteral("  11:00:07 | YÖNETİCİ | SMS | 905321112233 | Gönderilemedi | 30 | 1 | ") + gatewaySaysNo,
            QStringLiteral("Anadolu | Son iletim kabul edildi | 1 deneme"),
            QStringLiteral("  11:00:00 | YÖNETİCİ | E-posta | a@firma.test | Kabul edildi | <m1@velmora.test> | 1"),
        }));
    // Five attempts are one for Anadolu and two each for Bakkal and Cemil. The record of the day
    // before is not counted.
    EXPECT_EQ(child<QLabel>(w.get(), "historyHeading")->text(),
              QStringLiteral("15.12.2026 günü: 3 tedarikçiye 5 iletim denemesi, son denemesi başarısız olan 1 "
                             "tedarikçi."));
    auto* resend = child<QPushButton>(w.get(), "historyResend");
    EXPECT_EQ(vt::test::whyNotReachable(resend), QString());
    // Every column is in view at 1366 pixels, the reason taking what is left.
    QHeaderView* header = tree->header();
    for (int col = 0; col < header->count(); ++col)
        EXPECT_LE(header->sectionViewportPosition(col) + header->sectionSize(col), tree->viewport()->width()) << col;
    // Only the last attempt counts on this tab. Cemil's failed SMS was followed by an accepted
    // mail, so that supplier is not offered again, while the summary of a run lists any supplier
    // with a failed channel.
    EXPECT_EQ(child<DispatchHistoryView>(w.get(), "historyPage")->failedSuppliers(), QList<int>{b});

    // Another day: read again at once, nothing to resend.
    child<QDateEdit>(w.get(), "dayEdit")->setDate(fixtureDay.addDays(-1));
    // The single group is the attempt recorded for 14.12, so the tab follows the date editor while
    // it is open.
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(texts(tree->topLevelItem(0)), QStringLiteral("Anadolu | Son iletim kabul edildi | 1 deneme"));
    EXPECT_FALSE(resend->isEnabled());
}

// Two addresses of a long domain: wider than a column may be.
const QString longRecipients = QStringLiteral("siparis@anadolu-un-sanayi-ve-ticaret.example, "
                                              "muhasebe@anadolu-un-sanayi-ve-ticaret.example");

// Long enough to need several lines, so the check on the columns shows that the reason cannot push
// the grid past the edge of the dialog.
const QString longReason = QStringLiteral("SMS servis adresi tanımlı değil. Yerel ayarlar dosyasına "
                                          "SmsGatewayAddress değerini giriniz; sonra Ayarlar'da SMS kullanıcı adını "
                                          "ve şifresini kontrol edip yeniden deneyin.");

// Names the grid and row on which the menu is opened, the tab that has to be in front for that,
// and the expected table.
struct LineHistoryCase {
    const char* name;
    const char* grid; // where the menu is opened
    int tab;
    int row;
    QStringList rows; // Zaman | Tedarikçi | Kanal | Alıcı | Miktar | Sonuç | İşaretlendi | Neden
};

class LineHistory : public History, public ::testing::WithParamInterface<LineHistoryCase> { };

// "İletim Geçmişi" on a line of either lines grid: when, how, to whom and with
// what quantity it went, accepted or not, and whether that marked it.
TEST_P(LineHistory, MenuOpensTheLinesAttempts)
{
    const LineHistoryCase& c = GetParam();
    const int b = supplier(QStringLiteral("Bakkal"), QStringLiteral("Tümü"), QStringLiteral("b@firma.test"));
    const int o = order(merkez, QStringLiteral("M-1"));
    // Ordered as 5 but recorded below as sent with 4. The dialog has to show the 4, the quantity
    // that went out.
    const int first = line(o, b, QStringLiteral("Ekmek"), 5);
    // Has no attempt of its own. It serves the case of a line that was never sent.
    line(o, b, QStringLiteral("Simit"), 8);
    record({QStringLiteral("R1"),
            QStringLiteral("10:00:00"),
            b,
            QStringLiteral("Bakkal"),
            QStringLiteral("SMS"),
            QStringLiteral("905321112233"),
            false,
            longReason,
            QStringLiteral("30"),
            {{first, 4}}});
    record({QStringLiteral("R1"),
            QStringLiteral("10:00:03"),
            b,
            QStringLiteral("Bakkal"),
            QStringLiteral("MAIL"),
            longRecipients,
            true,
            {},
            QStringLiteral("<m1@velmora.test>"),
            {{first, 4}}});

    auto w = open();
    w->resize(1366, 700);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    // The grid must be on the visible tab, or the right click would have no cell to land on.
    clickTab(w.get(), c.tab);
    QStringList shown;
    QString heading;
    ScriptedPrompts prompts;
    // The dialog is modal, so its contents are copied out here and compared after it has closed.
    prompts.expectDialog<LineHistoryDialog>([&](LineHistoryDialog& d) {
        heading = child<QLabel>(&d, "lineHeading")->text();
        auto* grid = child<QTableWidget>(&d, "lineGrid");
        for (int r = 0; r < grid->rowCount(); ++r) {
            QStringList cells;
            for (int k = 0; k < grid->columnCount(); ++k)
                cells << grid->item(r, k)->text();
            shown << cells.join(QStringLiteral(" | "));
        }
        // The label that takes the place of the rows exists only when there are none.
        EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("lineNone")) != nullptr, c.rows.isEmpty());
        // Every column in view, within a 1366 pixel screen.
        EXPECT_LE(d.frameGeometry().width(), 1366);
        // Sums position and width for each column, so even the last one has to end inside the
        // viewport.
        QHeaderView* header = grid->horizontalHeader();
        for (int k = 0; k < header->count(); ++k)
            EXPECT_LE(header->sectionViewportPosition(k) + header->sectionSize(k), grid->viewport()->width()) << k;
        QTest::mouseClick(child<QPushButton>(&d, "lineClose"), Qt::LeftButton);
    });
    chooseFromRowMenu(child<DataGrid>(w.get(), c.grid), c.row, QStringLiteral("İletim Geçmişi"));
    EXPECT_TRUE(prompts.done()) << prompts.log().join(QLatin1Char('\n')).toStdString();
    // Only the end of the heading is compared, the part that tells which order the line belongs
    // to.
    EXPECT_TRUE(heading.endsWith(QStringLiteral("(Sipariş No M-1)"))) << heading.toStdString();
    EXPECT_EQ(shown, c.rows);
}

// Both attempts read "10:00" because seconds are not shown, yet the mail comes first: it was sent
// 3 seconds later and the newest is on top. The second case opens the menu on "Simit", the second
// line of the order, and expects an empty table.
INSTANTIATE_TEST_SUITE_P(Grids, LineHistory,
                         ::testing::Values(
                             LineHistoryCase{
                                 "supplierLinesSent",
                                 "supplierLinesGrid",
                                 1,
                                 0,
                                 {QStringLiteral("15.12.2026 10:00 | Bakkal | E-posta | ") + longRecipients
                                      + QStringLiteral(" | 4 | Kabul edildi | Evet | "),
                                  QStringLiteral("15.12.2026 10:00 | Bakkal | SMS | 905321112233 | 4 | Gönderilemedi | "
                                                 "Hayır | ")
                                      + longReason}},
                             LineHistoryCase{"orderLineNeverSent", "orderLinesGrid", 0, 1, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Tells from which of the two places the resend is started.
struct ResendCase {
    const char* name;
    bool fromHistory; // the history tab's button, else the summary's
};

// Runs the same scenario for both ways of resending.
class ResendFailed : public Window, public ::testing::WithParamInterface<ResendCase> { };

// A batch run from the button with one supplier failing among others: the
// window's own boxes, then the summary; "resend only what failed" (in the summary or
// on the history tab) sends to that supplier only. Each attempt is recorded
// with the logged-in user.
TEST_P(ResendFailed, SendsOnlyToTheFailedSupplier)
{
    const ResendCase& c = GetParam();
    const int a = supplier(QStringLiteral("A Posta"), QStringLiteral("Mail"), QStringLiteral("a@firma.test"));
    const int b = supplier(QStringLiteral("B Mesaj"), QStringLiteral("Sms"));
    const int d = supplier(QStringLiteral("D Posta"), QStringLiteral("Mail"), QStringLiteral("d@firma.test"));
    const int o = order(merkez, QStringLiteral("M-1"));
    const int la = line(o, a, QStringLiteral("Domates"), 1);
    const int lb = line(o, b, QStringLiteral("Ekmek"), 2);
    const int ld = line(o, d, QStringLiteral("Süt"), 4);
    // First answer of the gateway: a refusal, which makes B the only failed supplier.
    gateway.enqueue(smsReply("30"));
    auto w = open();
    // The name is set before the run, since the attempts are stored with it and counted by it at
    // the end.
    w->setUser(QStringLiteral("AYŞE"));
    w->resize(1366, 700);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));

    ScriptedPrompts prompts;
    prompts.expectMessage(batchDone, QStringLiteral("İşlem Tamamlandı"), PromptIcon::Information, PromptButton::Ok)
        .expectMessage(QStringLiteral("B Mesaj\n tedarikçilere sipariş bildirilemedi. Lütfen iletişim bilgilerini "
                                      "kontrol ediniz\n\nB Mesaj: ")
                           + smsRefused("30"),
                       QStringLiteral("Eksik İşlem"), PromptIcon::Warning, yesNo, PromptButton::Yes);
    QStringList first;
    // In the history case the summary is simply closed. Otherwise its resend button is pressed,
    // and the second run starts from there.
    expectSummary(prompts, &first, c.fromHistory ? "closeButton" : "resendButton");
    QStringList second;
    // Resending from the summary leads on within the same click, so the boxes of the second run
    // have to be scripted before the first one starts.
    if (!c.fromHistory) {
        prompts.expectMessage(batchDone, QStringLiteral("İşlem Tamamlandı"), PromptIcon::Information, PromptButton::Ok);
        expectSummary(prompts, &second);
    }
    // Second answer, for the resend. It is queued already here because the summary case needs it
    // before the click below returns.
    gateway.enqueue(smsReply("00"));
    QTest::mouseClick(child<QPushButton>(w.get(), "sendNewButton"), Qt::LeftButton);
    EXPECT_EQ(first,
              (QStringList{QStringLiteral("A Posta | Kabul edildi"), QStringLiteral("B Mesaj | Gönderilemedi"),
                           QStringLiteral("D Posta | Kabul edildi")}));
    if (c.fromHistory) {
        // The first run has to be over and its prompts used up before the script goes on with the
        // next ones.
        ASSERT_TRUE(prompts.done()) << prompts.log().join(QLatin1Char('\n')).toStdString();
        QTabBar* bar = child<QTabWidget>(w.get(), "pages")->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
        auto* resend = child<QPushButton>(w.get(), "historyResend");
        // A disabled button would ignore the click, and the test would then fail far from the
        // cause.
        ASSERT_TRUE(resend->isEnabled());
        prompts.expectMessage(batchDone, QStringLiteral("İşlem Tamamlandı"), PromptIcon::Information, PromptButton::Ok);
        expectSummary(prompts, &second);
        vt::test::clickWhereShown(resend);
    }
    EXPECT_TRUE(prompts.done()) << prompts.log().join(QLatin1Char('\n')).toStdString();
    // The summary of the second run has one row: the suppliers that were reached take no part in
    // it.
    EXPECT_EQ(second, QStringList{QStringLiteral("B Mesaj | Kabul edildi")});

    // The gateway was called twice for B, each mailed supplier got one message.
    EXPECT_EQ(gateway.requests().size(), 2);
    QStringList mailed = mailRecipients();
    // Several suppliers are served at once, so the mails may arrive in either order.
    mailed.sort();
    EXPECT_EQ(mailed, (QStringList{QStringLiteral("a@firma.test"), QStringLiteral("d@firma.test")}));
    for (int l : {la, lb, ld})
        EXPECT_EQ(durum(l).toInt(), 1) << l;
    // Three attempts of the first run and one of the resend, all under the user set on the window.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ILETIM WHERE KULLANICI='AYŞE'")).toInt(), 4);
    // The failed attempt of B stays in the record beside the accepted one.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ILETIM WHERE TED_ID=%1").arg(b)).toInt(), 2);

    // The history tab, read again after the resend, has nothing left to resend.
    QTabBar* bar = child<QTabWidget>(w.get(), "pages")->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
    // The later accepted attempt replaces the failure as B's last one, so nothing is left to
    // offer.
    EXPECT_FALSE(child<QPushButton>(w.get(), "historyResend")->isEnabled());
    // One group for each supplier: the two attempts of B share theirs.
    EXPECT_EQ(child<QTreeWidget>(w.get(), "historyTree")->topLevelItemCount(), 3);
}

// The name tells which button starts the second run.
INSTANTIATE_TEST_SUITE_P(From, ResendFailed,
                         ::testing::Values(ResendCase{"summary", false}, ResendCase{"historyTab", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// "Siparişleri İlet" on a "Tümü" supplier when the gateway cannot be called:
// the run ends there (the e-mail is not tried, nothing is marked); its error
// heads the summary, which says what happened.
TEST_F(Window, SingleRunEndsAtAGatewayThatCannotBeCalled)
{
    const int s = supplier(QStringLiteral("B Her İkisi"), QStringLiteral("Tümü"), QStringLiteral("b@firma.test"));
    const int l = line(order(merkez, QStringLiteral("M-1")), s, QStringLiteral("Ekmek"), 2);
    // The expected text is taken from a real failing call to the same port, not written out here.
    const auto [broken, errorText] = closedGateway();
    ASSERT_FALSE(errorText.isEmpty());
    auto w = open();
    w->setRunSettingsSource([broken] { return broken; });

    ScriptedPrompts prompts;
    QStringList summary;
    // The heading is the error itself under the program's title, and not one of the four "Bilgi"
    // texts that a supplier with both channels gets when the gateway answers.
    expectSingleSummary(prompts, &summary, errorText, applicationTitle(), PromptIcon::Error);
    chooseFromRowMenu(child<DataGrid>(w.get(), "suppliersGrid"), 0, QStringLiteral("Siparişleri İlet"));
    EXPECT_TRUE(prompts.done()) << prompts.log().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(summary, QStringList{QStringLiteral("B Her İkisi | Gönderilemedi")});
    // The mail server is working and the address is a good one, so an empty mailbox shows that the
    // second channel was never tried.
    EXPECT_TRUE(smtp->messages().isEmpty());
    EXPECT_EQ(durum(l).toInt(), 0);
    EXPECT_FALSE(w->isRunning());
    // The run stops early but still leaves its trace: one failed attempt, and no second one for
    // the mail.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ILETIM WHERE TED_ID=%1 AND KABUL=0").arg(s)).toInt(), 1);
}

TEST_F(Window, KapatHidesTheWindow)
{
    auto w = open();
    // Counts the signal, which has to come exactly once for one click.
    QSignalSpy closing(w.get(), &EmbeddedWindow::closing);
    QTest::mouseClick(child<QPushButton>(w.get(), "closeButton"), Qt::LeftButton);
    EXPECT_EQ(closing.size(), 1);
    // The window is only hidden. The test still owns it and can ask it questions here.
    EXPECT_FALSE(w->isVisible());
}

} // namespace

namespace {

// Another workstation's run of the day is named above the grids, and the
// suppliers it holds are left to it by this window's run.
TEST_F(Window, AnotherRunOfTheDayIsShownAndItsSuppliersLeftToIt)
{
    const int a = supplier(QStringLiteral("A Mesaj"), QStringLiteral("Sms"), {}, QStringLiteral("5320000001"));
    // This supplier is held by the other run below, so only the first is left for this window.
    const int b = supplier(QStringLiteral("B Mesaj"), QStringLiteral("Sms"), {}, QStringLiteral("5320000002"));
    const int o = order(merkez, QStringLiteral("M-1"));
    const int la = line(o, a, QStringLiteral("Domates"), 1);
    const int lb = line(o, b, QStringLiteral("Ekmek"), 2);
    gateway.setDefaultReply(smsReply("00"));
    // The lock row is inserted before any window has been opened, so the tables it needs have to
    // be created first.
    EnsureRecordTables(db.connection());
    // The time comes from the database and not from the fixture's clock, so that the lock's end is
    // compared with the same clock it was made from.
    const QDateTime now = ServerNow(db.connection());
    const SqlDialect& dialect = db.connection().dialect();
    // Written directly into the table, as another workstation would leave it: supplier, day, run,
    // station, user, start and end.
    db::Query claim(db.connection(),
                    QStringLiteral("INSERT INTO ILETIMKILIT (TED_ID,GUN,CALISMA,ISTASYON,KULLANICI,"
                                   "TARIH,BITIS) VALUES (:T,:G,'baska','SUBE-3','ZEYNEP',:S,:B)"));
    claim.setParam(QStringLiteral("T"), b);
    // The day and the two times go through the dialect, which gives them the form the database in
    // use expects.
    claim.setParam(QStringLiteral("G"), dialect.dayStart(fixtureDay));
    claim.setParam(QStringLiteral("S"), dialect.bindDateTime(now));
    // The end lies 600 seconds ahead, so the lock is still valid while the test runs.
    claim.setParam(QStringLiteral("B"), dialect.bindDateTime(now.addSecs(600)));
    claim.execute();

    auto w = open();
    auto* notice = child<QLabel>(w.get(), "otherRunsLabel");
    ASSERT_TRUE(notice->isVisible());
    // The text goes on with a time that depends on the moment of the test, so only the parts
    // before and after it are compared.
    EXPECT_TRUE(notice->text().startsWith(QStringLiteral("Başka bir iletim sürüyor: SUBE-3, ")))
        << notice->text().toStdString();
    EXPECT_TRUE(notice->text().contains(QStringLiteral(" (kullanıcı: ZEYNEP) (1 tedarikçi).")))
        << notice->text().toStdString();
    EXPECT_TRUE(notice->text().contains(QStringLiteral("(1 tedarikçi)")));
    EXPECT_EQ(whyNotReachable(notice), QString());

    ScriptedPrompts prompts;
    // No list of failures is scripted: a supplier left to another run is not a failed one, and the
    // completion box is followed directly by the summary.
    prompts.expectMessage(batchDone, QStringLiteral("İşlem Tamamlandı"), PromptIcon::Information, PromptButton::Ok);
    QStringList rows;
    expectSummary(prompts, &rows);
    QTest::mouseClick(child<QPushButton>(w.get(), "sendNewButton"), Qt::LeftButton);
    EXPECT_TRUE(prompts.done()) << prompts.log().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(rows,
              (QStringList{QStringLiteral("A Mesaj | Kabul edildi"), QStringLiteral("B Mesaj | Başka iletimde")}));
    // Only A was called. A request for B would mean the same order sent from two places.
    EXPECT_EQ(gateway.requests().size(), 1);
    EXPECT_EQ(durum(la).toInt(), 1);
    // The mark is left to the run that holds the supplier.
    EXPECT_EQ(durum(lb).toInt(), 0);

    // The other run has ended: the notice goes with the next reading.
    db.exec(QStringLiteral("DELETE FROM ILETIMKILIT"));
    // Reads the day again, which is when the notice is brought up to date. Removing the lock alone
    // does not change the open window.
    w->dayChanged();
    EXPECT_FALSE(notice->isVisible());
}

// A message whose answer was lost with an earlier run: the summary shows it
// as of unknown outcome, and its two buttons decide, each after a question.
TEST_F(Window, AnUnknownOutcomeIsDecidedFromTheSummary)
{
    const int a = supplier(QStringLiteral("A Mesaj"), QStringLiteral("Sms"), {}, QStringLiteral("5320000001"));
    const int o = order(merkez, QStringLiteral("M-1"));
    // Answers any SMS with acceptance, so a request made when none is due would succeed and be
    // seen in the count.
    gateway.setDefaultReply(smsReply("00"));
    EnsureRecordTables(db.connection());
    // Both decisions are tried in turn on the same database and supplier. Each round ends with its
    // line marked, so the next one starts with nothing but its own new line.
    for (const char* button : {"countAsSentButton", "resendUnknownButton"}) {
        SCOPED_TRACE(button);
        const bool count = QByteArray(button) == "countAsSentButton";
        // A new line with its own product for each round, since the line of the round before is
        // already marked.
        const int l = line(o, a, count ? QStringLiteral("Domates") : QStringLiteral("Biber"), 1);
        // An attempt as it stands before its message goes out: channel, recipient and lines, but
        // no result.
        ChannelAttempt planned;
        planned.channel = Channel::Sms;
        planned.recipients = {QStringLiteral("905320000001")};
        // Line id, order id and quantity. The line id is what ties the later decision to the right
        // row of SIPHAR.
        planned.lines = {CarriedLine{l, o, 1}};
        // Only the first half of a send is carried out: the attempt is written and nothing
        // follows. The record then holds an attempt with no answer, which is what a run that broke
        // off leaves behind.
        db.connection().inTransaction([&] {
            WriteAhead(db.connection(), QStringLiteral("olen"), fixtureDay, QStringLiteral("x"), a,
                       QStringLiteral("A Mesaj"), planned);
        });
        // The gateway keeps its requests across both rounds, so each round compares with its own
        // starting count.
        const int requestsBefore = int(gateway.requests().size());
        // Opened after the attempt was written, and anew in each round.
        auto w = open();
        ScriptedPrompts prompts;
        // The run itself ends normally: the undecided supplier is neither sent to nor listed as
        // failed.
        prompts.expectMessage(batchDone, QStringLiteral("İşlem Tamamlandı"), PromptIcon::Information, PromptButton::Ok);
        QStringList rows;
        bool buttonsFollowTheRow = false;
        prompts.expectDialog<RunSummaryDialog>([&](RunSummaryDialog& d) {
            rows = summaryRows(d);
            auto* decide = child<QPushButton>(&d, button);
            // The supplier is the only row, so the buttons have to be usable without choosing it
            // first.
            buttonsFollowTheRow = decide->isEnabled() && decide->isVisible();
            QTest::mouseClick(decide, Qt::LeftButton);
        });
        // The two questions name opposite risks: marking lines the supplier never got, or sending
        // an order twice. Their texts are therefore compared in full.
        const QString question = count
            ? QStringLiteral("A Mesaj için sonucu bilinmeyen iletinin satırları gönderildi olarak işaretlenecek ve "
                             "yeniden gönderilmeyecek. Tedarikçi iletiyi aldıysa onaylayınız. Onaylıyor musunuz?")
            : QStringLiteral("A Mesaj için sonucu bilinmeyen iletinin satırları yeniden gönderilecek. Tedarikçi "
                             "önceki iletiyi aldıysa siparişi iki kez almış olur. Onaylıyor musunuz?");
        prompts.expectMessage(question, QStringLiteral("Onay"), PromptIcon::Question, yesNo, PromptButton::Yes);
        // Counting as sent only marks the lines and reports how many. Resending starts a further
        // run with a completion box and a summary of its own.
        if (count) {
            prompts.expectMessage(QStringLiteral("1 satır gönderildi olarak işaretlendi."), QStringLiteral("Bilgi"),
                                  PromptIcon::Information, PromptButton::Ok);
        } else {
            prompts.expectMessage(batchDone, QStringLiteral("İşlem Tamamlandı"), PromptIcon::Information,
                                  PromptButton::Ok);
            expectSummary(prompts, nullptr);
        }
        QTest::mouseClick(child<QPushButton>(w.get(), "sendNewButton"), Qt::LeftButton);
        EXPECT_TRUE(prompts.done()) << prompts.log().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(rows, QStringList{QStringLiteral("A Mesaj | Sonuç bilinmiyor")});
        EXPECT_TRUE(buttonsFollowTheRow);
        // Either way the line ends up marked, once by the decision alone and once by the accepted
        // resend.
        EXPECT_EQ(durum(l).toInt(), 1);
        // No request is made when the message is counted as sent, and exactly one when it is sent
        // again. The first run of the round adds none, because it leaves the undecided line alone.
        EXPECT_EQ(int(gateway.requests().size()), requestsBefore + (count ? 0 : 1));
        // The old attempt must have got a result in both cases. One left without it would turn up
        // as unknown in the next run.
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ILETIM WHERE KABUL IS NULL")).toInt(), 0);
    }
}

} // namespace
