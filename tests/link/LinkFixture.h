#pragma once

#include "Dumps.h"
#include "link/ComBascula.h"
#include "link/ReceiveAccumulator.h"
#include "SimIndicator.h"
#include "SimRecords.h"
#include "TestPorts.h"

#include <QtTest>

// A component, the receive accumulator an exchange fills, and a simulated
// indicator mapped as one of the test's ports.
struct LinkFixture {
    TestFolder folder;
    sim::Indicator indicator;
    ComBascula com;
    ReceiveAccumulator rx;

    explicit LinkFixture(const sim::Config& config = {}, int port = 1) : indicator(config)
    {
        useTestPorts(com.portMap(), folder);
        QVERIFY2(indicator.open(folder.portLink(port)), qPrintable(indicator.errorString()));
    }
};
