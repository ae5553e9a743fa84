#pragma once

#include "db/Connection.h"
#include "masterdata/ListWindow.h"

namespace vt::db {
class Query;
}

namespace vt::masterdata {

class TUrunEkle;

// The products window: the URUNLER rows by department and name, the product
// dialog for new and changed rows, and a lower panel with every order line of
// the current product.
class TUrunListe : public ListWindow {
    Q_OBJECT
public:
    explicit TUrunListe(const db::Connection& data, QWidget* parent = nullptr);

protected:
    void onNewClicked() override;
    void onEditClicked() override;

private:
    // Object names as the members are named.
    db::Query* Urun = nullptr;

    // Name and department tests shared by new and changed products; false shows
    // the message. `editedId` is 0 for a new product.
    bool checkDialog(const TUrunEkle& dialog, int editedId);
    void assignRow(const TUrunEkle& dialog);
};

} // namespace vt::masterdata
