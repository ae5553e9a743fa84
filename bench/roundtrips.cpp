// What a branch far from the shared PostgreSQL server waits for: each user
// action of the real program (start to the login window, the order window
// opening, a product button to its keypad, a 20-line save, the dispatch
// window opening, a report opening) replayed through the test relay
// (tests/support/NetProxy) that adds 0, 10, 25 and 40 ms each way, with the
// round trips the relay counted and the time the action took. Starts its own
// PostgreSQL 15 in a temporary folder; runs offscreen.
//
//   build/bench/bench_roundtrips
#include "app/DataModule.h"
#include "app/FirstRun.h"
#include "app/LoginForm.h"
#include "app/MainForm.h"
#include "app/Startup.h"
#include "db/LocalSettings.h"
#include "orders/FYeniSiparis.h"
#include "ui/AppSetup.h"
#include "ui/EmbeddedWindow.h"
#include "ui/MiktarForm.h"
#include "ui/ReportLibrary.h"

#include "Children.h"
#include "DemoLogin.h"
#include "Keys.h"
#include "NetProxy.h"
#include "PostgresServer.h"
#include "ScriptedPrompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

using namespace vt;
using vt::test::child;

namespace {

struct Figure {
    const char* action;
    int roundTrips = -1;
    double ms = -1;
};

// The relay's count and the clock since the last mark.
class Meter {
public:
    explicit Meter(test::NetProxy& proxy) : m_proxy(proxy) { }
    void start()
    {
        m_proxy.resetCounts();
        m_clock.start();
    }
    Figure read(const char* action) const
    {
        return {action, m_proxy.roundTrips(), double(m_clock.nsecsElapsed()) / 1e6};
    }

private:
    test::NetProxy& m_proxy;
    QElapsedTimer m_clock;
};

void logIn(TLoginForm& d)
{
    test::logInAsDemoAdministrator(d);
}

QVector<Figure> replay(QApplication& app, const db::PostgreSqlServer& target, test::NetProxy& proxy, int delayMs)
{
    QTemporaryDir dir;
    StartupOptions options;
    options.configFile = dir.filePath(QStringLiteral("velmora.ini"));
    test::writeRelaySettings(options.configFile, target, proxy.port(), dir.filePath(QStringLiteral("log")));
    // Orders the server did not take are kept under the program's data folder:
    // this run's own.
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
    proxy.setDelay(delayMs);
    Meter meter(proxy);
    QVector<Figure> figures;
    test::ScriptedPrompts prompts;
    prompts.expectDialog<TLoginForm>([&](TLoginForm& d) {
        figures.append(meter.read("start to the login window"));
        logIn(d);
    });
    meter.start();
    RunProgram(app, options, false, [&](TMain& main) {
        meter.start();
        child<QToolButton>(&main, "newOrderButton")->click();
        figures.append(meter.read("open the order window"));
        auto* window = qobject_cast<orders::TYeniSiparis*>(main.embeddedWindow());
        if (!window)
            return;
        const QList<QAbstractButton*> buttons = window->productButtons(0);
        for (int i = 0; i < 20 && i < buttons.size(); ++i) {
            prompts.expectDialog<TMiktar>([&, i](TMiktar& k) {
                if (i == 0)
                    figures.append(meter.read("product button to the keypad"));
                k.digitButton(QLatin1Char('2'))->click();
                child<QPushButton>(&k, "confirmButton")->click();
            });
            meter.start();
            buttons[i]->click();
        }
        prompts.expectMessage(QStringLiteral("Sipariş başarıyla kaydedildi."), QStringLiteral("İşlem Başarılı"),
                              PromptIcon::Information, PromptButton::Ok);
        prompts.whenShown([&] { figures.append(meter.read("save an order of 20 lines")); });
        meter.start();
        child<QPushButton>(window, "saveButton")->click();

        meter.start();
        child<QToolButton>(&main, "dispatchButton")->click();
        figures.append(meter.read("open the dispatch window"));

        // The report windows as the program's report library makes them.
        main.CloseEmbeddedWindow();
        meter.start();
        std::unique_ptr<EmbeddedWindow> report(
            vt_create_report_window(0, Dm().Data(), Dm().business(), main.CurrentLogin()));
        report->FormCreate();
        report->show();
        QApplication::processEvents();
        figures.append(meter.read("open a report (products)"));
    });
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    applyApplicationDefaults(app);
    // ScriptedPrompts reports through GoogleTest.
    ::testing::InitGoogleTest(&argc, argv);

    QString error;
    test::PostgresServer* server = test::PostgresServer::shared(&error);
    if (!server) {
        std::fprintf(stderr, "PostgreSQL: %s\n", qPrintable(error));
        return 1;
    }
    const db::PostgreSqlServer target = server->createDatabase(QStringLiteral("rt"));
    {
        db::Connection fill = db::Connection::openPostgreSql(target, QStringLiteral("rt-fill"));
        fill.createSchema();
        FillDemoData(fill);
        // A department of 20 products, first among the tabs.
        fill.execute(QStringLiteral("INSERT INTO URUNLER (ADI,BIRIM,TED_ID,DEPARTMAN) SELECT 'ÜRÜN ' || "
                                    "lpad(n::text,2,'0'),'KG',(SELECT MIN(ID) FROM TEDARIKCI),'AAA' "
                                    "FROM generate_series(1,20) n"));
        fill.remove();
    }
    test::NetProxy proxy(target.host, quint16(target.port));
    if (!proxy.start(&error)) {
        std::fprintf(stderr, "relay: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("%-30s %8s %8s %8s %8s\n", "action (round trips / ms)", "+0", "+10", "+25", "+40");
    QVector<QVector<Figure>> runs;
    for (int delay : {0, 10, 25, 40})
        runs.append(replay(app, target, proxy, delay));
    for (qsizetype a = 0; a < runs.first().size(); ++a) {
        std::printf("%-30s", runs.first()[a].action);
        for (const auto& run : runs) {
            const Figure f = run.value(a);
            std::printf(" %3d/%4.0f", f.roundTrips, f.ms);
        }
        std::printf("\n");
    }
    server->dropDatabase(target.database);
    return ::testing::UnitTest::GetInstance()->failed_test_count() > 0 ? 1 : 0;
}
