/*
 * Maps COM numbers to network addresses through the [PORTS] section of the settings file beside
 * the executable. settingsFile() reads the file anew each time, and entryIn() turns a COMn value
 * into an Entry. lookup(), all() and save() build on those two. save() searches for the address
 * among the existing entries and also picks the lowest free number from FirstOwnNumber, then
 * writes the new entry.
 */
#include "link/NetworkPorts.h"

#include "link/PortMap.h"
#include "settings/AppPaths.h"
#include "settings/Cp1252.h"
#include "settings/Declarationes.h"
#include "settings/IniFile.h"
#include "settings/IniValues.h"
#include "settings/Messages.h"

#include <QDir>

namespace NetworkPorts {

namespace {

std::optional<Entry> entryIn(const QByteArray& file, int portNumber, const Messages& texts)
{
    const auto value = Ini::lookup(file, Section, QByteArrayLiteral("COM") + QByteArray::number(portNumber));
    // The value is decoded as CP-1252, cleaned and trimmed before use, so a value of only spaces
    // counts as empty.
    const QString text = value ? CleanIniText(fromCp1252(*value)).trimmed() : QString();
    // An empty value claims nothing, as a missing one.
    if (text.isEmpty())
        return std::nullopt;
    Entry entry;
    entry.port = portNumber;
    entry.text = text;
    // An entry that does not parse is still returned, with its address empty and its problem set.
    entry.address = NetworkAddress::parse(text, texts, &entry.problem);
    return entry;
}

// Host names are not case-sensitive; the kind and the port must match.
bool sameAddress(const NetworkAddress& a, const NetworkAddress& b)
{
    return a.kind == b.kind && a.port == b.port && a.host.compare(b.host, Qt::CaseInsensitive) == 0;
}

QByteArray settingsFile()
{
    // A missing or unreadable file reads as empty.
    return Ini::readFile(AppPaths::besideExecutable(QString::fromLatin1(SettingsFileName))).value_or(QByteArray());
}

} // namespace

std::optional<Entry> lookup(int portNumber, const Messages& texts)
{
    const QByteArray file = settingsFile();
    // With no file there is no entry for any number.
    return file.isEmpty() ? std::nullopt : entryIn(file, portNumber, texts);
}

QList<Entry> all(const Messages& texts)
{
    QList<Entry> entries;
    const QByteArray file = settingsFile();
    if (file.isEmpty())
        return entries;
    // The scan runs upward from PortMap::FirstPort, so the list comes out in ascending port order.
    for (int n = PortMap::FirstPort; n <= PortMap::LastPort; ++n)
        if (auto entry = entryIn(file, n, texts))
            entries.append(*entry);
    return entries;
}

int save(const NetworkAddress& address, const std::function<bool(int)>& isLocalPort, const Messages& texts,
         QString* why)
{
    const QByteArray file = settingsFile();
    int freeNumber = 0;
    // The scan keeps only the first free number. With COM17 an entry and COM18 a local port, COM19
    // is chosen.
    for (int n = PortMap::FirstPort; n <= PortMap::LastPort; ++n) {
        const std::optional<Entry> entry = entryIn(file, n, texts);
        // The scan goes on past a free number, so an address already kept at a higher number
        // reuses that number rather than being written twice.
        if (entry && entry->address && sameAddress(*entry->address, address))
            return n;
        // An ill-formed entry still claims its number: the user means to mend it.
        if (!freeNumber && n >= FirstOwnNumber && !entry && !isLocalPort(n))
            freeNumber = n;
    }
    const QString settingsName = QString::fromLatin1(SettingsFileName);
    // `why` must be valid here, since it is written without a check.
    if (!freeNumber) {
        *why = texts
                   .text("NetPortsFull",
                         QStringLiteral("Every number from COM%1 to COM%2 is taken by a port or by an entry of the "
                                        "[PORTS] section of %3: remove an entry you no longer use."))
                   .arg(QString::number(FirstOwnNumber), QString::number(PortMap::LastPort),
                        QDir::toNativeSeparators(AppPaths::besideExecutable(settingsName)));
        return 0;
    }
    QString value = address.text();
    // A failed write also gives 0; `why` is handed to the write for its reason.
    if (!WriteIniValue(settingsName, QString::fromLatin1(Section), QStringLiteral("COM%1").arg(freeNumber), value,
                       texts, why))
        return 0;
    return freeNumber;
}

} // namespace NetworkPorts
