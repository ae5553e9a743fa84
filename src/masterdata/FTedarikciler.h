#pragma once

#include "db/Connection.h"
#include "masterdata/ListWindow.h"

class QModelIndex;
class QPlainTextEdit;

namespace vt::db {
class Query;
}

namespace vt::masterdata {

class TTdEkle;

// The suppliers window: the TEDARIKCI rows, the supplier dialog for new and
// changed rows, and a lower panel with every order line sent to the current
// supplier.
class TTedarikciler : public ListWindow {
    Q_OBJECT
public:
    explicit TTedarikciler(const db::Connection& data, QWidget* parent = nullptr);

protected:
    void onNewClicked() override;
    void onEditClicked() override;

private:
    // Object names as the members are named.
    db::Query* Tedarikci = nullptr;

    // The full address of a supplier row in a pop-up memo under its cell ("addressPopup").
    void showAddressPopup(const QModelIndex& viewIndex);
    bool runDialog(TTdEkle& dialog);
    void assignRow(const TTdEkle& dialog);

    QPlainTextEdit* m_addressPopup = nullptr;
};

} // namespace vt::masterdata
