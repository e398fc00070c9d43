// The adapters behind the port numbers, on every system.
#include "link/PortMap.h"

#include <QHash>

// Without names, the given list is dropped and the system is asked again. With names, each becomes
// a port with empty adapter details, so adapters() finds nothing for them.
void PortMap::setSystemDevices(const std::optional<QStringList>& names)
{
    if (!names) {
        m_givenSystemPorts.reset();
        return;
    }
    QList<SystemPort> ports;
    for (const QString& name : *names)
        ports << SystemPort{name, {}};
    m_givenSystemPorts = ports;
}

QMap<int, AdapterDetails> PortMap::adapters() const
{
    QHash<QString, AdapterDetails> byDevice;
    // Adapters with no details are left out. Each is keyed by the device its location resolves to,
    // so a folder link and the /dev path of the same device meet under one key.
    for (const SystemPort& port : systemPorts())
        if (!port.adapter.isEmpty())
            byDevice.insert(deviceKey(systemLocation(port.name)), port.adapter);
    QMap<int, AdapterDetails> found;
    // With no details to find, the mapping is not built at all.
    if (byDevice.isEmpty())
        return found;
    const QMap<int, QString> map = mapping();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const auto adapter = byDevice.constFind(deviceKey(it.value()));
        if (adapter != byDevice.cend())
            found.insert(it.key(), *adapter);
    }
    return found;
}

QString PortMap::adapterIdentity(int portNumber) const
{
    const QMap<int, AdapterDetails> all = adapters();
    if (!all.contains(portNumber))
        return {};
    // One entry per device: a device that two numbers reach is no twin of itself.
    QList<AdapterDetails> present;
    for (const SystemPort& port : systemPorts())
        if (!port.adapter.isEmpty())
            present << port.adapter;
    return PortAdapters::identity(all.value(portNumber), present);
}

QList<int> PortMap::portsOfAdapter(const QString& identity) const
{
    QList<int> ports;
    if (identity.isEmpty())
        return ports;
    const QMap<int, AdapterDetails> all = adapters();
    const QMap<int, QString> map = mapping();
    QStringList devices;
    // Walks the ports in number order, so when two numbers reach one device the lowest is kept and
    // the later ones are skipped by device key.
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        if (!PortAdapters::matches(it.value(), identity))
            continue;
        const QString device = deviceKey(map.value(it.key()));
        if (devices.contains(device))
            continue;
        devices << device;
        ports << it.key();
    }
    return ports;
}
