/*
 * Opens the far end of a simulated serial line with plain POSIX calls, non-blocking, and drains it
 * from the event loop each time a QSocketNotifier reports it readable. Every read appends to one
 * buffer and records an Arrival holding the time since the last send() and the running byte total;
 * arrivalOf() searches these records. waitForBytes() spins the event loop until enough bytes are
 * in or onReadable() has marked the line ended, on end of file or a read error.
 */
#include "RawClient.h"

#include <QFile>
#include <QSocketNotifier>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

RawClient::RawClient(QObject* parent)
    : QObject(parent)
{
    m_clock.start();
}

RawClient::~RawClient()
{
    close();
}

bool RawClient::open(const QString& path)
{
    close();
    // O_NONBLOCK lets onReadable() read until EAGAIN instead of blocking on the last partial
    // batch; O_NOCTTY keeps the terminal from becoming the process's controlling one.
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0)
        return false;
    m_ended = false;
    m_endErrno = 0;
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &RawClient::onReadable);
    return true;
}

void RawClient::close()
{
    delete m_notifier;
    m_notifier = nullptr;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool RawClient::send(const QByteArray& bytes)
{
    m_clock.restart();
    // A short write counts as failure, just like a closed descriptor.
    return m_fd >= 0 && ::write(m_fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
}

qint64 RawClient::arrivalOf(qint64 index) const
{
    for (const Arrival& a : m_arrivals) {
        // Batches are stored in arrival order with rising end totals, so the first batch whose end
        // exceeds the index holds that byte; with ends 3 and 10, index 5 falls in the second.
        if (index < a.end)
            return a.nsecs;
    }
    return -1;
}

bool RawClient::waitForBytes(qint64 count, int timeoutMs)
{
    return QTest::qWaitFor([&] { return m_data.size() >= count || m_ended; }, timeoutMs)
        && m_data.size() >= count;
}

void RawClient::onReadable()
{
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(m_fd, buf, sizeof buf);
        if (n > 0) {
            m_data.append(buf, n);
            m_arrivals.append({ m_clock.nsecsElapsed(), m_data.size() });
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        m_ended = true;
        m_endErrno = n == 0 ? 0 : errno;
        m_notifier->setEnabled(false); // a hung-up device stays readable
        return;
    }
}
