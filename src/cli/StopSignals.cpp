#include "StopSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace cli {

namespace {

volatile std::sig_atomic_t receivedSignal = 0;

#if defined(Q_OS_UNIX)
// The handler's only way into the event loop: one byte down a pipe.
int wakePipe[2] = {-1, -1};

void onSignal(int signal)
{
    const int savedErrno = errno;
    if (receivedSignal == 0)
        receivedSignal = signal;
    if (wakePipe[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const auto ignored = ::write(wakePipe[1], &byte, 1);
    }
    errno = savedErrno;
}

const int stopSignals[] = {SIGTERM, SIGINT, SIGHUP};
#endif

} // namespace

StopSignals::StopSignals(QObject* parent) : QObject(parent)
{
#if defined(Q_OS_UNIX)
    if (::pipe(wakePipe) == 0) {
        for (int fd : wakePipe) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
        m_notifier = new QSocketNotifier(wakePipe[0], QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &StopSignals::onReadable);
    }
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : stopSignals) {
        struct sigaction before {};
        if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signal, &action, nullptr);
    }
    ::signal(SIGPIPE, SIG_IGN);
#endif
}

StopSignals::~StopSignals()
{
#if defined(Q_OS_UNIX)
    // The handlers stay: a late signal is still only noted. They no longer wake anyone.
    delete m_notifier;
    const int readEnd = wakePipe[0], writeEnd = wakePipe[1];
    wakePipe[1] = -1;
    wakePipe[0] = -1;
    if (writeEnd >= 0)
        ::close(writeEnd);
    if (readEnd >= 0)
        ::close(readEnd);
#endif
}

int StopSignals::received() { return receivedSignal; }

void StopSignals::endAsReceived()
{
    std::fflush(nullptr);
    const int signal = receivedSignal;
#if defined(Q_OS_UNIX)
    if (signal != 0) {
        ::signal(signal, SIG_DFL);
        ::raise(signal);
    }
#endif
    std::_Exit(128 + signal);
}

void StopSignals::onReadable()
{
#if defined(Q_OS_UNIX)
    char bytes[16];
    while (::read(wakePipe[0], bytes, sizeof bytes) > 0) {
    }
#endif
    emit stopRequested();
}

} // namespace cli
