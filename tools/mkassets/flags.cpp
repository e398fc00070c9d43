// Language flags. Both share one frame per size so they line up in menus:
// 32 px -> 32 x 22, 16 px -> 16 x 10, each centred vertically. The outermost
// ring of the flag is darkened to act as its outline on light backgrounds.
#include "pictures.h"
#include "pixelart.h"

#include <QPainter>
#include <QVector2D>

#include <cmath>

namespace {

QRect flagFrame(int size)
{
    return size <= 16 ? QRect(0, 3, 16, 10) : QRect(0, 5, 32, 22);
}

// Darkens the edge pixels and adds a faint sheen, the same for every flag.
void finishFlag(QPainter &p, const QRect &frame)
{
    p.setRenderHint(QPainter::Antialiasing, false);
    QLinearGradient sheen(frame.topLeft(), frame.bottomRight());
    sheen.setColorAt(0, QColor(255, 255, 255, 40));
    sheen.setColorAt(0.5, QColor(255, 255, 255, 0));
    sheen.setColorAt(1, QColor(0, 0, 0, 25));
    p.fillRect(frame, sheen);

    const QColor edge(0, 0, 0, 95);
    p.fillRect(frame.left(), frame.top(), frame.width(), 1, edge);
    p.fillRect(frame.left(), frame.bottom(), frame.width(), 1, edge);
    p.fillRect(frame.left(), frame.top() + 1, 1, frame.height() - 2, edge);
    p.fillRect(frame.right(), frame.top() + 1, 1, frame.height() - 2, edge);
}

const QColor kSpainRed(0xc6, 0x0b, 0x1e);
const QColor kSpainYellow(0xff, 0xc4, 0x00);

// Crowned shield, reduced to the few pixels that stay readable at 32 px; the
// 16 px flag has no room for it.
void spanishArms(QPainter &p, int x, int y)
{
    paintPixels(p, x, y, {
        ".o.o.o.",
        ".ooooo.",
        "brrrwwb",
        "brrrwwb",
        "byyyrrb",
        ".byyrb.",
        "..bbb..",
    }, {{'o', QColor(0xc8, 0x8a, 0x10)}, {'b', QColor(0x9c, 0x5a, 0x12)},
        {'r', QColor(0xb0, 0x10, 0x20)}, {'w', QColor(0xf4, 0xee, 0xe0)},
        {'y', QColor(0xe0, 0xa8, 0x1c)}});
}

QImage spain(int size)
{
    QImage image = blankIcon(size);
    const QRect f = flagFrame(size);
    QPainter p(&image);
    // The red bands are a quarter of the height each, counted inside the outline.
    const int inner = f.height() - 2;
    const int band = inner / 4 + 1;
    p.fillRect(f, kSpainRed);
    p.fillRect(f.left(), f.top() + band, f.width(), f.height() - 2 * band, kSpainYellow);
    // Centred half the flag's height from the hoist, as on the real flag.
    if (size >= 32)
        spanishArms(p, f.left() + 1 + inner / 2 - 3, f.top() + band + 2);
    finishFlag(p, f);
    p.end();
    return image;
}

const QColor kUkBlue(0x01, 0x21, 0x69);
const QColor kUkRed(0xc8, 0x10, 0x2e);

// The diagonal crosses, exact to the official geometry (the flag is 30 units high).
void saltires(QPainter &p, const QRectF &r)
{
    const qreal u = r.height() / 30;
    const QPointF c = r.center();
    const QPointF corners[] = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
    for (const QPointF &k : corners) {
        QVector2D d(k - c);
        const qreal reach = d.length() + 4 * u;
        d.normalize();
        // The red stripe sits on the counter-clockwise side of each arm, which
        // puts the broad white uppermost next to the hoist.
        const QPointF dir = d.toPointF();
        const QPointF n(dir.y(), -dir.x());
        const QPointF far = c + dir * reach;

        p.save();
        p.setClipRect(QRectF(c, k).normalized());
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF{c + 3 * u * n, far + 3 * u * n, far - 3 * u * n, c - 3 * u * n});
        p.setBrush(kUkRed);
        p.drawPolygon(QPolygonF{c, far, far + 2 * u * n, c + 2 * u * n});
        p.restore();
    }
}

QImage unitedKingdom32()
{
    QImage image = blankIcon(32);
    const QRect f = flagFrame(32);
    QPainter p(&image);
    p.fillRect(f, kUkBlue);
    p.setRenderHint(QPainter::Antialiasing);
    saltires(p, QRectF(f).adjusted(1, 1, -1, -1));
    p.setRenderHint(QPainter::Antialiasing, false);
    // Upright cross on whole pixels: red 4 px with 1 px of white either side.
    const int cx = f.left() + f.width() / 2;
    const int cy = f.top() + f.height() / 2;
    p.fillRect(cx - 3, f.top(), 6, f.height(), Qt::white);
    p.fillRect(f.left(), cy - 3, f.width(), 6, Qt::white);
    p.fillRect(cx - 2, f.top(), 4, f.height(), kUkRed);
    p.fillRect(f.left(), cy - 2, f.width(), 4, kUkRed);
    finishFlag(p, f);
    p.end();
    return image;
}

// At 16 px the diagonals are placed by hand: they come from the exact geometry
// snapped to whole pixels, so the red still sits on the correct side of each arm.
QImage unitedKingdom16()
{
    QImage image = blankIcon(16);
    const QRect f = flagFrame(16);
    QPainter p(&image);
    paintPixels(p, f.left(), f.top(), {
        "RWWBBBWRRWBBBRRW",
        "BRWWBBWRRWBBRRWB",
        "BBRRWWWRRWRRWWBB",
        "WWWWWWWRRWWWWWWW",
        "RRRRRRRRRRRRRRRR",
        "RRRRRRRRRRRRRRRR",
        "WWWWWWWRRWWWWWWW",
        "BBWWRRWRRWWWRRBB",
        "BWRRBBWRRWBBWWRB",
        "WRRBBBWRRWBBBWWR",
    }, {{'B', kUkBlue}, {'W', Qt::white}, {'R', kUkRed}});
    finishFlag(p, f);
    p.end();
    return image;
}

} // namespace

QImage flagSpain(int size)
{
    return spain(size);
}

QImage flagUnitedKingdom(int size)
{
    return size <= 16 ? unitedKingdom16() : unitedKingdom32();
}
