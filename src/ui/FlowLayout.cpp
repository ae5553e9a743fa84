/*
 * Wraps child items into rows like words in a paragraph. One routine, arrange(), does the walk
 * both for measuring and for placing, so the height promised to the parent matches the rows laid
 * out later.
 */
#include "ui/FlowLayout.h"

namespace vt {

FlowLayout::FlowLayout(QWidget* parent) : QLayout(parent)
{
    setContentsMargins(2, 2, 2, 2);
}

FlowLayout::~FlowLayout()
{
    // A layout owns its items. takeAt() shortens the list each time and gives null once it is
    // empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

QSize FlowLayout::minimumSize() const
{
    // Only the widest and tallest single item count here; the height of several rows comes from
    // heightForWidth().
    QSize size;
    for (QLayoutItem* item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

int FlowLayout::arrange(const QRect& rect, bool apply) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
    const int gap = 6;
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    for (QLayoutItem* item : m_items) {
        const QSize hint = item->sizeHint();
        // QRect::right() is left + width - 1, hence the + 1. In a 200 px wide rect four 60 x 20
        // items start at x 2, 68 and 134; the fourth would end at 260, past 198, so it opens a row
        // at y 28 and the result is 50. The lineHeight test keeps an item wider than the row from
        // leaving an empty row above it.
        if (x + hint.width() > area.right() + 1 && lineHeight > 0) {
            x = area.x();
            y += lineHeight + gap;
            lineHeight = 0;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + gap;
        lineHeight = qMax(lineHeight, hint.height());
    }
    return y + lineHeight - rect.y() + m.bottom();
}

} // namespace vt
