#include "DatabaseImport.h"

#include "ComBascula.h"
#include "EventWait.h"
#include "PortText.h"
#include "ReceiveAccumulator.h"

#include <QObject>

DatabaseImport::Outcome DatabaseImport::run(ComBascula& com, ReceiveAccumulator& rx, const QString& portText,
                                            const QString& baudText)
{
    Outcome outcome;
    QString lostReason;
    const auto lost = QObject::connect(&com, &ComBascula::linkLost, [&](const QString& why) { lostReason = why; });

    try {
        const int port = requirePortNumber(portText);
        if (com.PortOpen())
            com.setPortOpen(false);
        com.setCommPort(port);
        com.setInBufferSize(1024);
        com.setRThreshold(1);
        com.setSettings(lineSettingsFor(baudText));
        com.setPortOpen(true);
        com.setOutput(Request);
    } catch (const CommError& e) {
        QObject::disconnect(lost);
        if (com.PortOpen())
            com.setPortOpen(false);
        outcome.error = e;
        return outcome;
    }
    rx.buffer.clear();

    // The reply must begin within the first wait...
    waitForLink(com, FirstWaitMs, [&] { return com.CommEvent() == ComBascula::comEvReceive; });
    // ...and it ends with the first whole window in which nothing arrived.
    for (;;) {
        const qint64 before = rx.buffer.size();
        waitForLink(com, QuietWindowMs, [] { return false; });
        if (rx.buffer.size() == before || com.state() == ComBascula::LinkState::Lost)
            break;
    }

    com.setPortOpen(false);
    QObject::disconnect(lost);
    outcome.linkLost = com.state() == ComBascula::LinkState::Lost;
    outcome.lostReason = lostReason;
    return outcome;
}
