#include "platform/RunningCopy.h"

#include <QFile>

#include <windows.h>

namespace RunningCopy {

namespace {

QString computerName()
{
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD length = MAX_COMPUTERNAME_LENGTH + 1;
    return ::GetComputerNameW(name, &length) ? QString::fromWCharArray(name, int(length)) : QString();
}

struct Search {
    DWORD pid;
    HWND found = nullptr;
};

// Windows come top first: the first visible one of the copy that takes
// input is its main window, or the dialog in front of it.
BOOL CALLBACK takeFrontWindow(HWND window, LPARAM searchAddress)
{
    auto* search = reinterpret_cast<Search*>(searchAddress);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(window, &pid);
    if (pid != search->pid || !::IsWindowVisible(window) || !::IsWindowEnabled(window))
        return TRUE;
    search->found = window;
    return FALSE;
}

} // namespace

// The file stays open, shared for reading only, as long as the copy runs:
// Windows closes it when the process ends, however it ends (the task
// manager, a crash), and a later start that finds it open elsewhere knows
// that a copy runs. A file left by a power cut is open nowhere.
struct FolderLock::State {
    HANDLE file = INVALID_HANDLE_VALUE;
};

FolderLock::FolderLock(QString path) : m_path(std::move(path)), m_state(std::make_unique<State>()) {}

FolderLock::~FolderLock() { release(); }

FolderLock::Claim FolderLock::claim()
{
    if (m_state->file != INVALID_HANDLE_VALUE)
        return Claim::Held;
    const std::wstring name = m_path.toStdWString();
    HANDLE file = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ? Claim::HeldByOther
                                                                                 : Claim::NotLockable;
    }
    m_state->file = file;
    // Who holds it, for the next start to find the window; the same lines
    // as the lock files of other systems.
    const QByteArray info =
        QByteArray::number(qint64(::GetCurrentProcessId())) + "\npesades\n" + computerName().toUtf8() + '\n';
    DWORD written = 0;
    ::WriteFile(file, info.constData(), DWORD(info.size()), &written, nullptr);
    ::SetEndOfFile(file);
    return Claim::Held;
}

void FolderLock::release()
{
    if (m_state->file == INVALID_HANDLE_VALUE)
        return;
    ::CloseHandle(m_state->file);
    m_state->file = INVALID_HANDLE_VALUE;
    // Fails harmlessly when the next copy holds it already.
    ::DeleteFileW(m_path.toStdWString().c_str());
}

bool FolderLock::holder(qint64* pid, QString* host) const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = file.read(1024).split('\n');
    if (lines.size() < 3)
        return false;
    bool ok = false;
    *pid = lines.at(0).toLongLong(&ok);
    *host = QString::fromUtf8(lines.at(2)).trimmed();
    return ok && *pid > 0;
}

// The later start brings the window forward itself: Windows lets the
// program the user just started hand the foreground on, and the running
// copy needs to hear nothing.
void listen(QObject*, std::function<void()>) {}

Reach bringToFront(qint64 pid, const QString& host)
{
    if (host.compare(computerName(), Qt::CaseInsensitive) != 0)
        return Reach::Unreachable;
    // Another user's session has windows of its own, out of reach.
    DWORD ownSession = 0;
    DWORD itsSession = 0;
    if (!::ProcessIdToSessionId(::GetCurrentProcessId(), &ownSession)
        || !::ProcessIdToSessionId(DWORD(pid), &itsSession) || ownSession != itsSession)
        return Reach::Unreachable;
    // Should its window show before ours finds it, it may take the front.
    ::AllowSetForegroundWindow(DWORD(pid));
    Search search{DWORD(pid)};
    ::EnumWindows(takeFrontWindow, reinterpret_cast<LPARAM>(&search));
    if (!search.found)
        return Reach::NotYet;
    HWND main = ::GetAncestor(search.found, GA_ROOTOWNER);
    if (main && ::IsIconic(main))
        ::ShowWindow(main, SW_RESTORE);
    ::SetForegroundWindow(search.found);
    return Reach::Shown;
}

} // namespace RunningCopy
