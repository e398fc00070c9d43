// Steel housing: top, shaded side, brushed front with rolled edges and screws.
#include "indicator.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>

using namespace indicator;

namespace {

// Fine streaks along x, seeded so every run draws the same picture.
void brush(QPainter &p, const QPainterPath &area, quint32 seed, int count)
{
    // The fixed seed repeats the streak sequence, so a given seed and count always give identical
    // strokes. The callers pass 11, 12 and 13 so that the faces do not share one pattern.
    QRandomGenerator rng(seed);
    const QRectF box = area.boundingRect();
    p.save();
    // Intersecting keeps the streaks inside the face without widening any clip already set;
    // restore drops it again.
    p.setClipPath(area, Qt::IntersectClip);
    // With antialiasing off, each hairline stays a crisp one-pixel stroke rather than a soft band.
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i < count; ++i) {
        const qreal y = box.top() + rng.bounded(box.height());
        // Starts reach 100 px left of the box so streaks also enter from the left edge. Lengths of
        // 60 to 440 px let many run past the right edge, where the clip cuts them.
        const qreal x = box.left() - 100 + rng.bounded(box.width() + 100);
        const qreal len = 60 + rng.bounded(380.0);
        const bool light = rng.bounded(2) == 0;
        // An alpha of 6 to 19 makes each streak nearly invisible; only their sum reads as
        // brushing.
        const int alpha = 6 + rng.bounded(14);
        p.setPen(light ? QColor(255, 255, 255, alpha) : QColor(40, 45, 50, alpha));
        p.drawLine(QPointF(x, y), QPointF(x + len, y));
    }
    p.restore();
}

void screw(QPainter &p, QPointF c)
{
    const qreal r = 6;
    QRadialGradient head(c + QPointF(-2, -2), r * 1.6);
    head.setColorAt(0, steel(0xf2));
    head.setColorAt(1, steel(0x86));
    p.setPen(QPen(steel(0x6a), 1));
    p.setBrush(head);
    p.drawEllipse(c, r, r);
    p.setPen(QPen(steel(0x55), 1.6));
    p.drawLine(c + QPointF(-3.5, 0), c + QPointF(3.5, 0));
    p.drawLine(c + QPointF(0, -3.5), c + QPointF(0, 3.5));
}

// Cable glands on the shaded side, foreshortened by the view.
void glands(QPainter &p)
{
    // Half the depth offset puts the glands midway across the side face, 150 and 230 px below the
    // front's top edge.
    const QPointF side = kFront.topRight() + kDepth / 2;
    for (qreal dy : {150.0, 230.0}) {
        const QPointF c = side + QPointF(0, dy);
        p.setPen(QPen(QColor(0x20, 0x22, 0x24), 1));
        p.setBrush(QColor(0x3c, 0x40, 0x44));
        p.drawEllipse(c, 11, 19);
        QRadialGradient cap(c + QPointF(-2, -4), 16);
        cap.setColorAt(0, QColor(0x6a, 0x6f, 0x74));
        cap.setColorAt(1, QColor(0x22, 0x24, 0x26));
        p.setBrush(cap);
        p.drawEllipse(c + QPointF(3, 0), 7, 13);
    }
}

} // namespace

void indicator::drawHousing(QPainter &p)
{
    // r is the front face's corner radius. The top and side faces are cut back by it so they meet
    // the rounded corners without poking out.
    const qreal r = 16;
    const QPointF tl = kFront.topLeft(), tr = kFront.topRight(), br = kFront.bottomRight();

    // Top face.
    QPainterPath top;
    top.moveTo(tl + QPointF(r, 0));
    top.lineTo(tr);
    top.lineTo(tr + kDepth);
    top.lineTo(tl + kDepth + QPointF(r, 0));
    // The quad curve stands in for the rounded back-left corner and ends 2 px above the front's
    // top-left.
    top.quadTo(tl + kDepth, tl + QPointF(0, -2));
    top.closeSubpath();
    QLinearGradient topFill(tl + kDepth, tl);
    topFill.setColorAt(0, steel(0xb8));
    topFill.setColorAt(1, steel(0xe4));
    p.setPen(Qt::NoPen);
    p.setBrush(topFill);
    p.drawPath(top);
    brush(p, top, 11, 500);

    // Right side, in shade.
    QPainterPath side;
    side.moveTo(tr);
    side.lineTo(tr + kDepth);
    // The side stops r above the bottom-right corner, where the front's rounding begins.
    side.lineTo(br + kDepth + QPointF(0, -r));
    side.lineTo(br + QPointF(0, -r));
    side.closeSubpath();
    // The gradient runs only across the depth, so the side darkens evenly from its front edge to
    // its back.
    QLinearGradient sideFill(tr, tr + QPointF(kDepth.x(), 0));
    sideFill.setColorAt(0, steel(0x8c));
    sideFill.setColorAt(1, steel(0x6c));
    p.setBrush(sideFill);
    p.drawPath(side);
    brush(p, side, 12, 120);

    // Front face: light falls from the upper left, so it darkens to the lower right.
    QPainterPath front;
    front.addRoundedRect(kFront, r, r);
    QLinearGradient frontFill(kFront.topLeft(), kFront.topRight());
    frontFill.setColorAt(0.00, steel(0xa9));
    frontFill.setColorAt(0.18, steel(0xd6));
    frontFill.setColorAt(0.40, steel(0xc2));
    frontFill.setColorAt(0.62, steel(0xdb));
    frontFill.setColorAt(0.85, steel(0xb3));
    frontFill.setColorAt(1.00, steel(0x9a));
    p.setBrush(frontFill);
    p.drawPath(front);
    // A vertical overlay on top of the horizontal fill adds the top highlight and the bottom
    // shade.
    QLinearGradient light(kFront.topLeft(), kFront.bottomLeft());
    light.setColorAt(0, QColor(255, 255, 255, 60));
    light.setColorAt(0.5, QColor(255, 255, 255, 0));
    light.setColorAt(1, QColor(0, 0, 0, 45));
    p.setBrush(light);
    p.drawPath(front);
    // The large front gets 2200 streaks against 500 on the top and 120 on the side.
    brush(p, front, 13, 2200);

    // Rolled edges catch the light.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 200), 2.5));
    p.drawLine(tl + QPointF(r, 1.5), tr + QPointF(-4, 1.5));
    p.setPen(QPen(QColor(255, 255, 255, 90), 2));
    p.drawLine(tr + QPointF(1.5, 0), br + QPointF(1.5, -r));
    p.setPen(QPen(QColor(0, 0, 0, 70), 2));
    p.drawLine(kFront.bottomLeft() + QPointF(r, -1), br + QPointF(-r, -1));
    p.setPen(QPen(steel(0x5a, 200), 1.2));
    p.drawPath(front);
    // The side's back edge gets the same outline as the front's rim.
    p.drawLine(tr + kDepth, br + kDepth + QPointF(0, -r));

    for (const QPointF &c : {kFront.topLeft() + QPointF(15, 13), kFront.topRight() + QPointF(-15, 13),
                             kFront.bottomLeft() + QPointF(15, -13),
                             kFront.bottomRight() + QPointF(-15, -13)})
        screw(p, c);
    // The glands come last so they sit over the side's brushing and its outline.
    glands(p);
}

