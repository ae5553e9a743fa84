#include "ui/Pictures.h"

#include <QImageReader>
#include <QResource>
#include <QtEndian>

#include <cstring>

namespace vt {

namespace {

// A picture stored as its pixels (assets/pixels/pack_pixels.cpp): the header,
// then the rows of 32-bit pixels. Null when the data does not hold what its
// header says.
QImage fromPixels(const QResource& resource)
{
    const QByteArray data = resource.uncompressedData();
    constexpr qsizetype headerSize = 16;
    if (data.size() < headerSize || !data.startsWith("VTPX"))
        return {};
    const auto field = [&data](int index) { return qFromLittleEndian<quint32>(data.constData() + 4 + 4 * index); };
    const quint32 width = field(0);
    const quint32 height = field(1);
    const auto format = QImage::Format(field(2));
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied)
        return {};
    const qsizetype rowBytes = qsizetype(width) * 4;
    if (width == 0 || height == 0 || width > 8192 || height > 8192
        || data.size() != headerSize + rowBytes * qsizetype(height))
        return {};
    QImage image(int(width), int(height), format);
    if (image.isNull())
        return {};
    const char* rows = data.constData() + headerSize;
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(image.scanLine(y), rows + rowBytes * y, size_t(rowBytes));
    return image;
}

} // namespace

QImage pictureImage(const QString& name)
{
    // Names come from the program itself; anything with a path in it is not one.
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return {};
    // The login window's pictures are kept as pixels, ready to draw.
    const QResource pixels(QStringLiteral(":/pixels/") + name);
    if (pixels.isValid())
        return fromPixels(pixels);
    // Read as PNG by Qt itself: left to guess, Qt loads every image format
    // plug-in (GIF, ICO, JPEG and libjpeg) to ask it first, at the start.
    QImageReader reader(QStringLiteral(":/%1.png").arg(name), "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

} // namespace vt
