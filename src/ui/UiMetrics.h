#pragma once

#include <QFont>
#include <QRect>

// Positions and sizes come in twips: 15 to a pixel at 96 dots per inch.
inline constexpr double TwipsPerPixel = 15.0;

inline int twipsToPixels(int twips) { return qRound(twips / TwipsPerPixel); }

inline QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

// The window's face: a sans-serif with the metrics of the classic Windows
// dialog font where one is installed, the nearest sans-serif otherwise.
inline QFont uiFont(qreal pointSize)
{
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(pointSize);
    // Set, so that a control does not take the weight of its container.
    font.setBold(false);
    return font;
}

inline QFont uiBoldFont(qreal pointSize)
{
    QFont font = uiFont(pointSize);
    font.setBold(true);
    return font;
}
