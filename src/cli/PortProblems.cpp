/*
 * Builds the command-line texts for when no port can be used: a headline with each rejected port's
 * reason on its own line, or a per-platform hint on where a port comes from.
 */
#include "cli/PortProblems.h"

#include <QDir>

namespace Cli {

QString noUsablePort(const QString& headline, const PortSearch& search, const QString& otherwise)
{
    // With no rejected port, the hint joins the headline on the same line.
    if (search.rejected.isEmpty())
        return headline + QLatin1Char(' ') + otherwise;
    QString text = headline;
    for (const RejectedPort& port : search.rejected)
        text += QStringLiteral("\n  ") + port.reason;
    return text;
}

QString whereAPortComesFrom(const QString& portsFolder)
{
#if defined(Q_OS_WIN)
    Q_UNUSED(portsFolder)
    return QStringLiteral("Plug the indicator in: the Device Manager shows its COM number under Ports (COM & LPT).");
#else
    return QStringLiteral("Plug the indicator in, or map its device in %1.").arg(QDir::toNativeSeparators(portsFolder));
#endif
}

} // namespace Cli
