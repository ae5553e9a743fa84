// Turns a PNG into the pixels the program holds in memory, so that the pictures
// the login window shows need no decoding at the start (a PNG of the banner
// takes about a millisecond to inflate; a copy of its pixels a hundredth of it).
//
//   pack_pixels <in.png> <out>
//
// The output: "VTPX", then width, height and the QImage format as 32-bit
// little-endian numbers, then the rows without padding. The pixels are 32-bit
// words in the byte order of the machine that builds, which is the machine the
// program runs on (the file is made at build time, never shipped on its own).
#include <QFile>
#include <QImage>
#include <QtEndian>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: pack_pixels <in.png> <out>\n");
        return 2;
    }
    QImage image(QString::fromLocal8Bit(argv[1]), "png");
    if (image.isNull()) {
        std::fprintf(stderr, "pack_pixels: cannot read %s\n", argv[1]);
        return 1;
    }
    // The formats Qt's raster paint engine draws from without converting.
    image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                          : QImage::Format_RGB32);
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "pack_pixels: cannot write %s\n", argv[2]);
        return 1;
    }
    QByteArray header("VTPX");
    for (quint32 value : {quint32(image.width()), quint32(image.height()), quint32(image.format())}) {
        const quint32 little = qToLittleEndian(value);
        header.append(reinterpret_cast<const char*>(&little), sizeof little);
    }
    bool ok = out.write(header) == header.size();
    const qsizetype rowBytes = qsizetype(image.width()) * 4;
    for (int y = 0; ok && y < image.height(); ++y)
        ok = out.write(reinterpret_cast<const char*>(image.constScanLine(y)), rowBytes) == rowBytes;
    if (!ok || !out.flush()) {
        std::fprintf(stderr, "pack_pixels: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
