#pragma once

#include "masterdata/EntryDialog.h"

class QCheckBox;
class QLineEdit;

namespace vt::masterdata {

// What the branch dialog holds, as SUBELER stores it.
struct BranchEntries {
    QString name; // SUBE
    bool maySeeOtherOrders = false; // BASKAGOR
    bool mayUseOtherOrders = false; // BASKATEKRAR
};

// The branch dialog: name and the two permissions. The caller sets the caption,
// shows it, runs the checks and shows it again with the entries kept when a
// check fails.
class TSubeEkle : public EntryDialog {
    Q_OBJECT
public:
    explicit TSubeEkle(QWidget* parent = nullptr);

    BranchEntries entries() const;
    void setEntries(const BranchEntries& entries);

private:
    QLineEdit* m_branchNameEdit = nullptr;
    QCheckBox* m_seeOtherOrdersCheck = nullptr;
    QCheckBox* m_useOtherOrdersCheck = nullptr;
};

} // namespace vt::masterdata
