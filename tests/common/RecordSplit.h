#pragma once

#include <QByteArray>
#include <QList>

// Records split the plain way, for checking the program's own split: each up
// to and including its line end (CR LF, LF or CR); the open last line apart.
inline QList<QByteArray> recordsOf(const QByteArray& bytes, QByteArray* rest = nullptr)
{
    QList<QByteArray> records;
    qsizetype from = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        if (bytes[i] == '\r' || bytes[i] == '\n') {
            records << bytes.mid(from, i + 1 - from);
            from = i + 1;
        }
    }
    if (rest)
        *rest = bytes.mid(from);
    return records;
}
