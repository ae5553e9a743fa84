#include "ui/AppSetup.h"

#include "Version.h"
#include "ui/Icons.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace vt {

void applyApplicationDefaults(QApplication& app)
{
    QApplication::setApplicationName(QStringLiteral("velmora-tedarik"));
    QApplication::setApplicationVersion(QStringLiteral(VT_VERSION));
    // Window managers match the windows to the menu entry and its icon by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral(VT_APP_ID));
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    // The sizes task bars and window lists draw; each window carries them as a
    // property on the X server, so a large one would slow every window's showing.
    QIcon windowIcon;
    for (const char* name : {"appicon-32", "appicon-64"})
        windowIcon.addPixmap(picture(QLatin1String(name)));
    QApplication::setWindowIcon(windowIcon);

    static QTranslator qtTranslator;
    if (qtTranslator.isEmpty()
        && qtTranslator.load(QLocale(QLocale::Turkish, QLocale::Turkey), QStringLiteral("qtbase"), QStringLiteral("_"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        app.installTranslator(&qtTranslator);
    }
}

} // namespace vt
