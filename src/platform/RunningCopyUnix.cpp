#include "platform/RunningCopy.h"

#include <QSocketNotifier>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace RunningCopy {

namespace {

// The signal handler's only way into the event loop: one byte down a pipe.
int WakePipe[2] = {-1, -1};

void onWakeSignal(int)
{
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const auto ignored = ::write(WakePipe[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

void listen(QObject* context, std::function<void()> wake)
{
    if (WakePipe[0] >= 0 || ::pipe(WakePipe) != 0)
        return;
    for (int fd : WakePipe) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    auto* notifier = new QSocketNotifier(WakePipe[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [wake = std::move(wake)] {
        char bytes[16];
        while (::read(WakePipe[0], bytes, sizeof bytes) > 0) {
        }
        wake();
    });
    struct sigaction action {};
    action.sa_handler = onWakeSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGUSR1, &action, nullptr);
}

bool bringToFront(qint64 pid, const QString& host)
{
    return pid > 0 && host == QSysInfo::machineHostName() && ::kill(pid_t(pid), SIGUSR1) == 0;
}

} // namespace RunningCopy
