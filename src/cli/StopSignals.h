#pragma once

#include <QObject>

class QSocketNotifier;

namespace Cli {

// A scheduler stops a job with SIGTERM (a person with Ctrl+C, a closed
// session with SIGHUP). While this object lives, such a signal does not end
// the process at once: it is noted, and stopRequested() comes through the
// event loop, so the import can let go of the port and leave the output file
// as it was. A signal the parent set to be ignored (nohup) stays ignored.
// SIGPIPE is ignored too, so a closed pipe on standard output is a write
// error, not the end of the process. Elsewhere than on Unix this does nothing.
class StopSignals : public QObject {
    Q_OBJECT
public:
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;

    // The first stop signal received, 0 while none came. Safe at any time,
    // also between two turns of the event loop.
    static int received();

    // Ends the process as the received signal would have ended it.
    [[noreturn]] static void endAsReceived();

signals:
    void stopRequested();

private:
    void onReadable();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace Cli
