#include "platform/RunningCopy.h"

#include <QLockFile>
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

// QLockFile judges a file left behind by the process it names, and its
// name: sound here, where a process id is not handed out again soon.
struct FolderLock::State {
    explicit State(const QString& path) : lock(path) {}
    QLockFile lock;
};

FolderLock::FolderLock(QString path) : m_path(std::move(path)), m_state(std::make_unique<State>(m_path))
{
    // Only a lock whose process is gone is stale, however old it is: a
    // window may stay open for weeks.
    m_state->lock.setStaleLockTime(0);
}

FolderLock::~FolderLock() = default;

FolderLock::Claim FolderLock::claim()
{
    if (m_state->lock.tryLock(0))
        return Claim::Held;
    return m_state->lock.error() == QLockFile::LockFailedError ? Claim::HeldByOther : Claim::NotLockable;
}

void FolderLock::release() { m_state->lock.unlock(); }

bool FolderLock::holder(qint64* pid, QString* host) const
{
    QString application;
    return m_state->lock.getLockInfo(pid, host, &application) && *pid > 0;
}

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

Reach bringToFront(qint64 pid, const QString& host)
{
    // The running copy shows its window as soon as it has one.
    return pid > 0 && host == QSysInfo::machineHostName() && ::kill(pid_t(pid), SIGUSR1) == 0 ? Reach::Shown
                                                                                              : Reach::Unreachable;
}

} // namespace RunningCopy
