#pragma once

#include <QImage>
#include <QString>

namespace vt {

// A large picture of the program's own (compiled in from assets/) by name:
// "logo", "banner", "background", "appicon" (256 px), "appicon-32", "appicon-64"
// (the window icon's sizes). Null when unknown. An image, not a
// pixmap, so that work off the UI thread (the mail report) can use it too.
QImage pictureImage(const QString& name);

} // namespace vt
