#include "ui/AppSetup.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    vt::applyApplicationDefaults(app);
    return 0;
}
