#pragma once

#include <QByteArray>
#include <QList>

struct iovec;

namespace sim {

// The bytes of one reply and how far they have gone out. A dump is kept as the
// records and the line end it shares with the configuration, and is walked in
// place rather than joined, so that a dump of many megabytes is never held
// twice.
class Reply {
public:
    Reply() = default;
    explicit Reply(QByteArray bytes);
    Reply(QList<QByteArray> records, QByteArray lineEnd);

    qint64 size() const { return m_size; }
    qint64 position() const { return m_pos; }
    bool atEnd() const { return m_pos >= m_size; }

    // Describes up to maxBytes from the current position, without copying.
    // Returns the number of entries filled and the bytes they cover.
    int gather(iovec* iov, int maxIov, qint64 maxBytes, qint64* covered) const;
    void advance(qint64 n);

    // All remaining bytes, joined; for tests and small replies.
    QByteArray remaining() const;

private:
    qsizetype pieceCount() const { return m_records.size() * 2; }
    QByteArrayView piece(qsizetype i) const;

    QList<QByteArray> m_records; // a plain reply is a single record...
    QByteArray m_lineEnd;        // ...with an empty line end
    qint64 m_size = 0;
    qint64 m_pos = 0;
    qsizetype m_piece = 0;  // record i is piece 2i, its line end piece 2i+1
    qsizetype m_offset = 0; // within the current piece
};

} // namespace sim
