#pragma once

#include "db/Connection.h"
#include "db/Query.h"
#include "masterdata/Picked.h"
#include "masterdata/PickerBar.h"

#include <QList>
#include <QString>

#include <optional>

namespace vt::masterdata {

// The product picker: every product with its default supplier; the user selects
// one or several rows (Ctrl, Shift) and presses "Seç". Reads, never writes.
class TUrunSec : public PickerDialog {
    Q_OBJECT
public:
    explicit TUrunSec(const db::Connection& data, QWidget* parent = nullptr);

    // Reads the list afresh and fits the width to it; the creator calls it once before showing.
    void readList();

    // The selected rows as the grid shows them: view rows, in view order.
    QList<int> selectedViewRows() const;
    // The selected products in the order the grid shows them.
    QList<PickedProduct> selectedProducts() const;

private:
    // Object names as the members are named.
    db::Query* Urun = nullptr;
};

// The caller's side of the product picker: creates it on `parent`, reads the list,
// shows it. Nothing on "Vazgeç"; on "Seç" the selected products in the order the
// grid shows them (possibly none).
std::optional<QList<PickedProduct>> PickProducts(QWidget* parent, const db::Connection& data);

} // namespace vt::masterdata
