/*
 * Loads a named picture on first need, caches it and paints it scaled and centred.
 */
#include "ui/PictureBox.h"

#include "ui/Icons.h"

#include <QPainter>

namespace vt {

QPixmap PictureBox::picture() const
{
    if (m_picture.isNull() && !m_name.isEmpty())
        m_picture = vt::picture(m_name);
    return m_picture;
}

QRect PictureBox::pictureRect() const
{
    if (picture().isNull())
        return {};
    // A 200 x 100 picture in a 100 x 100 box becomes 100 x 50, drawn at (0, 25).
    const QSize size = m_picture.size().scaled(this->size(), Qt::KeepAspectRatio);
    return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void PictureBox::paintEvent(QPaintEvent*)
{
    // This call also fills m_picture, which the drawing below uses.
    if (picture().isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(pictureRect(), m_picture);
}

} // namespace vt
