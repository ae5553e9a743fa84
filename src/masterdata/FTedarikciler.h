#pragma once

#include "db/Connection.h"
#include "masterdata/ListWindowLayout.h"
#include "ui/EmbeddedWindow.h"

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
class TTedarikciler : public EmbeddedWindow {
    Q_OBJECT
public:
    explicit TTedarikciler(const db::Connection& data, QWidget* parent = nullptr);

    void FormCreate() override;

    QWidget* Panel1 = nullptr;
    QPushButton* cxButton2 = nullptr;  // "Yeni Tedarikçi"
    QPushButton* cxButton3 = nullptr;  // "Düzenle"
    QPushButton* cxButton4 = nullptr;  // "Sil"
    QPushButton* cxButton5 = nullptr;  // "Tedarikçi Hareketleri"
    QPushButton* cxButton1 = nullptr;  // "Kapat"
    DataGrid* cxGrid1 = nullptr;
    QSplitter* cxSplitter1 = nullptr;
    QTabWidget* cxPageControl2 = nullptr;
    QWidget* cxTabSheet1 = nullptr;
    DataGrid* cxGrid2 = nullptr;

    db::Query* Tedarikci = nullptr;
    db::Query* THareket = nullptr;
    db::Query* Sorgu = nullptr;

    bool movementsOpen() const { return m_layout.movementsOpen(); }

    void cxButton1Click();
    void cxButton2Click();
    void cxButton3Click();
    void cxButton4Click();
    void cxButton5Click();

    // The full address of a supplier row in a pop-up memo under its cell.
    void showAddressPopup(const QModelIndex& viewIndex);
    QPlainTextEdit* addressPopup() const { return m_addressPopup; }

private:
    bool runDialog(TTdEkle& dialog);
    void assignRow(const TTdEkle& dialog);

    db::Connection m_data;
    ListWindowLayout m_layout;
    QPlainTextEdit* m_addressPopup = nullptr;
};

} // namespace vt::masterdata
