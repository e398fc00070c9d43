#pragma once

#include <QLockFile>
#include <QString>

#include <functional>

class QWidget;

// One window per program folder: the settings file and the ports beside the
// executable belong to one copy at a time. A lock file there says which copy
// holds them; one left by a copy that crashed names a process that is gone,
// and the next start takes it over.
class SingleCopy {
public:
    explicit SingleCopy(const QString& lockPath);

    // True when this copy may run: it holds the folder (or the folder takes
    // no lock file, as a read-only install), and from now on `wake` runs
    // whenever a later start asks for the window. False when another copy
    // holds it.
    bool claim(QObject* context, std::function<void()> wake);

    // After claim() said no: asks the running copy to show its window in
    // front. False when it cannot be reached.
    bool bringRunningToFront();

    // Frees the folder for the next start, ahead of an abrupt end.
    void release() { m_lock.unlock(); }

    // Shows `window`, or the dialog it waits for, in front of the others.
    static void showInFront(QWidget& window);

private:
    QLockFile m_lock;
};
