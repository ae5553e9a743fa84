#pragma once

#include "db/Connection.h"
#include "db/Query.h"

#include "masterdata/PasswordCodec.h"

#include <QDialog>

#include <functional>
#include <optional>

class QToolBar;
class QToolButton;

namespace vt {
class DataGrid;
}

namespace vt::masterdata {

class TKullaniciEkle;

// The users of one branch: name, program password and role. Opened modally by
// the branches window, which sets the list query's ID, opens it and sets `sbid`.
class TKullanicilar : public QDialog {
    Q_OBJECT
public:
    explicit TKullanicilar(const db::Connection& data, QWidget* parent = nullptr);

    // SUBELER.ID of the branch shown; written into SUBEID of every user saved here.
    int sbid = 0;

    // Reads the users of the branch `branchId`; new users are saved into it.
    // Lists the users of a branch; the caption names it.
    void showBranch(int branchId, const QString& branchName);

    static QString caption() { return QStringLiteral("Şube Kullanıcıları"); }
    static QString passwordCharactersError() { return PasswordCharactersProblem(); }

    // The password cell's button, for the current row.
    void cxGrid1DBTableView1PASSWPropertiesButtonClick();

private:
    // The controls and queries carry these names as object names.
    db::Query Kullanici; // the branch's users, written through to KULLANICILAR
    db::Query KSorgu;    // edit-time duplicate test

    QToolBar* ToolBar1 = nullptr;
    QToolButton* ToolButton1 = nullptr; // "Yeni Kullanıcı"
    QToolButton* ToolButton3 = nullptr; // "Düzenle"
    QToolButton* ToolButton5 = nullptr; // "Sil"
    QToolButton* ToolButton7 = nullptr; // "Kapat"
    DataGrid* cxGrid1 = nullptr;

    void ToolButton1Click();
    void ToolButton3Click();
    void ToolButton5Click();
    void ToolButton7Click();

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
