#pragma once

#include <QString>

class QWidget;

namespace vt::test {

// Why a user could not see and press `widget` where it stands: hidden (itself or
// a parent), disabled, covered or cut by its parents or siblings, narrower than
// its contents, or not the widget a mouse press at its centre lands on. Empty
// when it is fully on screen and reachable.
QString whyNotReachable(const QWidget* widget);

// A real press and release of the left button at the widget's centre, delivered
// to whatever widget the window has there (not to `widget` directly).
void clickWhereShown(const QWidget* widget);

} // namespace vt::test
