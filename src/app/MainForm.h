#pragma once

#include "business/BusinessContext.h"
#include "db/Connection.h"
#include "session/CurrentLogin.h"
#include "ui/EmbeddedWindow.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <map>

class QDialog;
class QLabel;
class QStatusBar;
class QToolButton;

namespace vt {

class PictureBox;
class Ribbon;

// The main ribbon window: holds who is logged in, opens the working windows
// inside its client area one at a time, and the settings dialog.
class TMain : public QMainWindow {
    Q_OBJECT
public:
    // The windows that are shown inside the main window, by role name.
    enum class WindowKind {
        Subeler,
        Tedarikciler,
        UrunListe,
        YeniSiparis,
        SipGonder,
        UrunAnaliz,
        SubeAnaliz,
        TedarikciAnaliz
    };
    static QString roleName(WindowKind kind);

    using WindowFactory = std::function<EmbeddedWindow*(TMain& main)>;
    using DialogFactory = std::function<QDialog*(TMain& main)>;

    explicit TMain(QWidget* parent = nullptr);
    ~TMain() override;

    // The business database connection the main window's clean-up runs on.
    void setData(const db::Connection& data) { m_data = data; }
    const db::Connection& data() const { return m_data; }
    // The business context (settings and clock) on that connection, handed to
    // the windows with it; must be set before such a window is opened.
    void setBusiness(business::BusinessContext& business) { m_business = &business; }
    business::BusinessContext& business() const;

    const vt::CurrentLogin& CurrentLogin() const { return m_login; }
    void setCurrentLogin(const vt::CurrentLogin& login) { m_login = login; }

    // Where each kind of working window (and the settings dialog) comes from.
    void setWindowFactory(WindowKind kind, WindowFactory factory);
    void setSettingsFactory(DialogFactory factory) { m_settingsFactory = std::move(factory); }

    void EmbedWindow(WindowKind kind);
    void CloseEmbeddedWindow();
    void RemoveOrphanOrders();

    EmbeddedWindow* embeddedWindow() const { return m_embedded; }
    // The role name of the current embedded window, empty when none.
    QString embeddedRoleName() const;

    // The ribbon's tabs, as the ribbon numbers them: "Yönetici Menüsü" and
    // "Sipariş İşlemleri".
    static constexpr int AdministratorTab = 0;
    static constexpr int OrdersTab = 1;
    // After a login of a role below administrator: the administrator tab is
    // taken out of the ribbon.
    void SetAdministratorTabVisible(bool visible);
    // The order window's word on today's cut-off in the status bar (empty:
    // none), standing out while `urgent`.
    void showCutOffNotice(const QString& text, bool urgent);

    static QString caption();

    // Where the window's size and place are kept between runs: an INI file of
    // its own beside the local settings file (which it never touches); empty
    // keeps nothing.
    void setStateFile(const QString& path) { m_stateFile = path; }
    QString stateFile() const { return m_stateFile; }
    static QString stateFileFor(const QString& settingsPath);
    // Shows the window as it was left; the first time maximised, and covering
    // the available screen where no window manager maximises it.
    void ShowMainWindow();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void ApplyGridLocalisation();
    void branchesClick() { EmbedWindow(WindowKind::Subeler); }
    void suppliersClick() { EmbedWindow(WindowKind::Tedarikciler); }
    void productsClick() { EmbedWindow(WindowKind::UrunListe); }
    void newOrderClick() { EmbedWindow(WindowKind::YeniSiparis); }
    void dispatchClick() { EmbedWindow(WindowKind::SipGonder); }
    void settingsClick();
    void productReportClick() { EmbedWindow(WindowKind::UrunAnaliz); }
    void branchReportClick() { EmbedWindow(WindowKind::SubeAnaliz); }
    void supplierReportClick() { EmbedWindow(WindowKind::TedarikciAnaliz); }

    db::Connection m_data;
    business::BusinessContext* m_business = nullptr;
    vt::CurrentLogin m_login;
    std::map<WindowKind, WindowFactory> m_factories;
    DialogFactory m_settingsFactory;
    QPointer<EmbeddedWindow> m_embedded;
    QString m_embeddedRole;
    QString m_stateFile;

    // Controls the behaviour refers to; their object names are these names.
    Ribbon* ribbon = nullptr;
    QToolButton* branchesButton = nullptr;
    QToolButton* suppliersButton = nullptr;
    QToolButton* productsButton = nullptr;
    QToolButton* newOrderButton = nullptr;
    QToolButton* dispatchButton = nullptr;
    QToolButton* settingsButton = nullptr;
    QToolButton* productReportButton = nullptr;
    QToolButton* branchReportButton = nullptr;
    QToolButton* supplierReportButton = nullptr;
    QWidget* clientArea = nullptr;
    PictureBox* background = nullptr;
    QStatusBar* statusLine = nullptr;
    QLabel* cutOffStatus = nullptr;
};

} // namespace vt
