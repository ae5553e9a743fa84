#include "app/Startup.h"
#include "ui/AppSetup.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    vt::applyApplicationDefaults(app);
    int exitCode = -1;
    const vt::StartupOptions options = vt::ParseStartupOptions(QApplication::arguments(), &exitCode);
    if (exitCode >= 0)
        return exitCode;
    return vt::RunProgram(app, options);
}
