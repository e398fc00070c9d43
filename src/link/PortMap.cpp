/*
 * Maps COM numbers to devices. Folder entries named COMn claim their number. When system ports are
 * included, the serial devices from QSerialPortInfo fill the free numbers from FirstPort upward,
 * in the order systemNameLess gives. devicePath looks at the folder first and asks the system only
 * when the folder has no entry for the number.
 */
#include "PortMap.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPortInfo>

#include <algorithm>

namespace {

int familyRank(const QString& name)
{
    if (name.startsWith(QLatin1String("ttyS")))
        return 0;
    if (name.startsWith(QLatin1String("ttyUSB")))
        return 1;
    if (name.startsWith(QLatin1String("ttyACM")))
        return 2;
    return 3;
}

// Port entries of the folder: "COMn" with n in range, case as written.
QMap<int, QString> folderEntries(const QString& folder)
{
    QMap<int, QString> entries;
    if (folder.isEmpty())
        return entries;
    // Accepts COM1 to COM999 without leading zeros and with case as written, so "com3" and "COM03"
    // are ignored. Numbers above LastPort are dropped below.
    static const QRegularExpression pattern(QStringLiteral("^COM([1-9][0-9]{0,2})$"));
    const QDir dir(folder);
    // QDir::System makes device files and dangling symbolic links count as entries too.
    const QStringList names = dir.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const auto match = pattern.match(name);
        if (!match.hasMatch())
            continue;
        const int n = match.captured(1).toInt();
        if (n >= PortMap::FirstPort && n <= PortMap::LastPort)
            entries.insert(n, dir.filePath(name));
    }
    return entries;
}

} // namespace

PortMap::PortMap(QString portsFolder, bool includeSystemPorts)
    : m_folder(std::move(portsFolder)), m_includeSystem(includeSystemPorts)
{
}

bool PortMap::systemNameLess(const QString& a, const QString& b)
{
    const int ra = familyRank(a), rb = familyRank(b);
    if (ra != rb)
        return ra < rb;
    // Within one family, the C collator in numeric mode puts ttyUSB2 before ttyUSB10.
    QCollator collator(QLocale::c());
    collator.setNumericMode(true);
    return collator.compare(a, b) < 0;
}

QMap<int, QString> PortMap::mapping() const
{
    QMap<int, QString> map = folderEntries(m_folder);
    if (!m_includeSystem)
        return map;

    QStringList names;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        names << info.portName();
    std::sort(names.begin(), names.end(), systemNameLess);

    int next = FirstPort;
    for (const QString& name : names) {
        // Skips numbers the folder took: with COM1 and COM2 in the folder, the first system device
        // becomes COM3.
        while (map.contains(next))
            ++next;
        // Devices beyond LastPort get no number.
        if (next > LastPort)
            break;
        map.insert(next, QStringLiteral("/dev/") + name);
    }
    return map;
}

QString PortMap::devicePath(int portNumber) const
{
    // A folder entry needs no look at the system at all: it is cheap and it wins.
    const QMap<int, QString> own = folderEntries(m_folder);
    if (own.contains(portNumber))
        return own.value(portNumber);
    if (!m_includeSystem)
        return {};
    return mapping().value(portNumber);
}
