#pragma once

#include "ui/Pictures.h"

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace vt {

// The program's own pictures, compiled in from assets/.
//
// icon("settings") is a ribbon picture (32 px, ":/icons/settings.png"); any
// other name is a small button or menu picture (16 px, ":/icons/small/<name>.png").
// Both come with their double-size variant for high-DPI screens. An unknown name
// gives a null icon.
QIcon icon(const QString& name);

// A large picture by name (pictureImage() of Pictures.h) as a pixmap. Pixmaps
// belong to the UI thread; work off it uses pictureImage().
QPixmap picture(const QString& name);

} // namespace vt
