#include "app/Startup.h"
#include "ui/AppSetup.h"

#include <QApplication>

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

    QApplication app(argc, argv);
    vt::applyApplicationDefaults(app);
    return vt::RunProgram(app, options);
}
