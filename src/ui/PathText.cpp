#include "ui/PathText.h"

#include <QRegularExpression>

namespace PathText {

QString elided(const QString& path, const QFontMetrics& metrics, int width)
{
    if (metrics.horizontalAdvance(path) <= width)
        return path;
    const qsizetype cut = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const QString name = cut >= 0 ? path.mid(cut) : QString();
    const int folderRoom = width - metrics.horizontalAdvance(name);
    // Room for the name and the start of the folders: the name stays whole.
    if (cut > 0 && folderRoom > metrics.horizontalAdvance(QStringLiteral("C:\\…")))
        return metrics.elidedText(path.left(cut), Qt::ElideMiddle, folderRoom) + name;
    return metrics.elidedText(path, Qt::ElideMiddle, width);
}

QString elidedWords(const QString& text, const QFontMetrics& metrics, int width)
{
    static const QRegularExpression word(QStringLiteral("\\S+"));
    QString out;
    qsizetype done = 0;
    for (const auto& match : word.globalMatch(text)) {
        out += text.mid(done, match.capturedStart() - done);
        out += elided(match.captured(), metrics, width);
        done = match.capturedEnd();
    }
    return out + text.mid(done);
}

} // namespace PathText
