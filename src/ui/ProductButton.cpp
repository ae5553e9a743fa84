/*
 * Paints a push button in two passes: the style draws the empty button, then the caption is drawn
 * over it with word wrap, above an optional suggestion line that setSuggestion() prepares.
 */
#include "ui/ProductButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace vt {

ProductButton::ProductButton(const QString& caption, int productId, QWidget* parent) : QPushButton(caption, parent)
{
    setProperty("Tag", productId);
    setFixedSize(75, 75);
    setFocusPolicy(Qt::NoFocus);
    QFont f = font();
    f.setPointSize(7);
    setFont(f);
    setToolTip(caption);
}

void ProductButton::setSuggestion(const QString& quantity, const QString& reason)
{
    m_suggestion = quantity.isEmpty() ? QString() : QStringLiteral("Öneri: %1").arg(quantity);
    // Clearing the suggestion puts the plain caption back as the tooltip, as the constructor set
    // it.
    setToolTip(m_suggestion.isEmpty()
                   ? text()
                   : text() + QLatin1Char('\n') + m_suggestion + QStringLiteral(" (") + reason + QLatin1Char(')'));
    setAccessibleDescription(m_suggestion.isEmpty() ? QString()
                                                    : m_suggestion + QStringLiteral(" (") + reason + QLatin1Char(')'));
    update();
}

void ProductButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Without this the style would draw the caption too, on one line under the wrapped one.
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    painter.setPen(palette().color(QPalette::ButtonText));
    QRect area = rect().adjusted(4, 4, -4, -4);
    if (!m_suggestion.isEmpty()) {
        QFont small = font();
        small.setPointSize(6);
        small.setBold(true);
        const int height = QFontMetrics(small).height();
        const QRect line(area.left(), area.bottom() - height + 1, area.width(), height);
        area.setBottom(line.top() - 1);
        painter.save();
        painter.setFont(small);
        painter.setPen(QColor(0x1b, 0x5e, 0x20));
        painter.drawText(line, Qt::AlignCenter, m_suggestion);
        painter.restore();
    }
    painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, text());
}

} // namespace vt
