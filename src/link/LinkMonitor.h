#pragma once

#include <QByteArray>
#include <QString>

class ComBascula;
class ReceiveAccumulator;

// The check whether the indicator answers on the chosen port.
class LinkMonitor {
public:
    static constexpr int ReplyWaitMs = 500;
    static inline const QByteArray Probe = QByteArrayLiteral("P\r");

    enum class Answer {
        Answering,
        Silent, // the probe went out, nothing came back
        InUse,  // another program holds the port
        NoPort, // nothing to open: no device, a refused one, or one that went away
    };

    struct Verdict {
        Answer answer = Answer::NoPort;
        // Why it did not answer, when something failed (for a tooltip or a log).
        QString failure;

        bool answered() const { return answer == Answer::Answering; }
    };

    // Opens the port, sends the probe, waits for its first byte, closes the
    // port. Never throws. The indicator answers when at least one byte arrived
    // between the probe and the end of the wait, whichever handler took it;
    // `rx.buffer` then holds exactly what the probe received.
    static Verdict probe(ComBascula& com, ReceiveAccumulator& rx, const QString& portText, const QString& baudText);
};
