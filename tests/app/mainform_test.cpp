#include "ScriptedPrompts.h"
#include "TempDatabase.h"

#include "app/MainForm.h"
#include "ui/DataGrid.h"
#include "ui/EmbeddedWindow.h"
#include "ui/PictureBox.h"
#include "ui/Ribbon.h"

#include <QFileInfo>
#include <QPointer>
#include <QScreen>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace vt;

namespace {

// A working window as the real ones behave: "Kapat" closes it.
class TestWindow : public EmbeddedWindow {
public:
    explicit TestWindow(QString name) : name(std::move(name)) {}
    void FormCreate() override
    {
        created = true;
        if (failOnCreate)
            throw std::runtime_error("ilk sorgu başarısız");
    }
    QString name;
    bool created = false;
    bool failOnCreate = false;
};

struct MainFixture : ::testing::Test {
    test::TempDatabase db;
    TMain main;
    QList<QPointer<TestWindow>> made;

    void SetUp() override
    {
        main.setData(db.connection());
        for (auto kind : {TMain::WindowKind::Subeler, TMain::WindowKind::Tedarikciler, TMain::WindowKind::UrunListe,
                          TMain::WindowKind::YeniSiparis, TMain::WindowKind::SipGonder}) {
            main.setWindowFactory(kind, [this, kind](TMain&) {
                auto* w = new TestWindow(TMain::roleName(kind));
                made << w;
                return w;
            });
        }
        main.resize(1000, 700);
        main.show();
    }
};

} // namespace

TEST_F(MainFixture, RibbonHasBothTabsAndAllNineButtons)
{
    EXPECT_EQ(main.windowTitle().left(18), QStringLiteral("Velmora Tedarik - "));
    Ribbon* r = main.dxRibbon1;
    ASSERT_EQ(r->tabCount(), 2);
    EXPECT_EQ(r->tabCaption(0), QStringLiteral("Yönetici Menüsü"));
    EXPECT_EQ(r->tabCaption(1), QStringLiteral("Sipariş İşlemleri"));
    EXPECT_EQ(r->currentTab(), main.dxRibbon1Tab1);
    QStringList admin, orders;
    for (QToolButton* b : r->buttons(main.dxRibbon1Tab1)) {
        admin << b->text();
        EXPECT_EQ(b->toolTip(), b->text());
        EXPECT_FALSE(b->icon().isNull()) << b->text().toStdString();
        EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    }
    for (QToolButton* b : r->buttons(main.dxRibbon1Tab2))
        orders << b->text();
    EXPECT_EQ(admin, (QStringList{QStringLiteral("Şube Tanımları"), QStringLiteral("Tedarikçi Tanımları"),
                                  QStringLiteral("Stok Tanımları"), QStringLiteral("Sipariş Yönetimi"),
                                  QStringLiteral("Ayarlar"), QStringLiteral("Ürün Tedarik Analiz Raporu"),
                                  QStringLiteral("Şube Tedarik Analiz Raporu"), QStringLiteral("Tedarikçi Analiz Raporu")}));
    EXPECT_EQ(orders, QStringList{QStringLiteral("Sipariş Oluştur")});
    EXPECT_FALSE(main.Image1->picture().isNull());
    EXPECT_EQ(DataGrid::emptyText(), QStringLiteral("<Gösterilecek kayıt yok>"));
}

TEST_F(MainFixture, EmbeddingReplacesThePreviousWindowAndCollapsesTheRibbon)
{
    main.dxBarLargeButton1->click();
    ASSERT_EQ(made.size(), 1);
    QPointer<TestWindow> first = made[0];
    EXPECT_EQ(main.embeddedRoleName(), QStringLiteral("Subeler"));
    EXPECT_TRUE(first->created);
    EXPECT_EQ(first->parentWidget(), main.JvPanel1);
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(first->isWindow());
    EXPECT_EQ(first->geometry(), main.JvPanel1->rect());
    EXPECT_FALSE(main.dxRibbon1->showTabGroups());
    EXPECT_FALSE(main.Image1->isVisible());

    main.dxBarLargeButton2->click();
    EXPECT_TRUE(first.isNull()); // destroyed without a question
    ASSERT_EQ(made.size(), 2);
    EXPECT_EQ(main.embeddedWindow(), made[1].data());
    EXPECT_EQ(main.embeddedRoleName(), QStringLiteral("Tedarikciler"));

    // The same button twice gives a fresh window.
    main.dxBarLargeButton4->click();
    main.dxBarLargeButton4->click();
    ASSERT_EQ(made.size(), 4);
    EXPECT_TRUE(made[2].isNull());
    EXPECT_EQ(main.embeddedWindow(), made[3].data());
}

TEST_F(MainFixture, KapatShowsTheRibbonGroupsAndTheBackgroundAgain)
{
    main.dxBarLargeButton3->click();
    TestWindow* w = made.last();
    w->Kapat();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(main.dxRibbon1->showTabGroups());
    EXPECT_TRUE(main.Image1->isVisible());
    // The hidden window lives until the next one is embedded.
    EXPECT_EQ(main.embeddedWindow(), w);
    main.dxBarLargeButton1->click();
    EXPECT_TRUE(made[0].isNull());
}

TEST_F(MainFixture, TabClickDropsItsGroupsOverTheCollapsedWindow)
{
    main.dxBarLargeButton1->click();
    ASSERT_FALSE(main.dxRibbon1->showTabGroups());
    QTabBar* tabs = main.dxRibbon1->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(main.dxRibbon1Tab2).center());
    EXPECT_TRUE(main.dxRibbon1->groupsDroppedDown());
    EXPECT_EQ(main.dxRibbon1->currentTab(), main.dxRibbon1Tab2);
    EXPECT_TRUE(main.dxBarLargeButton4->isVisible());
    main.dxBarLargeButton4->click();
    EXPECT_FALSE(main.dxRibbon1->groupsDroppedDown());
    EXPECT_EQ(main.embeddedRoleName(), QStringLiteral("YeniSiparis"));
    EXPECT_FALSE(main.dxRibbon1->showTabGroups());
}

TEST_F(MainFixture, OrphanOrdersAreRemovedBeforeTheOrderWindowsOnly)
{
    const int branch = db.addBranch(QStringLiteral("A"));
    const int product = db.addProduct(QStringLiteral("UN"), QStringLiteral("K"));
    const int kept = db.addOrder(branch, QStringLiteral("1"), QStringLiteral("2026-01-01 10:00:00"));
    db.addLine(kept, product, 1, -1);
    db.addOrder(branch, QStringLiteral("2"), QStringLiteral("2026-01-01 10:00:00")); // no lines
    db.addLine(999, product, 1, -1);                                                   // no header
    const auto counts = [&] {
        return std::pair(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SIPARIS")).toInt(),
                         db.scalar(QStringLiteral("SELECT COUNT(*) FROM SIPHAR")).toInt());
    };
    main.dxBarLargeButton1->click();
    EXPECT_EQ(counts(), std::pair(2, 2));
    main.dxBarLargeButton7->click();
    EXPECT_EQ(counts(), std::pair(1, 1));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT ID FROM SIPARIS")).toInt(), kept);

    db.addOrder(branch, QStringLiteral("3"), QStringLiteral("2026-01-01 10:00:00"));
    main.dxBarLargeButton4->click();
    EXPECT_EQ(counts(), std::pair(1, 1));
}

TEST_F(MainFixture, CleanUpErrorShowsTheBoxAndOpensNothing)
{
    main.dxBarLargeButton1->click();
    QPointer<TestWindow> previous = made.last();
    db.exec(QStringLiteral("DROP TABLE SIPHAR"));
    test::ScriptedPrompts prompts;
    prompts.expectMessage(QStringLiteral("no such table: SIPHAR (İfade yürütülemiyor)"), QStringLiteral("Velmora Tedarik"),
                          PromptIcon::Error, PromptButton::Ok);
    main.dxBarLargeButton4->click();
    EXPECT_TRUE(previous.isNull());
    EXPECT_EQ(made.size(), 1);
    EXPECT_EQ(main.embeddedWindow(), nullptr);
}

TEST_F(MainFixture, ErrorWhileCreatingLeavesTheWindowEmbedded)
{
    main.setWindowFactory(TMain::WindowKind::UrunListe, [this](TMain&) {
        auto* w = new TestWindow(QStringLiteral("x"));
        w->failOnCreate = true;
        made << w;
        return w;
    });
    test::ScriptedPrompts prompts;
    prompts.expectMessage(QStringLiteral("ilk sorgu başarısız"), QStringLiteral("Velmora Tedarik"), PromptIcon::Error,
                          PromptButton::Ok);
    main.dxBarLargeButton3->click();
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(main.embeddedWindow(), made[0].data());
    EXPECT_TRUE(made[0]->isVisible());
}

TEST_F(MainFixture, AnalysisReportButtonsDoNothing)
{
    test::ScriptedPrompts prompts;
    for (QToolButton* b : {main.dxBarLargeButton9, main.dxBarLargeButton10, main.dxBarLargeButton11})
        b->click();
    EXPECT_EQ(main.embeddedWindow(), nullptr);
    EXPECT_TRUE(main.dxRibbon1->showTabGroups());
}

// The main window opens maximised over the whole available screen, also where no
// window manager maximises it (it used to keep a few pixels), and comes back
// where the user left it; the place is kept beside the local settings file,
// which stays untouched.
TEST(MainWindowGeometry, FirstStartCoversTheScreenAndTheLeftPlaceComesBack)
{
    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("site.ini"));
    const QString state = TMain::stateFileFor(settings);
    EXPECT_EQ(state, dir.filePath(QStringLiteral("site-window.ini")));
    const QRect left(40, 50, 700, 500);
    {
        TMain main;
        main.setStateFile(state);
        main.ShowMainWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
        const QRect area = main.screen()->availableGeometry();
        EXPECT_TRUE(main.isMaximized());
        EXPECT_EQ(main.frameGeometry().size(), area.size());
        // What a desktop without a window manager shows: the normal geometry.
        EXPECT_GE(main.normalGeometry().width(), area.width() * 9 / 10);
        EXPECT_GE(main.normalGeometry().height(), area.height() * 9 / 10);
        main.showNormal();
        main.setGeometry(left);
        main.close();
    }
    EXPECT_TRUE(QFileInfo::exists(state));
    EXPECT_FALSE(QFileInfo::exists(settings));
    {
        TMain main;
        main.setStateFile(state);
        main.ShowMainWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
        EXPECT_FALSE(main.isMaximized());
        EXPECT_EQ(main.geometry(), left);
    }
}
