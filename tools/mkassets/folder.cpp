// Open folder: back with a tab, a sheet of paper, and the front flap tilted open.
#include "pictures.h"
#include "pixelart.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// Amber tones for the card stock, plus grey paper colours.
const QColor kEdge(0x8a, 0x57, 0x07);
const QColor kBack(0xe6, 0xa2, 0x1c);
const QColor kBackShade(0xc9, 0x86, 0x0e);
const QColor kFrontTop(0xff, 0xe0, 0x73);
const QColor kFrontBottom(0xf8, 0xbb, 0x2c);
const QColor kPaper(0xff, 0xff, 0xff);
const QColor kPaperEdge(0x9a, 0x9a, 0x9a);
const QColor kPaperLine(0xc2, 0xc8, 0xd0);

// Pixel map for 16 px: back and tab in rows 2 to 6, the paper with one rule in rows 4 to 6, and
// the front flap in rows 7 to 13, whose right edge steps inwards to show the tilt.
QImage folder16()
{
    QImage image = blankIcon(16);
    const QMap<QChar, QColor> palette{
        {'B', kEdge},      {'d', kBack},       {'s', kBackShade}, {'w', kPaper},
        {'p', kPaperLine}, {'e', kPaperEdge},  {'h', QColor(0xff, 0xf0, 0xb0)},
        {'f', kFrontTop},  {'F', kFrontBottom},
    };
    QPainter p(&image);
    paintPixels(p, 0, 0, {
        "................",
        "................",
        ".BBBB...........",
        "BddddBBBBBBBBB..",
        "BdseeeeeeeeedB..",
        "BdsewwwwwwwedB..",
        "BdsewpppppwedB..",
        "BdsBBBBBBBBBBBBB",
        "BdBhhhhhhhhhhhhB",
        "BdBfffffffffffB.",
        "BBffffffffffffB.",
        "BBFFFFFFFFFFFB..",
        "BFFFFFFFFFFFFB..",
        "BBBBBBBBBBBBBB..",
        "................",
        "................",
    }, palette);
    p.end();
    return image;
}

QImage folder32()
{
    QImage image = blankIcon(32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Coordinates sit on half pixels so 1 px lines fall on pixel centres and stay sharp under
    // antialiasing.
    const QPen edge(kEdge, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin);

    // Back, with its tab.
    QPainterPath back;
    // The tab runs from x 1.5 to 10.5 and then slopes down to the back's top at y 8.5; the
    // top-left and top-right corners are rounded with quadratic curves.
    back.moveTo(1.5, 27.5);
    back.lineTo(1.5, 6.5);
    back.quadTo(1.5, 5.5, 2.5, 5.5);
    back.lineTo(10.5, 5.5);
    back.lineTo(12.5, 8.5);
    back.lineTo(25.5, 8.5);
    back.quadTo(26.5, 8.5, 26.5, 9.5);
    back.lineTo(26.5, 27.5);
    back.closeSubpath();
    // Spans the back's full height, from the tab top to the bottom edge.
    QLinearGradient backFill(0, 5, 0, 28);
    backFill.setColorAt(0, kBack);
    backFill.setColorAt(1, kBackShade);
    p.setPen(edge);
    p.setBrush(backFill);
    p.drawPath(back);

    // Sheet of paper standing in the folder.
    p.setPen(QPen(kPaperEdge, 1.0));
    p.setBrush(kPaper);
    // Drawn after the back and before the front, so the flap hides every part of the sheet below y
    // 14.5.
    p.drawRect(QRectF(5.5, 10.5, 18, 12));
    p.setPen(QPen(kPaperLine, 1.0));
    for (qreal y : {13.5, 15.5, 17.5})
        p.drawLine(QPointF(8, y), QPointF(21, y));

    // Front flap, tilted towards the viewer.
    const QPolygonF front{{7.5, 14.5}, {30.5, 14.5}, {26.5, 27.5}, {1.5, 27.5}};
    // The top edge (7.5 to 30.5) is shifted right of the bottom edge (1.5 to 26.5), which makes
    // the flap lean forward.
    QLinearGradient frontFill(0, 14, 0, 28);
    frontFill.setColorAt(0, kFrontTop);
    frontFill.setColorAt(1, kFrontBottom);
    p.setPen(edge);
    p.setBrush(frontFill);
    p.drawPolygon(front);
    // A translucent white line one pixel below the flap's top edge catches the light.
    p.setPen(QPen(QColor(255, 255, 255, 170), 1.0));
    p.drawLine(QPointF(8.5, 15.5), QPointF(29, 15.5));
    p.end();
    return image;
}

} // namespace

QImage openFolder(int size)
{
    // Anything above 16 gets folder32, which draws in fixed 32 px coordinates and does not take
    // size.
    return size <= 16 ? folder16() : folder32();
}
