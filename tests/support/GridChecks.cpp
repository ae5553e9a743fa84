/*
 * Measures the header sections as they are laid out at the moment of the call, so columns, font
 * and width must be settled first.
 */
#include "GridChecks.h"

#include "ui/DataGrid.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>

namespace vt::test {

QStringList clippedCaptions(const DataGrid& grid, bool inView)
{
    QHeaderView* header = grid.view()->horizontalHeader();
    const QFontMetrics fm(header->font());
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const int visible = grid.view()->viewport()->width();
    QStringList clipped;
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c))
            continue;
        const QString caption = header->model()->headerData(c, Qt::Horizontal).toString();
        // A caption 50 pixels wide with a margin of 4 needs 58: a section of 58 passes, one of 57
        // is clipped.
        const bool narrow = header->sectionSize(c) < fm.horizontalAdvance(caption) + 2 * margin;
        // The viewport position already accounts for horizontal scrolling; a section ending
        // exactly at the edge still fits.
        const bool outside = inView && header->sectionViewportPosition(c) + header->sectionSize(c) > visible;
        if (narrow || outside)
            clipped << caption;
    }
    return clipped;
}

int columnsWidth(const DataGrid& grid)
{
    QHeaderView* header = grid.view()->horizontalHeader();
    int width = 0;
    for (int c = 0; c < header->count(); ++c) {
        if (!header->isSectionHidden(c))
            width += header->sectionSize(c);
    }
    return width;
}

} // namespace vt::test
