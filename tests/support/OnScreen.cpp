/*
 * Judges whether a user could see and press a widget, and presses where it is shown. The checks
 * run from simple to costly and the first that fails gives the reason; both functions ask the
 * window which child lies at the widget's centre.
 */
#include "OnScreen.h"

#include <QAbstractButton>
#include <QRegion>
#include <QTest>
#include <QWidget>

namespace vt::test {

QString whyNotReachable(const QWidget* widget)
{
    if (!widget)
        return QStringLiteral("no widget");
    const QString name =
        widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className()) : widget->objectName();
    if (!widget->isVisible())
        return name + QStringLiteral(" is not visible");
    if (!widget->isEnabled())
        return name + QStringLiteral(" is disabled");
    if (widget->width() <= 0 || widget->height() <= 0)
        return name + QStringLiteral(" has no size");
    // The visible region leaves out what parents clip and siblings cover, so one missing pixel is
    // enough to fail.
    if (widget->visibleRegion() != QRegion(widget->rect()))
        return name + QStringLiteral(" is partly covered or cut off");
    const QWidget* window = widget->window();
    const QRect inWindow(widget->mapTo(window, QPoint(0, 0)), widget->size());
    if (!window->rect().contains(inWindow))
        return name + QStringLiteral(" lies outside its window");
    const QSize wanted = widget->sizeHint();
    if (qobject_cast<const QAbstractButton*>(widget) && wanted.isValid() && widget->width() < wanted.width())
        return name + QStringLiteral(" is narrower than its caption");
    const QWidget* hit = window->childAt(inWindow.center());
    // childAt() gives the innermost child, so a hit on a part inside the widget counts as the
    // widget.
    while (hit && hit != widget)
        hit = hit->parentWidget();
    if (hit != widget)
        return name + QStringLiteral(" is not under the mouse at its centre");
    return {};
}

void clickWhereShown(const QWidget* widget)
{
    QWidget* window = widget->window();
    const QPoint at = widget->mapTo(window, widget->rect().center());
    QWidget* target = window->childAt(at);
    // No child lies there, so the window itself gets the press.
    if (!target)
        target = window;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(window, at));
}

} // namespace vt::test
