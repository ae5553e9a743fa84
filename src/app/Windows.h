#pragma once

namespace vt {

class TMain;

// Tells the main window where each of its working windows and the settings
// dialog come from.
void RegisterWindows(TMain& main);

} // namespace vt
