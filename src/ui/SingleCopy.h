#pragma once

#include "platform/RunningCopy.h"

#include <QString>

#include <functional>

class QObject;
class QWidget;

// One window per program folder: the settings file and the ports beside the
// executable belong to one copy at a time. A lock file there says which copy
// holds them; the system lets it go when that copy ends, however it ends.
class SingleCopy {
public:
    explicit SingleCopy(const QString& lockPath);

    enum class Start {
        Run,        // this copy holds the folder (or the folder takes no lock file)
        HandedOver, // the running copy's window is in front now
        Refused,    // another copy holds the folder and cannot be reached
    };
    // Decides whether this start runs. When it does, from now on `wake` runs
    // whenever a later start asks for the window. When another copy holds
    // the folder, waits a moment for that copy's window (it may be starting
    // still) and brings it forward, or takes the folder if that copy ends.
    Start start(QObject* context, std::function<void()> wake);

    // The lock file, as the user reads it.
    QString lockFile() const;

    // Frees the folder for the next start, ahead of an abrupt end.
    void release() { m_lock.release(); }

    // After a refused start: says why no window opens, and what to do, in
    // the saved language, in front of the other windows.
    static void tellAlreadyRunning(const QString& lockFile);

    // Shows `window`, or the dialog it waits for, in front of the others.
    static void showInFront(QWidget& window);

private:
    RunningCopy::FolderLock m_lock;
};
