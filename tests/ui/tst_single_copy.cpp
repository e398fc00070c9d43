// Which copy holds the program's folder, and what a refused start says. The
// real executables meet each other in tests/cli/tst_second_start.cpp and,
// killed and started twice at once under Wine, in tests/wine/e2e_wine.py.
#include "TestFolder.h"
#include "WindowFixture.h"
#include "platform/RunningCopy.h"
#include "ui/SingleCopy.h"

#include <QCoreApplication>
#include <QScopeGuard>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

using RunningCopy::FolderLock;

class SingleCopyTest : public QObject {
    Q_OBJECT

    static QByteArray lockLines(qint64 pid, const QString& host)
    {
        return QByteArray::number(pid) + "\npesades\n" + host.toUtf8() + '\n';
    }

private slots:
    // Held while claimed, free for the next claim once released.
    void claimAndRelease()
    {
        TestFolder folder;
        const QString path = folder.file(QStringLiteral("pesades.lock"));
        FolderLock first(path);
        FolderLock second(path);
        QCOMPARE(first.claim(), FolderLock::Claim::Held);
        QCOMPARE(second.claim(), FolderLock::Claim::HeldByOther);
        qint64 pid = 0;
        QString host;
        QVERIFY(second.holder(&pid, &host));
        QCOMPARE(pid, QCoreApplication::applicationPid());
        first.release();
        QCOMPARE(second.claim(), FolderLock::Claim::Held);
    }

#ifdef Q_OS_WIN
    // A file left by a copy that was killed names a process id that Windows
    // may have handed to another program called pesades, even to this very
    // start: only a lock the system still holds keeps the folder.
    void leftFileNamingLiveProcessHoldsNothing()
    {
        TestFolder folder;
        folder.write(QStringLiteral("pesades.lock"),
                     lockLines(QCoreApplication::applicationPid(), QSysInfo::machineHostName()));
        FolderLock lock(folder.file(QStringLiteral("pesades.lock")));
        QCOMPARE(lock.claim(), FolderLock::Claim::Held);
    }
#endif

    // A copy on another computer sharing the folder cannot be brought
    // forward: the start is refused at once, and the box says which file
    // holds the folder, as the system writes paths.
    void otherComputersCopyIsNamed()
    {
        WindowFixture f;
        const QString path = f.folder.file(QStringLiteral("pesades.lock"));
        const QByteArray lines = lockLines(4242, QStringLiteral("WEIGHING-PC-2"));
#ifdef Q_OS_WIN
        // Held open as the other computer's copy holds it, through the share.
        HANDLE held = ::CreateFileW(path.toStdWString().c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        QVERIFY(held != INVALID_HANDLE_VALUE);
        DWORD written = 0;
        ::WriteFile(held, lines.constData(), DWORD(lines.size()), &written, nullptr);
        const auto closeHeld = qScopeGuard([held] { ::CloseHandle(held); });
#else
        // Here the lock file of another computer is never judged stale.
        f.folder.write(QStringLiteral("pesades.lock"), lines);
#endif
        SingleCopy single(path);
        QCOMPARE(single.start(this, [] {}), SingleCopy::Start::Refused);

        MessageBoxAnswer answer;
        SingleCopy::tellAlreadyRunning(single.lockFile());
        QVERIFY(answer.answered());
        QVERIFY2(answer.text.contains(QDir::toNativeSeparators(path)), qPrintable(answer.text));
        QVERIFY2(!answer.text.contains(QStringLiteral("%1")), qPrintable(answer.text));
    }
};

QTEST_MAIN(SingleCopyTest)
#include "tst_single_copy.moc"
