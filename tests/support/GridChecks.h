#pragma once

#include <QStringList>

namespace vt {
class DataGrid;
}

namespace vt::test {

// Captions of the grid's visible columns that its header cannot show whole: the
// text in the header's font with the style's margins is wider than the section.
// With `inView`, also the captions whose section ends beyond the grid's visible
// width (the user would have to scroll to read them).
QStringList clippedCaptions(const DataGrid& grid, bool inView = false);

// Width of the grid's visible columns together.
int columnsWidth(const DataGrid& grid);

} // namespace vt::test
