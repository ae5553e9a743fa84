#include "app/MainForm.h"

#include "db/Query.h"
#include "orders/OrphanOrders.h"
#include "ui/EmbeddedWindow.h"
#include "ui/GridTexts.h"
#include "ui/Icons.h"
#include "ui/Guard.h"
#include "ui/PictureBox.h"
#include "ui/Prompts.h"
#include "ui/Ribbon.h"
#include "ui/ServerReconnect.h"

#include "Version.h"

#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QScreen>
#include <QSettings>
#include <QIcon>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace vt {

QString TMain::roleName(WindowKind kind)
{
    switch (kind) {
    case WindowKind::Subeler: return QStringLiteral("Subeler");
    case WindowKind::Tedarikciler: return QStringLiteral("Tedarikciler");
    case WindowKind::UrunListe: return QStringLiteral("UrunListe");
    case WindowKind::YeniSiparis: return QStringLiteral("YeniSiparis");
    case WindowKind::SipGonder: return QStringLiteral("SipGonder");
    case WindowKind::UrunAnaliz: return QStringLiteral("UrunAnaliz");
    case WindowKind::SubeAnaliz: return QStringLiteral("SubeAnaliz");
    case WindowKind::TedarikciAnaliz: return QStringLiteral("TedarikciAnaliz");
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

    dxRibbon1 = new Ribbon(this);
    setMenuWidget(dxRibbon1);
    dxRibbon1->addTab(QStringLiteral("Yönetici Menüsü"));
    dxRibbon1->addTab(QStringLiteral("Sipariş İşlemleri"));
    Q_ASSERT(dxRibbon1->tabCount() == OrdersTab + 1);

    const auto add = [this](int tab, const QString& caption, const QString& picture) {
        return dxRibbon1->addLargeButton(tab, caption, icon(picture));
    };
    dxBarLargeButton1 = add(AdministratorTab, QStringLiteral("Şube Tanımları"), QStringLiteral("branches"));
    dxBarLargeButton2 = add(AdministratorTab, QStringLiteral("Tedarikçi Tanımları"), QStringLiteral("suppliers"));
    dxBarLargeButton3 = add(AdministratorTab, QStringLiteral("Stok Tanımları"), QStringLiteral("products"));
    dxBarLargeButton7 = add(AdministratorTab, QStringLiteral("Sipariş Yönetimi"), QStringLiteral("dispatch"));
    dxBarLargeButton8 = add(AdministratorTab, QStringLiteral("Ayarlar"), QStringLiteral("settings"));
    dxBarLargeButton9 = add(AdministratorTab, QStringLiteral("Ürün Tedarik Analiz Raporu"), QStringLiteral("report"));
    dxBarLargeButton10 = add(AdministratorTab, QStringLiteral("Şube Tedarik Analiz Raporu"), QStringLiteral("report"));
    dxBarLargeButton11 = add(AdministratorTab, QStringLiteral("Tedarikçi Analiz Raporu"), QStringLiteral("report"));
    dxBarLargeButton4 = add(OrdersTab, QStringLiteral("Sipariş Oluştur"), QStringLiteral("order-new"));
    dxRibbon1->setCurrentTab(AdministratorTab);
    const std::pair<QObject*, const char*> named[] = {
        {dxBarLargeButton1, "dxBarLargeButton1"},   {dxBarLargeButton2, "dxBarLargeButton2"},
        {dxBarLargeButton3, "dxBarLargeButton3"},   {dxBarLargeButton4, "dxBarLargeButton4"},
        {dxBarLargeButton7, "dxBarLargeButton7"},   {dxBarLargeButton8, "dxBarLargeButton8"},
        {dxBarLargeButton9, "dxBarLargeButton9"},   {dxBarLargeButton10, "dxBarLargeButton10"},
        {dxBarLargeButton11, "dxBarLargeButton11"},
    };
    for (const auto& [object, name] : named)
        object->setObjectName(QLatin1String(name));

    connect(dxBarLargeButton1, &QToolButton::clicked, this, &TMain::dxBarLargeButton1Click);
    connect(dxBarLargeButton2, &QToolButton::clicked, this, &TMain::dxBarLargeButton2Click);
    connect(dxBarLargeButton3, &QToolButton::clicked, this, &TMain::dxBarLargeButton3Click);
    connect(dxBarLargeButton4, &QToolButton::clicked, this, &TMain::dxBarLargeButton4Click);
    connect(dxBarLargeButton7, &QToolButton::clicked, this, &TMain::dxBarLargeButton7Click);
    connect(dxBarLargeButton8, &QToolButton::clicked, this, &TMain::dxBarLargeButton8Click);
    connect(dxBarLargeButton9, &QToolButton::clicked, this, &TMain::dxBarLargeButton9Click);
    connect(dxBarLargeButton10, &QToolButton::clicked, this, &TMain::dxBarLargeButton10Click);
    connect(dxBarLargeButton11, &QToolButton::clicked, this, &TMain::dxBarLargeButton11Click);

    JvPanel1 = new QWidget(this);
    JvPanel1->setObjectName(QStringLiteral("JvPanel1"));
    auto* panelLayout = new QVBoxLayout(JvPanel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    Image1 = new PictureBox(JvPanel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPictureName(QStringLiteral("background"));
    panelLayout->addWidget(Image1);
    setCentralWidget(JvPanel1);

    dxRibbonStatusBar1 = new QStatusBar(this);
    dxRibbonStatusBar1->setObjectName(QStringLiteral("dxRibbonStatusBar1"));
    setStatusBar(dxRibbonStatusBar1);
    auto* versionLabel = new QLabel(QStringLiteral("Sürüm %1").arg(QStringLiteral(VT_VERSION)), dxRibbonStatusBar1);
    versionLabel->setObjectName(QStringLiteral("versionLabel"));
    dxRibbonStatusBar1->addPermanentWidget(versionLabel);
    // A connection to the server opened again after it was lost says so here.
    ServerReconnect::instance().showNoticesIn(dxRibbonStatusBar1);

    FormCreate();
}

void TMain::SetAdministratorTabVisible(bool visible)
{
    dxRibbon1->setTabVisible(AdministratorTab, visible);
}

TMain::~TMain()
{
    CloseEmbeddedWindow();
}

business::BusinessContext& TMain::business() const
{
    if (!m_business)
        throw std::logic_error("Pencere açılamıyor: ana pencereye iş ayarları verilmedi (TMain::setBusiness). Programı yeniden başlatın.");
    return *m_business;
}

namespace {
const QString geometryKey = QStringLiteral("MainWindow/Geometry");
} // namespace

QString TMain::stateFileFor(const QString& settingsPath)
{
    const QFileInfo settings(settingsPath);
    return settings.dir().filePath(settings.completeBaseName() + QStringLiteral("-window.ini"));
}

void TMain::ShowMainWindow()
{
    if (!m_stateFile.isEmpty() && QFileInfo::exists(m_stateFile)) {
        const QSettings state(m_stateFile, QSettings::IniFormat);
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

QString TMain::embeddedRoleName() const
{
    return m_embedded ? m_embeddedRole : QString();
}

void TMain::CloseEmbeddedWindow()
{
    if (m_embedded) {
        EmbeddedWindow* window = m_embedded;
        m_embedded = nullptr;
        delete window;
    }
    m_embeddedRole.clear();
    if (Image1)
        Image1->show();
}

void TMain::RemoveOrphanOrders()
{
    // Only the orders the triggers listed as orphans are read: the same on a
    // year of orders as on ten, and nothing is written when none is listed.
    orders::RemoveOrphanOrders(m_data);
}

void TMain::EmbedWindow(WindowKind kind)
{
    CloseEmbeddedWindow();
    if (kind == WindowKind::YeniSiparis || kind == WindowKind::SipGonder) {
        if (!guarded(this, [this] { RemoveOrphanOrders(); }))
            return;
    }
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
    window->setWindowFlags(Qt::Widget);
    window->setParent(JvPanel1);
    window->setAttribute(Qt::WA_OpaquePaintEvent, false);
    JvPanel1->layout()->addWidget(window);
    Image1->hide();
    connect(window, &EmbeddedWindow::closing, this, [this] {
        dxRibbon1->setShowTabGroups(true);
        Image1->show();
    });
    dxRibbon1->setShowTabGroups(false);
    window->show();
}

void TMain::dxBarLargeButton8Click()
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
