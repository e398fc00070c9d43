#include "platform/RunningCopy.h"

#include <windows.h>

namespace RunningCopy {

namespace {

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

// The later start brings the window forward itself: Windows lets the
// program the user just started hand the foreground on, and the running
// copy needs to hear nothing.
void listen(QObject*, std::function<void()>) {}

bool bringToFront(qint64 pid, const QString& host)
{
    // The lock file names the computer as Windows does, in capitals.
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD length = MAX_COMPUTERNAME_LENGTH + 1;
    if (!::GetComputerNameW(name, &length)
        || host.compare(QString::fromWCharArray(name, int(length)), Qt::CaseInsensitive) != 0)
        return false;
    Search search{DWORD(pid)};
    ::EnumWindows(takeFrontWindow, reinterpret_cast<LPARAM>(&search));
    if (!search.found)
        return false;
    HWND main = ::GetAncestor(search.found, GA_ROOTOWNER);
    if (main && ::IsIconic(main))
        ::ShowWindow(main, SW_RESTORE);
    ::SetForegroundWindow(search.found);
    return true;
}

} // namespace RunningCopy
