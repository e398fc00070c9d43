/*
 * Turns stop signals into a Qt signal. The handler only records the first signal number and writes
 * one byte to a non-blocking pipe. A QSocketNotifier watches the pipe's read end, so onReadable
 * emits stopRequested from the event loop. The pipe and recorded number are file-level state that
 * the constructor sets up. The destructor closes the pipe but leaves the handlers in place, and
 * endAsReceived later ends the process with the recorded signal.
 */
#include "cli/StopSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace Cli {

namespace {

volatile std::sig_atomic_t ReceivedSignal = 0;

#if defined(Q_OS_UNIX)
// The handler's only way into the event loop: one byte down a pipe.
int WakePipe[2] = {-1, -1};

void onSignal(int signal)
{
    // write() can change errno, and the interrupted code may be about to read it.
    const int savedErrno = errno;
    // Only the first signal is kept; later ones still wake the loop.
    if (ReceivedSignal == 0)
        ReceivedSignal = signal;
    if (WakePipe[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const auto ignored = ::write(WakePipe[1], &byte, 1);
    }
    errno = savedErrno;
}

const int StopSignalNumbers[] = {SIGTERM, SIGINT, SIGHUP};
#endif

} // namespace

StopSignals::StopSignals(QObject* parent) : QObject(parent)
{
#if defined(Q_OS_UNIX)
    // Both ends are non-blocking, so a full pipe never stalls the handler and an empty one ends
    // the drain loop. If pipe() fails, there is no notifier, and received() is the only way to see
    // a signal.
    if (::pipe(WakePipe) == 0) {
        for (int fd : WakePipe) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
        m_notifier = new QSocketNotifier(WakePipe[0], QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &StopSignals::onReadable);
    }
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : StopSignalNumbers) {
        struct sigaction before {};
        // With a null new action, sigaction only reads the current one.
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
    const int readEnd = WakePipe[0], writeEnd = WakePipe[1];
    // The write end is set to -1 before it is closed, so a signal arriving during teardown cannot
    // write to a closed or reused descriptor.
    WakePipe[1] = -1;
    WakePipe[0] = -1;
    if (writeEnd >= 0)
        ::close(writeEnd);
    if (readEnd >= 0)
        ::close(readEnd);
#endif
}

int StopSignals::received() { return ReceivedSignal; }

void StopSignals::endAsReceived()
{
    // Buffered output is written out first, because neither raise nor _Exit flushes it.
    std::fflush(nullptr);
    const int signal = ReceivedSignal;
#if defined(Q_OS_UNIX)
    if (signal != 0) {
        ::signal(signal, SIG_DFL);
        ::raise(signal);
    }
#endif
    // This is reached only when raise did not end the process or no signal was recorded. For
    // example, SIGTERM (15) gives 143, and no signal gives 128.
    std::_Exit(128 + signal);
}

void StopSignals::onReadable()
{
#if defined(Q_OS_UNIX)
    char bytes[16];
    // Several signals may have queued several bytes; all of them are drained, and one
    // stopRequested follows.
    while (::read(WakePipe[0], bytes, sizeof bytes) > 0) {
    }
#endif
    emit stopRequested();
}

} // namespace Cli
