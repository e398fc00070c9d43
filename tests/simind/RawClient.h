#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>

class QSocketNotifier;

// The far end of the simulated line, opened with plain POSIX calls and read
// from the event loop, noting when each batch of bytes arrived.
class RawClient : public QObject {
    Q_OBJECT
public:
    struct Arrival {
        qint64 nsecs; // since the last send()
        qint64 end;   // bytes received in all, this batch included
    };

    explicit RawClient(QObject* parent = nullptr);
    ~RawClient() override;

    bool open(const QString& path);
    void close();
    bool isOpen() const { return m_fd >= 0; }

    // Restarts the clock, so arrival times count from the command.
    bool send(const QByteArray& bytes);

    QByteArray data() const { return m_data; }
    const QList<Arrival>& arrivals() const { return m_arrivals; }
    // When the byte at index arrived, or -1 if it has not.
    qint64 arrivalOf(qint64 index) const;

    // The line went away: a read returned 0 or failed.
    bool ended() const { return m_ended; }
    int endErrno() const { return m_endErrno; }

    // Runs the event loop until `count` bytes are in or the line ended.
    bool waitForBytes(qint64 count, int timeoutMs = 10000);

private:
    void onReadable();

    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    QElapsedTimer m_clock;
    QByteArray m_data;
    QList<Arrival> m_arrivals;
    bool m_ended = false;
    int m_endErrno = 0;
};
