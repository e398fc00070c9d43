#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

namespace Cli {

// One run at a time per output file: a lock file beside it, "<file>.lock".
// QLockFile takes it over from a holder that was killed: the lock is the
// file's existence, and a file whose process is gone (same computer) is
// stale; on Linux it also carries a system lock, so that a live holder's
// file is never taken even when its process id looks reused, and on Windows
// the holder keeps it open, so it cannot be removed while the holder lives.
// A holder on another computer (a shared folder) is never second-guessed.
class OutputLock {
public:
    explicit OutputLock(const QString& output);

    enum class Try {
        Held,      // this run holds it now
        Busy,      // another run holds it
        NoLockFile // the folder takes no lock file: the run goes on without one
    };
    Try tryLock();

    QString path() const { return m_path; }
    // "process 1234 on host", for the message when the wait ends.
    QString holder() const;

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace Cli
