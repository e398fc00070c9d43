#include "sevensegment.h"

#include <QPainterPath>

namespace {

// Segment bits: a top, b upper right, c lower right, d bottom, e lower left, f upper left, g middle.
int segmentsFor(QChar ch)
{
    static const int digits[10] = {0x3f, 0x06, 0x5b, 0x4f, 0x66, 0x6d, 0x7d, 0x07, 0x7f, 0x6f};
    if (ch.isDigit())
        return digits[ch.digitValue()];
    return ch == '-' ? 0x40 : 0;
}

qreal dotWidth(const SegmentStyle &s)
{
    return s.thickness * 1.6;
}

// A segment is a long hexagon between two points; ends are pointed so neighbours mitre.
QPolygonF segment(QPointF a, QPointF b, qreal t)
{
    const bool horizontal = qFuzzyCompare(a.y(), b.y());
    const qreal h = t / 2;
    const qreal g = t * 0.18;  // gap so the segments read as separate
    if (horizontal)
        return {{a.x() + g, a.y()}, {a.x() + g + h, a.y() - h}, {b.x() - g - h, b.y() - h},
                {b.x() - g, b.y()}, {b.x() - g - h, b.y() + h}, {a.x() + g + h, a.y() + h}};
    return {{a.x(), a.y() + g}, {a.x() + h, a.y() + g + h}, {b.x() + h, b.y() - g - h},
            {b.x(), b.y() - g}, {b.x() - h, b.y() - g - h}, {a.x() - h, a.y() + g + h}};
}

} // namespace

qreal sevenSegmentWidth(const QString &text, const SegmentStyle &s)
{
    qreal width = 0;
    for (QChar ch : text)
        width += ch == '.' ? dotWidth(s) : s.digitWidth + s.spacing;
    return width;
}

void drawSevenSegment(QPainter &p, QPointF baseline, const QString &text,
                      const SegmentStyle &s, const QBrush &lit)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(lit);
    // Shear so that the digits lean like those of a real display.
    QTransform shear;
    shear.translate(baseline.x(), baseline.y());
    shear.shear(-s.slant / s.digitHeight, 0);
    p.setTransform(shear, true);

    const qreal t = s.thickness;
    const qreal w = s.digitWidth - t;  // centre lines of the outer segments
    const qreal h = s.digitHeight - t;
    qreal x = t / 2;
    for (QChar ch : text) {
        if (ch == '.') {
            p.drawRect(QRectF(x - s.spacing / 2 + t * 0.2, -t * 1.2, t * 1.2, t * 1.2));
            x += dotWidth(s);
            continue;
        }
        const qreal top = -s.digitHeight + t / 2;
        const qreal mid = top + h / 2;
        const qreal bottom = top + h;
        const QPointF tl(x, top), tr(x + w, top), ml(x, mid), mr(x + w, mid), bl(x, bottom),
            br(x + w, bottom);
        const QPair<QPointF, QPointF> ends[7] = {{tl, tr}, {tr, mr}, {mr, br}, {bl, br},
                                                 {ml, bl}, {tl, ml}, {ml, mr}};
        const int bits = segmentsFor(ch);
        for (int i = 0; i < 7; ++i)
            if (bits & (1 << i))
                p.drawPolygon(segment(ends[i].first, ends[i].second, t));
        x += s.digitWidth + s.spacing;
    }
    p.restore();
}
