#pragma once

#include "link/Discovery.h"

#include <QString>

namespace Cli {

// A "no usable port" message: `headline`, then either each port that is
// there but could not be used, one a line with its fix, or, when there is
// none, `otherwise` (where a port comes from).
QString noUsablePort(const QString& headline, const PortSearch& search, const QString& otherwise);

// Where a port comes from: the indicator plugged in, and elsewhere than on
// Windows, a device mapped in `portsFolder`.
QString whereAPortComesFrom(const QString& portsFolder);

} // namespace Cli
