#include "cli/PortProblems.h"

namespace Cli {

QString noUsablePort(const QString& headline, const PortSearch& search, const QString& otherwise)
{
    if (search.rejected.isEmpty())
        return headline + QLatin1Char(' ') + otherwise;
    QString text = headline;
    for (const RejectedPort& port : search.rejected)
        text += QStringLiteral("\n  ") + port.reason;
    return text;
}

} // namespace Cli
