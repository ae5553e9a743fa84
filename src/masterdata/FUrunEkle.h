#pragma once

#include "db/Connection.h"
#include "masterdata/EntryDialog.h"

class QComboBox;
class QLineEdit;

namespace vt::masterdata {

// What the product dialog holds.
struct ProductEntries {
    QString name; // ADI
    QString unit; // BIRIM
    QString department; // DEPARTMAN
    int supplierId = 0; // TEDARIKCI.ID of the supplier in the supplier box, as last chosen or set
    QString supplierTitle; // empty: no supplier (TED_ID -1)
};

// The product dialog: name, unit, default supplier (chosen through the supplier
// picker) and department, with "Yeni Departman" for a department not yet in use.
// Created for one "Yeni Ürün" or "Düzenle" action.
class TUrunEkle : public EntryDialog {
    Q_OBJECT
public:
    explicit TUrunEkle(const db::Connection& data, QWidget* parent = nullptr);

    // Fills the department box with the departments in use, selecting nothing.
    void loadDepartments();
    // Selects the first department, when there is one.
    void selectFirstDepartment();
    // Selects the entry equal to `department` regardless of letter case; false when none.
    bool selectDepartment(const QString& department);

    ProductEntries entries() const;
    // The entries of a product being edited; the department as selectDepartment finds it.
    void setEntries(const ProductEntries& entries);

    // Letter case folded the Turkish way ("i" and "İ" are one letter).
    static bool sameIgnoringCase(const QString& a, const QString& b);

private:
    QLineEdit* m_productNameEdit = nullptr;
    QComboBox* m_unitCombo = nullptr;
    QLineEdit* m_supplierEdit = nullptr; // the supplier's title, read-only
    QComboBox* m_departmentCombo = nullptr;
    int m_supplierId = 0;

    // The supplier picker, placed on the supplier in the box.
    void pickSupplier();
    // "Yeni Departman": asks for a name until it is usable or empty.
    void addDepartment();

    db::Connection m_data;
};

} // namespace vt::masterdata
