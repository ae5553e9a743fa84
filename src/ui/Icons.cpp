/*
 * Turns a bare picture name into a compiled-in resource path and builds the icon from it, adding
 * the double-size file when there is one.
 */
#include "ui/Icons.h"

#include <QFile>

namespace vt {

namespace {

// The large folder is asked first, so a name present in both folders gives the large picture.
QString resourceFor(const QString& name)
{
    const QString large = QStringLiteral(":/icons/%1.png").arg(name);
    if (QFile::exists(large))
        return large;
    const QString small = QStringLiteral(":/icons/small/%1.png").arg(name);
    if (QFile::exists(small))
        return small;
    return {};
}

} // namespace

QIcon icon(const QString& name)
{
    // Names come from the program itself; anything with a path in it is not one.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('@')))
        return {};
    const QString path = resourceFor(name);
    if (path.isEmpty())
        return {};
    QIcon result;
    result.addFile(path);
    QString twice = path;
    twice.insert(twice.size() - 4, QStringLiteral("@2x"));
    if (QFile::exists(twice))
        result.addFile(twice);
    return result;
}

QPixmap picture(const QString& name)
{
    return QPixmap::fromImage(pictureImage(name));
}

} // namespace vt
