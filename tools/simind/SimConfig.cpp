#include "SimConfig.h"

#include "SimRecords.h"

namespace sim {

// A freshly made indicator holds as many tickets as the command-line tool
// offers by default, so that a dump is never empty by accident.
Config::Config()
    : records(makeRecords(200))
{
}

} // namespace sim
