// Draws every picture of the program with QPainter and writes the PNGs under
// assets/. The PNGs are committed; run this again after changing a drawing:
//   cmake -DVT_BUILD_ASSET_TOOL=ON ... && cmake --build ... --target draw_assets
//   draw_assets [output folder]      (default: the source assets folder)
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

// One palette for every picture: deep green and warm orange on light grey.
const QColor green(0x1f, 0x5f, 0x4a);
// The plain shade is mostly used for fills and strokes, Dark for outlines, and Light and Mid as
// the bright end of gradients. A changed value alters the pictures that use it, so the PNGs have
// to be written again.
const QColor greenDark(0x15, 0x44, 0x35);
const QColor greenMid(0x2f, 0x7d, 0x62);
const QColor greenLight(0x5c, 0xa6, 0x86);
const QColor greenPale(0xdc, 0xec, 0xe4);
const QColor orange(0xe0, 0x84, 0x2a);
const QColor orangeDark(0xb8, 0x63, 0x16);
const QColor orangeLight(0xf4, 0xb6, 0x66);
const QColor ink(0x3b, 0x45, 0x4e);
const QColor grey(0x8c, 0x96, 0x9e);
const QColor greyLight(0xdc, 0xe0, 0xe4);
const QColor paper(0xfd, 0xfd, 0xfb);
const QColor red(0xc0, 0x44, 0x3a);
const QColor redDark(0x93, 0x2f, 0x27);

// The same constant feeds font() and the check in main, so changing the family here keeps the
// lettering and the installed-font test in step.
const QString fontFamily = QStringLiteral("Liberation Sans");

using Drawing = std::function<void(QPainter&)>;

// Positions are in the painter's own units, so the shading scales and turns together with the
// shape. Above top and below bottom the end colours simply continue, which lets callers pass a
// range that does not exactly match the shape.
QLinearGradient vertical(qreal top, qreal bottom, const QColor& a, const QColor& b)
{
    QLinearGradient g(0, top, 0, bottom);
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    return g;
}

// The rectangle only places the two end colours at its top-left and bottom-right corners. It does
// not clip anything and need not equal the shape being filled.
QLinearGradient diagonal(const QRectF& r, const QColor& a, const QColor& b)
{
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    return g;
}

// Round caps lengthen an open line by half its width at both ends: the bar of smallAdd runs from 5
// to 11 with width 2.2 and so covers 3.9 to 12.1. Leave that room when placing lines near an edge.
QPen pen(const QColor& c, qreal width)
{
    return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QFont font(qreal pixelSize, bool bold)
{
    QFont f(fontFamily);
    // Pixel sizes are whole numbers in Qt, so fractions are rounded: 5.4 becomes 5. The size must
    // round to at least 1. It counts in painter units, so a scaled painter enlarges the text too.
    f.setPixelSize(qRound(pixelSize));
    f.setBold(bold);
    // Without hinting the glyphs are not fitted to the pixel grid, so lettering keeps its
    // proportions when the same drawing is rendered at another scale.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// A leaf from its stem to its tip, as wide as w on either side of the middle.
QPainterPath leaf(QPointF stem, QPointF tip, qreal w)
{
    // Stem and tip must differ, because the length between them is a divisor below.
    const QPointF d = tip - stem;
    const qreal len = std::hypot(d.x(), d.y());
    // The direction turned by a quarter and stretched to length w. It serves as the offset of the
    // curve's control points.
    const QPointF n(-d.y() / len * w, d.x() / len * w);
    const QPointF mid = (stem + tip) / 2;
    QPainterPath p(stem);
    // One curve goes out on one side and one comes back on the other, closing the shape at the
    // stem. A quadratic curve passes halfway between its chord's middle and its control point, so
    // with w = 10 the edge lies 5 away from the middle line.
    p.quadTo(mid + n, tip);
    p.quadTo(mid - n, stem);
    return p;
}

// The emblem: two leaves forming a V under an orange sun.
void emblemMark(QPainter& p, QPointF c, qreal r, const QColor& leaves, const QColor& vein)
{
    const QPointF stem(c.x(), c.y() + 0.58 * r);
    const QPointF leftTip(c.x() - 0.56 * r, c.y() - 0.40 * r);
    const QPointF rightTip(c.x() + 0.56 * r, c.y() - 0.40 * r);
    p.setPen(Qt::NoPen);
    p.setBrush(leaves);
    p.drawPath(leaf(stem, leftTip, 0.17 * r));
    p.drawPath(leaf(stem, rightTip, 0.17 * r));
    p.setPen(QPen(vein, 0.035 * r, Qt::SolidLine, Qt::RoundCap));
    // The veins stop at 78 percent of the way to the tips, so they end inside the leaves. They
    // come after both leaves because the leaves meet at the stem and the second would otherwise
    // cover part of the first vein.
    p.drawLine(stem, stem + (leftTip - stem) * 0.78);
    p.drawLine(stem, stem + (rightTip - stem) * 0.78);
    // The gradient's centre sits slightly up and to the left of the disc drawn below, which makes
    // the light seem to fall from that side.
    QRadialGradient sun(QPointF(c.x() - 0.04 * r, c.y() - 0.52 * r), 0.2 * r);
    sun.setColorAt(0, orangeLight);
    sun.setColorAt(1, orange);
    p.setPen(Qt::NoPen);
    p.setBrush(sun);
    p.drawEllipse(QPointF(c.x(), c.y() - 0.47 * r), 0.15 * r, 0.15 * r);
}

void emblem(QPainter& p, QPointF c, qreal r)
{
    const QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
    p.setPen(Qt::NoPen);
    p.setBrush(diagonal(box, greenMid, greenDark));
    p.drawEllipse(box);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 60), 0.04 * r));
    p.drawEllipse(box.adjusted(0.09 * r, 0.09 * r, -0.09 * r, -0.09 * r));
    emblemMark(p, c, r, paper, greenPale);
}

// --- shared shapes of the small pictures (16 units) and the large ones (32) ---

// A sheet with a folded top-right corner.
void sheet(QPainter& p, const QRectF& r, qreal fold, qreal line)
{
    QPainterPath body;
    body.moveTo(r.topLeft());
    body.lineTo(r.right() - fold, r.top());
    body.lineTo(r.right(), r.top() + fold);
    body.lineTo(r.bottomRight());
    body.lineTo(r.bottomLeft());
    body.closeSubpath();
    p.setPen(pen(grey, line));
    p.setBrush(vertical(r.top(), r.bottom(), paper, QColor(0xee, 0xf0, 0xf1)));
    p.drawPath(body);
    QPainterPath corner;
    corner.moveTo(r.right() - fold, r.top());
    corner.lineTo(r.right() - fold, r.top() + fold);
    corner.lineTo(r.right(), r.top() + fold);
    corner.closeSubpath();
    // The triangle keeps the outline pen set for the body, so both parts share the same edge line.
    p.setBrush(greyLight);
    p.drawPath(corner);
}

void badgePlus(QPainter& p, QPointF c, qreal r)
{
    p.setPen(pen(orangeDark, r * 0.16));
    p.setBrush(diagonal(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), orangeLight, orange));
    p.drawEllipse(c, r, r);
    p.setPen(pen(Qt::white, r * 0.36));
    // The arms reach 0.5 r from the centre, and their round caps add half the pen width, 0.18 r.
    // The cross thus ends at 0.68 r, inside the disc.
    p.drawLine(QPointF(c.x() - r * 0.5, c.y()), QPointF(c.x() + r * 0.5, c.y()));
    p.drawLine(QPointF(c.x(), c.y() - r * 0.5), QPointF(c.x(), c.y() + r * 0.5));
}

// Angles are in degrees, counter-clockwise from pointing right, as in Qt's arcs. The head is size
// long and 1.5 times size wide at its base, and the outline adds a little around it.
void arrowHead(QPainter& p, QPointF tip, qreal angleDeg, qreal size, const QColor& c)
{
    const qreal a = qDegreesToRadians(angleDeg);
    // The sine is negated because y grows downwards in the painter: 90 degrees gives (0, -1),
    // which points up.
    const QPointF dir(std::cos(a), -std::sin(a));
    const QPointF n(-dir.y(), dir.x());
    QPolygonF head;
    head << tip << tip - dir * size + n * size * 0.75 << tip - dir * size - n * size * 0.75;
    p.setPen(pen(c, size * 0.15));
    p.setBrush(c);
    p.drawPolygon(head);
}

// A circular arrow: an arc from start spanning span degrees (counter-clockwise
// for positive span) with a head at its end.
void circularArrow(QPainter& p, QPointF c, qreal r, qreal start, qreal span, qreal width,
                   const QColor& colour)
{
    QPainterPath arc;
    const QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
    arc.arcMoveTo(box, start);
    arc.arcTo(box, start, span);
    // A flat cap ends the stroke exactly at the arc's end. A round one would add half a width
    // there and could show beside the head.
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(arc);
    const qreal end = qDegreesToRadians(start + span);
    const QPointF tip(c.x() + r * std::cos(end), c.y() - r * std::sin(end));
    // Tangent direction of travel at the end of the arc.
    const qreal sign = span > 0 ? 1 : -1;
    // Travel along the arc is at right angles to the radius, a quarter turn ahead for a positive
    // span and behind for a negative one. From 200 with span -150 the arc ends at 50 degrees, and
    // the head points at 200 - 150 - 90 = -40, that is right and down.
    const qreal tangentDeg = start + span + 90 * sign;
    const qreal t = qDegreesToRadians(tangentDeg);
    const QPointF dir(std::cos(t), -std::sin(t));
    // The head is 2 widths long and its tip lies 1.2 widths beyond the arc's end, so its base sits
    // 0.8 widths before that end and covers the blunt stroke. The head therefore takes up part of
    // the gap a caller leaves in the circle.
    arrowHead(p, tip + dir * width * 1.2, tangentDeg, width * 2.0, colour);
}

// Shared base of both order pictures, on the 32 unit square. The free area for lines is the paper,
// x 7.5 to 22.5 and y 7 to 27.5, of which the metal clip covers the top down to about 8.
void clipboard(QPainter& p)
{
    const QRectF board(5, 3.5, 20, 26.5);
    p.setPen(pen(greenDark, 1));
    p.setBrush(diagonal(board, greenMid, green));
    p.drawRoundedRect(board, 2.5, 2.5);
    p.setPen(pen(greyLight, 0.8));
    p.setBrush(vertical(7, 28, paper, QColor(0xf0, 0xf2, 0xf2)));
    p.drawRect(QRectF(7.5, 7, 15, 20.5));
    p.setPen(pen(ink, 1));
    p.setBrush(vertical(1.5, 8, QColor(0xc9, 0xcf, 0xd4), grey));
    p.drawRoundedRect(QRectF(10.5, 1.5, 9, 6), 1.5, 1.5);
    p.setBrush(paper);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(15, 3.6), 1.1, 1.1);
}

// --- small pictures, drawn on a 16 unit square ---

void smallAdd(QPainter& p)
{
    const QRectF r(1.5, 1.5, 13, 13);
    p.setPen(pen(greenDark, 1));
    p.setBrush(diagonal(r, greenLight, green));
    p.drawEllipse(r);
    p.setPen(pen(Qt::white, 2.2));
    p.drawLine(QPointF(5, 8), QPointF(11, 8));
    p.drawLine(QPointF(8, 5), QPointF(8, 11));
}

void smallEdit(QPainter& p)
{
    // The pencil is built lying flat around the origin and then turned, which keeps its
    // coordinates simple. The minus sign turns it counter-clockwise, so the point at (-8, 0) lands
    // near (2.3, 13.7), at the lower left. Gradients turn with it.
    p.save();
    p.translate(8, 8);
    p.rotate(-45);
    // Body, tip and eraser of a pencil lying along the x axis.
    const QRectF body(-4.5, -2.2, 9, 4.4);
    p.setPen(pen(orangeDark, 0.8));
    p.setBrush(vertical(body.top(), body.bottom(), orangeLight, orange));
    p.drawRect(body);
    QPolygonF tip;
    tip << QPointF(-4.5, -2.2) << QPointF(-8, 0) << QPointF(-4.5, 2.2);
    p.setBrush(QColor(0xf1, 0xd9, 0xb5));
    p.drawPolygon(tip);
    QPolygonF lead;
    // At x = -6.6 the wooden tip is 2.2 * 1.4 / 3.5 = 0.88 high on either side, so the lead at
    // 0.85 just fits inside it.
    lead << QPointF(-6.6, -0.85) << QPointF(-8, 0) << QPointF(-6.6, 0.85);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPolygon(lead);
    p.setPen(pen(QColor(0x6b, 0x74, 0x7c), 0.8));
    p.setBrush(greyLight);
    p.drawRect(QRectF(4.5, -2.2, 1.6, 4.4));
    p.setBrush(greenLight);
    p.drawRoundedRect(QRectF(6.1, -2.2, 2.1, 4.4), 0.8, 0.8);
    // Undoes the turn and the shift, so the line below the pencil is drawn level in plain picture
    // coordinates.
    p.restore();
    p.setPen(pen(green, 1.2));
    p.drawLine(QPointF(9.5, 14.5), QPointF(14.5, 14.5));
}

void smallDelete(QPainter& p)
{
    QPolygonF can;
    can << QPointF(3.8, 5) << QPointF(12.2, 5) << QPointF(11.3, 14.5) << QPointF(4.7, 14.5);
    p.setPen(pen(redDark, 1));
    p.setBrush(diagonal(QRectF(3, 5, 10, 10), QColor(0xe0, 0x6e, 0x62), red));
    p.drawPolygon(can);
    p.setPen(pen(QColor(255, 255, 255, 190), 0.9));
    for (qreal x : {6.3, 8.0, 9.7})
        p.drawLine(QPointF(x, 7), QPointF(x, 12.6));
    // Lid and handle follow the can, so the lid's outline lies over the can's upper edge.
    p.setPen(pen(redDark, 1));
    p.setBrush(red);
    p.drawRoundedRect(QRectF(2.5, 2.8, 11, 2.2), 0.8, 0.8);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(6, 1.2, 4, 1.6), 0.6, 0.6);
}

void smallCancel(QPainter& p)
{
    const QRectF r(1.5, 1.5, 13, 13);
    p.setPen(pen(redDark, 1));
    p.setBrush(diagonal(r, QColor(0xe0, 0x6e, 0x62), red));
    p.drawEllipse(r);
    p.setPen(pen(Qt::white, 2.1));
    p.drawLine(QPointF(5.4, 5.4), QPointF(10.6, 10.6));
    p.drawLine(QPointF(10.6, 5.4), QPointF(5.4, 10.6));
}

void smallClose(QPainter& p)
{
    // A door standing open with an arrow leaving through it.
    p.setPen(pen(ink, 1));
    p.setBrush(greyLight);
    p.drawRect(QRectF(2.5, 1.5, 8, 13));
    QPolygonF door;
    door << QPointF(2.5, 1.5) << QPointF(7, 3) << QPointF(7, 15.5) << QPointF(2.5, 14.5);
    p.setPen(pen(greenDark, 1));
    p.setBrush(diagonal(QRectF(2, 1, 6, 15), greenLight, green));
    p.drawPolygon(door);
    p.setPen(Qt::NoPen);
    p.setBrush(orangeLight);
    p.drawEllipse(QPointF(5.6, 9), 0.8, 0.8);
    p.setPen(pen(orange, 2));
    // The shaft stops at 12.5 while the head's base is at 15.2 - 3.4 = 11.8, so the shaft's round
    // end disappears under the head.
    p.drawLine(QPointF(9, 8), QPointF(12.5, 8));
    arrowHead(p, QPointF(15.2, 8), 0, 3.4, orange);
}

void smallSave(QPainter& p)
{
    QPainterPath disk;
    disk.moveTo(2, 2);
    disk.lineTo(12, 2);
    disk.lineTo(14, 4);
    disk.lineTo(14, 14);
    disk.lineTo(2, 14);
    disk.closeSubpath();
    p.setPen(pen(greenDark, 1));
    p.setBrush(diagonal(QRectF(2, 2, 12, 12), greenLight, green));
    p.drawPath(disk);
    p.setPen(Qt::NoPen);
    p.setBrush(greyLight);
    p.drawRect(QRectF(5, 2.5, 6, 4));
    p.setBrush(ink);
    p.drawRect(QRectF(8.6, 3.2, 1.4, 2.6));
    p.setPen(pen(grey, 0.6));
    p.setBrush(paper);
    p.drawRect(QRectF(4, 8.5, 8, 5));
    p.setPen(pen(greyLight, 0.7));
    p.drawLine(QPointF(5.3, 10.3), QPointF(10.7, 10.3));
    p.drawLine(QPointF(5.3, 12), QPointF(10.7, 12));
}

void smallNew(QPainter& p)
{
    // The badge is drawn after the sheet because it overlaps the lower right corner.
    sheet(p, QRectF(2.5, 1.5, 9.5, 13), 3.5, 1);
    badgePlus(p, QPointF(11.5, 11.5), 4);
}

// Painted from back to front: folder back, a sheet, then the slanted front. The front starts at y
// 7.5 and hides most of the sheet below that, so the sheet seems to stand inside the folder.
void smallOpen(QPainter& p)
{
    QPainterPath back;
    back.moveTo(1.5, 13.5);
    back.lineTo(1.5, 3);
    back.lineTo(5.5, 3);
    back.lineTo(7, 4.5);
    back.lineTo(13, 4.5);
    back.lineTo(13, 13.5);
    back.closeSubpath();
    p.setPen(pen(orangeDark, 1));
    p.setBrush(vertical(3, 13, orange, orangeDark));
    p.drawPath(back);
    p.setPen(pen(grey, 0.6));
    p.setBrush(paper);
    p.drawRect(QRectF(3.5, 5.5, 8, 6));
    QPolygonF front;
    front << QPointF(1.5, 13.5) << QPointF(4, 7.5) << QPointF(15, 7.5) << QPointF(12.8, 13.5);
    p.setPen(pen(orangeDark, 1));
    p.setBrush(vertical(7.5, 13.5, orangeLight, orange));
    p.drawPolygon(front);
}

void smallRepeat(QPainter& p)
{
    // Two arcs half a turn apart. The first runs clockwise from 200 to 50 degrees, the second from
    // 20 to -130, which is the same place as 230. That leaves 30 degrees between one arc's end and
    // the other's start, where the heads go.
    circularArrow(p, QPointF(8, 8), 5.3, 200, -150, 1.9, green);
    circularArrow(p, QPointF(8, 8), 5.3, 20, -150, 1.9, orange);
}

void smallDetails(QPainter& p)
{
    sheet(p, QRectF(2.5, 1.5, 11, 13), 3, 1);
    for (qreal y : {5.5, 8.5, 11.5}) {
        p.setPen(Qt::NoPen);
        p.setBrush(green);
        p.drawRect(QRectF(4.2, y - 0.9, 1.8, 1.8));
        p.setPen(pen(grey, 1));
        // The first line ends at 9.5 instead of 11.5, which keeps it left of the folded corner
        // that begins at 13.5 - 3 = 10.5.
        p.drawLine(QPointF(7.5, y), QPointF(y < 6 ? 9.5 : 11.5, y));
    }
}

// The order makes the paper path: the body hides the lower end of the feeding sheet, and the
// printed sheet is laid over the body's front.
void smallPrint(QPainter& p)
{
    p.setPen(pen(grey, 0.8));
    p.setBrush(paper);
    p.drawRect(QRectF(4.5, 1.5, 7, 5));
    p.setPen(pen(ink, 1));
    p.setBrush(vertical(5.5, 12, QColor(0x9d, 0xa6, 0xae), QColor(0x5d, 0x67, 0x70)));
    p.drawRoundedRect(QRectF(1.5, 5.5, 13, 6.5), 1.5, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(greenLight);
    p.drawEllipse(QPointF(12.2, 7.7), 0.9, 0.9);
    p.setPen(pen(grey, 0.8));
    p.setBrush(paper);
    p.drawRect(QRectF(4.5, 9.5, 7, 5));
    p.setPen(pen(green, 0.8));
    p.drawLine(QPointF(6, 11.3), QPointF(10, 11.3));
    p.drawLine(QPointF(6, 13), QPointF(9, 13));
}

void smallPdf(QPainter& p)
{
    sheet(p, QRectF(2.5, 1.5, 11, 13), 3.5, 1);
    p.setPen(pen(redDark, 0.8));
    p.setBrush(red);
    p.drawRoundedRect(QRectF(0.8, 8.2, 12.4, 5.6), 1, 1);
    p.setPen(Qt::white);
    // The size is rounded to 5 units, which leaves the word room in a label 5.6 units high. Check
    // the fit here if the rounding in font() changes.
    p.setFont(font(5.4, true));
    p.drawText(QRectF(0.8, 8.2, 12.4, 5.7), Qt::AlignCenter, QStringLiteral("PDF"));
}

void smallExcel(QPainter& p)
{
    sheet(p, QRectF(2.5, 1.5, 11, 13), 3.5, 1);
    const QRectF grid(4.2, 6, 7.6, 7);
    p.setPen(Qt::NoPen);
    p.setBrush(greenMid);
    p.drawRect(QRectF(grid.left(), grid.top(), grid.width(), 2));
    p.setPen(QPen(green, 0.7));
    p.setBrush(Qt::NoBrush);
    p.drawRect(grid);
    p.drawLine(QPointF(grid.left(), 10.2), QPointF(grid.right(), 10.2));
    p.drawLine(QPointF(7.4, grid.top()), QPointF(7.4, grid.bottom()));
}

void smallMail(QPainter& p)
{
    const QRectF r(1.5, 3.5, 13, 9);
    p.setPen(pen(greenDark, 1));
    p.setBrush(vertical(r.top(), r.bottom(), paper, greenPale));
    p.drawRect(r);
    QPolygonF flap;
    flap << r.topLeft() << QPointF(8, 9) << r.topRight();
    p.setBrush(greenPale);
    p.drawPolygon(flap);
    p.setPen(pen(greenLight, 0.8));
    p.drawLine(r.bottomLeft(), QPointF(6, 8.2));
    p.drawLine(r.bottomRight(), QPointF(10, 8.2));
}

void smallSms(QPainter& p)
{
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(1.5, 2, 13, 9.5), 2.5, 2.5);
    QPainterPath tail;
    tail.moveTo(4, 10.5);
    tail.lineTo(3.5, 14.5);
    tail.lineTo(8, 10.5);
    tail.closeSubpath();
    p.setPen(pen(greenDark, 1));
    p.setBrush(diagonal(QRectF(1.5, 2, 13, 12), greenLight, green));
    // Joining the two paths first gives one outline, so no line crosses where the tail leaves the
    // bubble. For that the tail begins at y 10.5, inside the bubble whose lower edge is 11.5.
    p.drawPath(bubble.united(tail));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    for (qreal x : {5.0, 8.0, 11.0})
        p.drawEllipse(QPointF(x, 6.75), 1.1, 1.1);
}

// The points are laid out on the 16 unit square and multiplied by s, together with the pen and the
// gradients. Scaling starts from the origin, so a caller moves the painter to place the plane
// elsewhere, as largeDispatch does.
void paperPlane(QPainter& p, qreal s)
{
    QPolygonF top;
    top << QPointF(1, 7.2) * s << QPointF(15, 1.2) * s << QPointF(6.8, 9.2) * s;
    QPolygonF side;
    side << QPointF(6.8, 9.2) * s << QPointF(15, 1.2) * s << QPointF(10.8, 14.5) * s;
    QPolygonF fold;
    fold << QPointF(6.8, 9.2) * s << QPointF(7.2, 13.6) * s << QPointF(9, 11) * s;
    p.setPen(pen(greenDark, 0.9 * s));
    p.setBrush(greenDark);
    // Painted from the far part to the near one: the dark inner fold, then the side wing, then the
    // top wing, whose edge from (6.8, 9.2) to (15, 1.2) is shared with the side.
    p.drawPolygon(fold);
    p.setBrush(vertical(1 * s, 15 * s, greenLight, greenMid));
    p.drawPolygon(side);
    p.setBrush(vertical(1 * s, 9 * s, paper, greenPale));
    p.drawPolygon(top);
}

void smallSend(QPainter& p)
{
    paperPlane(p, 1);
}

void smallRefresh(QPainter& p)
{
    // Runs clockwise from 80 degrees through 290 degrees to -210, which equals 150. The 70 degrees
    // left open at the top make room for the larger head.
    circularArrow(p, QPointF(8, 8.3), 5.2, 80, -290, 2, green);
}

void smallKey(QPainter& p)
{
    p.save();
    p.translate(8, 8);
    p.rotate(-40);
    QPainterPath key;
    key.addEllipse(QPointF(-3.8, 0), 3.6, 3.6);
    key.addRect(QRectF(-1, -1.1, 8.8, 2.2));
    key.addRect(QRectF(4.2, 0, 1.5, 3.4));
    key.addRect(QRectF(6.4, 0, 1.4, 2.6));
    // Merges ring, shaft and teeth into one outline. Unmerged, a path's default odd-even rule
    // would leave the overlapping areas empty, and the inner edges would be stroked as well.
    key = key.simplified();
    QPainterPath hole;
    hole.addEllipse(QPointF(-4.6, 0), 1.2, 1.2);
    // The hole is cut out of the path instead of painted over, so the background shows through it.
    key = key.subtracted(hole);
    p.setPen(pen(orangeDark, 0.9));
    p.setBrush(vertical(-4, 4, orangeLight, orange));
    p.drawPath(key);
    p.restore();
}

// The shape scales with s but the outline stays 0.9 units thick. The body ends 9.6 s below the
// head's centre: for the front figure in smallUsers that is 5.8 + 9.6 = 15.4, and with half the
// outline 15.85, just inside the 16 unit square.
void person(QPainter& p, QPointF head, qreal s, const QColor& light, const QColor& dark)
{
    QPainterPath body;
    const QRectF shoulders(head.x() - 4.2 * s, head.y() + 3.4 * s, 8.4 * s, 8 * s);
    body.moveTo(shoulders.left(), shoulders.top() + 6.2 * s);
    body.lineTo(shoulders.left(), shoulders.top() + 3 * s);
    body.quadTo(shoulders.left(), shoulders.top(), head.x(), shoulders.top());
    body.quadTo(shoulders.right(), shoulders.top(), shoulders.right(), shoulders.top() + 3 * s);
    body.lineTo(shoulders.right(), shoulders.top() + 6.2 * s);
    body.closeSubpath();
    p.setPen(pen(dark, 0.9));
    // One gradient shades both body and head. It starts at the head's centre, so the upper half of
    // the head has the plain light colour.
    p.setBrush(vertical(head.y(), shoulders.bottom(), light, dark));
    p.drawPath(body);
    p.drawEllipse(head, 2.6 * s, 2.6 * s);
}

void smallUsers(QPainter& p)
{
    // The figure behind comes first and is a little smaller; the front one then covers part of it.
    person(p, QPointF(10.8, 4.2), 0.95, orangeLight, orange);
    person(p, QPointF(6, 5.8), 1.0, greenLight, green);
}

void smallHistory(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(paper);
    p.drawEllipse(QPointF(8.5, 8), 5.4, 5.4);
    // The arc doubles as the clock's rim. It goes clockwise from 170 by 330 degrees, leaving a 30
    // degree gap at the left for the head.
    circularArrow(p, QPointF(8.5, 8), 5.4, 170, -330, 1.6, green);
    p.setPen(pen(ink, 1.2));
    p.drawLine(QPointF(8.5, 8), QPointF(8.5, 4.8));
    p.drawLine(QPointF(8.5, 8), QPointF(10.8, 9.6));
    p.setPen(Qt::NoPen);
    p.setBrush(orange);
    p.drawEllipse(QPointF(8.5, 8), 1, 1);
}

void smallOk(QPainter& p)
{
    QPainterPath tick;
    tick.moveTo(2.5, 8.5);
    tick.lineTo(6.3, 12.3);
    tick.lineTo(13.5, 3.8);
    p.setBrush(Qt::NoBrush);
    // The same path is stroked twice. The narrower light line on the wide dark one leaves a border
    // of (3.6 - 1.6) / 2 = 1 unit on both sides.
    p.setPen(pen(greenDark, 3.6));
    p.drawPath(tick);
    p.setPen(pen(greenLight, 1.6));
    p.drawPath(tick);
}

void smallSearch(QPainter& p)
{
    p.setPen(pen(ink, 3));
    // The handle goes first so that the lens, drawn last, covers its inner end. The ink line under
    // the narrower orange one forms the handle's outline.
    p.drawLine(QPointF(10.3, 10.3), QPointF(14, 14));
    p.setPen(pen(orange, 1.6));
    p.drawLine(QPointF(11, 11), QPointF(14, 14));
    const QPointF c(6.5, 6.5);
    QRadialGradient glass(QPointF(5.2, 5), 5);
    glass.setColorAt(0, Qt::white);
    glass.setColorAt(1, greenPale);
    p.setPen(pen(green, 1.6));
    p.setBrush(glass);
    p.drawEllipse(c, 4.6, 4.6);
}

// --- large ribbon pictures, drawn on a 32 unit square ---

void largeBranches(QPainter& p)
{
    // A shop front with a striped awning.
    const QRectF front(4.5, 12, 23, 17.5);
    p.setPen(pen(ink, 1));
    p.setBrush(vertical(front.top(), front.bottom(), paper, QColor(0xe6, 0xe9, 0xeb)));
    p.drawRect(front);
    p.setPen(pen(greenDark, 1));
    p.setBrush(vertical(2.5, 7.5, greenMid, green));
    p.drawRoundedRect(QRectF(6.5, 2.5, 19, 5), 1, 1);
    p.setPen(Qt::NoPen);
    p.setBrush(orangeLight);
    p.drawRect(QRectF(10, 4.5, 12, 1));
    // Awning: five stripes with a scalloped edge.
    const qreal left = 2.5, width = 27, top = 7.5, depth = 5.5;
    // 27 / 6 = 4.5 units for one stripe. Keep this divisor and the loop's limit equal, or the
    // stripes no longer fill the width exactly.
    const qreal stripe = width / 6;
    for (int i = 0; i < 6; ++i) {
        const qreal x = left + i * stripe;
        QPainterPath s;
        s.moveTo(x, top);
        s.lineTo(x + stripe, top);
        s.lineTo(x + stripe, top + depth);
        // The arc's box is a square as wide as the stripe and centred on the lower edge. Starting
        // at 0 degrees, its right middle is the point just reached, and -180 sweeps through the
        // bottom to the left side, where closing the path leads back up.
        s.arcTo(QRectF(x, top + depth - stripe / 2, stripe, stripe), 0, -180);
        s.closeSubpath();
        p.setPen(pen(i % 2 ? orangeDark : greenDark, 0.8));
        p.setBrush(i % 2 ? orange : greenMid);
        p.drawPath(s);
    }
    p.setPen(pen(greenDark, 1));
    p.setBrush(vertical(18, 29.5, greenMid, green));
    p.drawRect(QRectF(13.5, 18.5, 7, 11));
    p.setPen(Qt::NoPen);
    p.setBrush(orangeLight);
    p.drawEllipse(QPointF(18.8, 24.5), 0.8, 0.8);
    p.setPen(pen(grey, 1));
    p.setBrush(vertical(17, 24, QColor(0xee, 0xf6, 0xf2), greenPale));
    p.drawRect(QRectF(6.5, 18.5, 5, 5));
    p.drawRect(QRectF(22.5, 18.5, 3.5, 5));
}

void largeSuppliers(QPainter& p)
{
    // A delivery lorry.
    p.setPen(pen(greenDark, 1));
    p.setBrush(vertical(7, 23, greenLight, green));
    p.drawRoundedRect(QRectF(1.5, 7.5, 19, 15.5), 1.2, 1.2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 70));
    p.drawRect(QRectF(3, 9, 16, 1.2));
    p.setPen(pen(orangeDark, 1));
    p.setBrush(vertical(11, 23, orangeLight, orange));
    QPainterPath cab;
    cab.moveTo(21, 23);
    cab.lineTo(21, 11.5);
    cab.lineTo(26.5, 11.5);
    cab.lineTo(30.5, 17);
    cab.lineTo(30.5, 23);
    cab.closeSubpath();
    p.drawPath(cab);
    p.setPen(pen(ink, 0.8));
    p.setBrush(vertical(12, 17, QColor(0xf2, 0xf8, 0xf5), greenPale));
    QPolygonF window;
    window << QPointF(23, 13.3) << QPointF(26, 13.3) << QPointF(28.6, 17) << QPointF(23, 17);
    p.drawPolygon(window);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    // The chassis covers the lower edges of load area and cab and joins them; the wheels follow so
    // that they lie over it.
    p.drawRect(QRectF(1.5, 22.5, 29, 2));
    for (qreal x : {8.0, 25.0}) {
        p.setBrush(ink);
        p.drawEllipse(QPointF(x, 25), 3.6, 3.6);
        p.setBrush(greyLight);
        p.drawEllipse(QPointF(x, 25), 1.5, 1.5);
    }
}

// The tape strip and label are placed from the edges of r, partly in fixed units and partly as a
// share of its size. On the 13 unit boxes of largeProducts the label is 13 * 0.36 = 4.68 wide.
void box(QPainter& p, const QRectF& r)
{
    p.setPen(pen(orangeDark, 1));
    p.setBrush(vertical(r.top(), r.bottom(), QColor(0xf0, 0xc0, 0x80), QColor(0xd9, 0x9a, 0x52)));
    p.drawRect(r);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf8, 0xdc, 0xae));
    p.drawRect(QRectF(r.center().x() - 1.3, r.top() + 0.5, 2.6, r.height() * 0.42));
    p.setBrush(green);
    p.drawRect(QRectF(r.left() + 2, r.bottom() - 4.2, r.width() * 0.36, 2.6));
}

void largeProducts(QPainter& p)
{
    box(p, QRectF(2.5, 16.5, 13, 13));
    box(p, QRectF(16.5, 16.5, 13, 13));
    // The upper box ends at 3.5 + 13 = 16.5, exactly the top of the two lower ones, and is centred
    // over the gap between them.
    box(p, QRectF(9.5, 3.5, 13, 13));
}

void largeOrderNew(QPainter& p)
{
    clipboard(p);
    p.setPen(pen(grey, 1.2));
    // The lines are drawn before the badge, which covers the clipboard's lower right corner.
    for (qreal y : {11.5, 15.5, 19.5})
        p.drawLine(QPointF(10, y), QPointF(20, y));
    badgePlus(p, QPointF(24, 24), 6.3);
}

void largeOrderList(QPainter& p)
{
    clipboard(p);
    for (qreal y : {11.5, 16.5, 21.5}) {
        p.setPen(pen(greenMid, 1.3));
        p.drawPolyline(QPolygonF() << QPointF(9.5, y) << QPointF(10.7, y + 1.2) << QPointF(12.8, y - 1.3));
        p.setPen(pen(grey, 1.2));
        p.drawLine(QPointF(14.5, y), QPointF(20.5, y));
    }
}

// Walks around the centre tooth by tooth, with straight flanks and a curved valley between teeth,
// then cuts out the axle hole. Teeth must be at least 1 since it divides the circle, and hole
// should stay below inner.
QPainterPath gear(QPointF c, qreal outer, qreal inner, qreal hole, int teeth)
{
    QPainterPath g;
    const qreal step = 360.0 / teeth;
    for (int i = 0; i < teeth; ++i) {
        const qreal a0 = i * step;
        // Four corners of a tooth, narrower at the top than at its foot. With 9 teeth a step is 40
        // degrees, so the first tooth has corners at -12, -7.2, 7.2 and 12 degrees.
        const qreal angles[4] = {a0 - step * 0.30, a0 - step * 0.18, a0 + step * 0.18, a0 + step * 0.30};
        const qreal radii[4] = {inner, outer, outer, inner};
        for (int k = 0; k < 4; ++k) {
            const qreal a = qDegreesToRadians(angles[k]);
            const QPointF pt(c.x() + radii[k] * std::cos(a), c.y() + radii[k] * std::sin(a));
            if (i == 0 && k == 0)
                g.moveTo(pt);
            else
                g.lineTo(pt);
        }
        const qreal a = qDegreesToRadians(a0 + step * 0.5);
        // A step plus -0.30 is 0.70, so the valley ends where the next tooth begins, and after the
        // last tooth it ends at the starting point. With 9 teeth the first valley runs from 12 to
        // 28 degrees. Changing the 0.30 above requires changing this too.
        const qreal an = qDegreesToRadians(a0 + step * 0.70);
        g.quadTo(QPointF(c.x() + inner * 1.02 * std::cos(a), c.y() + inner * 1.02 * std::sin(a)),
                 QPointF(c.x() + inner * std::cos(an), c.y() + inner * std::sin(an)));
    }
    g.closeSubpath();
    QPainterPath h;
    h.addEllipse(c, hole, hole);
    return g.subtracted(h);
}

void largeSettings(QPainter& p)
{
    const QPainterPath big = gear(QPointF(13, 13.5), 11.5, 8.6, 3.6, 9);
    p.setPen(pen(greenDark, 1));
    p.setBrush(diagonal(QRectF(1.5, 2, 23, 23), greenLight, green));
    p.drawPath(big);
    // The centres are about 15.6 units apart, less than the sum of the outer radii, 18.3, but
    // slightly more than 8.6 + 6.8 = 15.4. The small wheel's teeth thus reach between the big
    // one's without covering its body, and it is painted last.
    const QPainterPath small = gear(QPointF(24, 24.5), 6.8, 5, 2, 7);
    p.setPen(pen(orangeDark, 0.9));
    p.setBrush(diagonal(QRectF(17, 17.5, 14, 14), orangeLight, orange));
    p.drawPath(small);
}

void largeDispatch(QPainter& p)
{
    // Order sheets going out to the suppliers.
    sheet(p, QRectF(4.5, 10.5, 11, 15), 3.5, 1);
    sheet(p, QRectF(1.5, 13.5, 11, 16), 3.5, 1);
    p.setPen(pen(green, 1.2));
    p.drawLine(QPointF(3.8, 18), QPointF(7.5, 18));
    p.setPen(pen(grey, 1.2));
    for (qreal y : {21.5, 25.0})
        p.drawLine(QPointF(3.8, y), QPointF(9.5, y));
    QPainterPath trail;
    trail.moveTo(14.5, 27.5);
    trail.cubicTo(21, 27.5, 24, 24, 22.5, 18.5);
    // Qt measures dashes in pen widths, so a thicker trail also gets longer dashes and gaps.
    p.setPen(QPen(orange, 1.6, Qt::DashLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(trail);
    p.save();
    // Shifts the 16 unit plane into the upper right of the 32 unit square, where it spans x 15.5
    // to 29.5. Restoring afterwards takes the shift back.
    p.translate(14.5, 1);
    paperPlane(p, 1);
    p.restore();
}

void largeReport(QPainter& p)
{
    const QRectF board(2.5, 3.5, 27, 25);
    p.setPen(pen(grey, 1));
    p.setBrush(vertical(board.top(), board.bottom(), paper, QColor(0xee, 0xf0, 0xf1)));
    p.drawRoundedRect(board, 1.5, 1.5);
    const qreal heights[4] = {7, 12, 9.5, 16};
    for (int i = 0; i < 4; ++i) {
        // Bars stand on y 25 and grow upwards, so the top is 25 minus the height: 18, 13, 15.5 and
        // 9.
        const QRectF bar(6 + i * 5.5, 25 - heights[i], 4, heights[i]);
        p.setPen(pen(greenDark, 0.8));
        p.setBrush(vertical(bar.top(), bar.bottom(), greenLight, green));
        p.drawRect(bar);
    }
    p.setPen(pen(ink, 1));
    p.drawLine(QPointF(4.5, 25.5), QPointF(27.5, 25.5));
    QPolygonF trend;
    // The x values are the bars' centres: 6 + 2 = 8, then 5.5 further for each next bar. The y
    // values are set by hand a few units above the bar tops, so they must be adjusted when heights
    // or spacing change.
    trend << QPointF(8, 14) << QPointF(13.5, 10.5) << QPointF(19, 12) << QPointF(24.5, 6.5);
    p.setPen(pen(orange, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(trend);
    p.setPen(pen(orangeDark, 0.8));
    p.setBrush(orangeLight);
    for (const QPointF& pt : trend)
        p.drawEllipse(pt, 1.5, 1.5);
}

// --- the big pictures ---

QImage logo()
{
    QImage img(310, 238, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined content, so it is cleared before painting. Whatever the drawing
    // leaves untouched stays transparent in the PNG.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    emblem(p, QPointF(155, 78), 64);
    p.setFont(font(58, true));
    p.setPen(green);
    p.drawText(QRectF(0, 140, 310, 66), Qt::AlignCenter, QStringLiteral("Velmora"));
    p.setPen(Qt::NoPen);
    p.setBrush(orange);
    p.drawRoundedRect(QRectF(105, 212, 100, 5), 2.5, 2.5);
    return img;
}

QImage banner()
{
    QImage img(409, 209, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF all(0, 0, 409, 209);
    // This fill reaches every pixel, so the fresh image needs no separate clearing. The format has
    // no alpha, and the picture is fully opaque.
    p.fillRect(all, diagonal(all, greenMid, greenDark));
    // Soft hills behind the name.
    p.setPen(Qt::NoPen);
    QPainterPath hill;
    hill.moveTo(0, 150);
    hill.cubicTo(110, 110, 250, 200, 409, 130);
    hill.lineTo(409, 209);
    hill.lineTo(0, 209);
    hill.closeSubpath();
    p.setBrush(QColor(255, 255, 255, 18));
    p.drawPath(hill);
    QPainterPath hill2;
    hill2.moveTo(0, 185);
    hill2.cubicTo(140, 150, 260, 215, 409, 170);
    hill2.lineTo(409, 209);
    hill2.lineTo(0, 209);
    hill2.closeSubpath();
    p.setBrush(QColor(255, 255, 255, 16));
    p.drawPath(hill2);
    QRadialGradient glow(QPointF(340, 30), 160);
    // Both stops have the same red, green and blue and differ in alpha alone, so the glow fades
    // out without changing its hue. The later rectangle may therefore cover the whole picture
    // without a visible edge.
    glow.setColorAt(0, QColor(244, 182, 102, 70));
    glow.setColorAt(1, QColor(244, 182, 102, 0));
    p.setBrush(glow);
    p.drawRect(all);

    const QPointF c(86, 100);
    p.setBrush(QColor(0, 0, 0, 40));
    // The shadow is 1 unit larger than the white disc and 3 lower. It shows 4 units below the
    // disc, while at the top it is hidden, 103 - 55 = 48 against 100 - 54 = 46.
    p.drawEllipse(c + QPointF(0, 3), 55, 55);
    p.setBrush(vertical(c.y() - 54, c.y() + 54, paper, QColor(0xe9, 0xf1, 0xed)));
    p.drawEllipse(c, 54, 54);
    emblemMark(p, c, 54, greenMid, greenPale);

    p.setFont(font(50, true));
    p.setPen(Qt::white);
    // Given a point instead of a rectangle, drawText puts the left end of the baseline there. Both
    // lines are thus placed by hand, and longer wording is neither centred nor wrapped.
    p.drawText(QPointF(160, 104), QStringLiteral("Velmora"));
    QFont second = font(34, false);
    second.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    p.setFont(second);
    p.setPen(orangeLight);
    p.drawText(QPointF(162, 146), QStringLiteral("Tedarik"));
    // Painted last so that the strip lies over the hills and the glow at the lower edge.
    p.fillRect(QRectF(0, 203, 409, 6), orange);
    return img;
}

QImage background()
{
    QImage img(1600, 1000, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF all(0, 0, 1600, 1000);
    p.fillRect(all, vertical(0, 1000, QColor(0xf5, 0xf6, 0xf7), QColor(0xe4, 0xe8, 0xea)));
    QRadialGradient light(QPointF(800, 430), 700);
    light.setColorAt(0, QColor(255, 255, 255, 170));
    light.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(all, light);
    p.setPen(Qt::NoPen);
    // Each row gives the left height, two control heights, the right height, the alpha and the
    // colour. The control points are fixed at x 500 and 1100, so a row shapes only the vertical
    // course of the wave.
    const struct { qreal y0, c1, c2, y3; int alpha; QColor colour; } waves[] = {
        {760, 620, 900, 700, 14, green},
        {840, 720, 980, 780, 16, green},
        {900, 820, 1000, 860, 12, orange},
    };
    for (const auto& w : waves) {
        QPainterPath path;
        path.moveTo(0, w.y0);
        path.cubicTo(500, w.c1, 1100, w.c2, 1600, w.y3);
        path.lineTo(1600, 1000);
        // Every wave is filled down to the bottom edge. Where they overlap the faint tints add up,
        // so the picture gets stronger towards the bottom.
        path.lineTo(0, 1000);
        path.closeSubpath();
        QColor c = w.colour;
        // The alpha is set on a copy, since the table is const and the palette colour itself must
        // stay opaque for the other drawings.
        c.setAlpha(w.alpha);
        p.setBrush(c);
        p.drawPath(path);
    }
    // A faint emblem in the middle of the working area.
    p.setOpacity(0.07);
    emblemMark(p, QPointF(800, 470), 230, green, green);
    p.setOpacity(0.10);
    p.setFont(font(64, true));
    p.setPen(green);
    p.drawText(QRectF(0, 640, 1600, 90), Qt::AlignCenter, QStringLiteral("Velmora Tedarik"));
    return img;
}

// The program's icon, drawn on a 256-point grid and scaled to `size` pixels.
QImage appIcon(int size = 256)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Dividing by 256.0 keeps the fraction; whole-number division would give 0 for every size
    // below 256. At 16 pixels the factor is 0.0625, and the 232 unit tile becomes 14.5 pixels
    // wide.
    p.scale(size / 256.0, size / 256.0);
    const QRectF tile(12, 12, 232, 232);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 45));
    // The shadow is the tile moved down by 4 units, so it ends at 248 and stays within the 256
    // unit grid.
    p.drawRoundedRect(tile.translated(0, 4), 52, 52);
    p.setBrush(diagonal(tile, greenMid, greenDark));
    p.drawRoundedRect(tile, 52, 52);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 50), 4));
    p.drawRoundedRect(tile.adjusted(10, 10, -10, -10), 43, 43);
    emblemMark(p, QPointF(128, 132), 104, paper, greenPale);
    return img;
}

// Base is the side of the square the drawing is written for, scale the enlargement. render(16, 2,
// ...) gives 32 pixels while the drawing still works in 16 units, so shapes are drawn anew at the
// finer size, not stretched. A new painter each time keeps pens and brushes from carrying over.
// The drawing must not be empty.
QImage render(int base, int scale, const Drawing& draw)
{
    QImage img(base * scale, base * scale, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(scale, scale);
    draw(p);
    // Painting is finished before the image is handed back, so no painter is still active on it.
    p.end();
    return img;
}

bool write(const QImage& img, const QString& path)
{
    // Creates missing folders, so the tool can write into an empty place. The result is not tested
    // here; if the folder could not be made, the save below fails and reports the path.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Images with transparency are turned from premultiplied into plain alpha, and the opaque ones
    // stay without an alpha channel. PNG is lossless, so the low quality number means stronger
    // compression and not a poorer picture.
    if (!img.convertToFormat(img.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32)
             .save(path, "PNG", 9)) {
        std::fprintf(stderr, "cannot write %s\n", qUtf8Printable(path));
        return false;
    }
    std::printf("%s\n", qUtf8Printable(path));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Lets the tool run without a display. It must happen before the application object is
    // created, because that is when Qt picks its platform. A value already set by the caller is
    // kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Qt would silently substitute another font and the lettering would change, so the run stops
    // before writing any file. The query needs the application object created above.
    if (!QFontDatabase::families().contains(fontFamily)) {
        std::fprintf(stderr, "the font %s is missing (Debian package fonts-liberation)\n",
                     qUtf8Printable(fontFamily));
        return 1;
    }
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(VT_ASSETS_DIR);

    // The name becomes the file name without its ending, and the drawing is one of the functions
    // above. Adding a picture takes a function and an entry in the list that matches its unit
    // square, 32 for large and 16 for small.
    struct Icon { const char* name; Drawing draw; };
    const std::vector<Icon> large = {
        {"branches", largeBranches}, {"suppliers", largeSuppliers}, {"products", largeProducts},
        {"order-new", largeOrderNew}, {"order-list", largeOrderList}, {"settings", largeSettings},
        {"dispatch", largeDispatch},  {"report", largeReport},
    };
    const std::vector<Icon> small = {
        {"add", smallAdd},         {"edit", smallEdit},       {"delete", smallDelete},
        {"save", smallSave},       {"cancel", smallCancel},   {"close", smallClose},
        {"new", smallNew},         {"open", smallOpen},       {"repeat", smallRepeat},
        {"details", smallDetails}, {"print", smallPrint},     {"pdf", smallPdf},
        {"excel", smallExcel},     {"mail", smallMail},       {"sms", smallSms},
        {"send", smallSend},       {"refresh", smallRefresh}, {"key", smallKey},
        {"users", smallUsers},     {"history", smallHistory}, {"ok", smallOk},
        {"search", smallSearch},
    };

    // Evaluation stops at the first failed write, and through ok the loops below then write
    // nothing more. Files written before that stay in place.
    bool ok = write(logo(), out + QStringLiteral("/logo.png"))
              && write(banner(), out + QStringLiteral("/banner.png"))
              && write(background(), out + QStringLiteral("/background.png"))
              && write(appIcon(), out + QStringLiteral("/appicon.png"));
    // The desktop's icon theme sizes, for the installed menu entry.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        // A single arg call replaces both %1 marks, so 16 gives the folder 16x16.
        ok = ok && write(appIcon(size), out + QStringLiteral("/hicolor/%1x%1/apps/com.velmora.tedarik.png").arg(size));
    }
    for (const Icon& icon : large) {
        // Every picture is written twice, at its base size and doubled with the @2x ending, which
        // Qt recognises as the version for high-density screens. The large ones come out at 32 and
        // 64 pixels, the small ones at 16 and 32.
        const QString base = out + QStringLiteral("/icons/") + QLatin1String(icon.name);
        ok = ok && write(render(32, 1, icon.draw), base + QStringLiteral(".png"))
             && write(render(32, 2, icon.draw), base + QStringLiteral("@2x.png"));
    }
    for (const Icon& icon : small) {
        const QString base = out + QStringLiteral("/icons/small/") + QLatin1String(icon.name);
        ok = ok && write(render(16, 1, icon.draw), base + QStringLiteral(".png"))
             && write(render(16, 2, icon.draw), base + QStringLiteral("@2x.png"));
    }
    // The exit code is 0 only if all files were written, so a calling script can detect a partial
    // run.
    return ok ? 0 : 1;
}
