/*
 * Lets page code work in millimetres: positions and sizes are multiplied by factors taken from the
 * device's logical DPI, and areas are divided by them on the way back. The factors are read once,
 * when the painter is constructed, so the device's resolution must be set before that.
 */
#include "output/Page.h"

#include <QFont>
#include <QImage>
#include <QPagedPaintDevice>

#include <algorithm>

namespace vt::output {

namespace {

constexpr double mmPerInch = 25.4;
constexpr double screenPixelsPerInch = 96.0;

} // namespace

void SetUpA4Page(QPagedPaintDevice& device, QPageLayout::Orientation orientation)
{
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), orientation,
                                     QMarginsF(pageMargin, pageMargin, pageMargin, pageMargin),
                                     QPageLayout::Millimeter));
}

MmPainter::MmPainter(QPagedPaintDevice& device)
    : m_device(device), m_sx(device.logicalDpiX() / mmPerInch), m_sy(device.logicalDpiY() / mmPerInch)
{
    // At 600 DPI a millimetre is about 23.6 units. When `begin` fails the object still exists, but
    // inactive, so callers check `isActive()` before drawing.
    if (m_painter.begin(&device)) {
        m_painter.setRenderHint(QPainter::Antialiasing);
        m_painter.setRenderHint(QPainter::TextAntialiasing);
    }
}

bool MmPainter::newPage()
{
    return m_device.newPage();
}

double MmPainter::areaWidth() const
{
    return m_device.width() / m_sx;
}

double MmPainter::areaHeight() const
{
    return m_device.height() / m_sy;
}

QRectF MmPainter::rect(double x, double y, double w, double h) const
{
    return QRectF(x * m_sx, y * m_sy, w * m_sx, h * m_sy);
}

void MmPainter::text(const QFont& font, const QRectF& mm, const QString& s, Qt::Alignment align, bool clip)
{
    m_painter.setFont(font);
    int flags = int(align) | Qt::TextSingleLine;
    // The vertical default is added only when the caller gave none, as two vertical flags together
    // would conflict.
    if (!(align & Qt::AlignVertical_Mask))
        flags |= Qt::AlignTop;
    if (!clip)
        flags |= Qt::TextDontClip;
    m_painter.drawText(rect(mm), flags, s);
}

void MmPainter::frame(double x, double y, double w, double h)
{
    QPen pen(Qt::black);
    // The horizontal factor serves all four sides, so the line has one thickness; at 600 DPI 0.2
    // mm is about 4.7 units.
    pen.setWidthF(frameLineWidth * m_sx);
    m_painter.setPen(pen);
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRect(rect(x, y, w, h));
    m_painter.setPen(Qt::black);
}

void MmPainter::headerBar(double x, double y, double w, double h)
{
    m_painter.fillRect(rect(x, y, w, h), headerBarColour);
}

void MmPainter::picture(const QRectF& mm, const QImage& image)
{
    // A null image has zero width and height, which would be divisors below.
    if (image.isNull())
        return;
    double w = image.width() * mmPerInch / screenPixelsPerInch;
    double h = image.height() * mmPerInch / screenPixelsPerInch;
    // The 1.0 forbids enlarging. An image 960 pixels wide measures 254 mm, so a box 127 mm wide
    // gives 0.5, applied to both sides to keep the proportions.
    const double fit = std::min({1.0, mm.width() / w, mm.height() / h});
    w *= fit;
    h *= fit;
    m_painter.drawImage(rect(mm.x() + (mm.width() - w) / 2, mm.y() + (mm.height() - h) / 2, w, h), image);
}

} // namespace vt::output
