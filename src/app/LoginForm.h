#pragma once

#include "db/Connection.h"
#include "db/Query.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vt {

class TMain;

// The login window: branch, user, password. A successful login fills the main
// window's CurrentLogin, hides the administrator tab for roles below 2, shows
// the main window and closes; KAPAT ends the program (the dialog is rejected).
class TLoginForm : public QDialog {
    Q_OBJECT
public:
    // The main window, built by the first call: the start builds it only after
    // a login succeeds.
    using MainWindow = std::function<TMain&()>;

    TLoginForm(TMain& main, const db::Connection& data, QWidget* parent = nullptr);
    TLoginForm(MainWindow main, const db::Connection& data, QWidget* parent = nullptr);

    static QString caption() { return QStringLiteral("Velmora Tedarik Yönetici Girişi"); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void branchChanged();
    void userChanged();
    void logIn();
    void closeRequested();
    void fillUsers();

    MainWindow m_main;
    bool BranchesLoaded = false;
    bool m_closing = false;
    // The user is typing (or arrowing) in a list to find an entry: the focus
    // stays there until a choice is made with Enter or the mouse.
    bool m_searching = false;

    // Controls and queries; their object names are these names.
    QLabel* banner = nullptr;
    QLabel* branchLabel = nullptr;
    QComboBox* branchList = nullptr; // branches
    QLabel* userLabel = nullptr;
    QComboBox* userList = nullptr; // users of the branch
    QLabel* passwordLabel = nullptr;
    QLineEdit* passwordEdit = nullptr; // password
    QPushButton* loginButton = nullptr; // GİRİŞ
    QPushButton* closeButton = nullptr; // KAPAT

    db::Query branchesQuery; // branches
    db::Query usersQuery; // users of a branch
};

} // namespace vt
