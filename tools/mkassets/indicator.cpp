// Product picture of a desk-top weighing indicator: brushed steel housing seen
// slightly from above and to the right, blue membrane panel with display and keys.
// It is also shown squeezed to about 113 x 92, so the big shapes (housing,
// dark display, key grid) carry the picture and the fine work is a bonus.
#include "indicator.h"
#include "pictures.h"

#include <QRadialGradient>

using namespace indicator;

namespace {

void floorShadow(QPainter &p)
{
    const qreal floorY = kFront.bottom();
    // Wide, faint penumbra.
    p.save();
    p.translate(kFront.center().x() + kDepth.x() / 2, floorY - 8);
    p.scale(1.0, 0.085);
    QRadialGradient soft(QPointF(0, 0), 470);
    soft.setColorAt(0, QColor(0, 0, 0, 70));
    soft.setColorAt(0.7, QColor(0, 0, 0, 30));
    soft.setColorAt(1, QColor(0, 0, 0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(soft);
    p.drawEllipse(QPointF(0, 0), 470, 470);
    p.restore();

    // Darker contact shadow right under the front edge.
    p.save();
    p.translate(kFront.center().x(), floorY + 2);
    p.scale(1.0, 0.03);
    QRadialGradient contact(QPointF(0, 0), 400);
    contact.setColorAt(0, QColor(0, 0, 0, 120));
    contact.setColorAt(0.85, QColor(0, 0, 0, 80));
    contact.setColorAt(1, QColor(0, 0, 0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(contact);
    p.drawEllipse(QPointF(0, 0), 400, 400);
    p.restore();
}

void feet(QPainter &p)
{
    for (qreal x : {kFront.left() + 50, kFront.right() - 130}) {
        const QRectF foot(x, kFront.bottom() - 6, 80, 16);
        QLinearGradient g(foot.topLeft(), foot.bottomLeft());
        g.setColorAt(0, QColor(0x3a, 0x3d, 0x40));
        g.setColorAt(1, QColor(0x16, 0x17, 0x18));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(foot, 5, 5);
    }
}

} // namespace

QImage weighingIndicator()
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    floorShadow(p);
    feet(p);
    drawHousing(p);
    drawPanel(p);
    p.end();
    return image;
}
