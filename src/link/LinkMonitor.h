#pragma once

#include <QByteArray>
#include <QString>

class ComBascula;
class ReceiveAccumulator;

// The once-a-second check whether the indicator answers on the chosen port.
class LinkMonitor {
public:
    static constexpr int IntervalMs = 1000;
    static constexpr int ReplyWaitMs = 500;
    static inline const QByteArray Probe = QByteArrayLiteral("P\r");

    struct Verdict {
        bool answered = false;
        // Why it did not answer, when something failed (for a tooltip or a log).
        QString failure;
    };

    // Opens the port, sends the probe, waits for its first byte, closes the
    // port. Never throws. The indicator answers when at least one byte arrived
    // between the probe and the end of the wait, whichever handler took it;
    // `rx.buffer` then holds exactly what the probe received.
    static Verdict probe(ComBascula& com, ReceiveAccumulator& rx, const QString& portText, const QString& baudText);
};
