/*
 * Shows the lines of one order in a fixed-size modal window. The constructor prepares the
 * statement and the grid but reads nothing; ShowOrder puts the order's ID into the statement,
 * opens it and fits the columns to the rows. The last widening needs the real viewport width, so
 * showEvent does it when the window appears, and ShowOrder does it itself for a window already on
 * screen.
 */
#include "orders/FSipDetay.h"

#include "db/Query.h"
#include "masterdata/PickerBar.h"
#include "ui/DataGrid.h"

#include <QHeaderView>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

namespace vt::orders {

TSipDetay::TSipDetay(const db::Connection& data, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SipDetay"));
    setWindowTitle(QStringLiteral("Sipariş Detayları"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(773, 431);
    setModal(true);

    // Product and supplier come through sub-selects rather than joins, so a line whose product or
    // supplier row is gone still appears, with those cells empty.
    linesQuery =
        new db::Query(data,
                      QStringLiteral("SELECT H.*, (SELECT ADI FROM URUNLER WHERE URUNLER.ID=H.URUNID) AS URUNADI, "
                                     "(SELECT BIRIM FROM URUNLER WHERE URUNLER.ID=H.URUNID) AS BIRIM, "
                                     "(SELECT UNVAN FROM TEDARIKCI WHERE TEDARIKCI.ID=H.TED_ID) AS UNVAN "
                                     "FROM SIPHAR H WHERE SIPARISID=:ID"),
                      this);

    linesQuery->setObjectName(QStringLiteral("orderLinesQuery"));

    linesGrid = new DataGrid(this);
    linesGrid->setObjectName(QStringLiteral("linesGrid"));
    linesGrid->setRowSet(linesQuery);
    linesGrid->setColumns({
        masterdata::gridColumn(QStringLiteral("URUNADI"), QStringLiteral("Ürün Adı"), 200),
        masterdata::gridColumn(QStringLiteral("MIKTAR"), QStringLiteral("Miktar")),
        masterdata::gridColumn(QStringLiteral("BIRIM"), QStringLiteral("Birim")),
        masterdata::gridColumn(QStringLiteral("UNVAN"), QStringLiteral("Tedarikçi"), 300),
    });
    linesGrid->setFooter(QStringLiteral("URUNADI"), DataGrid::Summary::Count);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(linesGrid);

    if (QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void TSipDetay::ShowOrder(int orderId)
{
    linesQuery->close();
    linesQuery->setParam(QStringLiteral("ID"), orderId);
    linesQuery->open();
    linesGrid->fitToContent();
    if (isVisible())
        fillWidth();
}

void TSipDetay::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    fillWidth();
}

// The fitted columns are widened in proportion until they fill the grid.
void TSipDetay::fillWidth()
{
    QTableView* view = linesGrid->view();
    QHeaderView* header = view->horizontalHeader();
    const int available = view->viewport()->width();
    int used = 0;
    QList<int> shown;
    for (int i = 0; i < header->count(); ++i) {
        if (header->isSectionHidden(i))
            continue;
        shown << i;
        used += header->sectionSize(i);
    }
    // Columns already as wide as the grid stay as fitted; used is also the divisor below, so zero
    // has to stop here.
    if (shown.isEmpty() || used <= 0 || used >= available)
        return;
    // Whole-number division drops fractions, so the last column takes what is left: widths 200,
    // 100, 100 and 300 (700 used) in 771 pixels become 220, 110, 110 and 331.
    int left = available;
    for (int k = 0; k < shown.size(); ++k) {
        const int i = shown.at(k);
        const int w = k + 1 == shown.size() ? left : header->sectionSize(i) * available / used;
        header->resizeSection(i, w);
        left -= w;
    }
}

} // namespace vt::orders
