// Blue membrane panel: the backlit display and the raised keys.
#include "indicator.h"
#include "sevensegment.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainterPath>

using namespace indicator;

namespace {

// Sizes in pixels keep the legends the same on the image whatever the screen's DPI.
QFont labelFont(int pixels, bool bold = true)
{
    QFont f("DejaVu Sans");
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

void membrane(QPainter &p)
{
    // A recessed membrane: shadow on the upper edge, light on the lower.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 70));
    // The dark shape sticks out 3 px up and left, the light one 3 px down and right. The blue
    // drawn over them leaves a thin shadow above and a highlight below.
    p.drawRoundedRect(kPanel.adjusted(-3, -3, 2, 2), 12, 12);
    p.setBrush(QColor(255, 255, 255, 150));
    p.drawRoundedRect(kPanel.adjusted(-1, 0, 3, 3), 12, 12);

    QLinearGradient blue(kPanel.topLeft(), kPanel.bottomLeft());
    blue.setColorAt(0, QColor(0x2a, 0x6c, 0xc0));
    blue.setColorAt(1, QColor(0x14, 0x45, 0x8c));
    p.setBrush(blue);
    p.drawRoundedRect(kPanel, 11, 11);
    // Gloss of the overlay film.
    QLinearGradient gloss(kPanel.topLeft(), kPanel.bottomRight());
    gloss.setColorAt(0, QColor(255, 255, 255, 55));
    gloss.setColorAt(0.35, QColor(255, 255, 255, 10));
    gloss.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(gloss);
    p.drawRoundedRect(kPanel, 11, 11);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x8f, 0xb8, 0xe8, 160), 1.5));
    // A pale rule 7 px inside the panel edge.
    p.drawRoundedRect(kPanel.adjusted(7, 7, -7, -7), 7, 7);
}

void statusMarks(QPainter &p, const QRectF &lcd, const QColor &ink)
{
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    // All status marks share one row, 16 px below the top of the glass.
    const qreal y = lcd.top() + 16;
    // Centre of zero: a 0 between two pointing triangles.
    qreal x = lcd.left() + 16;
    // A right-pointing triangle from x to x+8, the "0" in x+9 to x+23, and a left-pointing
    // triangle from x+32 back to x+24.
    p.drawPolygon(QPolygonF{{x, y - 6}, {x + 8, y}, {x, y + 6}});
    p.setFont(labelFont(15));
    p.setPen(ink);
    p.drawText(QRectF(x + 9, y - 10, 14, 20), Qt::AlignCenter, "0");
    p.setPen(Qt::NoPen);
    p.drawPolygon(QPolygonF{{x + 32, y - 6}, {x + 24, y}, {x + 32, y + 6}});
    // Stable weight.
    x += 50;
    p.drawEllipse(QPointF(x + 6, y), 5, 5);
    // Net weight.
    p.setPen(ink);
    p.drawText(QRectF(x + 22, y - 10, 40, 20), Qt::AlignVCenter | Qt::AlignLeft, "NET");
    // Battery, right aligned.
    const QRectF battery(lcd.right() - 46, y - 7, 30, 14);
    p.setPen(QPen(ink, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(battery);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawRect(QRectF(battery.right() + 1, y - 3.5, 4, 7));
    for (int i = 0; i < 3; ++i)
        p.drawRect(QRectF(battery.left() + 3 + i * 8.5, y - 4, 7, 8));

    // Capacity bar along the bottom, about a fifth used.
    const QRectF bar(lcd.left() + 16, lcd.bottom() - 16, lcd.width() - 32, 6);
    p.setPen(QPen(ink, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(bar);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    // The fill is inset 2 px and 21% of the bar's width long.
    p.drawRect(QRectF(bar.left() + 2, bar.top() + 2, bar.width() * 0.21, bar.height() - 4));
}

void display(QPainter &p)
{
    // Black bezel of the window.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x0b, 0x0d, 0x10));
    p.drawRoundedRect(kDisplay, 8, 8);
    // The glass sits 9 px inside the bezel: 360 x 150 becomes 342 x 132.
    const QRectF lcd = kDisplay.adjusted(9, 9, -9, -9);
    QLinearGradient glass(lcd.topLeft(), lcd.bottomLeft());
    glass.setColorAt(0, QColor(0x14, 0x26, 0x30));
    glass.setColorAt(1, QColor(0x0a, 0x16, 0x1d));
    p.setBrush(glass);
    p.drawRect(lcd);

    const QColor ink(0xcf, 0xf4, 0xff);
    statusMarks(p, lcd, ink);

    // The weight, right aligned, with a faint glow of the backlight behind it.
    const SegmentStyle style{38, 70, 9, 9, 5};
    const QString weight = "12.540";
    const qreal unitWidth = 40;
    // "12.540" measures 5 x (38 + 9) + 9 x 1.6 = 249.4 px. Its cell starts 14 + 40 + 249.4 px left
    // of the glass's right edge, with the baseline 30 px above its bottom.
    const QPointF base(lcd.right() - 14 - unitWidth - sevenSegmentWidth(weight, style),
                       lcd.bottom() - 30);
    // Backlight bleeding around the lit segments: the digits drawn small and scaled
    // back up make a cheap blur.
    {
        const int shrink = 6;
        // 342 x 132 divided by 6 gives a 57 x 22 image.
        QImage glow(lcd.size().toSize() / shrink, QImage::Format_ARGB32_Premultiplied);
        glow.fill(Qt::transparent);
        QPainter g(&glow);
        g.setRenderHint(QPainter::Antialiasing);
        g.scale(1.0 / shrink, 1.0 / shrink);
        // Scaling then translating maps glass coordinates onto the small image, so the same base
        // point serves both passes.
        g.translate(-lcd.topLeft());
        SegmentStyle thick = style;
        // Thicker segments spread the glow beyond the sharp digits.
        thick.thickness *= 1.6;
        drawSevenSegment(g, base, weight, thick, QColor(0x70, 0xd8, 0xff));
        g.end();
        p.save();
        p.setOpacity(0.35);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Smooth upscaling of the tiny image blurs it; 35% opacity keeps it faint.
        p.drawImage(lcd, glow.scaled(lcd.size().toSize(), Qt::IgnoreAspectRatio,
                                     Qt::SmoothTransformation));
        p.restore();
    }
    // The sharp digits go over the glow.
    drawSevenSegment(p, base, weight, style, ink);
    p.setPen(ink);
    p.setFont(labelFont(24));
    // The unit box is 40 px wide, ends 12 px from the glass edge and sits on the digits' baseline.
    // It starts 2 px past the trailing spacing of the last digit cell.
    p.drawText(QRectF(lcd.right() - 12 - unitWidth, base.y() - 30, unitWidth, 30),
               Qt::AlignLeft | Qt::AlignBottom, "kg");

    // Reflection on the cover glass.
    QPainterPath sheen;
    // A slanted band: 55% of the width along the top, narrowing to 35% at the bottom.
    sheen.moveTo(lcd.topLeft());
    sheen.lineTo(lcd.left() + lcd.width() * 0.55, lcd.top());
    sheen.lineTo(lcd.left() + lcd.width() * 0.35, lcd.bottom());
    sheen.lineTo(lcd.bottomLeft());
    sheen.closeSubpath();
    QLinearGradient shine(lcd.topLeft(), lcd.bottomRight());
    shine.setColorAt(0, QColor(255, 255, 255, 38));
    shine.setColorAt(1, QColor(255, 255, 255, 4));
    p.setBrush(shine);
    p.setPen(Qt::NoPen);
    p.drawPath(sheen);
}

// One raised membrane key with a white legend.
void key(QPainter &p, const QRectF &r, const QString &legend, int fontPixels)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x06, 0x1f, 0x45, 120));
    // A translucent copy, offset 1.5 px right and 2.5 px down, makes the key look raised.
    p.drawRoundedRect(r.translated(1.5, 2.5), 7, 7);
    QLinearGradient face(r.topLeft(), r.bottomLeft());
    face.setColorAt(0, QColor(0x5a, 0x9a, 0xe6));
    face.setColorAt(0.45, QColor(0x33, 0x78, 0xcc));
    face.setColorAt(1, QColor(0x22, 0x5c, 0xa8));
    p.setBrush(face);
    p.setPen(QPen(QColor(0xb5, 0xd4, 0xf7), 1.5));
    p.drawRoundedRect(r, 7, 7);
    p.setPen(Qt::white);
    p.setFont(labelFont(fontPixels));
    p.drawText(r, Qt::AlignCenter, legend);
}

void keys(QPainter &p)
{
    // Function keys under the display.
    const QStringList functions{"ZERO", "TARE", "PRINT", "MODE", "I/O"};
    // The row starts 22 px below the display and ends 22 px above the panel bottom, so each key is
    // 30 px tall.
    const qreal fy = kDisplay.bottom() + 22;
    const qreal fh = kPanel.bottom() - 22 - fy;
    const qreal gap = 12;
    // (360 - 4 x 12) / 5 = 62.4 px per key, so the five keys span exactly the display's width.
    const qreal fw = (kDisplay.width() - gap * (functions.size() - 1)) / functions.size();
    for (int i = 0; i < functions.size(); ++i)
        key(p, QRectF(kDisplay.left() + i * (fw + gap), fy, fw, fh), functions.at(i), 12);

    // Numeric pad to the right.
    const QStringList legends{"7", "8", "9", "4", "5", "6", "1", "2", "3", "C", "0", "\u21b5"};
    const qreal left = kKeypadLeft;
    const qreal right = kPanel.right() - 30;
    const qreal top = kDisplay.top();
    const qreal bottom = kPanel.bottom() - 22;
    const int cols = 3, rows = 4;
    // The pad spans x 526 to 730 and y 220 to 422, giving keys of 60 x 41.5 px. It is top-aligned
    // with the display and bottom-aligned with the function row.
    const qreal kw = (right - left - gap * (cols - 1)) / cols;
    const qreal kh = (bottom - top - gap * (rows - 1)) / rows;
    for (int i = 0; i < legends.size(); ++i) {
        const int c = i % cols, r = i / cols;
        key(p, QRectF(left + c * (kw + gap), top + r * (kh + gap), kw, kh), legends.at(i), 20);
    }
}

} // namespace

void indicator::drawPanel(QPainter &p)
{
    // The membrane goes first; the display and the keys are painted over it.
    membrane(p);
    display(p);
    keys(p);
}
