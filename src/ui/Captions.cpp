#include "ui/Captions.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>

namespace vt {

namespace {

// Icon, three buttons and the margins of a usual title bar.
constexpr int kTitleBarFurniture = 110;

QFontMetrics titleMetrics()
{
    QFont font = QApplication::font();
    font.setBold(true);
    return QFontMetrics(font);
}

} // namespace

int titleBarWidthFor(const QString& caption)
{
    return titleMetrics().horizontalAdvance(caption) + kTitleBarFurniture;
}

QString captionFitting(const QString& head, const QString& name, int windowWidth)
{
    const QFontMetrics metrics = titleMetrics();
    const int room = windowWidth - kTitleBarFurniture - metrics.horizontalAdvance(head);
    if (metrics.horizontalAdvance(name) <= room)
        return head + name;
    // Enough of the name stays to tell it from its neighbours.
    const int least = metrics.horizontalAdvance(QStringLiteral("MMMMMM"));
    return head + metrics.elidedText(name, Qt::ElideMiddle, qMax(room, least));
}

} // namespace vt
