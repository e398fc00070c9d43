/*
 * Reads blocked termination signals through a signalfd and re-emits each one as caught() from the
 * event loop. The signals must first be blocked with blockInEveryThread(), or they are delivered
 * the ordinary way and never reach the fd.
 */
#include "SimSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/signalfd.h>
#include <unistd.h>

namespace sim {

namespace {

sigset_t setOf(const QList<int>& signalNumbers)
{
    sigset_t set;
    sigemptyset(&set);
    for (int s : signalNumbers)
        sigaddset(&set, s);
    return set;
}

} // namespace

void SignalWatch::blockInEveryThread(const QList<int>& signalNumbers)
{
    const sigset_t set = setOf(signalNumbers);
    // Only the calling thread's mask changes; threads created afterwards inherit it.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

SignalWatch::SignalWatch(const QList<int>& signalNumbers, QObject* parent)
    : QObject(parent)
{
    const sigset_t set = setOf(signalNumbers);
    m_fd = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    // If signalfd fails, no notifier is made and isValid() reports false.
    if (m_fd < 0)
        return;
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SignalWatch::onReadable);
}

SignalWatch::~SignalWatch()
{
    delete m_notifier;
    if (m_fd >= 0)
        ::close(m_fd);
}

void SignalWatch::onReadable()
{
    signalfd_siginfo info;
    // The fd is non-blocking, so the loop empties it and emits every pending signal in one
    // activation.
    while (::read(m_fd, &info, sizeof info) == ssize_t(sizeof info))
        emit caught(int(info.ssi_signo));
}

} // namespace sim
