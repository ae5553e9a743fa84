#include "app/Startup.h"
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
    return vt::RunProgram(app, options);
}
