#pragma once

#include "SimConfig.h"
#include "SimReply.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

class QSocketNotifier;

namespace sim {

// How one reply goes out on the line.
struct Timing {
    int baud = 0; // 0: unpaced
    int delayMs = 0;
    QList<Pause> pauses;
    qint64 vanishAfterBytes = -1;
};

// Sends one reply at a time to the master side of the pseudo-terminal, never
// blocking: paced replies leave in small batches on a precise timer whose
// deadlines are computed from the start of the current stretch of the reply,
// so timer jitter never adds up; a full pseudo-terminal is waited out on a
// write notifier.
class Transmitter : public QObject {
    Q_OBJECT
public:
    explicit Transmitter(QObject* parent = nullptr);
    ~Transmitter() override;

    // listening() tells whether anyone would receive the bytes; when nobody
    // does they are dropped, as a real line would, but still take their time.
    void attach(int masterFd, std::function<bool()> listening);
    void detach();

    void start(Reply reply, Timing timing);
    void stop();
    bool busy() const { return m_state != State::Idle; }

    // The reader may have gone while we waited for room: look again.
    void recheck();

signals:
    void finished();
    void vanishPointReached();

private:
    enum class State { Idle, Sending, Delaying, Pausing, Ticking, Blocked };

    void beginStretch();
    void pump();
    void onTimer();
    void onWritable();
    void arm(State state, qint64 ms);
    qint64 dueBytes() const;
    qint64 nsecsUntil(qint64 bytes) const;
    void finish();

    int m_fd = -1;
    std::function<bool()> m_listening;
    QSocketNotifier* m_writable = nullptr;
    QTimer m_timer;
    State m_state = State::Idle;

    Reply m_reply;
    Timing m_timing;
    qsizetype m_nextPause = 0;
    QElapsedTimer m_clock;     // since the start of the current stretch
    qint64 m_stretchStart = 0; // reply position at that moment
};

} // namespace sim
