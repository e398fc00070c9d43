#include "link/DatabaseImport.h"

#include "link/ComBascula.h"
#include "link/EventWait.h"
#include "link/PortSetup.h"
#include "link/ReceiveAccumulator.h"

#include <QObject>

DatabaseImport::Outcome DatabaseImport::run(ComBascula& com, ReceiveAccumulator& rx, const QString& portText,
                                            const QString& baudText)
{
    Outcome outcome;
    QString lostReason;
    const auto lost = QObject::connect(&com, &ComBascula::linkLost, [&](const QString& why) { lostReason = why; });

    std::optional<CommError> failure = PortSetup::openForExchange(com, portText, baudText, PortSetup::OnFailure::Stop);
    if (!failure) {
        try {
            com.setOutput(Request);
        } catch (const CommError& e) {
            failure = e;
        }
    }
    if (failure) {
        QObject::disconnect(lost);
        if (com.PortOpen())
            com.setPortOpen(false);
        outcome.error = failure;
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
