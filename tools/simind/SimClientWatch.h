#pragma once

#include <QObject>

class QSocketNotifier;

namespace sim {

// Knows whether a client has the slave device open, by counting the opens and
// closes the kernel reports on it. On a real line the bytes an indicator sends
// while nobody listens are lost; on a pseudo-terminal they would wait in the
// slave's queue and greet the next client as stale input. So when the last
// client goes, what it left unread is thrown away, and the indicator asks
// listening() before it sends.
class ClientWatch : public QObject {
    Q_OBJECT
public:
    // slaveFd: our own handle on the slave, used to discard unread input.
    ClientWatch(const QString& slavePath, int slaveFd, QObject* parent = nullptr);
    ~ClientWatch() override;

    // Catches up with the kernel first, so a client that opened the device
    // and at once sent a command is already counted. Without a working watch
    // we cannot tell, and assume someone listens.
    bool listening();

    // Lets go of the device for good.
    void stop();

signals:
    void lastClientGone();

private:
    void drain();

    int m_fd = -1;
    int m_slave = -1;
    int m_clients = 0;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace sim
