#pragma once

#include "SimConfig.h"

#include <QByteArray>
#include <QList>

#include <utility>

// What a simulated indicator sends for these records: each one followed by
// the line end, nothing for no records.
inline QByteArray dumpOf(const QList<QByteArray>& records, const QByteArray& lineEnd = "\r\n")
{
    QByteArray all;
    for (const QByteArray& r : records)
        all += r + lineEnd;
    return all;
}

inline QByteArray dumpOf(const sim::Config& config) { return dumpOf(config.records, config.lineEnd); }

// An indicator that holds these records and answers the probe as usual.
inline sim::Config withRecords(QList<QByteArray> records, QByteArray lineEnd = "\r\n")
{
    sim::Config c;
    c.records = std::move(records);
    c.lineEnd = std::move(lineEnd);
    return c;
}
