#include "app/Startup.h"

#include "app/DataModule.h"
#include "app/FIlkKurulum.h"
#include "app/FirstRun.h"
#include "app/LoginForm.h"
#include "app/MainForm.h"
#include "app/Windows.h"
#include "db/LocalSettings.h"
#include "orders/FSipDetay.h"
#include "ui/Guard.h"
#include "ui/Prompts.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>

namespace vt {

StartupOptions ParseStartupOptions(const QStringList& arguments, int* exitCode)
{
    *exitCode = -1;
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Velmora Tedarik: şubelerin satın alma siparişleri."));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Bu yardımı gösterir."));
    const QCommandLineOption config(QStringLiteral("config"),
                                    QStringLiteral("Yerel ayarlar dosyası (varsayılan: %1).").arg(LocalSettings::defaultPath()),
                                    QStringLiteral("DOSYA"));
    const QCommandLineOption database(QStringLiteral("database"),
                                      QStringLiteral("Gömülü veritabanı dosyası (bağlantı dizini ayarlanmamışsa)."),
                                      QStringLiteral("DOSYA"));
    const QCommandLineOption demo(QStringLiteral("demo"),
                                  QStringLiteral("Boş gömülü veritabanını örnek verilerle doldurur."));
    parser.addOption(help);
    parser.addOption(config);
    parser.addOption(database);
    parser.addOption(demo);
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "%s\n", qPrintable(parser.errorText()));
        *exitCode = 2;
        return {};
    }
    if (parser.isSet(help)) {
        QString text = parser.helpText();
        text.replace(QStringLiteral("<executable_name>"), QStringLiteral("velmora-tedarik"));
        std::fprintf(stdout, "%s", qPrintable(text));
        *exitCode = 0;
        return {};
    }
    StartupOptions options;
    options.configFile = parser.value(config);
    options.databaseFile = parser.value(database);
    options.demo = parser.isSet(demo);
    return options;
}

int RunProgram(QApplication& app, const StartupOptions& options, bool runEventLoop,
               const std::function<void(TMain&)>& onLoggedIn)
{
    LocalSettings::setCurrent(options.configFile.isEmpty() ? LocalSettings::defaultPath() : options.configFile);

    TMain Main;
    Main.setStateFile(TMain::stateFileFor(LocalSettings::current().path()));
    TDm Dm;
    DataModuleOptions dataOptions;
    dataOptions.settings = LocalSettings::current();
    dataOptions.databaseFile = options.databaseFile;
    if (!Dm.DataModuleCreate(dataOptions))
        return 1;
    Main.setData(Dm.Data());
    RegisterWindows(Main);

    const bool embedded = !Dm.Data().dialect().isSqlServer();
    if (options.demo) {
        if (!embedded) {
            std::fprintf(stderr, "--demo yalnızca gömülü veritabanında kullanılabilir.\n");
            return 2;
        }
        bool ok = true;
        if (!guarded(nullptr, [&] { FillDemoData(Dm.Data()); }))
            ok = false;
        if (!ok)
            return 1;
    }
    if (embedded) {
        bool empty = false;
        if (!guarded(nullptr, [&] { empty = HasNoUsers(Dm.Data()); }))
            return 1;
        if (empty) {
            TIlkKurulum setup;
            if (Prompts::instance().execDialog(setup) != QDialog::Accepted)
                return 0;
            if (!guarded(&setup, [&] {
                    CreateFirstAdministrator(Dm.Data(), setup.branchName(), setup.userName(), setup.password());
                }))
                return 1;
        }
    }

    TLoginForm LoginForm(Main, Dm.Data());
    orders::TSipDetay SipDetay(Dm.Data());
    Main.hide();
    if (Prompts::instance().execDialog(LoginForm) != QDialog::Accepted)
        return 0;
    if (onLoggedIn)
        onLoggedIn(Main);
    if (!runEventLoop)
        return 0;
    return app.exec();
}

} // namespace vt
