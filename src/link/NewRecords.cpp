#include "link/NewRecords.h"

#include <algorithm>
#include <vector>

namespace NewRecords {

namespace {

// Where each record of `bytes` ends (one past its line end); bytes after the
// last line end belong to no record.
std::vector<qsizetype> recordEnds(QByteArrayView bytes)
{
    std::vector<qsizetype> ends;
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size; ++i) {
        if (bytes[i] == '\r' && i + 1 < size && bytes[i + 1] == '\n')
            ++i;
        if (bytes[i] == '\n' || bytes[i] == '\r')
            ends.push_back(i + 1);
    }
    return ends;
}

// Records as views into their bytes, `first` being where the first one begins.
std::vector<QByteArrayView> recordsOf(QByteArrayView bytes, qsizetype first, const std::vector<qsizetype>& ends)
{
    std::vector<QByteArrayView> records;
    records.reserve(ends.size());
    qsizetype from = first;
    for (const qsizetype end : ends) {
        if (end > from)
            records.push_back(bytes.sliced(from, end - from));
        from = std::max(from, end);
    }
    return records;
}

// The longest run of `dump`'s first records that equals `file`'s last
// records: a prefix that is also a suffix, found as text search finds it
// (Knuth-Morris-Pratt over records), in time linear in the records.
size_t longestContinuation(const std::vector<QByteArrayView>& dump, const std::vector<QByteArrayView>& file)
{
    if (dump.empty())
        return 0;
    std::vector<size_t> fallback(dump.size(), 0);
    for (size_t i = 1, k = 0; i < dump.size(); ++i) {
        while (k > 0 && dump[i] != dump[k])
            k = fallback[k - 1];
        if (dump[i] == dump[k])
            ++k;
        fallback[i] = k;
    }
    size_t matched = 0;
    for (const QByteArrayView& record : file) {
        if (matched == dump.size())
            matched = fallback[matched - 1];
        while (matched > 0 && record != dump[matched])
            matched = fallback[matched - 1];
        if (record == dump[matched])
            ++matched;
    }
    return matched;
}

bool endsWithLineEnd(QByteArrayView bytes)
{
    return !bytes.isEmpty() && (bytes.back() == '\n' || bytes.back() == '\r');
}

} // namespace

qsizetype tailNeeded(QByteArrayView dump)
{
    const std::vector<qsizetype> ends = recordEnds(dump);
    return ends.empty() ? 0 : ends.back() + 1;
}

Plan plan(QByteArrayView fileEnd, bool wholeFile, QByteArrayView dump)
{
    const std::vector<qsizetype> dumpEnds = recordEnds(dump);
    const std::vector<QByteArrayView> dumpRecords = recordsOf(dump, 0, dumpEnds);
    const std::vector<qsizetype> fileEnds = recordEnds(fileEnd);
    // Only the end of the file is at hand: its first line there may be cut,
    // or be the LF of a CR LF whose CR lies before; it is never matched.
    const qsizetype firstWhole = wholeFile || fileEnds.empty() ? 0 : fileEnds.front();
    std::vector<QByteArrayView> fileRecords = recordsOf(fileEnd, firstWhole, fileEnds);
    const bool fileLineOpen = !fileEnd.isEmpty() && !endsWithLineEnd(fileEnd);
    // A last line without its line end is the last thing in the file: no
    // record of the dump can follow the records before it.
    const size_t continued = fileLineOpen ? 0 : longestContinuation(dumpRecords, fileRecords);

    Plan p;
    p.dumpRecords = qint64(dumpRecords.size());
    p.newRecords = qint64(dumpRecords.size() - continued);
    p.newFrom = continued == 0 ? 0 : dumpEnds[continued - 1];
    p.newTo = dumpEnds.empty() ? 0 : dumpEnds.back();
    p.sharedNothing = continued == 0 && !fileEnd.isEmpty() && p.newRecords > 0;
    const bool joinsLineEnd =
        !fileEnd.isEmpty() && fileEnd.back() == '\r' && p.newTo > p.newFrom && dump[p.newFrom] == '\n';
    if (p.newRecords > 0 && (fileLineOpen || joinsLineEnd))
        p.separator = QByteArrayView("\r\n", 2).toByteArray();
    return p;
}

} // namespace NewRecords
