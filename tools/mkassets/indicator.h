#pragma once

// Shared layout of the weighing-indicator picture, drawn in three layers.

#include <QColor>
#include <QPainter>
#include <QRectF>

namespace indicator {

inline constexpr int kWidth = 931;
inline constexpr int kHeight = 603;

// Front face of the housing, and the offset to its back edge in this oblique view.
inline constexpr QRectF kFront(66, 170, 724, 300);
inline constexpr QPointF kDepth(62, -58);
inline constexpr QRectF kPanel = kFront.adjusted(30, 26, -30, -26);
inline constexpr QRectF kDisplay(kPanel.left() + 30, kPanel.top() + 24, 360, 150);
inline constexpr qreal kKeypadLeft = kDisplay.right() + 40;

// Stainless steel is a slightly cool grey.
inline QColor steel(int v, int alpha = 255)
{
    return QColor(v, v + 3, v + 6, alpha);
}

void drawHousing(QPainter &p);
// Membrane panel with the display and the keys, inside the housing's front.
void drawPanel(QPainter &p);

} // namespace indicator
