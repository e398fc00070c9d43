#pragma once

#include <QList>
#include <QObject>

class QSocketNotifier;

namespace sim {

// Turns termination signals into a Qt signal on the event loop, so shutdown
// runs ordinary destructors (which remove the device link) instead of work
// inside a signal handler. blockInEveryThread() must run before any thread
// starts, so that every thread inherits the mask and only the signalfd sees
// the signals.
class SignalWatch : public QObject {
    Q_OBJECT
public:
    static void blockInEveryThread(const QList<int>& signalNumbers);

    explicit SignalWatch(const QList<int>& signalNumbers, QObject* parent = nullptr);
    ~SignalWatch() override;
    bool isValid() const { return m_fd >= 0; }

signals:
    void caught(int signal);

private:
    void onReadable();

    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace sim
