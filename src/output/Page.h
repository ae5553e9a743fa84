#pragma once

#include <QColor>
#include <QPageLayout>
#include <QPainter>
#include <QRectF>
#include <QString>

class QFont;
class QImage;
class QPagedPaintDevice;

namespace vt::output {

// Every printed page of the program is A4 with the same margin on each side;
// positions on it are millimetres from the top left of the printable area.
inline constexpr double a4Width = 210.0;
inline constexpr double a4Height = 297.0;
inline constexpr double pageMargin = 6.35;
inline constexpr double printableWidth = a4Width - 2 * pageMargin;
inline constexpr double printableHeight = a4Height - 2 * pageMargin;

// The frame of a detail row, and the bar under group and column titles (the
// colour of inactive title-bar gradients on the workstations' desktop theme).
inline constexpr double frameLineWidth = 0.2;
inline constexpr QColor headerBarColour{0xD7, 0xE4, 0xF2};

// A4 in the given orientation with `pageMargin` on every side.
void SetUpA4Page(QPagedPaintDevice& device, QPageLayout::Orientation orientation = QPageLayout::Portrait);

// Draws on a page device (a PDF writer, a printer) in millimetres.
class MmPainter {
public:
    // Starts painting, antialiased; isActive() tells whether it could.
    explicit MmPainter(QPagedPaintDevice& device);
    MmPainter(const MmPainter&) = delete;
    MmPainter& operator=(const MmPainter&) = delete;

    bool isActive() const { return m_painter.isActive(); }
    // Goes on to a new page; false when the device refuses.
    bool newPage();
    // Ends painting; false when the device reported an error.
    bool end() { return m_painter.end(); }

    QPainter& painter() { return m_painter; }
    // Device units in one millimetre.
    double unitsPerMmX() const { return m_sx; }
    double unitsPerMmY() const { return m_sy; }
    // The device's printable area in millimetres.
    double areaWidth() const;
    double areaHeight() const;

    QRectF rect(double x, double y, double w, double h) const;
    QRectF rect(const QRectF& mm) const { return rect(mm.x(), mm.y(), mm.width(), mm.height()); }

    // A label: one line in the box, at its top unless `align` says otherwise,
    // clipped to the box as a fixed-width field shows it (or running on past it).
    void text(const QFont& font, const QRectF& mm, const QString& s, Qt::Alignment align = Qt::AlignLeft,
              bool clip = true);
    void text(const QFont& font, double x, double y, double w, double h, const QString& s,
              Qt::Alignment align = Qt::AlignLeft, bool clip = true)
    {
        text(font, QRectF(x, y, w, h), s, align, clip);
    }

    // A detail row's frame: a thin black line, nothing filled; the pen is black after.
    void frame(double x, double y, double w, double h);
    // The bar behind group and column titles.
    void headerBar(double x, double y, double w, double h);
    // A picture at its size on screen (96 pixels an inch), centred in the box:
    // never stretched, only one larger than the box is scaled down to fit.
    void picture(const QRectF& mm, const QImage& image);

private:
    QPagedPaintDevice& m_device;
    QPainter m_painter;
    double m_sx;
    double m_sy;
};

} // namespace vt::output
