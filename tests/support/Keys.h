#pragma once

#include <QString>

class QWidget;

namespace vt::test {

// Types text key by key into a widget like a user at the keyboard, Turkish
// letters included (QTest::keyClicks only handles ASCII).
void typeKeys(QWidget* widget, const QString& text);

} // namespace vt::test
