#include "link/LinkMonitor.h"

#include "link/ComBascula.h"
#include "link/EventWait.h"
#include "link/PortSetup.h"
#include "link/ReceiveAccumulator.h"

namespace {

LinkMonitor::Answer unopenedAnswer(const std::optional<CommError>& failure)
{
    return failure && failure->number() == CommError::PortAlreadyOpen ? LinkMonitor::Answer::InUse
                                                                      : LinkMonitor::Answer::NoPort;
}

} // namespace

LinkMonitor::Verdict LinkMonitor::probe(ComBascula& com, ReceiveAccumulator& rx, const QString& portText,
                                        const QString& baudText)
{
    Verdict verdict;
    // Each step is tried even when an earlier one failed; the first failure is kept.
    std::optional<CommError> failure =
        PortSetup::openForExchange(com, portText, baudText, PortSetup::OnFailure::TryTheRest);
    const auto attempt = [&](auto&& step) {
        try {
            step();
        } catch (const CommError& e) {
            if (!failure)
                failure = e;
        }
    };
    if (!com.PortOpen()) {
        verdict.answer = unopenedAnswer(failure);
        verdict.failure = failure ? failure->message() : QString();
        return verdict; // nothing can answer a probe that was never sent
    }

    const qint64 before = rx.totalReceived();
    attempt([&] { com.setOutput(Probe); });
    const qint64 mark = rx.buffer.size();
    waitForLink(com, ReplyWaitMs, [&] { return rx.totalReceived() > before; });

    // What the receive handler took during the wait, then whatever waits still.
    QByteArray reply = rx.buffer.mid(mark);
    attempt([&] {
        if (com.PortOpen())
            reply += com.Input();
    });
    attempt([&] { com.setPortOpen(false); });

    rx.buffer = reply;
    verdict.failure = failure ? failure->message() : QString();
    const bool lost = com.state() == ComBascula::LinkState::Lost;
    verdict.answer = lost ? Answer::NoPort : reply.isEmpty() ? Answer::Silent : Answer::Answering;
    return verdict;
}
