#pragma once

#include <QFont>

namespace vt::output {

// The font of every printed page and PDF: Arial where installed, else Liberation
// Sans (Arial's metrics), drawn as outlines.
QFont PageFont(double points, bool bold = false, bool underline = false);

} // namespace vt::output
