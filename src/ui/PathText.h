#pragma once

#include <QFontMetrics>
#include <QString>

// Paths as a person reads them where room is short: the file name is what
// they look for, so it is the last thing to give way.
namespace PathText {

// `path` shortened in the middle to at most `width` pixels: the folders give
// way first, then the middle of the name itself; unchanged when it fits.
QString elided(const QString& path, const QFontMetrics& metrics, int width);

// `text` with each word wider than `width` pixels (a path, in a message)
// shortened as elided() does, so that a label that wraps between words
// never has to cut one.
QString elidedWords(const QString& text, const QFontMetrics& metrics, int width);

} // namespace PathText
