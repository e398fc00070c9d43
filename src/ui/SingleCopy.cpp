#include "ui/SingleCopy.h"

#include "settings/Declarationes.h"
#include "settings/Messages.h"
#include "settings/QtTexts.h"
#include "settings/SavedChoices.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QMessageBox>
#include <QThread>
#include <QWidget>

namespace {

// How long a later start waits for the running copy's first window: its
// start-up (the port discovery) takes a few seconds on a slow computer.
constexpr int WindowWaitMs = 15000;
constexpr int RetryMs = 100;

} // namespace

SingleCopy::SingleCopy(const QString& lockPath) : m_lock(lockPath) {}

SingleCopy::Start SingleCopy::start(QObject* context, std::function<void()> wake)
{
    RunningCopy::listen(context, std::move(wake));
    const QDeadlineTimer deadline(WindowWaitMs);
    for (;;) {
        if (m_lock.claim() != RunningCopy::FolderLock::Claim::HeldByOther)
            return Start::Run;
        qint64 pid = 0;
        QString host;
        // A holder that has not written its name yet is still starting.
        const RunningCopy::Reach reach =
            m_lock.holder(&pid, &host) ? RunningCopy::bringToFront(pid, host) : RunningCopy::Reach::NotYet;
        if (reach == RunningCopy::Reach::Shown)
            return Start::HandedOver;
        if (reach == RunningCopy::Reach::Unreachable || deadline.hasExpired())
            return Start::Refused;
        QThread::msleep(RetryMs);
    }
}

QString SingleCopy::lockFile() const { return QDir::toNativeSeparators(m_lock.path()); }

void SingleCopy::showInFront(QWidget& window)
{
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    QWidget* front = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : &window;
    front->raise();
    front->activateWindow();
}

// The running copy could not be brought forward (another user's, another
// computer's): at least say why no window opens, in front, since this
// process has no other window to be seen by.
void SingleCopy::tellAlreadyRunning(const QString& lockFile)
{
    const bool english = SavedChoices::language() == SavedChoices::Language::English;
    const Messages texts =
        Messages::ofLanguageFile(QString::fromLatin1(english ? EnglishLanguageFile : SpanishLanguageFile));
    QtTexts::use(english, texts);
    QMessageBox box(QMessageBox::Information, QStringLiteral("Pesades"),
                    texts
                        .text("AlreadyRunning",
                              QStringLiteral("The program is already running from this folder: another copy "
                                             "holds %1. Use its window (it may be in another session, or on a "
                                             "computer sharing the folder). If none runs, end pesades in the "
                                             "task manager or delete %1, and start again."))
                        .arg(lockFile),
                    QMessageBox::Ok);
    box.setObjectName(QStringLiteral("AlreadyRunning"));
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.show();
    showInFront(box);
    box.exec();
}
