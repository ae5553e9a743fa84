#include "ui/Icons.h"

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// Every picture name the windows ask for.
const char* const largeNames[] = {"branches",   "suppliers", "products", "order-new",
                                  "order-list", "settings",  "dispatch", "report"};
const char* const smallNames[] = {"add",     "edit",    "delete", "save",    "cancel", "close", "new", "open",
                                  "repeat",  "details", "print",  "pdf",     "excel",  "mail",  "sms", "send",
                                  "refresh", "key",     "users",  "history", "ok",     "search"};

// Share of the picture that is not transparent: a picture that failed to draw
// (or drew off its canvas) is empty.
double coverage(const QImage& image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    qsizetype opaque = 0;
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            opaque += qAlpha(argb.pixel(x, y)) > 0;
    return double(opaque) / double(argb.width() * argb.height());
}

void expectIcon(const QString& name, int size)
{
    SCOPED_TRACE(name.toStdString());
    const QIcon icon = vt::icon(name);
    ASSERT_FALSE(icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(size, size)));
    EXPECT_TRUE(sizes.contains(QSize(2 * size, 2 * size)));

    const QPixmap normal = icon.pixmap(QSize(size, size), 1.0);
    EXPECT_EQ(normal.size(), QSize(size, size));
    EXPECT_GT(coverage(normal.toImage()), 0.15);

    // On a double-density screen the drawn double-size picture is used, not an
    // enlarged copy of the small one.
    const QPixmap twice = icon.pixmap(QSize(size, size), 2.0);
    EXPECT_EQ(twice.size(), QSize(2 * size, 2 * size));
    const QString folder = size == 32 ? QStringLiteral(":/icons/") : QStringLiteral(":/icons/small/");
    const QImage drawn(folder + name + QStringLiteral("@2x.png"));
    ASSERT_FALSE(drawn.isNull());
    EXPECT_EQ(twice.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
              drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

} // namespace

TEST(Icons, RibbonPicturesAre32PixelsWithDoubleSize)
{
    for (const char* name : largeNames)
        expectIcon(QLatin1String(name), 32);
}

TEST(Icons, ButtonAndMenuPicturesAre16PixelsWithDoubleSize)
{
    for (const char* name : smallNames)
        expectIcon(QLatin1String(name), 16);
}

TEST(Icons, LargePicturesHaveTheirSizes)
{
    const struct {
        const char* name;
        QSize size;
    } rows[] = {
        {"logo", QSize(310, 238)},    {"banner", QSize(409, 209)},   {"background", QSize(1600, 1000)},
        {"appicon", QSize(256, 256)}, {"appicon-32", QSize(32, 32)}, {"appicon-64", QSize(64, 64)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QPixmap pixmap = vt::picture(QLatin1String(row.name));
        EXPECT_EQ(pixmap.size(), row.size);
        EXPECT_EQ(vt::pictureImage(QLatin1String(row.name)).size(), row.size);
        EXPECT_GT(coverage(pixmap.toImage()), 0.15);
    }
}

TEST(Icons, UnknownOrPathLikeNamesGiveNothing)
{
    for (const char* name : {"", "nonexistent", "small/add", "add@2x", "../logo", "icons/settings"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(vt::icon(QLatin1String(name)).isNull());
    }
    for (const char* name : {"", "nonexistent", "icons/settings", "icons/small/add@2x"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(vt::picture(QLatin1String(name)).isNull());
    }
}

TEST(Icons, EveryWindowCarriesTheProgramIconInTaskBarSizes)
{
    const QIcon icon = QApplication::windowIcon();
    ASSERT_FALSE(icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    EXPECT_EQ(sizes.size(), 2);
    EXPECT_TRUE(sizes.contains(QSize(32, 32)));
    EXPECT_TRUE(sizes.contains(QSize(64, 64)));
    // A taskbar asking for another size gets the nearest, scaled, not nothing.
    EXPECT_EQ(icon.pixmap(QSize(48, 48), 1.0).size(), QSize(48, 48));
}

// The login window's pictures are compiled in as pixels made at build time:
// each must show exactly what its PNG in assets/ shows.
TEST(Icons, PicturesKeptAsPixelsMatchTheirDrawings)
{
    const struct {
        const char* name;
        const char* drawing;
    } rows[] = {
        {"banner", "assets/banner.png"},
        {"appicon-32", "assets/hicolor/32x32/apps/com.velmora.tedarik.png"},
        {"appicon-64", "assets/hicolor/64x64/apps/com.velmora.tedarik.png"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QImage drawn(QStringLiteral(VT_SOURCE_DIR "/") + QLatin1String(row.drawing));
        ASSERT_FALSE(drawn.isNull());
        const QImage kept = vt::pictureImage(QLatin1String(row.name));
        ASSERT_FALSE(kept.isNull());
        // Kept in the formats the screen draws from without a conversion.
        EXPECT_EQ(kept.format(), drawn.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        EXPECT_EQ(kept, drawn.convertToFormat(kept.format()));
    }
}
