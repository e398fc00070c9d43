#include "ui/SingleCopy.h"

#include "platform/RunningCopy.h"

#include <QApplication>
#include <QWidget>

SingleCopy::SingleCopy(const QString& lockPath) : m_lock(lockPath)
{
    // Only a lock whose process is gone is stale, however old it is: a
    // window may stay open for weeks.
    m_lock.setStaleLockTime(0);
}

bool SingleCopy::claim(QObject* context, std::function<void()> wake)
{
    RunningCopy::listen(context, std::move(wake));
    return m_lock.tryLock(0) || m_lock.error() != QLockFile::LockFailedError;
}

bool SingleCopy::bringRunningToFront()
{
    qint64 pid = 0;
    QString host;
    QString application;
    return m_lock.getLockInfo(&pid, &host, &application) && RunningCopy::bringToFront(pid, host);
}

void SingleCopy::showInFront(QWidget& window)
{
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    QWidget* front = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : &window;
    front->raise();
    front->activateWindow();
}
