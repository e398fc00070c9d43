#include "PortText.h"

std::optional<int> portNumberOfText(const QString& portText)
{
    bool ok = false;
    const int n = portText.mid(3).trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

QString lineSettingsFor(const QString& baudText) { return baudText + QStringLiteral(",n,8,1"); }
