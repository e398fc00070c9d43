#pragma once

#include <QFont>
#include <QRect>

// Positions and sizes come in twips: 15 to a pixel at 96 dots per inch.
inline int twipsToPixels(int twips) { return qRound(twips / 15.0); }

inline QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

// The window's face: a sans-serif with the metrics of the classic Windows
// dialog font where one is installed, the nearest sans-serif otherwise.
inline QFont uiFont(qreal pointSize, bool bold)
{
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}
