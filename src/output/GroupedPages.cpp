/*
 * Walks the keys once, one run of equal neighbours at a time, while `y` marks where the next band
 * goes on the last page. The lambdas share `y` and `pages`, so a band's top is recorded before `y`
 * moves past it.
 */
#include "output/GroupedPages.h"

namespace vt::output {

namespace {
// Absorbs rounding in the summed heights, so a band ending exactly on `bodyBottom` still fits.
constexpr double epsilon = 1e-6;
}

QVector<GroupedPage> PaginateGroups(const QStringList& groupKeys, const GroupedLayout& layout)
{
    QVector<GroupedPage> pages(1);
    double y = layout.bodyTop;
    auto newPage = [&] {
        pages.append(GroupedPage());
        y = layout.bodyTop;
    };
    auto fits = [&](double height) { return y + height <= layout.bodyBottom + epsilon; };
    auto header = [&](int first) {
        pages.last().append({GroupedBand::Kind::GroupHeader, first, y});
        y += layout.groupHeaderHeight;
    };

    const int n = int(groupKeys.size());
    for (int first = 0; first < n;) {
        int end = first + 1;
        while (end < n && groupKeys.at(end) == groupKeys.at(first))
            ++end;
        const double groupHeight = layout.groupHeaderHeight + (end - first) * layout.detailHeight;
        if (y > layout.bodyTop && !fits(groupHeight)) {
            const bool fitsOnFreshPage = layout.bodyTop + groupHeight <= layout.bodyBottom + epsilon;
            // With a body of 0 to 100 and bands of 10, a 12-row group (130) starts at 70, but from
            // 85 it moves on, since header and first row would end at 105.
            if (fitsOnFreshPage || !fits(layout.groupHeaderHeight + layout.detailHeight))
                newPage();
        }
        header(first);
        for (int row = first; row < end; ++row) {
            // Not tested again after the break, so a row taller than the body is still placed and
            // the loop goes on.
            if (!fits(layout.detailHeight)) {
                newPage();
                if (layout.repeatHeaderAfterBreak)
                    header(first);
            }
            pages.last().append({GroupedBand::Kind::Detail, row, y});
            y += layout.detailHeight;
        }
        first = end;
    }
    return pages;
}

} // namespace vt::output
