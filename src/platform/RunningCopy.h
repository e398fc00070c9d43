#pragma once

#include <QString>

#include <functional>
#include <memory>

class QObject;

// How copies of the window program started from one folder find each other,
// written once for each system (RunningCopyUnix.cpp, RunningCopyWindows.cpp).
namespace RunningCopy {

// The lock file that says which copy holds the folder. Whether it is held
// comes from the system (a lock that goes with the process, however it
// ends), never from the process id written in it, which may be reused.
class FolderLock {
public:
    explicit FolderLock(QString path);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    enum class Claim {
        Held,        // this copy holds the folder now
        HeldByOther, // another copy holds it
        NotLockable, // the folder takes no lock file (a read-only install)
    };
    Claim claim();

    // Lets the folder go for the next start.
    void release();

    // The process id and the computer the holder wrote in the file; false
    // when the file names none (yet).
    bool holder(qint64* pid, QString* host) const;

    const QString& path() const { return m_path; }

private:
    struct State;
    QString m_path;
    std::unique_ptr<State> m_state;
};

// In the running copy: from now on `wake` runs, through the event loop of
// `context`, whenever a later start asks for the window. Called before the
// copy announces itself, so that no request arrives unheard.
void listen(QObject* context, std::function<void()> wake);

enum class Reach {
    Shown,       // the copy's window (or the box it waits on) is in front now
    NotYet,      // the copy has no window yet: it is still starting
    Unreachable, // another computer's or another session's copy
};

// In a later start: asks the copy with the process id `pid` on the computer
// `host` (both as the lock file names them) to show its window in front.
Reach bringToFront(qint64 pid, const QString& host);

} // namespace RunningCopy
