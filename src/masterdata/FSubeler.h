#pragma once

#include "db/Connection.h"
#include "db/Query.h"
#include "ui/EmbeddedWindow.h"

class QGroupBox;
class QPushButton;
class QSplitter;

namespace vt {
class DataGrid;
}

namespace vt::masterdata {

class TSubeEkle;

// The branches window: branch names with the two permissions, the current
// branch's orders ("Hareketler"), and the way to the branch's users.
class TSubeler : public EmbeddedWindow {
    Q_OBJECT
public:
    explicit TSubeler(const db::Connection& data, QWidget* parent = nullptr);

    void FormCreate() override;

private:
    // The controls and queries carry these names as object names.
    db::Query Sube;    // SUBELER, written through
    db::Query Hareket; // the current branch's orders

    QWidget* Panel1 = nullptr;
    QPushButton* cxButton2 = nullptr; // "Yeni Şube"
    QPushButton* cxButton3 = nullptr; // "Düzenle"
    QPushButton* cxButton4 = nullptr; // "Sil"
    QPushButton* cxButton5 = nullptr; // "Kullanıcı Tanımla"
    QPushButton* cxButton1 = nullptr; // "Kapat"
    QWidget* Panel2 = nullptr;
    QGroupBox* cxGroupBox1 = nullptr; // "Şubeler"
    DataGrid* cxGrid1 = nullptr;
    QSplitter* cxSplitter1 = nullptr;
    QGroupBox* cxGroupBox2 = nullptr; // "Hareketler"
    DataGrid* cxGrid2 = nullptr;

    void cxButton1Click();
    void cxButton2Click();
    void cxButton3Click();
    void cxButton4Click();
    void cxButton5Click();

    // True when another loaded branch has the same reduced name; `editedId` is
    // the branch being edited, never a clash with itself.
    bool nameClashes(const QString& name, std::optional<int> editedId) const;
    // The dialog until its entries pass the checks; false when cancelled.
    bool runDialog(TSubeEkle& dialog, std::optional<int> editedId);
    void assignRow(const TSubeEkle& dialog);
    void fitBranchList();

    db::Connection m_data;
};

} // namespace vt::masterdata
