#include "LinkMonitor.h"

#include "ComBascula.h"
#include "EventWait.h"
#include "PortText.h"
#include "ReceiveAccumulator.h"

LinkMonitor::Verdict LinkMonitor::probe(ComBascula& com, ReceiveAccumulator& rx, const QString& portText,
                                        const QString& baudText)
{
    Verdict verdict;
    // Each step is tried even when an earlier one failed; the first failure is kept.
    const auto attempt = [&](auto&& step) {
        try {
            step();
        } catch (const CommError& e) {
            if (verdict.failure.isEmpty())
                verdict.failure = e.message();
        }
    };

    attempt([&] {
        if (com.PortOpen())
            com.setPortOpen(false);
    });
    // Only the port the list names may answer: a text that names none must
    // not probe whatever port was selected before.
    bool portSelected = false;
    attempt([&] {
        com.setCommPort(requirePortNumber(portText));
        portSelected = true;
    });
    if (!portSelected)
        return verdict;
    attempt([&] { com.setInBufferSize(1024); });
    attempt([&] { com.setRThreshold(1); });
    attempt([&] { com.setSettings(lineSettingsFor(baudText)); });
    attempt([&] { com.setPortOpen(true); });
    if (!com.PortOpen())
        return verdict; // nothing can answer a probe that was never sent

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
    verdict.answered = !reply.isEmpty() && com.state() != ComBascula::LinkState::Lost;
    return verdict;
}
