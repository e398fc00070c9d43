/*
 * Writes an import's reply to its destination file, whole or appended, and works out what a reply
 * holds. save() and append() both add CR LF after the reply; appendNew() first reads the file's
 * end so that NewRecords can plan which records are new. countRecordsOfReply() and resultCaption()
 * serve the result the caller shows.
 */
#include "link/DumpFile.h"

#include "link/NewRecords.h"
#include "settings/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace DumpFile {

bool save(const QString& path, const QByteArray& reply, const Messages& texts, QString* error)
{
    // The reply and its CR LF go as two views, so no joined copy of the reply is made before the
    // replace.
    return AtomicFile::replace(path, {QByteArrayView(reply), QByteArrayView("\r\n", 2)}, texts, error);
}

bool append(const QString& path, const QByteArray& reply, const Messages& texts, QString* error)
{
    QByteArray bytes;
    // One buffer holding reply and CR LF, so the append is a single write.
    bytes.reserve(reply.size() + 2);
    bytes.append(reply).append("\r\n", 2);
    return AtomicFile::append(path, bytes, texts, error);
}

namespace {

// The last `wanted` bytes of the file at `path` (all of it when shorter);
// nothing for what is not a regular file, which holds no records to continue.
bool readEnd(const QString& path, qsizetype wanted, QByteArray* end, bool* wholeFile, const Messages& texts,
             QString* error)
{
    end->clear();
    *wholeFile = true;
    // A missing path or a directory gives an empty end with `wholeFile` true, and counts as
    // success.
    if (!QFileInfo(path).isFile())
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = texts
                         .text("FileEndUnreadable",
                               QStringLiteral("%1 could not be read, so what it holds already is not known: %2"))
                         .arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    const qint64 size = file.size();
    *wholeFile = size <= wanted;
    if (!*wholeFile)
        file.seek(size - wanted);
    *end = file.read(*wholeFile ? size : wanted);
    return true;
}

} // namespace

bool appendNew(const QString& path, const QByteArray& reply, const Messages& texts, NewRecords::Plan* plan,
               QString* error)
{
    QByteArray end;
    bool wholeFile = true;
    if (!readEnd(path, NewRecords::tailNeeded(reply), &end, &wholeFile, texts, error))
        return false;
    *plan = NewRecords::plan(end, wholeFile, reply);
    const QByteArray bytes = plan->bytes(reply);
    // Nothing new for a file that is there: it is not touched.
    if (bytes.isEmpty() && QFileInfo::exists(path))
        return true;
    return AtomicFile::append(path, bytes, texts, error);
}

qint64 countRecordsOfReply(const QByteArray& reply)
{
    qint64 ends = 0;
    const qsizetype size = reply.size();
    // For "a\r\nb\rc\n" this counts 3: CR LF is skipped as one end, and a lone CR or LF counts
    // alone. "a\r\nb" counts 1.
    for (qsizetype i = 0; i < size; ++i) {
        if (reply[i] == '\n') {
            ++ends;
        } else if (reply[i] == '\r') {
            ++ends;
            if (i + 1 < size && reply[i + 1] == '\n')
                ++i;
        }
    }
    return ends;
}

QString resultCaption(const QString& prefix, qint64 count, const QString& middle, const QString& path)
{
    // Count 5 gives "P  5 m x", with two spaces after the prefix; count -1 gives "P -1 m x".
    const QString number = count >= 0 ? QLatin1Char(' ') + QString::number(count) : QString::number(count);
    return prefix + QLatin1Char(' ') + number + QLatin1Char(' ') + middle + QLatin1Char(' ') + path;
}

} // namespace DumpFile
