#pragma once

#include "link/PortMap.h"
#include "TestFolder.h"

// A port map that sees the test's own ports folder and nothing of the
// machine's: no real device may answer a test, and parallel tests never
// share a port.
inline void useTestPorts(PortMap& map, const TestFolder& folder)
{
    map.setPortsFolder(folder.portsFolder());
    map.setIncludeSystemPorts(false);
}
