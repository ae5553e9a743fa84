/*
 * Lets the user pick one or more products and returns them as plain values. PickProducts drives
 * the whole sequence: create the dialog, read the list, run it, and collect the selection while
 * the dialog still exists. The grid reports selected rows by their position in the query, so they
 * are converted to view rows for sorting and back again for reading.
 */
#include "masterdata/FUrunSec.h"

#include "masterdata/PickerBar.h"
#include "ui/DataGrid.h"
#include "ui/Prompts.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace vt::masterdata {

TUrunSec::TUrunSec(const db::Connection& data, QWidget* parent)
    : PickerDialog(data, QStringLiteral("Ürün Seçimi"), 367, 367,
                   QStringLiteral("SELECT *, (SELECT UNVAN FROM TEDARIKCI WHERE ID=TED_ID) AS TED_UNVAN FROM URUNLER"),
                   // ID and TED_ID stay hidden; the caller reads them from the row.
                   {
                       gridColumn(QStringLiteral("ADI"), QStringLiteral("Ürün Adı"), 145),
                       gridColumn(QStringLiteral("BIRIM"), QStringLiteral("Birim")),
                       gridColumn(QStringLiteral("TED_UNVAN"), QStringLiteral("Tedarikçisi"), 150),
                   },
                   parent)
{
    Urun = rows();
    Urun->setObjectName(QStringLiteral("Urun"));
    // Allows several rows to be selected at once, as the hint bar below tells the user.
    listGrid()->setMultiSelect(true);

    auto* hintBar = new QStatusBar(this);
    hintBar->setObjectName(QStringLiteral("hintBar"));
    hintBar->setFixedHeight(19);
    hintBar->setSizeGripEnabled(false);
    hintBar->addWidget(
        new QLabel(QStringLiteral("Çoklu seçim için CTRL veya SHIFT tuşlarını kullanabilirsiniz."), hintBar), 1);

    pickerLayout()->addWidget(hintBar);
}

void TUrunSec::readList()
{
    Urun->close();
    Urun->open();
    // Wider than designed where the font needs it, so that every column is in sight.
    setFixedWidth(qMax(width(), listGrid()->fullWidth()));
    // Centring comes last because the position depends on the final width. The width can grow but
    // not shrink: 367 with a grid needing 420 becomes 420, with one needing 300 it stays 367.
    CentreOnScreen(this);
}

QList<int> TUrunSec::selectedViewRows() const
{
    QList<int> rows;
    for (const int source : listGrid()->selectedRows())
        rows << listGrid()->viewRow(source);
    // The selection need not arrive in display order. If query rows 2 and 7 are shown at places 4
    // and 0, the unsorted list is 4, 0 and the result 0, 4.
    std::sort(rows.begin(), rows.end());
    return rows;
}

QList<PickedProduct> TUrunSec::selectedProducts() const
{
    QList<PickedProduct> picked;
    const db::Query* rows = Urun;
    auto column = [rows](const char* field) { return rows->fieldIndex(QString::fromLatin1(field)); };
    for (const int viewRow : selectedViewRows()) {
        // Values are read by query row, so the view row is mapped back first; using it directly
        // would return another product once the grid is sorted.
        const int row = listGrid()->sourceRow(viewRow);
        PickedProduct p;
        p.id = rows->valueAt(row, column("ID")).toInt();
        const QVariant supplier = rows->valueAt(row, column("TED_ID"));
        // A NULL supplier becomes -1, the same value that the products window stores for no
        // supplier, so the caller has one case to test.
        p.supplierId = supplier.isNull() ? -1 : supplier.toInt();
        p.name = rows->valueAt(row, column("ADI")).toString();
        p.unit = rows->valueAt(row, column("BIRIM")).toString();
        p.supplierTitle = rows->valueAt(row, column("TED_UNVAN")).toString();
        picked << p;
    }
    return picked;
}

std::optional<QList<PickedProduct>> PickProducts(QWidget* parent, const db::Connection& data)
{
    // The pointer destroys the dialog on both return paths; the picked products are copies and
    // outlive it.
    auto picker = std::make_unique<TUrunSec>(data, parent);
    picker->readList();
    if (Prompts::instance().execDialog(*picker) != QDialog::Accepted)
        return std::nullopt;
    return picker->selectedProducts();
}

} // namespace vt::masterdata
