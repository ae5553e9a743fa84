#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace vt {

// Runs a handler body; a database or other error that escapes it is shown in
// the program's error box (application title, error icon, OK) and the handler
// is abandoned where it stood. Qt must never see an exception leave a slot.
// Returns false when an error was shown (or, for a database wait the user gave
// up with Vazgeç, when the handler was abandoned without a box).
bool guarded(QWidget* parent, const std::function<void()>& body);

// The text of the error box for an exception caught by guarded().
QString describeCurrentException();

} // namespace vt
