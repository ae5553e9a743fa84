// The dispatch window's notes on the day: the tab of branches without an
// order, and the mark on lines a branch ordered in two orders of the day.
#include "Children.h"
#include "ScriptedPrompts.h"
#include "TempDatabase.h"

#include "dispatch/FSipGonder.h"
#include "ui/DataGrid.h"

#include <QDateEdit>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace vt;
using namespace vt::dispatch;
using namespace vt::test;

namespace {

// The day under test. The clock stands on it at 11:00, KADIKÖY's two orders fall on it, and the
// last part of the test moves on to the day after it.
const QDate day(2026, 12, 15);

// Clicks the tab bar itself rather than setting the index, so the page changes the way it does for
// a user. Captions are compared trimmed, so padding around them does not matter. An unknown
// caption only records a failure: the test then goes on with whichever page is showing.
void chooseTab(QTabWidget* pages, const QString& caption)
{
    for (int i = 0; i < pages->count(); ++i) {
        if (pages->tabText(i).trimmed() == caption) {
            QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(i).center());
            return;
        }
    }
    ADD_FAILURE() << "no tab " << caption.toStdString();
}

} // namespace

TEST(DispatchDayNotes, MissingBranchesTabAndSameDayMarks)
{
    TempDatabase db;
    const int kadikoy = db.addBranch(QStringLiteral("KADIKÖY"));
    const int cankaya = db.addBranch(QStringLiteral("ÇANKAYA"));
    // BEŞİKTAŞ never gets an order, so its row has to say so instead of giving a last order date.
    db.addBranch(QStringLiteral("BEŞİKTAŞ"));
    const int supplier = db.addSupplier(QStringLiteral("Manav"));
    const int tomato = db.addProduct(QStringLiteral("Domates"), QStringLiteral("SEBZE"), supplier);
    const int bread = db.addProduct(QStringLiteral("Ekmek"), QStringLiteral("FIRIN"), supplier);
    // KADIKÖY ordered tomatoes twice today; ÇANKAYA last ordered on the 11th.
    const int k1 = db.addOrder(kadikoy, QStringLiteral("K-1"), QStringLiteral("2026-12-15 08:00:00"));
    db.addLine(k1, tomato, 5, supplier);
    db.addLine(k1, bread, 1, supplier);
    const int k2 = db.addOrder(kadikoy, QStringLiteral("K-2"), QStringLiteral("2026-12-15 09:00:00"));
    db.addLine(k2, tomato, 3, supplier);
    db.addLine(db.addOrder(cankaya, QStringLiteral("Ç-1"), QStringLiteral("2026-12-11 09:00:00")), tomato, 1, supplier);

    ScriptedPrompts prompts;
    // The clock is fixed before the window is made. The test sets no day until its last part, so
    // the first expectations of 15.12.2026 rest on this.
    db.business().clock().setFixed(QDateTime(day, QTime(11, 0)));
    const QString path = db.path();
    TSipGonder w(db.connection(), db.business(),
                 [path](const QString& name) { return TempDatabase::open(path, name); });
    w.resize(986, 500);
    w.show();
    w.FormCreate();

    auto* pages = child<QTabWidget>(&w, "pages");
    EXPECT_EQ(pages->tabText(3), QStringLiteral("Sipariş Vermeyen Şubeler"));
    chooseTab(pages, QStringLiteral("Sipariş Vermeyen Şubeler"));
    // The list is looked up once and read again after the day changes. Its rows are compared
    // unsorted, so their order on screen counts too.
    auto* list = child<QTreeWidget>(&w, "missingBranchesList");
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows << list->topLevelItem(i)->text(0) + QStringLiteral(" | ") + list->topLevelItem(i)->text(1);
    EXPECT_EQ(rows,
              QStringList({QStringLiteral("BEŞİKTAŞ | hiç siparişi yok"), QStringLiteral("ÇANKAYA | 11.12.2026")}));
    EXPECT_EQ(child<QLabel>(&w, "summaryLabel")->text(),
              QStringLiteral("15.12.2026 günü henüz siparişi olmayan 2 şube var. İletimden önce bu şubeleri arayıp "
                             "siparişlerini sorabilirsiniz."));

    // The orders tab: the first order's lines (KADIKÖY's latest), the tomatoes marked with the other order.
    chooseTab(pages, QStringLiteral("Siparişler"));
    // K-2 is KADIKÖY's later order and holds tomatoes only, so one row is expected. Its ID cell
    // names the other order and the amount there, K-1 with 5, not K-2's own 3.
    auto* lines = child<DataGrid>(&w, "orderLinesGrid");
    QStringList marks;
    for (int r = 0; r < lines->visibleRowCount(); ++r)
        marks << lines->cellText(r, QStringLiteral("URUNADI")) + QStringLiteral(" | ")
                + lines->cellText(r, QStringLiteral("ID"));
    marks.sort();
    EXPECT_EQ(marks, QStringList({QStringLiteral("Domates | K-1: 5")}));

    // Another day: read again when shown.
    db.addLine(db.addOrder(cankaya, QStringLiteral("Ç-2"), QStringLiteral("2026-12-16 09:00:00")), bread, 1, supplier);
    // The day changes while the orders tab is in front. On the 16th ÇANKAYA has Ç-2 and drops out,
    // while KADIKÖY comes in with the 15th as its last order.
    child<QDateEdit>(&w, "dayEdit")->setDate(day.addDays(1));
    chooseTab(pages, QStringLiteral("Sipariş Vermeyen Şubeler"));
    rows.clear();
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows << list->topLevelItem(i)->text(0) + QStringLiteral(" | ") + list->topLevelItem(i)->text(1);
    EXPECT_EQ(rows,
              QStringList({QStringLiteral("BEŞİKTAŞ | hiç siparişi yok"), QStringLiteral("KADIKÖY | 15.12.2026")}));
    EXPECT_TRUE(prompts.done());
}
