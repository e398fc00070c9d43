#pragma once

#include <QElapsedTimer>
#include <QMap>
#include <QString>
#include <QStringList>

// Which device stands behind port number n ("COMn").
//
// On Windows COMn is the system's own COMn (PortMapWindows.cpp).
// Elsewhere (PortMapUnix.cpp) an entry named "COMn" in the ports folder
// (normally a symbolic link to a device such as /dev/serial/by-id/..., or to
// a pseudo-terminal) claims COMn. The serial devices the system reports fill
// the numbers left free from COM1 upward, in a stable order: ttyS*, ttyUSB*,
// ttyACM*, then the rest, each by name with numbers compared as numbers.
class PortMap {
public:
    static constexpr int FirstPort = 1;
    static constexpr int LastPort = 255;

    explicit PortMap(QString portsFolder = {});

    void setPortsFolder(const QString& folder) { m_folder = folder; }
    QString portsFolder() const { return m_folder; }
    void setIncludeSystemPorts(bool include) { m_includeSystem = include; }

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

    // Orders system device names: ttyS*, ttyUSB*, ttyACM*, the rest; numerically within each.
    static bool systemNameLess(const QString& a, const QString& b);

private:
    QStringList systemDevices() const;

    QString m_folder;
    bool m_includeSystem = true;
    // Asking the system for its serial devices takes milliseconds; a port
    // search asks sixteen times in a row, so an answer is kept briefly.
    mutable QStringList m_systemDevices;
    mutable QElapsedTimer m_systemAge;
};
