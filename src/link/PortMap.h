#pragma once

#include "link/PortAdapters.h"

#include <QElapsedTimer>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// Which device stands behind port number n ("COMn").
//
// On Windows COMn is the system's own COMn (PortMapWindows.cpp).
// Elsewhere (PortMapUnix.cpp) an entry named "COMn" in the ports folder
// (normally a symbolic link to a device such as /dev/serial/by-id/..., or to
// a pseudo-terminal) claims COMn. The serial devices the system reports fill
// the numbers left free from COM1 upward, in a stable order: ttyS*, ttyUSB*,
// ttyACM*, then the rest, each by name with numbers compared as numbers.
// A number the folder has claimed stays the folder's for the life of the
// map: when its entry goes (a simulator stopped, a link deleted), the number
// means no device until the entry is back. A system device moving in would
// be probed and dumped as if it were the user's indicator.
class PortMap {
public:
    static constexpr int FirstPort = 1;
    static constexpr int LastPort = 255;

    explicit PortMap(QString portsFolder = {});

    void setPortsFolder(const QString& folder)
    {
        m_folder = folder;
        m_claimed.clear();
    }
    QString portsFolder() const { return m_folder; }
    void setIncludeSystemPorts(bool include) { m_includeSystem = include; }
    // The system's serial device names (under /dev) as given, instead of
    // asking the system: lets tests see how they fill the numbers.
    void setSystemDevices(const std::optional<QStringList>& names);
    // The same with what the system knows of each adapter. Adapters are
    // looked up by device even when system devices fill no numbers, so a
    // folder entry that leads to one shows its details.
    void setSystemPorts(std::optional<QList<SystemPort>> ports) { m_givenSystemPorts = std::move(ports); }

    // The device path for COMn, or an empty text when nothing claims it.
    // The folder is looked at anew on every call and the system every few
    // seconds, so an adapter plugged in while the program runs is found.
    QString devicePath(int portNumber) const;

    // The device to open for COMn: where the claim's links end. Empty when
    // nothing claims the number, or when a link leads nowhere: `dangling`
    // then names the missing target.
    QString deviceToOpen(int portNumber, QString* dangling) const;

    // The whole mapping, port number to device path.
    QMap<int, QString> mapping() const;

    // What the system knows of the device behind each mapped port, for the
    // ports it knows anything of.
    QMap<int, AdapterDetails> adapters() const;

    // What identifies the adapter behind COMn among those present (see
    // PortAdapters::identity); empty when nothing does.
    QString adapterIdentity(int portNumber) const;

    // The ports the adapter named by `identity` is behind now: one per
    // device (its lowest number), so more than one means the identity
    // cannot tell them apart.
    QList<int> portsOfAdapter(const QString& identity) const;

    // The folder entry that claimed COMn earlier and is gone now; empty
    // when there is none.
    QString goneEntry(int portNumber) const;

    // Orders system device names: ttyS*, ttyUSB*, ttyACM*, the rest; numerically within each.
    static bool systemNameLess(const QString& a, const QString& b);

private:
    QMap<int, QString> ownEntries() const;
    QStringList systemDevices() const;
    QList<SystemPort> systemPorts() const;
    // Where the system's device `name` is, in the form the mapping gives.
    static QString systemLocation(const QString& name);
    // One text per device, whichever way the mapping reaches it.
    static QString deviceKey(const QString& mappedPath);

    QString m_folder;
    bool m_includeSystem = true;
    mutable QSet<int> m_claimed; // every number the folder has claimed
    std::optional<QList<SystemPort>> m_givenSystemPorts;
    // Asking the system for its serial devices takes milliseconds; a port
    // search asks once per port, so an answer is kept briefly.
    mutable QList<SystemPort> m_systemPorts;
    mutable QElapsedTimer m_systemAge;
};
