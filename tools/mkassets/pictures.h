#pragma once

#include <QImage>

// Each icon function draws its own design for the requested size rather than
// scaling one master, so small sizes stay sharp.

// Card-index drawer; 16 is hand-placed pixels, 32 and up are drawn on the pixel grid.
QImage appIcon(int size);
// Flags fill the width of a transparent square, centred vertically. Sizes 16 and 32.
QImage flagSpain(int size);
QImage flagUnitedKingdom(int size);
// Sizes 16 and 32.
QImage warningSign(int size);
QImage openFolder(int size);
// Product picture, 931 x 603, opaque.
QImage weighingIndicator();
