#include "SimTransmitter.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/uio.h>

namespace sim {

namespace {

// Paced output leaves in batches of about this length: fine enough that a
// reader sees a steady trickle, coarse enough to cost next to no CPU.
constexpr qint64 batchNsecs = 5'000'000;
// Ten bits on the line per byte (start, 8 data, stop).
constexpr qint64 nsecsPerBitsPerSec = 10'000'000'000;
// Unpaced output: bytes per write, and bytes after which the event loop gets
// a turn even if the reader keeps up.
constexpr qint64 unpacedChunk = qint64(64) * 1024;
constexpr qint64 yieldAfter = qint64(1024) * 1024;
constexpr int maxIov = std::min(IOV_MAX, 256);

} // namespace

Transmitter::Transmitter(QObject* parent)
    : QObject(parent)
    , m_timer(this) // a child, so that it moves along to another thread
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &Transmitter::onTimer);
}

Transmitter::~Transmitter() = default;

void Transmitter::attach(int masterFd, std::function<bool()> listening)
{
    detach();
    m_fd = masterFd;
    m_listening = std::move(listening);
    m_writable = new QSocketNotifier(masterFd, QSocketNotifier::Write, this);
    m_writable->setEnabled(false);
    connect(m_writable, &QSocketNotifier::activated, this, &Transmitter::onWritable);
}

void Transmitter::detach()
{
    stop();
    if (m_writable) {
        // We may be inside its own activation.
        m_writable->deleteLater();
        m_writable = nullptr;
    }
    m_fd = -1;
    m_listening = nullptr;
}

void Transmitter::start(Reply reply, Timing timing)
{
    stop();
    m_reply = std::move(reply);
    m_timing = std::move(timing);
    std::stable_sort(m_timing.pauses.begin(), m_timing.pauses.end(),
                     [](const Pause& a, const Pause& b) { return a.afterBytes < b.afterBytes; });
    if (m_timing.delayMs > 0)
        arm(State::Delaying, m_timing.delayMs);
    else
        beginStretch();
}

void Transmitter::stop()
{
    m_timer.stop();
    if (m_writable)
        m_writable->setEnabled(false);
    m_state = State::Idle;
    m_reply = Reply();
    m_nextPause = 0;
}

void Transmitter::recheck()
{
    if (m_state != State::Blocked)
        return;
    m_writable->setEnabled(false);
    // Not from here: we are called from the watch's own bookkeeping.
    arm(State::Pausing, 0);
}

void Transmitter::arm(State state, qint64 ms)
{
    m_state = state;
    m_timer.start(int(std::clamp<qint64>(ms, 0, INT_MAX)));
}

void Transmitter::onTimer()
{
    if (m_state == State::Ticking)
        pump();
    else if (m_state == State::Delaying || m_state == State::Pausing)
        beginStretch();
}

void Transmitter::onWritable()
{
    if (m_state != State::Blocked)
        return;
    m_writable->setEnabled(false);
    // The reader held us up; a real line would not have sent meanwhile either,
    // so the schedule starts afresh instead of bursting to catch up.
    beginStretch();
}

void Transmitter::beginStretch()
{
    m_clock.start();
    m_stretchStart = m_reply.position();
    pump();
}

qint64 Transmitter::dueBytes() const
{
    const __int128 bits = __int128(m_clock.nsecsElapsed()) * m_timing.baud;
    return qint64(bits / nsecsPerBitsPerSec);
}

qint64 Transmitter::nsecsUntil(qint64 bytes) const
{
    const __int128 at = (__int128(bytes) * nsecsPerBitsPerSec + m_timing.baud - 1) / m_timing.baud;
    return qint64(at) - m_clock.nsecsElapsed();
}

void Transmitter::pump()
{
    m_state = State::Sending;
    const bool paced = m_timing.baud > 0;
    qint64 sentNow = 0;
    for (;;) {
        const qint64 pos = m_reply.position();
        if (m_timing.vanishAfterBytes >= 0 && pos >= m_timing.vanishAfterBytes) {
            stop();
            emit vanishPointReached();
            return;
        }
        if (m_reply.atEnd()) {
            finish();
            return;
        }
        qint64 limit = m_reply.size() - pos;
        if (m_nextPause < m_timing.pauses.size()) {
            const Pause& pause = m_timing.pauses.at(m_nextPause);
            if (pos >= pause.afterBytes) {
                ++m_nextPause;
                arm(State::Pausing, pause.ms);
                return;
            }
            limit = qMin(limit, pause.afterBytes - pos);
        }
        if (m_timing.vanishAfterBytes >= 0)
            limit = qMin(limit, m_timing.vanishAfterBytes - pos);
        if (paced) {
            const qint64 allowed = dueBytes() - (pos - m_stretchStart);
            if (allowed <= 0) {
                const qint64 batch = qMax<qint64>(1, qint64(m_timing.baud) * batchNsecs / nsecsPerBitsPerSec);
                const qint64 wait = nsecsUntil(pos + qMin(limit, batch) - m_stretchStart);
                arm(State::Ticking, (wait + 999'999) / 1'000'000);
                return;
            }
            limit = qMin(limit, allowed);
        } else {
            if (sentNow >= yieldAfter) {
                arm(State::Ticking, 0);
                return;
            }
            limit = qMin(limit, unpacedChunk);
        }
        if (m_listening && !m_listening()) {
            // Nobody on the line: the bytes go nowhere.
        } else {
            iovec iov[maxIov];
            qint64 covered = 0;
            const int count = m_reply.gather(iov, maxIov, limit, &covered);
            const ssize_t written = ::writev(m_fd, iov, count);
            if (written <= 0) {
                if (written < 0 && errno == EINTR)
                    continue;
                if (written == 0 || errno == EAGAIN || errno == EWOULDBLOCK) {
                    m_state = State::Blocked;
                    m_writable->setEnabled(true);
                    return;
                }
                // The line is broken; what is left cannot go anywhere.
                qWarning("simind: write to the pseudo-terminal failed: %s", strerror(errno));
                limit = m_reply.size() - pos;
            } else {
                limit = written;
            }
        }
        m_reply.advance(limit);
        sentNow += limit;
    }
}

void Transmitter::finish()
{
    stop();
    emit finished();
}

} // namespace sim
