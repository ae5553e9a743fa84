/*
 * Opens the order details window on a temporary database and reads its title, flags, size and grid
 * back. Both tests follow one path: store branches, products and orders, build TSipDetay on that
 * connection, call ShowOrder with an order's ID, then look up "linesGrid" and compare cell and
 * footer texts by field name.
 */
#include "orders/FSipDetay.h"

#include "Children.h"
#include "TempDatabase.h"
#include "db/Query.h"
#include "ui/DataGrid.h"

#include <QHeaderView>
#include <QTableView>

#include <gtest/gtest.h>

using vt::orders::TSipDetay;
using vt::test::child;
using vt::test::TempDatabase;

namespace {

QString q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Goes by visual position and maps it to the logical section, so the captions come out in screen
// order even if columns were moved; hidden columns are left out.
QStringList shownCaptions(const vt::DataGrid* grid)
{
    QStringList out;
    QHeaderView* header = grid->view()->horizontalHeader();
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        if (!header->isSectionHidden(logical))
            out << grid->view()->model()->headerData(logical, Qt::Horizontal).toString();
    }
    return out;
}

TEST(OrderDetails, ShowsTheLinesWithTodaysNamesAndTheStoredSupplier)
{
    TempDatabase db;
    const int branch = db.addBranch(q("ANKARA"));
    const int old = db.addSupplier(q("Eski Tedarikçi"));
    const int now = db.addSupplier(q("Yeni Tedarikçi"));
    const int elma = db.addProduct(q("ELMA"), q("MANAV"), now, q("KG"));
    const int tuz = db.addProduct(q("TUZ"), q("KURU"), now, q("PAKET"));
    const int order = db.addOrder(branch, q("ANKARA-AHMET-1"), q("2026-12-14 08:00:00"));
    const int other = db.addOrder(branch, q("ANKARA-AHMET-2"), q("2026-12-14 09:00:00"));
    // Stored with the old supplier while the product itself points to the new one, so the UNVAN
    // cell tells which of the two the window reads.
    db.addLine(order, elma, 1.25, old, true);
    db.addLine(order, tuz, 4, now);
    // Belongs to another order; without the filter by order the grid would have three rows instead
    // of two.
    db.addLine(other, tuz, 9, now);
    // The rename comes after the line was stored, so row 0 has to take its name from the product
    // table.
    db.exec(QStringLiteral("UPDATE URUNLER SET ADI='ELMA AMASYA' WHERE ID=%1").arg(elma));

    TSipDetay details(db.connection());
    EXPECT_EQ(details.windowTitle(), q("Sipariş Detayları"));
    EXPECT_EQ(details.size(), QSize(773, 431));
    EXPECT_TRUE(details.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(details.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(details.windowFlags() & Qt::WindowMaximizeButtonHint);

    details.ShowOrder(order);
    details.show();
    const vt::DataGrid* grid = child<vt::DataGrid>(details, "linesGrid");
    EXPECT_EQ(shownCaptions(grid), (QStringList{q("Ürün Adı"), q("Miktar"), q("Birim"), q("Tedarikçi")}));
    ASSERT_EQ(grid->visibleRowCount(), 2);
    EXPECT_EQ(grid->cellText(0, QStringLiteral("URUNADI")), q("ELMA AMASYA"));
    // Quantities are shown with a decimal comma: 1.25 reads "1,25".
    EXPECT_EQ(grid->cellText(0, QStringLiteral("MIKTAR")), q("1,25"));
    EXPECT_EQ(grid->cellText(0, QStringLiteral("BIRIM")), q("KG"));
    EXPECT_EQ(grid->cellText(0, QStringLiteral("UNVAN")), q("Eski Tedarikçi"));
    EXPECT_EQ(grid->cellText(1, QStringLiteral("URUNADI")), q("TUZ"));
    // The footer under the product name counts lines; it is not a sum of the quantities 1.25 and
    // 4.
    EXPECT_EQ(grid->footerText(QStringLiteral("URUNADI")), QStringLiteral("2"));
    EXPECT_EQ(grid->view()->editTriggers(), QAbstractItemView::NoEditTriggers);

    // The columns fill the grid's width.
    QHeaderView* header = grid->view()->horizontalHeader();
    int used = 0;
    for (int i = 0; i < header->count(); ++i)
        if (!header->isSectionHidden(i))
            used += header->sectionSize(i);
    // One pixel of shortfall is accepted; hidden sections are left out of the sum.
    EXPECT_GE(used, grid->view()->viewport()->width() - 1);
}

TEST(OrderDetails, AnOrderWithoutLinesShowsAnEmptyGrid)
{
    TempDatabase db;
    const int order = db.addOrder(db.addBranch(q("ANKARA")), q("ANKARA-AHMET-1"), q("2026-12-14 08:00:00"));
    TSipDetay details(db.connection());
    details.ShowOrder(order);
    EXPECT_EQ(child<vt::DataGrid>(details, "linesGrid")->visibleRowCount(), 0);
    EXPECT_EQ(child<vt::DataGrid>(details, "linesGrid")->footerText(QStringLiteral("URUNADI")), QStringLiteral("0"));
}

} // namespace
