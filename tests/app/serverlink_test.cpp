// The program against a shared PostgreSQL server whose link fails, through the
// real start-up, login and main window: a server unreachable at start is
// tried again with "Tekrar Dene"; a server restarted under the open main
// window is reconnected at the next click, which opens its window as usual
// with "Sunucu bağlantısı yeniden kuruldu." in the status bar; a server that
// stays away shows "Sunucuya ulaşılamıyor, yeniden deneniyor…" with Vazgeç.
// Always on PostgreSQL: the embedded database has no link to lose.
#include "app/DataModule.h"
#include "app/FirstRun.h"
#include "app/LoginForm.h"
#include "app/MainForm.h"
#include "app/Startup.h"
#include "db/Connection.h"
#include "db/LocalSettings.h"
#include "ui/DataGrid.h"
#include "ui/EmbeddedWindow.h"
#include "ui/ServerReconnect.h"

#include "DemoLogin.h"
#include "Find.h"
#include "Keys.h"
#include "NetProxy.h"
#include "OnScreen.h"
#include "PostgresServer.h"
#include "ScriptedPrompts.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace vt;
using vt::test::child;
using vt::test::NetProxy;
using vt::test::PostgresServer;

namespace {

QApplication& app()
{
    return *static_cast<QApplication*>(QCoreApplication::instance());
}

PostgresServer& server()
{
    return PostgresServer::required();
}

// A workstation set up for a shared server reached through a relay; the
// database holds the demo data, put there directly (the program's --demo
// only ever fills an embedded file).
class ServerLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        target = server().createDatabase(QStringLiteral("link"));
        {
            db::Connection fill = db::Connection::openPostgreSql(target, QStringLiteral("link-fill"));
            fill.createSchema();
            ASSERT_TRUE(FillDemoData(fill));
            fill.remove();
        }
        proxy = std::make_unique<NetProxy>(target.host, quint16(target.port));
        QString error;
        ASSERT_TRUE(proxy->start(&error)) << error.toStdString();
        options.configFile = dir.filePath(QStringLiteral("velmora.ini"));
        test::writeRelaySettings(options.configFile, target, proxy->port(), dir.filePath(QStringLiteral("log")));
        LocalSettings(options.configFile).setValue(QStringLiteral("ServerConnectTimeout"), 2);
    }
    void TearDown() override
    {
        proxy.reset();
        server().dropDatabase(target.database);
    }

    // Logs in as the demo administrator.
    static void logIn(TLoginForm& d) { test::logInAsDemoAdministrator(d); }

    // "Şube Tanımları" opens its window, its grid holding the demo branches
    // (a window open before is closed with its "Kapat" first).
    static void openBranchesWindow(TMain& main)
    {
        if (EmbeddedWindow* open = main.embeddedWindow())
            open->Kapat();
        QApplication::processEvents();
        test::clickWhereShown(child<QToolButton>(&main, "branchesButton"));
        ASSERT_EQ(main.embeddedRoleName(), QStringLiteral("Subeler"));
        EXPECT_EQ(child<DataGrid>(main.embeddedWindow(), "listGrid")->visibleRowCount(), 3);
    }

    static QString statusText(TMain& main) { return child<QStatusBar>(&main, "statusLine")->currentMessage(); }

    QTemporaryDir dir;
    db::PostgreSqlServer target;
    std::unique_ptr<NetProxy> proxy;
    StartupOptions options;
};

} // namespace

// Unreachable at start: the box names the cause for this kind of server, with
// "Tekrar Dene" and "Çıkış"; a try after the server answers again goes on to
// the login window.
TEST_F(ServerLink, UnreachableAtStartIsTriedAgainThenTheLoginWindowComes)
{
    proxy->setRefusing(true);
    test::ScriptedPrompts prompts;
    prompts
        .expectMessage(QStringLiteral("PostgreSQL sunucusuna bağlanılamadı. Sunucunun çalıştığını ve yerel ayarlar "
                                      "dosyasındaki ServerHost ve ServerPort değerlerini denetleyin."),
                       TDm::connectionFailedTitle(), PromptIcon::Warning, PromptButton::Retry | PromptButton::Exit,
                       PromptButton::Retry)
        .whenShown([&] { proxy->setRefusing(false); });
    bool loginShown = false;
    prompts.expectDialog<TLoginForm>([&](TLoginForm& d) {
        loginShown = true;
        EXPECT_EQ(child<QComboBox>(&d, "branchList")->count(), 3);
        QTest::mouseClick(child<QPushButton>(&d, "closeButton"), Qt::LeftButton);
    });
    EXPECT_EQ(RunProgram(app(), options, false, [](TMain&) { ADD_FAILURE() << "logged in"; }), ExitOk);
    EXPECT_TRUE(loginShown);
}

// "Çıkış" ends the start with the status of an unreachable database.
TEST_F(ServerLink, ExitAtTheUnreachableBoxEndsTheStart)
{
    proxy->setRefusing(true);
    test::ScriptedPrompts prompts;
    prompts.expectMessage(QStringLiteral("PostgreSQL sunucusuna bağlanılamadı. Sunucunun çalıştığını ve yerel ayarlar "
                                         "dosyasındaki ServerHost ve ServerPort değerlerini denetleyin."),
                          TDm::connectionFailedTitle(), PromptIcon::Warning, PromptButton::Retry | PromptButton::Exit,
                          PromptButton::Exit);
    EXPECT_EQ(RunProgram(app(), options, false, [](TMain&) { ADD_FAILURE() << "logged in"; }), ExitNoDatabase);
}

// The server restarted for an update while the main window is open: the next
// click opens its window as usual, no box at all, the status bar tells the
// connection was made again; the one after is quiet.
TEST_F(ServerLink, AfterAServerRestartTheNextWindowOpensWithTheOneSentence)
{
    test::ScriptedPrompts prompts;
    prompts.expectDialog<TLoginForm>(logIn);
    bool ran = false;
    EXPECT_EQ(RunProgram(app(), options, false,
                         [&](TMain& main) {
                             ran = true;
                             EXPECT_EQ(statusText(main), QString());
                             QString error;
                             ASSERT_TRUE(server().restart(&error)) << error.toStdString();
                             openBranchesWindow(main);
                             EXPECT_EQ(statusText(main), ServerReconnect::reopenedText());
                             main.statusBar()->clearMessage();
                             openBranchesWindow(main);
                             EXPECT_EQ(statusText(main), QString());
                         }),
              ExitOk);
    EXPECT_TRUE(ran);
}

// A server that stays away after the link broke: the click waits in
// "Sunucuya ulaşılamıyor, yeniden deneniyor…"; Vazgeç gives the action up
// without an error box, and once the server answers the dialog goes by itself
// and the window opens.
TEST_F(ServerLink, AServerThatStaysAwayIsWaitedForWithVazgec)
{
    test::ScriptedPrompts prompts;
    prompts.expectDialog<TLoginForm>(logIn);
    prompts.expectDialog<ReconnectDialog>([](ReconnectDialog& d) {
        EXPECT_EQ(child<QLabel>(&d, "label")->text(), QStringLiteral("Sunucuya ulaşılamıyor, yeniden deneniyor…"));
        auto* cancel = child<QPushButton>(&d, "cancelButton");
        EXPECT_EQ(cancel->text(), QStringLiteral("Vazgeç"));
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    prompts.expectDialog<ReconnectDialog>([&](ReconnectDialog& d) {
        proxy->setRefusing(false);
        EXPECT_TRUE(QTest::qWaitFor([&] { return d.result() == QDialog::Accepted; }, 30000));
    });
    bool ran = false;
    EXPECT_EQ(RunProgram(app(), options, false,
                         [&](TMain& main) {
                             ran = true;
                             proxy->setRefusing(true);
                             proxy->cutNow();
                             test::clickWhereShown(child<QToolButton>(&main, "branchesButton"));
                             EXPECT_NE(statusText(main), ServerReconnect::reopenedText());
                             openBranchesWindow(main);
                             EXPECT_EQ(statusText(main), ServerReconnect::reopenedText());
                         }),
              ExitOk);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(prompts.done()) << prompts.log().join(QLatin1Char('\n')).toStdString();
}
