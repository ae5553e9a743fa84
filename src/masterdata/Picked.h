#pragma once

#include <QString>

namespace vt::masterdata {

// One chosen product, as the product picker's grid holds it.
struct PickedProduct {
    int id = 0;
    int supplierId = -1; // -1: the product has no supplier
    QString name;
    QString unit;
    QString supplierTitle; // empty when no supplier row has that id
};

// The supplier chosen in the supplier picker.
struct PickedSupplier {
    int id = 0;
    QString title; // UNVAN
};

} // namespace vt::masterdata
