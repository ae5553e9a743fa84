/*
 * Sends a press and a release for each UTF-16 unit, by one of two QTest routes.
 */
#include "Keys.h"

#include <QTest>

namespace vt::test {

void typeKeys(QWidget* widget, const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() < 0x80 && c.isPrint()) {
            QTest::keyClick(widget, c.toLatin1());
            continue;
        }
        // The event text carries the character itself: ş is sent with key code 0x15E, that of Ş.
        const Qt::Key key = c.isLetter() ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Press, widget, key, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, key, QString(c), Qt::NoModifier);
    }
}

} // namespace vt::test
