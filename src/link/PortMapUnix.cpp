/*
 * Implements the port map outside Windows. Folder entries named COMn are read on every call
 * through ownEntries, which also records each number in m_claimed, so a number the folder once
 * held is never handed to a system device later. System devices come from systemPorts, which
 * caches the system's answer for five seconds unless ports were given; they are sorted by
 * systemNameLess and fill the remaining numbers. deviceToOpen follows the chosen path through its
 * links to the device itself.
 */
#include "link/PortMap.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPortInfo>

#include <algorithm>

namespace {

// Longer than the probe interval, so idle probing asks the system only now and then.
constexpr qint64 SystemDevicesFreshMs = 5000;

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
    static const QRegularExpression pattern(QStringLiteral("^COM([1-9][0-9]{0,2})$"));
    const QDir dir(folder);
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

PortMap::PortMap(QString portsFolder) : m_folder(std::move(portsFolder)) {}

bool PortMap::systemNameLess(const QString& a, const QString& b)
{
    const int ra = familyRank(a), rb = familyRank(b);
    if (ra != rb)
        return ra < rb;
    // By name, runs of digits compared as numbers: ttyS2 before ttyS10.
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            const qsizetype si = i, sj = j;
            while (i < a.size() && a[i].isDigit())
                ++i;
            while (j < b.size() && b[j].isDigit())
                ++j;
            // Each run of digits is read whole, so ttyS2 against ttyS10 compares 2 with 10. Equal
            // values such as "02" and "2" go on past the run.
            const qulonglong na = a.mid(si, i - si).toULongLong(), nb = b.mid(sj, j - sj).toULongLong();
            if (na != nb)
                return na < nb;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j];
        ++i;
        ++j;
    }
    // Here one name has run out: the one with fewer characters left sorts first, so ttyS comes
    // before ttyS0. Equal names give false, as a strict order needs.
    return a.size() - i < b.size() - j;
}

QMap<int, QString> PortMap::ownEntries() const
{
    const QMap<int, QString> entries = folderEntries(m_folder);
    for (auto it = entries.keyBegin(); it != entries.keyEnd(); ++it)
        m_claimed.insert(*it);
    return entries;
}

QString PortMap::goneEntry(int portNumber) const
{
    // Empty unless the number was claimed once and the folder lacks its entry now. Reading the
    // folder here also refreshes the claims.
    if (!m_claimed.contains(portNumber) || ownEntries().contains(portNumber))
        return {};
    return QDir(m_folder).filePath(QStringLiteral("COM%1").arg(portNumber));
}

QMap<int, QString> PortMap::mapping() const
{
    QMap<int, QString> map = ownEntries();
    if (!m_includeSystem)
        return map;

    int next = FirstPort;
    for (const QString& name : systemDevices()) {
        // Claimed numbers are skipped even when their entry is gone, so no device moves into a
        // number the user's link held.
        while (map.contains(next) || m_claimed.contains(next))
            ++next;
        if (next > LastPort)
            break;
        map.insert(next, QStringLiteral("/dev/") + name);
    }
    return map;
}

QList<SystemPort> PortMap::systemPorts() const
{
    if (m_givenSystemPorts)
        return *m_givenSystemPorts;
    // An invalid timer means the system was never asked. After SystemDevicesFreshMs the answer is
    // refreshed, so a newly plugged adapter appears within about five seconds.
    if (!m_systemAge.isValid() || m_systemAge.hasExpired(SystemDevicesFreshMs)) {
        m_systemPorts = PortAdapters::fromSystem();
        m_systemAge.start();
    }
    return m_systemPorts;
}

QStringList PortMap::systemDevices() const
{
    QStringList names;
    for (const SystemPort& port : systemPorts())
        names << port.name;
    std::sort(names.begin(), names.end(), systemNameLess);
    return names;
}

QString PortMap::systemLocation(const QString& name) { return QStringLiteral("/dev/") + name; }

QString PortMap::deviceKey(const QString& mappedPath)
{
    // canonicalFilePath follows every link and is empty when the path does not exist; then the
    // path itself serves as the key.
    const QString device = QFileInfo(mappedPath).canonicalFilePath();
    return device.isEmpty() ? mappedPath : device;
}

QString PortMap::devicePath(int portNumber) const
{
    // A folder entry needs no look at the system at all: it is cheap and it wins.
    const QMap<int, QString> own = ownEntries();
    if (own.contains(portNumber))
        return own.value(portNumber);
    // A claimed number whose entry is gone maps to nothing, without asking the system.
    if (!m_includeSystem || m_claimed.contains(portNumber))
        return {};
    return mapping().value(portNumber);
}

QString PortMap::deviceToOpen(int portNumber, QString* dangling) const
{
    const QString mapped = devicePath(portNumber);
    if (mapped.isEmpty())
        return {};
    // The device itself, not a link to it, so that its lock is the one every
    // other program checks.
    const QString device = QFileInfo(mapped).canonicalFilePath();
    // A dangling link gives an empty device; `dangling` then receives the link's own target.
    if (device.isEmpty() && dangling)
        *dangling = QFileInfo(mapped).symLinkTarget();
    return device;
}
