#pragma once

#include <QStringList>
#include <QVector>

namespace vt::output {

// Rows listed under group headers (a new group wherever the key changes), cut
// into pages: where a band of one page's body falls.
struct GroupedBand {
    enum class Kind { GroupHeader, Detail };
    Kind kind = Kind::Detail;
    int row = 0; // the row shown, or the group's first row
    double top = 0; // millimetres, as the layout measures them
};
using GroupedPage = QVector<GroupedBand>;

struct GroupedLayout {
    double bodyTop = 0; // where the body starts on every page
    double bodyBottom = 0; // where it must end
    double groupHeaderHeight = 0;
    double detailHeight = 0;
    bool repeatHeaderAfterBreak = false; // a group going on over a page break shows its header again
};

// A group that fits on a page is moved whole to the next page when it does
// not fit on the current one; a longer group starts where it is and is split
// between rows; a group header is never left at the foot of a page without its
// first row. Always at least one page.
QVector<GroupedPage> PaginateGroups(const QStringList& groupKeys, const GroupedLayout& layout);

} // namespace vt::output
