#include "link/PortMap.h"

#include <QRegularExpression>
#include <QSerialPortInfo>

// COMn is the system's COMn: no folder of our own, no renumbering. Whether
// the port exists is found out by opening it, so that a port the system does
// not list (a virtual one, a driver that registers late) still works.

PortMap::PortMap(QString portsFolder) : m_folder(std::move(portsFolder)) {}

bool PortMap::systemNameLess(const QString& a, const QString& b) { return a < b; }

QList<SystemPort> PortMap::systemPorts() const
{
    return m_givenSystemPorts ? *m_givenSystemPorts : PortAdapters::fromSystem();
}

QStringList PortMap::systemDevices() const
{
    QStringList names;
    for (const SystemPort& port : systemPorts())
        names << port.name;
    return names;
}

QString PortMap::systemLocation(const QString& name) { return QStringLiteral("\\\\.\\") + name.toUpper(); }

QString PortMap::deviceKey(const QString& mappedPath) { return mappedPath.toUpper(); }

QMap<int, QString> PortMap::mapping() const
{
    static const QRegularExpression pattern(QStringLiteral("^COM([1-9][0-9]{0,2})$"),
                                            QRegularExpression::CaseInsensitiveOption);
    QMap<int, QString> map;
    for (const QString& name : systemDevices()) {
        const auto match = pattern.match(name);
        const int n = match.hasMatch() ? match.captured(1).toInt() : 0;
        if (n >= FirstPort && n <= LastPort)
            map.insert(n, devicePath(n));
    }
    return map;
}

QString PortMap::devicePath(int portNumber) const
{
    if (portNumber < FirstPort || portNumber > LastPort)
        return {};
    // The device namespace reaches COM10 and above too.
    return QStringLiteral("\\\\.\\COM%1").arg(portNumber);
}

QString PortMap::deviceToOpen(int portNumber, QString*) const { return devicePath(portNumber); }

// Windows keeps its own numbers: no entry of ours ever claims one.
QString PortMap::goneEntry(int) const { return {}; }
