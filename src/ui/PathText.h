#pragma once

#include <QFontMetrics>
#include <QLabel>
#include <QString>

#include <functional>

class QTextLayout;

// Paths as a person reads them where room is short: the file name is what
// they look for, so it is the last thing to give way.
namespace PathText {

// `path` whole when `fits` takes it; otherwise the longest shortening that
// fits, made in the middle: of the folders first, and of the file name only
// once the folders are down to their first characters. The shortest when
// nothing fits.
QString fitted(const QString& path, const std::function<bool(const QString&)>& fits);

// `path` fitted into `width` pixels on one line.
QString elided(const QString& path, const QFontMetrics& metrics, int width);

// `text` with each word wider than `width` pixels (a path, in a message)
// shortened as elided() does, so that a label that wraps between words
// never has to cut one.
QString elidedWords(const QString& text, const QFontMetrics& metrics, int width);

// Lays `text` out in lines of `width` pixels as a caption shows it: lines
// break at its line ends and between words, and inside a word (a path) only
// where the word is wider than a line. Hands each paragraph's layout to
// `laidOut`; returns the height of all the lines.
int wrap(const QString& text, const QFont& font, int width, Qt::Alignment alignment,
         const std::function<void(const QTextLayout&)>& laidOut = {});

} // namespace PathText

// A label that shows a path too long for one line over the lines it has,
// where a plain label, breaking only between words, would cut it.
class PathLabel : public QLabel {
public:
    using QLabel::QLabel;

    // Whether `text` would show whole in the label.
    bool fits(const QString& text) const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
