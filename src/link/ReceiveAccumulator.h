#pragma once

#include <QByteArray>
#include <QString>

class ComBascula;

// Gathers everything that arrives on the line into `buffer`, byte for byte.
// It never decides when a reply is complete: the import and the probe watch
// `buffer` for that.
class ReceiveAccumulator {
public:
    // The handler of every event of the serial component.
    void OnComm(ComBascula& com);

    QByteArray buffer;
    // Bytes counted since `buffer` was last found empty at an event; feeds the
    // progress caption only.
    qint64 ReceivedBytes = 0;

    // Every byte ever appended, never reset: tells whether anything arrived
    // between two moments, whoever emptied `buffer` in between.
    qint64 totalReceived() const { return m_total; }

    // "<count> <suffix>"; a count of 0 shows no digits at all.
    static QString progressCaption(qint64 count, const QString& suffix);

private:
    qint64 m_total = 0;
};
