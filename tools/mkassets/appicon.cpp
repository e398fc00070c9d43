// Window icon: a grey card-index drawer with cyan-tabbed cards standing in it.
#include "pictures.h"
#include "pixelart.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Palette shared by the 16 px pixel map and the vector drawing; the pixel map adds a few one-off
// shades of its own inline.
const QColor kOutline(0x3a, 0x40, 0x47);
const QColor kBoxLight(0xc9, 0xce, 0xd3);
const QColor kBoxDark(0x8b, 0x93, 0x9b);
const QColor kInside(0x4b, 0x51, 0x58);
const QColor kCard(0xff, 0xff, 0xff);
const QColor kCardShade(0xe4, 0xe8, 0xec);
const QColor kCardEdge(0x7c, 0x85, 0x8e);
const QColor kTabLight(0x5c, 0xdc, 0xf5);
const QColor kTabDark(0x12, 0xa2, 0xc8);
const QColor kTabEdge(0x07, 0x6a, 0x88);

// Hand-placed for the smallest size: each character of the 16 rows of 16 names a palette letter,
// with the tabbed cards in rows 1 to 7, the drawer front in rows 8 to 15 and a label holder in
// rows 11 to 13.
QImage appIcon16()
{
    QImage image = blankIcon(16);
    const QMap<QChar, QColor> palette{
        {'K', kOutline},        {'g', kBoxLight},      {'G', kBoxDark},
        {'i', kInside},         {'w', kCard},          {'s', kCardShade},
        {'c', QColor(0x8e, 0x97, 0xa0)},       {'t', QColor(0x2c, 0xc2, 0xe8)}, {'T', kTabEdge},
        {'l', QColor(0xf4, 0xf6, 0xf8)}, {'h', QColor(0xdf, 0xe3, 0xe7)},
    };
    QPainter p(&image);
    paintPixels(p, 0, 0, {
        "................",
        "....TTT.........",
        "...TtttT........",
        "..cTtttTcccccc..",
        "..cwwwwwwwTTTc..",
        "..cwwwwwwTtttT..",
        "..cccccccTtttT..",
        "..cwwwwwwwwwwc..",
        "KKKKKKKKKKKKKKKK",
        "KhhhhhhhhhhhhhhK",
        "KggggggggggggggK",
        "KggggKKKKKKggggK",
        "KggggKllllKggggK",
        "KggggKKKKKKggggK",
        "KGGGGGGGGGGGGGGK",
        "KKKKKKKKKKKKKKKK",
    }, palette);
    p.end();
    return image;
}

// Drawn in a 32-unit design space; every edge is rounded to whole device pixels
// and outlines keep a whole-pixel width, so each size is crisp on its own grid.
class Grid
{
public:
    explicit Grid(int size) : k(size / 32.0), line(std::max(1.0, std::round(k * 0.75))) {}

    // Rounds to whole pixels, with halves going away from zero: at(13) at size 48 is round(19.5) =
    // 20.
    qreal at(qreal units) const { return std::round(units * k); }
    QRectF rect(qreal x0, qreal y0, qreal x1, qreal y1) const
    {
        return QRectF(QPointF(at(x0), at(y0)), QPointF(at(x1), at(y1)));
    }
    // The centre line of an outline drawn just inside `outer`.
    QRectF stroke(const QRectF &outer) const
    {
        // A pen straddles the path it strokes, so insetting by half its width keeps the whole
        // outline inside outer; at size 64 the 2 px line insets by 1 px.
        const qreal h = line / 2;
        return outer.adjusted(h, h, -h, -h);
    }
    // Radii are left unrounded, only kept at least 1 px so corners still curve at small sizes.
    qreal radius(qreal units) const { return std::max(1.0, units * k); }

    const qreal k;
    const qreal line;
};

// Only the top corners are rounded, with each corner point as the quadratic control point; the
// bottom edge stays square so the tab meets its card flush.
QPainterPath topRoundedRect(const QRectF &r, qreal radius)
{
    QPainterPath path;
    path.moveTo(r.bottomLeft());
    path.lineTo(r.left(), r.top() + radius);
    path.quadTo(r.topLeft(), QPointF(r.left() + radius, r.top()));
    path.lineTo(r.right() - radius, r.top());
    path.quadTo(r.topRight(), QPointF(r.right(), r.top() + radius));
    path.lineTo(r.bottomRight());
    path.closeSubpath();
    return path;
}

QLinearGradient vertical(const QRectF &r, const QColor &top, const QColor &bottom)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    return g;
}

void drawCard(QPainter &p, const Grid &g, qreal top, qreal tabLeft, bool textLines)
{
    // The tab is 7 units wide and reaches 1 unit below the card's top, so the card drawn next
    // overlaps its foot.
    const QRectF tab = g.rect(tabLeft, top - 4, tabLeft + 7, top + 1);
    p.setPen(QPen(kTabEdge, g.line));
    p.setBrush(vertical(tab, kTabLight, kTabDark));
    p.drawPath(topRoundedRect(g.stroke(tab), g.radius(1.5)));

    // Every card runs down to 28 whatever its top, so a later, lower card hides all of this one
    // but a strip at the top.
    const QRectF card = g.rect(5, top, 27, 28);
    p.setPen(QPen(kCardEdge, g.line));
    // Shaded over the strip left visible by the next card, so the stack reads as layers.
    p.setBrush(vertical(g.rect(5, top, 27, top + 3.5), kCard, kCardShade));
    p.drawRect(g.stroke(card));

    if (textLines) {
        // Hints of writing; only the big sizes have room for them.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xa9, 0xb6, 0xc2));
        // Half a unit tall, so it is 1 px at size 64: with top 7 it covers y 17 to 18.
        p.drawRect(g.rect(8, top + 1.5, 20, top + 2));
    }
}

QImage appIconVector(int size)
{
    QImage image = blankIcon(size);
    const Grid g(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // Opening of the drawer, seen slightly from above.
    const QPolygonF opening{
        {g.at(3), g.at(16)}, {g.at(4), g.at(13)}, {g.at(28), g.at(13)}, {g.at(29), g.at(16)}};
    // Drawn first so the cards and the front cover it; the miter join keeps the trapezoid's
    // corners sharp.
    p.setPen(QPen(kOutline, g.line, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(kInside);
    p.drawPolygon(opening);

    // At 64 px and above k is at least 2, so the half-unit strips are at least 1 px tall.
    const bool lines = size >= 64;
    // Back to front: each card sits 3 units lower with its tab 7 units further right, so tabs 6 to
    // 13, 13 to 20 and 20 to 27 step across without overlapping.
    drawCard(p, g, 7, 6, lines);
    drawCard(p, g, 10, 13, lines);
    drawCard(p, g, 13, 20, lines);

    // Front of the drawer.
    const QRectF front = g.rect(1, 16, 31, 30);
    QLinearGradient metal = vertical(front, kBoxLight, kBoxDark);
    // An extra, brighter stop just below the top edge, 6 % lighter than the top colour.
    metal.setColorAt(0.08, kBoxLight.lighter(106));
    p.setPen(QPen(kOutline, g.line));
    p.setBrush(metal);
    p.drawRoundedRect(g.stroke(front), g.radius(2), g.radius(2));
    // Light catching the top edge.
    p.setPen(QPen(QColor(255, 255, 255, 150), g.line));
    // Placed in pen widths rather than design units, so the highlight keeps clear of the outline
    // and the rounded corners at every size.
    p.drawLine(QPointF(front.left() + 2 * g.line, front.top() + 1.5 * g.line),
               QPointF(front.right() - 2 * g.line, front.top() + 1.5 * g.line));

    // Label holder and finger pull.
    const QRectF label = g.rect(10, 18.5, 22, 23);
    p.setPen(QPen(kOutline, g.line));
    p.setBrush(QColor(0xf6, 0xf7, 0xf8));
    p.drawRect(g.stroke(label));
    // Same size threshold as the card text lines, for the same reason.
    if (size >= 64) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x9a, 0xa3, 0xab));
        p.drawRect(g.rect(12, 20.5, 20, 21));
    }
    const QRectF pull = g.rect(11, 24.5, 21, 27.5);
    p.setPen(QPen(kOutline, g.line));
    p.setBrush(vertical(pull, QColor(0x2c, 0x31, 0x36), QColor(0x6a, 0x72, 0x7a)));
    p.drawRoundedRect(g.stroke(pull), g.radius(1.5), g.radius(1.5));
    p.end();
    return image;
}

} // namespace

QImage appIcon(int size)
{
    // Size 16 and below takes the pixel map; every larger size is drawn from the vector design.
    return size <= 16 ? appIcon16() : appIconVector(size);
}
