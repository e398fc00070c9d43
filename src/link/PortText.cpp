#include "link/PortText.h"

#include "link/CommError.h"

#include <QObject>

QString portName(int portNumber) { return QStringLiteral("COM%1").arg(portNumber); }

QString portNumberText(const QString& portText) { return portText.mid(3); }

std::optional<int> portNumberOfText(const QString& portText)
{
    bool ok = false;
    const int n = portNumberText(portText).trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

int requirePortNumber(const QString& portText)
{
    const auto n = portNumberOfText(portText);
    if (!n)
        throw CommError(CommError::InvalidPortNumber,
                        QObject::tr("\"%1\" is not a port name: choose a port such as COM1 from the list.")
                            .arg(portText));
    return *n;
}

QString lineSettingsFor(const QString& baudText) { return baudText + QStringLiteral(",n,8,1"); }
