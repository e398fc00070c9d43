#pragma once

#include <QByteArray>
#include <QList>

namespace sim {

// A silence inside a dump reply: once `afterBytes` bytes of the reply are out,
// nothing more is sent for `ms` milliseconds.
struct Pause {
    qint64 afterBytes = 0;
    int ms = 0;
};

// How the simulated indicator behaves. Every reply is built from the
// configuration in force when its command is taken in, so a change never
// alters a reply that is already queued or on its way.
struct Config {
    QByteArray probeReply = "P\r\n";
    QList<QByteArray> records; // without line ends
    QByteArray lineEnd = "\r\n";
    int baud = 0; // 0: as fast as the pseudo-terminal takes it
    int replyDelayMs = 0;
    QList<Pause> pauses; // dump replies only
    bool silent = false;
    qint64 vanishAfterBytes = -1; // of a dump reply; -1: never

    Config();
};

} // namespace sim
