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
    // The queries carry these names as object names.
    db::Query Sube; // SUBELER, written through
    db::Query Hareket; // the current branch's orders

    QSplitter* m_splitter = nullptr;
    QGroupBox* m_branchesBox = nullptr;
    DataGrid* m_listGrid = nullptr;

    QWidget* buildButtonPanel();
    QWidget* buildListPanel();
    void onNewClicked();
    void onEditClicked();
    void onDeleteClicked();
    void onUsersClicked();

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
