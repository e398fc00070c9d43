/*
 * Helpers for hand-placed icons: blankIcon gives a fully transparent premultiplied square to paint
 * on, and paintPixels sets one exact pixel for each mapped character of the row strings, offset to
 * (x, y).
 */
#include "pixelart.h"

#include <QPainter>

QImage blankIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void paintPixels(QPainter &p, int x, int y, const QStringList &rows,
                 const QMap<QChar, QColor> &palette)
{
    p.save();
    // With antialiasing off, each 1x1 fill covers exactly one pixel instead of bleeding into its
    // neighbours.
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int row = 0; row < rows.size(); ++row) {
        const QString &line = rows.at(row);
        for (int col = 0; col < line.size(); ++col) {
            const auto it = palette.constFind(line.at(col));
            if (it != palette.constEnd())
                p.fillRect(x + col, y + row, 1, 1, *it);
        }
    }
    p.restore();
}
