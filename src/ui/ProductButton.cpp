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

void ProductButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(rect().adjusted(4, 4, -4, -4), Qt::AlignCenter | Qt::TextWordWrap, text());
}

} // namespace vt
