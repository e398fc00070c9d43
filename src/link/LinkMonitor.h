#pragma once

#include "link/CommError.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

class ComBascula;
class ReceiveAccumulator;

// The check whether the indicator answers on the chosen port, as a sequence
// of steps driven by the line's events and a timer.
class LinkMonitor : public QObject {
    Q_OBJECT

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

    // `rx` gathers what the line brings; both must outlive the monitor.
    LinkMonitor(ComBascula& com, ReceiveAccumulator& rx, QObject* parent = nullptr);

    // Opens the port, sends the probe, waits for its first byte, closes the
    // port; finished() always comes later, through the event loop. The
    // indicator answers when at least one byte arrived between the probe and
    // the end of the wait, whoever read it; `rx.buffer` then holds exactly
    // what the probe received.
    void start(const QString& portText, const QString& baudText);
    bool running() const { return m_step != Step::Idle; }

signals:
    void finished(const LinkMonitor::Verdict& verdict);

private:
    enum class Step { Idle, Opening, Waiting, Ending, Done };

    // The port is open, or did not open: the probe goes out, or the verdict.
    void onOpen();
    void onComm();
    void endWait();
    void reportLater(const Verdict& verdict);
    // Runs `step`; a failure is kept when it is the first.
    template <typename Action> void attempt(Action&& action);

    ComBascula& m_com;
    ReceiveAccumulator& m_rx;
    QTimer m_wait;
    Step m_step = Step::Idle;
    std::optional<CommError> m_failure;
    qint64 m_totalBefore = 0;
    qint64 m_mark = 0;
    QMetaObject::Connection m_onComm;
    QMetaObject::Connection m_onOpened;
    QMetaObject::Connection m_onOpenFailed;
};
