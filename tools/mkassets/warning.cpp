// Warning sign: yellow triangle, black border, black exclamation mark.
#include "pictures.h"
#include "pixelart.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

const QColor kBorder(0x1c, 0x1c, 0x1c);
const QColor kYellowTop(0xff, 0xe1, 0x4d);
const QColor kYellowBottom(0xf5, 0xb4, 0x00);

// The apex is at the top and the base is horizontal, with the points ordered apex, base right,
// base left.
QPolygonF triangle(QPointF apex, qreal baseY, qreal halfBase)
{
    return {apex, {apex.x() + halfBase, baseY}, {apex.x() - halfBase, baseY}};
}

// The same triangle with every side moved `d` inwards.
QPolygonF inset(const QPolygonF &t, qreal d)
{
    const auto side = [](QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); };
    const qreal a = side(t[1], t[2]), b = side(t[0], t[2]), c = side(t[0], t[1]);
    // The incentre weights each vertex by the length of its opposite side.
    const QPointF centre = (t[0] * a + t[1] * b + t[2] * c) / (a + b + c);
    const qreal s = (a + b + c) / 2;
    // The inradius is the area over the semiperimeter, with the area from Heron's formula.
    const qreal r = std::sqrt((s - a) * (s - b) * (s - c) / s);
    QPolygonF out;
    for (const QPointF &v : t)
        out << centre + (v - centre) * ((r - d) / r);
    return out;
}

QImage warning32()
{
    QImage image = blankIcon(32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPolygonF outer = triangle({16, 2.5}, 29, 14.5);
    // The 2 px round-joined pen extends the border 1 px past the polygon and rounds its corners.
    p.setPen(QPen(kBorder, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(kBorder);
    p.drawPolygon(outer);

    // Insetting by 1.6 leaves a dark band. The face's own 1 px pen in the gradient softens its
    // edge against the band.
    const QPolygonF face = inset(outer, 1.6);
    QLinearGradient yellow(0, 4, 0, 29);
    yellow.setColorAt(0, kYellowTop);
    yellow.setColorAt(1, kYellowBottom);
    p.setPen(QPen(QBrush(yellow), 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(yellow);
    p.drawPolygon(face);

    // Exclamation mark: a bar narrowing downwards and a round dot, on the
    // pixel boundary at x = 16 that the triangle is symmetric about.
    QPainterPath bar;
    // The bar is 4 px wide at the top (14 to 18) and 2 px at the bottom (15 to 17), centred on x =
    // 16.
    bar.moveTo(14, 11);
    bar.lineTo(18, 11);
    bar.lineTo(17, 21);
    bar.lineTo(15, 21);
    bar.closeSubpath();
    p.setPen(QPen(kBorder, 0.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(kBorder);
    p.drawPath(bar);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(16, 24.5), 1.9, 1.9);
    p.end();
    return image;
}

QImage warning16()
{
    QImage image = blankIcon(16);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPolygonF outer = triangle({8, 1}, 14.5, 7.5);
    QLinearGradient yellow(0, 2, 0, 14);
    yellow.setColorAt(0, kYellowTop);
    yellow.setColorAt(1, kYellowBottom);
    // At 16 px a square-capped, mitred 1 px pen keeps the corners sharp.
    p.setPen(QPen(kBorder, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(yellow);
    p.drawPolygon(outer);
    // Antialiasing is off so the mark lands on exact pixels: columns 7 and 8, rows 5 to 9 for the
    // bar and 11 to 12 for the dot.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(7, 5, 2, 5, kBorder);
    p.fillRect(7, 11, 2, 2, kBorder);
    p.end();
    return image;
}

} // namespace

QImage warningSign(int size)
{
    // Any size over 16, however large, gets the 32 px design.
    return size <= 16 ? warning16() : warning32();
}
