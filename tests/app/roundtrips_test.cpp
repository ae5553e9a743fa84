// The real program's actions against a shared PostgreSQL server through the
// test relay, in round trips (counted, not timed; bench_roundtrips times them
// at +0 to +40 ms each way): the start to its login window on one connection,
// the dispatch window and a report window opening.
#include "app/DataModule.h"
#include "app/FirstRun.h"
#include "app/LoginForm.h"
#include "app/MainForm.h"
#include "app/Startup.h"
#include "db/LocalSettings.h"
#include "ui/EmbeddedWindow.h"
#include "ui/ReportLibrary.h"

#include "DemoLogin.h"
#include "Find.h"
#include "Keys.h"
#include "NetProxy.h"
#include "PostgresServer.h"
#include "ScriptedPrompts.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace vt;
using vt::test::child;
using vt::test::NetProxy;
using vt::test::PostgresServer;

namespace {

PostgresServer& server()
{
    return PostgresServer::required();
}

} // namespace

TEST(FarServer, EachActionOfTheProgramTakesAFewRoundTrips)
{
    const db::PostgreSqlServer target = server().createDatabase(QStringLiteral("rt"));
    {
        db::Connection fill = db::Connection::openPostgreSql(target, QStringLiteral("rt-fill"));
        fill.createSchema();
        ASSERT_TRUE(FillDemoData(fill));
        fill.remove();
    }
    NetProxy proxy(target.host, quint16(target.port));
    QString error;
    ASSERT_TRUE(proxy.start(&error)) << error.toStdString();
    QTemporaryDir dir;
    StartupOptions options;
    options.configFile = dir.filePath(QStringLiteral("velmora.ini"));
    test::writeRelaySettings(options.configFile, target, proxy.port(), dir.filePath(QStringLiteral("log")));
    int start = -1, connectionsAtStart = -1, dispatch = -1, report = -1;
    test::ScriptedPrompts prompts;
    prompts.expectDialog<TLoginForm>([&](TLoginForm& d) {
        start = proxy.roundTrips();
        connectionsAtStart = proxy.connections();
        test::logInAsDemoAdministrator(d);
    });
    proxy.resetCounts();
    EXPECT_EQ(RunProgram(*static_cast<QApplication*>(QCoreApplication::instance()), options, false,
                         [&](TMain& main) {
                             proxy.resetCounts();
                             child<QToolButton>(&main, "dispatchButton")->click();
                             dispatch = proxy.roundTrips();
                             EXPECT_EQ(main.embeddedRoleName(), QStringLiteral("SipGonder"));
                             // The report window as the program's report library
                             // makes it (this test program has none beside it).
                             main.setWindowFactory(TMain::WindowKind::UrunAnaliz, [](TMain& m) {
                                 return vt_create_report_window(0, Dm().Data(), Dm().business(), m.CurrentLogin());
                             });
                             proxy.resetCounts();
                             child<QToolButton>(&main, "productReportButton")->click();
                             report = proxy.roundTrips();
                             EXPECT_EQ(main.embeddedRoleName(), QStringLiteral("UrunAnaliz"));
                             EXPECT_EQ(proxy.connections(), 0);
                         }),
              ExitOk);
    // The connect itself (startup, password exchange, the driver's session
    // settings) is 8; then the count of users, the branches, the first
    // branch's users.
    EXPECT_LE(start, 11);
    EXPECT_EQ(connectionsAtStart, 1);
    // The first window of the session also learns the tables' columns (one
    // catalog read for every table, once per connection).
    EXPECT_LE(dispatch, 10);
    EXPECT_LE(report, 6);
    server().dropDatabase(target.database);
}
