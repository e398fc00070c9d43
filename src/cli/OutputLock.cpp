#include "cli/OutputLock.h"

#include <QFileInfo>

namespace Cli {

namespace {

// Two names for one file (a link, a relative path) share one lock.
QString lockPathFor(const QString& output)
{
    const QFileInfo info(output);
    const QString file = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    return file + QStringLiteral(".lock");
}

} // namespace

OutputLock::OutputLock(const QString& output) : m_path(lockPathFor(output)), m_lock(new QLockFile(m_path))
{
    // A download may take minutes: only a holder that is gone makes the lock stale, never its age.
    m_lock->setStaleLockTime(0);
}

OutputLock::Try OutputLock::tryLock()
{
    if (m_lock->tryLock(0))
        return Try::Held;
    return m_lock->error() == QLockFile::LockFailedError ? Try::Busy : Try::NoLockFile;
}

QString OutputLock::holder() const
{
    qint64 pid = 0;
    QString host, application;
    if (!m_lock->getLockInfo(&pid, &host, &application))
        return QStringLiteral("another run");
    return host.isEmpty() ? QStringLiteral("process %1").arg(pid)
                          : QStringLiteral("process %1 on %2").arg(pid).arg(host);
}

} // namespace Cli
