/*
 * Walks the bytes of a reply as alternating pieces, each record followed by its line end, without
 * joining them. gather() fills iovec entries from the current position for a single writev.
 * advance() moves the position by the number of bytes actually written, and remaining() copies
 * what is still unsent.
 */
#include "SimReply.h"

#include <sys/uio.h>

namespace sim {

Reply::Reply(QByteArray bytes)
    : Reply(QList<QByteArray> { std::move(bytes) }, QByteArray())
{
}

Reply::Reply(QList<QByteArray> records, QByteArray lineEnd)
    : m_records(std::move(records))
    , m_lineEnd(std::move(lineEnd))
{
    // Each record counts with its line end, so two records of 5 bytes and "\r\n" give 14.
    for (const QByteArray& r : std::as_const(m_records))
        m_size += r.size() + m_lineEnd.size();
    // advance(0) consumes nothing but steps over zero-length pieces, such as every line end of a
    // plain reply.
    advance(0); // skip leading empty pieces
}

QByteArrayView Reply::piece(qsizetype i) const
{
    return (i % 2) ? QByteArrayView(m_lineEnd) : QByteArrayView(m_records.at(i / 2));
}

int Reply::gather(iovec* iov, int maxIov, qint64 maxBytes, qint64* covered) const
{
    int count = 0;
    qint64 bytes = 0;
    qsizetype offset = m_offset;
    for (qsizetype p = m_piece; p < pieceCount() && count < maxIov && bytes < maxBytes; ++p, offset = 0) {
        const QByteArrayView v = piece(p);
        const qint64 take = qMin<qint64>(v.size() - offset, maxBytes - bytes);
        // Empty pieces are skipped without using an iovec entry.
        if (take <= 0)
            continue;
        iov[count].iov_base = const_cast<char*>(v.data() + offset);
        iov[count].iov_len = size_t(take);
        ++count;
        bytes += take;
    }
    *covered = bytes;
    return count;
}

void Reply::advance(qint64 n)
{
    // Clamped so that advancing past the end stops exactly at size().
    n = qMin(n, m_size - m_pos);
    m_pos += n;
    while (m_piece < pieceCount()) {
        const qsizetype left = piece(m_piece).size() - m_offset;
        // The test is strict, so a piece consumed exactly moves the walk to the next piece at
        // offset 0.
        if (n < left) {
            m_offset += qsizetype(n);
            return;
        }
        n -= left;
        ++m_piece;
        m_offset = 0;
    }
}

QByteArray Reply::remaining() const
{
    QByteArray out;
    out.reserve(qsizetype(m_size - m_pos));
    qsizetype offset = m_offset;
    for (qsizetype p = m_piece; p < pieceCount(); ++p, offset = 0)
        out.append(piece(p).sliced(offset));
    return out;
}

} // namespace sim
