#pragma once

#include <QString>

#include <functional>

class QObject;

// How a second start of the window program reaches the copy that runs
// already, written once for each system (RunningCopyUnix.cpp,
// RunningCopyWindows.cpp).
namespace RunningCopy {

// In the running copy: from now on `wake` runs, through the event loop of
// `context`, whenever a later start asks for the window. Called before the
// copy announces itself, so that no request arrives unheard.
void listen(QObject* context, std::function<void()> wake);

// In a later start: asks the copy with the process id `pid` on the computer
// `host` (both as the lock file names them) to show its window in front.
// False when that copy cannot be reached, as from another computer sharing
// the folder, where the process id means nothing.
bool bringToFront(qint64 pid, const QString& host);

} // namespace RunningCopy
