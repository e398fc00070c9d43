#pragma once

#include <QBrush>
#include <QPainter>
#include <QString>

// Seven-segment numerals as drawn on a weighing display. Digits and '-' take a
// cell each; '.' tucks into the gap after the previous digit.
struct SegmentStyle
{
    qreal digitWidth;
    qreal digitHeight;
    qreal thickness;
    qreal spacing;  // between digit cells
    qreal slant;    // horizontal shift of the top relative to the bottom
};

qreal sevenSegmentWidth(const QString &text, const SegmentStyle &style);
// `baseline` is the bottom-left corner of the first cell.
void drawSevenSegment(QPainter &p, QPointF baseline, const QString &text,
                      const SegmentStyle &style, const QBrush &lit);
