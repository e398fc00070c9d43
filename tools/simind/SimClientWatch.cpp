#include "SimClientWatch.h"

#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <sys/inotify.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

ClientWatch::ClientWatch(const QString& slavePath, int slaveFd, QObject* parent)
    : QObject(parent)
    , m_slave(slaveFd)
{
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0)
        return;
    if (inotify_add_watch(m_fd, QFile::encodeName(slavePath).constData(), IN_OPEN | IN_CLOSE) < 0) {
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ClientWatch::drain);
}

ClientWatch::~ClientWatch()
{
    stop();
}

bool ClientWatch::listening()
{
    drain();
    return m_fd < 0 || m_clients > 0;
}

void ClientWatch::drain()
{
    alignas(inotify_event) char buf[4096];
    for (;;) {
        const ssize_t n = ::read(m_fd, buf, sizeof buf);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            return;
        }
        bool gone = false;
        for (ssize_t at = 0; at < n;) {
            const auto* ev = reinterpret_cast<const inotify_event*>(buf + at);
            at += ssize_t(sizeof(inotify_event)) + ev->len;
            if (ev->mask & (IN_Q_OVERFLOW | IN_IGNORED)) {
                // The count can no longer be trusted: fall back to always sending.
                stop();
                return;
            }
            if (ev->mask & IN_OPEN) {
                ++m_clients;
            } else if ((ev->mask & IN_CLOSE) && m_clients > 0) {
                gone = --m_clients == 0 || gone;
            }
        }
        // Even if someone opened the device again in the meantime: what waits
        // in the queue was sent before, to the client that has gone.
        if (gone) {
            tcflush(m_slave, TCIFLUSH);
            emit lastClientGone();
            if (m_fd < 0) // a receiver pulled the cable
                return;
        }
    }
}

void ClientWatch::stop()
{
    if (m_notifier) {
        // We may be inside its own activation.
        m_notifier->setEnabled(false);
        m_notifier->deleteLater();
        m_notifier = nullptr;
    }
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

} // namespace sim
