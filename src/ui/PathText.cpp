/*
 * Fits file paths into limited room and wraps text the way PathLabel paints it. fitted searches
 * for the fewest characters to remove, taking them from the folder part first and then from the
 * file name, and tests each candidate with the caller's predicate. elided supplies a pixel-width
 * predicate, and elidedWords applies it to each word of a message. wrap lays out paragraphs and
 * returns their height. PathLabel uses wrap both to test a fit and to paint, so the measurement
 * matches what is drawn.
 */
#include "ui/PathText.h"

#include <QPainter>
#include <QRegularExpression>
#include <QTextLayout>

namespace PathText {

namespace {

const QChar Ellipsis(0x2026);

// What stays of a shortened middle: `keep` characters of `text`, the
// beginning and the end around an ellipsis, the beginning one longer.
QString keepEnds(const QString& text, qsizetype keep)
{
    // For "abcdefgh" with keep 5: tail 2, head 3, giving "abc…gh".
    const qsizetype tail = keep / 2;
    return text.left(keep - tail) + Ellipsis + text.right(tail);
}

} // namespace

QString fitted(const QString& path, const std::function<bool(const QString&)>& fits)
{
    if (fits(path))
        return path;
    // Either separator counts. For "C:\data\out.txt" the cut is 7, giving folders "C:\data" and
    // name "\out.txt". A separator at position 0 leaves the whole path as the name.
    const qsizetype cut = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const QString folders = cut > 0 ? path.left(cut) : QString();
    const QString name = cut > 0 ? path.mid(cut) : path; // with its separator
    // The start of the folders (a drive, the root) stays to the end.
    const qsizetype folderFloor = qMin<qsizetype>(3, folders.size());
    const qsizetype nameFloor = qMin<qsizetype>(2, name.size());
    const qsizetype folderSteps = folders.size() - folderFloor;
    // In that example the folders give 7 − 3 = 4 steps and the name gives 8 − 2 = 6, so 10 steps
    // in all.
    const qsizetype steps = folderSteps + (name.size() - nameFloor);
    if (steps < 1)
        return path;
    // Step s takes s characters away, from the folders while there are.
    const auto shortened = [&](qsizetype s) {
        if (s <= folderSteps)
            return keepEnds(folders, folders.size() - s) + name;
        // In the example, s = 5 gives "C:\…" plus keepEnds("\out.txt", 7), which is
        // "C:\…\out…txt".
        const QString shortFolders = folders.isEmpty() ? QString() : folders.left(folderFloor) + Ellipsis;
        return shortFolders + keepEnds(name, name.size() - (s - folderSteps));
    };
    // The fewest steps that fit; a shorter text never needs more room.
    qsizetype low = 1, high = steps;
    // When not even the shortest form fits, low reaches `steps` and that shortest form is returned
    // anyway.
    while (low < high) {
        const qsizetype mid = low + (high - low) / 2;
        if (fits(shortened(mid)))
            high = mid;
        else
            low = mid + 1;
    }
    return shortened(qMax<qsizetype>(low, 0));
}

QString elided(const QString& path, const QFontMetrics& metrics, int width)
{
    // Width is measured in pixels on one line, with no wrapping.
    return fitted(path, [&](const QString& shown) { return metrics.horizontalAdvance(shown) <= width; });
}

QString elidedWords(const QString& text, const QFontMetrics& metrics, int width)
{
    static const QRegularExpression word(QStringLiteral("\\S+"));
    QString out;
    qsizetype done = 0;
    // The spaces between words are copied as they are. Only a word wider than `width` is
    // shortened, one word at a time.
    for (const auto& match : word.globalMatch(text)) {
        out += text.mid(done, match.capturedStart() - done);
        out += elided(match.captured(), metrics, width);
        done = match.capturedEnd();
    }
    return out + text.mid(done);
}

int wrap(const QString& text, const QFont& font, int width, Qt::Alignment alignment,
         const std::function<void(const QTextLayout&)>& laidOut)
{
    // Only the horizontal part of the alignment applies. Breaking anywhere lets a path with no
    // spaces still wrap.
    QTextOption option(alignment & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    qreal y = 0;
    // Each '\n' starts its own layout, and y carries on so the paragraphs stack. Lines start at x
    // 0, and the total height is rounded up.
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        layout.endLayout();
        if (laidOut)
            laidOut(layout);
    }
    return qCeil(y);
}

} // namespace PathText

bool PathLabel::fits(const QString& text) const
{
    // Fits when the wrapped height is no more than the contents height, measured at the contents
    // width.
    const QRect area = contentsRect();
    return PathText::wrap(text, font(), area.width(), alignment()) <= area.height();
}

void PathLabel::paintEvent(QPaintEvent*)
{
    // Replaces QLabel's own drawing. The text is drawn from the top-left of the contents area in
    // the foreground colour, while the background fill set in the layout code still comes from Qt
    // before this runs.
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const QRect area = contentsRect();
    PathText::wrap(text(), font(), area.width(), alignment(),
                   [&](const QTextLayout& layout) { layout.draw(&painter, area.topLeft()); });
}
