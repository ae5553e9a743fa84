#include "Version.h"
#include "app/Startup.h"
#include "db/LocalSettings.h"
#include "db/Logging.h"
#include "ui/AppSetup.h"

#include <QApplication>
#include <QProcessEnvironment>

#include <cstdio>

int main(int argc, char* argv[])
{
    // The command line first, so that --help works without a display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    int exitCode = -1;
    const vt::StartupOptions options = vt::ParseStartupOptions(arguments, &exitCode);
    if (exitCode >= 0)
        return exitCode;
    // The scheduled run needs no display and builds no widget.
    if (options.dispatch)
        return vt::RunScheduledDispatch(argc, argv, options.configFile, options.databaseFile, options.dispatchOptions);

    // Qt would abort with an English text of its own.
    const QString noDisplay = vt::NoDisplayReason(arguments, QProcessEnvironment::systemEnvironment());
    if (!noDisplay.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(vt::NoDisplayText(noDisplay)));
        return vt::ExitNoDisplay;
    }
    vt::EndOnPlatformFailure(true);
    QApplication app(argc, argv);
    vt::EndOnPlatformFailure(false);
    vt::applyApplicationDefaults(app);

    // The log: the level and folder from the local settings (defaults when it
    // cannot be read; the start-up reports that itself).
    {
        const vt::LocalSettings settings(options.configFile.isEmpty() ? vt::LocalSettings::defaultPath()
                                                                      : options.configFile);
        vt::logging::Options log;
        log.level = vt::logging::levelFromText(settings.logLevel());
        log.directory = settings.logDirectory();
        vt::logging::install(log);
    }
    qCInfo(vt::lcApp, "Velmora Tedarik %s başladı (ayarlar: %s)", VT_VERSION,
           qUtf8Printable(options.configFile.isEmpty() ? vt::LocalSettings::defaultPath() : options.configFile));
    const int status = vt::RunProgram(app, options);
    qCInfo(vt::lcApp, "Velmora Tedarik kapandı, çıkış durumu %d", status);
    return status;
}
