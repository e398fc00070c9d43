#pragma once

#include "link/ComBascula.h"
#include "link/DatabaseImport.h"
#include "link/LinkMonitor.h"
#include "link/ReceiveAccumulator.h"

#include <QtTest>

#include <optional>

// One exchange started and served by an event loop until it reports its
// end, for tests that look at what it found. A loop that never sleeps, as
// the program's own: a simulated indicator in this process that writes and
// vanishes in one turn would otherwise take its last bytes with it. An
// exchange that never ends stops the test.
template<typename Exchange, typename Result>
Result runToEnd(ComBascula& com, ReceiveAccumulator& rx, const QString& portText, const QString& baudText)
{
    Exchange exchange(com, rx);
    std::optional<Result> result;
    QTestEventLoop loop;
    QObject::connect(&exchange, &Exchange::finished, &loop, [&](const Result& r) {
        result = r;
        loop.exitLoop();
    });
    exchange.start(portText, baudText);
    loop.enterLoopMSecs(60000);
    if (!result)
        qFatal("The exchange on %s never ended", qPrintable(portText));
    return *result;
}

inline DatabaseImport::Outcome runImport(ComBascula& com, ReceiveAccumulator& rx, const QString& portText,
                                         const QString& baudText)
{
    return runToEnd<DatabaseImport, DatabaseImport::Outcome>(com, rx, portText, baudText);
}

inline LinkMonitor::Verdict runProbe(ComBascula& com, ReceiveAccumulator& rx, const QString& portText,
                                     const QString& baudText)
{
    return runToEnd<LinkMonitor, LinkMonitor::Verdict>(com, rx, portText, baudText);
}
