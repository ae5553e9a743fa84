#include "ui/Pictures.h"

#include <QImageReader>

namespace vt {

QImage pictureImage(const QString& name)
{
    // Names come from the program itself; anything with a path in it is not one.
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return {};
    // Read as PNG by Qt itself: left to guess, Qt loads every image format
    // plug-in (GIF, ICO, JPEG and libjpeg) to ask it first, at the start.
    QImageReader reader(QStringLiteral(":/%1.png").arg(name), "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

} // namespace vt
