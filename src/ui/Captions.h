#pragma once

#include <QString>

namespace vt {

// The width a window's title bar needs to show `caption` whole: the text in a
// bold title font, with room for the window manager's icon and buttons.
int titleBarWidthFor(const QString& caption);

// `head` followed by `name`, the name shortened in its middle ("ANADOLU…A.Ş.")
// where the whole would not show in the title bar of a window `windowWidth`
// pixels wide. The head always stays whole: it says what the window does.
QString captionFitting(const QString& head, const QString& name, int windowWidth);

} // namespace vt
