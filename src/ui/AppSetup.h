#pragma once

class QApplication;

namespace vt {

// Program-wide settings shared by the program and its tests: names, the window
// icon, the Turkish locale for formats, and Turkish texts for Qt's own dialogs.
void applyApplicationDefaults(QApplication& app);

} // namespace vt
