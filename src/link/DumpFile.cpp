#include "link/DumpFile.h"

#include "settings/AtomicFile.h"

#include <algorithm>

namespace DumpFile {

bool save(const QString& path, const QByteArray& reply, QString* error)
{
    return AtomicFile::replace(path, {QByteArrayView(reply), QByteArrayView("\r\n", 2)}, error);
}

bool append(const QString& path, const QByteArray& reply, QString* error)
{
    QByteArray bytes;
    bytes.reserve(reply.size() + 2);
    bytes.append(reply).append("\r\n", 2);
    return AtomicFile::append(path, bytes, error);
}

qint64 countRecords(const QByteArray& content)
{
    qint64 lines = 0;
    const qsizetype size = content.size();
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < size; ++i) {
        if (content[i] != '\r')
            continue;
        ++lines;
        if (i + 1 < size && content[i + 1] == '\n')
            ++i;
        lineStart = i + 1;
    }
    if (lineStart < size)
        ++lines;
    return lines - 1;
}

qint64 countRecordsOfReply(const QByteArray& reply)
{
    // The trailing CR LF closes the reply's last line, so every CR of the
    // reply ends one line and the CR LF one more: the count is the CRs.
    return std::count(reply.cbegin(), reply.cend(), '\r');
}

QString resultCaption(const QString& prefix, qint64 count, const QString& middle, const QString& path)
{
    const QString number = count >= 0 ? QLatin1Char(' ') + QString::number(count) : QString::number(count);
    return prefix + QLatin1Char(' ') + number + QLatin1Char(' ') + middle + QLatin1Char(' ') + path;
}

} // namespace DumpFile
