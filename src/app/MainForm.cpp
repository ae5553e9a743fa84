/*
 * Builds the ribbon window and hosts one working window at a time in its client area. A ribbon
 * button leads to EmbedWindow, which removes the previous window, asks the registered factory for
 * a new one, lets it do its first work and then puts it into the client area's layout in place of
 * the background picture. Database work and factories run through guarded, so an error there ends
 * or shortens the opening and not the program. The connection, the business context and the
 * factories have to be handed in before the buttons are used. The window's geometry goes to an INI
 * file on closing and is read back by ShowMainWindow.
 */
#include "app/MainForm.h"

#include "db/Query.h"
#include "orders/OrphanOrders.h"
#include "ui/EmbeddedWindow.h"
#include "ui/GridTexts.h"
#include "ui/Guard.h"
#include "ui/Icons.h"
#include "ui/PictureBox.h"
#include "ui/Prompts.h"
#include "ui/Ribbon.h"
#include "ui/ServerReconnect.h"

#include "Version.h"

#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace vt {

// The switch has no default, so a compiler that checks enum switches can point out a new kind
// without a name; a value outside the enum gives an empty string.
QString TMain::roleName(WindowKind kind)
{
    switch (kind) {
    case WindowKind::Subeler:
        return QStringLiteral("Subeler");
    case WindowKind::Tedarikciler:
        return QStringLiteral("Tedarikciler");
    case WindowKind::UrunListe:
        return QStringLiteral("UrunListe");
    case WindowKind::YeniSiparis:
        return QStringLiteral("YeniSiparis");
    case WindowKind::SipGonder:
        return QStringLiteral("SipGonder");
    case WindowKind::UrunAnaliz:
        return QStringLiteral("UrunAnaliz");
    case WindowKind::SubeAnaliz:
        return QStringLiteral("SubeAnaliz");
    case WindowKind::TedarikciAnaliz:
        return QStringLiteral("TedarikciAnaliz");
    }
    return {};
}

QString TMain::caption()
{
    return QStringLiteral("Velmora Tedarik - Velmora Gıda Bilgi İşlem");
}

TMain::TMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Main"));
    setWindowTitle(caption());
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    setFont(f);

    ribbon = new Ribbon(this);
    ribbon->setObjectName(QStringLiteral("ribbon"));
    setMenuWidget(ribbon);
    ribbon->addTab(QStringLiteral("Yönetici Menüsü"));
    ribbon->addTab(QStringLiteral("Sipariş İşlemleri"));
    // The tab constants are positions in the order of the addTab calls above. The assertion checks
    // the count, not the order, so swapping the two calls would go unnoticed and put the buttons
    // and the hiding by role on the wrong tab.
    Q_ASSERT(ribbon->tabCount() == OrdersTab + 1);

    const auto add = [this](int tab, const QString& caption, const QString& picture) {
        return ribbon->addLargeButton(tab, caption, icon(picture));
    };
    branchesButton = add(AdministratorTab, QStringLiteral("Şube Tanımları"), QStringLiteral("branches"));
    branchesButton->setObjectName(QStringLiteral("branchesButton"));
    suppliersButton = add(AdministratorTab, QStringLiteral("Tedarikçi Tanımları"), QStringLiteral("suppliers"));
    suppliersButton->setObjectName(QStringLiteral("suppliersButton"));
    productsButton = add(AdministratorTab, QStringLiteral("Stok Tanımları"), QStringLiteral("products"));
    productsButton->setObjectName(QStringLiteral("productsButton"));
    dispatchButton = add(AdministratorTab, QStringLiteral("Sipariş Yönetimi"), QStringLiteral("dispatch"));
    dispatchButton->setObjectName(QStringLiteral("dispatchButton"));
    settingsButton = add(AdministratorTab, QStringLiteral("Ayarlar"), QStringLiteral("settings"));
    settingsButton->setObjectName(QStringLiteral("settingsButton"));
    productReportButton = add(AdministratorTab, QStringLiteral("Ürün Tedarik Analiz Raporu"), QStringLiteral("report"));
    productReportButton->setObjectName(QStringLiteral("productReportButton"));
    branchReportButton = add(AdministratorTab, QStringLiteral("Şube Tedarik Analiz Raporu"), QStringLiteral("report"));
    branchReportButton->setObjectName(QStringLiteral("branchReportButton"));
    supplierReportButton = add(AdministratorTab, QStringLiteral("Tedarikçi Analiz Raporu"), QStringLiteral("report"));
    supplierReportButton->setObjectName(QStringLiteral("supplierReportButton"));
    newOrderButton = add(OrdersTab, QStringLiteral("Sipariş Oluştur"), QStringLiteral("order-new"));
    newOrderButton->setObjectName(QStringLiteral("newOrderButton"));
    ribbon->setCurrentTab(AdministratorTab);

    connect(branchesButton, &QToolButton::clicked, this, &TMain::branchesClick);
    connect(suppliersButton, &QToolButton::clicked, this, &TMain::suppliersClick);
    connect(productsButton, &QToolButton::clicked, this, &TMain::productsClick);
    connect(newOrderButton, &QToolButton::clicked, this, &TMain::newOrderClick);
    connect(dispatchButton, &QToolButton::clicked, this, &TMain::dispatchClick);
    connect(settingsButton, &QToolButton::clicked, this, &TMain::settingsClick);
    connect(productReportButton, &QToolButton::clicked, this, &TMain::productReportClick);
    connect(branchReportButton, &QToolButton::clicked, this, &TMain::branchReportClick);
    connect(supplierReportButton, &QToolButton::clicked, this, &TMain::supplierReportClick);

    clientArea = new QWidget(this);
    clientArea->setObjectName(QStringLiteral("clientArea"));
    auto* panelLayout = new QVBoxLayout(clientArea);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    background = new PictureBox(clientArea);
    background->setObjectName(QStringLiteral("background"));
    background->setPictureName(QStringLiteral("background"));
    // The picture shares this layout with the embedded window, which is why it is hidden while a
    // window is open: both visible would split the space between them.
    panelLayout->addWidget(background);
    setCentralWidget(clientArea);

    statusLine = new QStatusBar(this);
    statusLine->setObjectName(QStringLiteral("statusLine"));
    setStatusBar(statusLine);
    auto* versionLabel = new QLabel(QStringLiteral("Sürüm %1").arg(QStringLiteral(VT_VERSION)), statusLine);
    versionLabel->setObjectName(QStringLiteral("versionLabel"));
    statusLine->addPermanentWidget(versionLabel);
    cutOffStatus = new QLabel(statusLine);
    cutOffStatus->setObjectName(QStringLiteral("cutOffStatus"));
    // Plain text, so that a "<" in a notice is shown as typed and not read as markup.
    cutOffStatus->setTextFormat(Qt::PlainText);
    cutOffStatus->hide();
    statusLine->addWidget(cutOffStatus, 1);
    // A connection to the server opened again after it was lost says so here.
    ServerReconnect::instance().showNoticesIn(statusLine);

    FormCreate();
}

// An empty text hides the label. The empty style sheet of the normal case also takes back the red
// and bold left by an earlier urgent notice.
void TMain::showCutOffNotice(const QString& text, bool urgent)
{
    cutOffStatus->setText(text);
    cutOffStatus->setStyleSheet(urgent ? QStringLiteral("QLabel { color: #b71c1c; font-weight: bold; }") : QString());
    cutOffStatus->setVisible(!text.isEmpty());
}

void TMain::SetAdministratorTabVisible(bool visible)
{
    ribbon->setTabVisible(AdministratorTab, visible);
}

// The embedded window was built from this TMain, so it goes while the members it may reach are
// still alive. Left to QWidget's destructor, it would be deleted as a child after those members
// were gone.
TMain::~TMain()
{
    CloseEmbeddedWindow();
}

business::BusinessContext& TMain::business() const
{
    if (!m_business)
        throw std::logic_error(
            "Pencere açılamıyor: ana pencereye iş ayarları verilmedi (TMain::setBusiness). Programı yeniden başlatın.");
    return *m_business;
}

namespace {
const QString geometryKey = QStringLiteral("MainWindow/Geometry");
} // namespace

// Keeps the folder and drops the last suffix alone: "/a/b.local.ini" becomes
// "/a/b.local-window.ini". Two settings files with different base names therefore keep separate
// window positions.
QString TMain::stateFileFor(const QString& settingsPath)
{
    const QFileInfo settings(settingsPath);
    return settings.dir().filePath(settings.completeBaseName() + QStringLiteral("-window.ini"));
}

void TMain::ShowMainWindow()
{
    if (!m_stateFile.isEmpty() && QFileInfo::exists(m_stateFile)) {
        const QSettings state(m_stateFile, QSettings::IniFormat);
        // A missing or unreadable value makes restoreGeometry return false, and the window then
        // opens as on a first run.
        if (restoreGeometry(state.value(geometryKey).toByteArray())) {
            show();
            return;
        }
    }
    // Maximising is the window manager's work; without one the window would keep
    // the few pixels its contents ask for.
    if (QScreen* where = screen())
        setGeometry(where->availableGeometry());
    showMaximized();
}

// A window that is not visible is not saved, so closing one that was never shown cannot replace a
// good stored geometry. The file is written when state goes out of scope.
void TMain::closeEvent(QCloseEvent* event)
{
    if (!m_stateFile.isEmpty() && isVisible()) {
        QSettings state(m_stateFile, QSettings::IniFormat);
        state.setValue(geometryKey, saveGeometry());
    }
    QMainWindow::closeEvent(event);
}

void TMain::FormCreate()
{
    ApplyGridLocalisation();
    m_embedded = nullptr;
    m_embeddedRole.clear();
}

void TMain::ApplyGridLocalisation()
{
    if (!gridTextsInstalled())
        installGridTexts();
}

void TMain::setWindowFactory(WindowKind kind, WindowFactory factory)
{
    m_factories[kind] = std::move(factory);
}

// EmbedWindow sets the role before the factory has succeeded, so the role may name a window that
// was never made. The pointer decides, and being a QPointer it also turns null when the window is
// deleted elsewhere.
QString TMain::embeddedRoleName() const
{
    return m_embedded ? m_embeddedRole : QString();
}

void TMain::CloseEmbeddedWindow()
{
    if (m_embedded) {
        EmbeddedWindow* window = m_embedded;
        // Cleared before the delete, so that code running during the window's destruction already
        // sees no embedded window.
        m_embedded = nullptr;
        delete window;
    }
    m_embeddedRole.clear();
    if (background)
        background->show();
}

void TMain::RemoveOrphanOrders()
{
    // Only the orders the triggers listed as orphans are read: the same on a
    // year of orders as on ten, and nothing is written when none is listed.
    orders::RemoveOrphanOrders(m_data);
}

// The old window is gone before anything can fail, so every early return leaves the client area
// with the background picture and no embedded window.
void TMain::EmbedWindow(WindowKind kind)
{
    CloseEmbeddedWindow();
    if (kind == WindowKind::YeniSiparis || kind == WindowKind::SipGonder) {
        if (!guarded(this, [this] { RemoveOrphanOrders(); }))
            return;
    }
    // An unregistered kind and an empty factory both end quietly here; calling an empty
    // std::function would throw.
    const auto factory = m_factories.find(kind);
    if (factory == m_factories.end() || !factory->second)
        return;
    m_embeddedRole = roleName(kind);
    EmbeddedWindow* window = nullptr;
    if (!guarded(this, [&] { window = factory->second(*this); }) || !window)
        return;
    m_embedded = window;
    // The window's own first work (its queries); an error leaves it embedded with
    // whatever it completed.
    guarded(this, [window] { window->FormCreate(); });
    // Turns a window that may have been created as a top-level one into a plain child. setParent
    // leaves it hidden, hence the show() at the end.
    window->setWindowFlags(Qt::Widget);
    window->setParent(clientArea);
    window->setAttribute(Qt::WA_OpaquePaintEvent, false);
    clientArea->layout()->addWidget(window);
    background->hide();
    // Closing the window brings back the ribbon's groups and the picture. m_embedded is left alone
    // here: it turns null with the window's deletion, or the next EmbedWindow clears it.
    connect(window, &EmbeddedWindow::closing, this, [this] {
        ribbon->setShowTabGroups(true);
        background->show();
    });
    ribbon->setShowTabGroups(false);
    window->show();
}

// The dialog returned by the factory belongs to this method, which deletes it once execDialog has
// returned, so each click starts with a fresh one.
void TMain::settingsClick()
{
    if (!m_settingsFactory)
        return;
    QDialog* dialog = nullptr;
    if (!guarded(this, [&] { dialog = m_settingsFactory(*this); }) || !dialog)
        return;
    Prompts::instance().execDialog(*dialog);
    delete dialog;
}

} // namespace vt
