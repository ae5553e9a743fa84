#pragma once

#include "db/Connection.h"
#include "db/Query.h"

#include "masterdata/PasswordCodec.h"

#include <QDialog>

#include <functional>
#include <optional>

class QToolBar;

namespace vt {
class DataGrid;
}

namespace vt::masterdata {

class TKullaniciEkle;

// The users of one branch: name, program password and role. Opened modally by
// the branches window through showBranch.
class TKullanicilar : public QDialog {
    Q_OBJECT
public:
    explicit TKullanicilar(const db::Connection& data, QWidget* parent = nullptr);

    // Lists the users of a branch; the caption names it.
    void showBranch(int branchId, const QString& branchName);
    // Reads the users of the branch `branchId`; new users are saved into it.
    void readBranch(int branchId);
    // SUBELER.ID of the branch shown; written into SUBEID of every user saved here.
    int branchId() const { return m_branchId; }

    static QString caption() { return QStringLiteral("Şube Kullanıcıları"); }
    static QString passwordCharactersError() { return PasswordCharactersProblem(); }

    // The password of the current row in a message: the password cell's button.
    void showPasswordOfCurrentRow();

private:
    // The queries carry these names as object names.
    db::Query Kullanici; // the branch's users, written through to KULLANICILAR
    db::Query m_duplicateQuery; // edit-time duplicate test, "duplicateNameQuery"
    int m_branchId = 0;

    DataGrid* m_listGrid = nullptr;

    QToolBar* buildToolBar();
    DataGrid* buildList();
    void onNewClicked();
    void onEditClicked();
    void onDeleteClicked();

    bool listHoldsName(const QString& name) const;
    bool nameTakenByOther(const QString& name, int id);
    // The dialog until its entries pass the checks: the password as stored, or
    // nothing when cancelled.
    std::optional<QString> runDialog(TKullaniciEkle& dialog, const std::function<bool(const QString&)>& nameTaken,
                                     const QString& takenText);
    // Writes the dialog's entries into the row being inserted or edited, then reads the list again.
    void assignRow(const TKullaniciEkle& dialog, const QString& storedPassword);
};

} // namespace vt::masterdata
