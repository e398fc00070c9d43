#pragma once

#include <QColor>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QStringList>

// A transparent square, ready for QPainter.
QImage blankIcon(int size);

// Paints a hand-drawn pixel map at (x, y): one string per row, one character per pixel.
// Characters missing from the palette (such as '.') leave the pixel untouched.
void paintPixels(QPainter &p, int x, int y, const QStringList &rows,
                 const QMap<QChar, QColor> &palette);
