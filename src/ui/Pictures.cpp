#include "ui/Pictures.h"

namespace vt {

QImage pictureImage(const QString& name)
{
    // Names come from the program itself; anything with a path in it is not one.
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return {};
    return QImage(QStringLiteral(":/%1.png").arg(name));
}

} // namespace vt
