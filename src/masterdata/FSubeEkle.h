#pragma once

#include "masterdata/EntryDialog.h"

class QCheckBox;
class QLineEdit;

namespace vt::masterdata {

// The branch dialog: name and the two permissions. The caller sets the caption,
// shows it, runs the checks and shows it again with the entries kept when a
// check fails.
class TSubeEkle : public EntryDialog {
    Q_OBJECT
public:
    explicit TSubeEkle(QWidget* parent = nullptr);

    QString branchName() const;
    // BASKAGOR: may see the other branches' orders.
    bool maySeeOtherOrders() const;
    // BASKATEKRAR: may use (copy) the other branches' orders.
    bool mayUseOtherOrders() const;
    void setEntries(const QString& branchName, bool maySeeOtherOrders, bool mayUseOtherOrders);

private:
    QLineEdit* m_branchNameEdit = nullptr;
    QCheckBox* m_seeOtherOrdersCheck = nullptr;
    QCheckBox* m_useOtherOrdersCheck = nullptr;
};

} // namespace vt::masterdata
