#pragma once

#include <QString>

namespace sim {

// A pseudo-terminal pair in raw mode. The master is what the indicator
// drives; the slave is the device a client opens as its serial port. We keep
// a handle on the slave ourselves for as long as the pair lives: without it,
// every time the client closes the port the master reports a hang-up, and a
// read notifier on it would fire without end.
class Pty {
public:
    Pty() = default;
    ~Pty();
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    bool open(QString* error);
    void close();

    bool isOpen() const { return m_master >= 0; }
    int master() const { return m_master; } // non-blocking
    int slave() const { return m_slave; }
    QString slavePath() const { return m_slavePath; }

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
};

} // namespace sim
