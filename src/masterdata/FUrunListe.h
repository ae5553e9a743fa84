#pragma once

#include "db/Connection.h"
#include "masterdata/ListWindowLayout.h"
#include "ui/EmbeddedWindow.h"

namespace vt::db {
class Query;
}

namespace vt::masterdata {

class TUrunEkle;

// The products window: the URUNLER rows by department and name, the product
// dialog for new and changed rows, and a lower panel with every order line of
// the current product.
class TUrunListe : public EmbeddedWindow {
    Q_OBJECT
public:
    explicit TUrunListe(const db::Connection& data, QWidget* parent = nullptr);

    void FormCreate() override;

    QWidget* Panel1 = nullptr;
    QPushButton* cxButton2 = nullptr;  // "Yeni Ürün"
    QPushButton* cxButton3 = nullptr;  // "Düzenle"
    QPushButton* cxButton4 = nullptr;  // "Sil"
    QPushButton* cxButton5 = nullptr;  // "Ürün Hareketleri"
    QPushButton* cxButton1 = nullptr;  // "Kapat"
    DataGrid* cxGrid1 = nullptr;
    QSplitter* cxSplitter1 = nullptr;
    QTabWidget* cxPageControl2 = nullptr;
    QWidget* cxTabSheet1 = nullptr;
    DataGrid* cxGrid2 = nullptr;

    db::Query* Urun = nullptr;
    db::Query* uHareket = nullptr;
    db::Query* Sorgu = nullptr;

    bool movementsOpen() const { return m_layout.movementsOpen(); }

    void cxButton1Click();
    void cxButton2Click();
    void cxButton3Click();
    void cxButton4Click();
    void cxButton5Click();

private:
    // Name and department tests shared by new and changed products; false shows
    // the message. `editedId` is 0 for a new product.
    bool checkDialog(const TUrunEkle& dialog, int editedId);
    void assignRow(const TUrunEkle& dialog);

    db::Connection m_data;
    ListWindowLayout m_layout;
};

} // namespace vt::masterdata
