#include "output/Fonts.h"

#include <QFontDatabase>

namespace vt::output {

QFont PageFont(double points, bool bold, bool underline)
{
    // Liberation Sans has Arial's metrics where Arial is not installed.
    static const QString family =
        QFontDatabase::hasFamily(QStringLiteral("Arial")) ? QStringLiteral("Arial") : QStringLiteral("Liberation Sans");
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setUnderline(underline);
    font.setStyleStrategy(QFont::PreferOutline);
    return font;
}

} // namespace vt::output
