#include "link/DumpFile.h"

#include "settings/AtomicFile.h"

namespace DumpFile {

bool save(const QString& path, const QByteArray& reply, const Messages& texts, QString* error)
{
    return AtomicFile::replace(path, {QByteArrayView(reply), QByteArrayView("\r\n", 2)}, texts, error);
}

bool append(const QString& path, const QByteArray& reply, const Messages& texts, QString* error)
{
    QByteArray bytes;
    bytes.reserve(reply.size() + 2);
    bytes.append(reply).append("\r\n", 2);
    return AtomicFile::append(path, bytes, texts, error);
}

qint64 countRecordsOfReply(const QByteArray& reply)
{
    qint64 ends = 0;
    const qsizetype size = reply.size();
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
    const QString number = count >= 0 ? QLatin1Char(' ') + QString::number(count) : QString::number(count);
    return prefix + QLatin1Char(' ') + number + QLatin1Char(' ') + middle + QLatin1Char(' ') + path;
}

} // namespace DumpFile
