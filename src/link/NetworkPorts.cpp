#include "link/NetworkPorts.h"

#include "link/PortMap.h"
#include "settings/AppPaths.h"
#include "settings/Cp1252.h"
#include "settings/Declarationes.h"
#include "settings/IniFile.h"
#include "settings/IniValues.h"

namespace NetworkPorts {

namespace {

std::optional<Entry> entryIn(const QByteArray& file, int portNumber)
{
    const auto value = Ini::lookup(file, Section, QByteArrayLiteral("COM") + QByteArray::number(portNumber));
    const QString text = value ? CleanIniText(fromCp1252(*value)).trimmed() : QString();
    // An empty value claims nothing, as a missing one.
    if (text.isEmpty())
        return std::nullopt;
    Entry entry;
    entry.port = portNumber;
    entry.text = text;
    entry.address = NetworkAddress::parse(text, &entry.problem);
    return entry;
}

QByteArray settingsFile()
{
    return Ini::readFile(AppPaths::besideExecutable(QString::fromLatin1(SettingsFileName))).value_or(QByteArray());
}

} // namespace

std::optional<Entry> lookup(int portNumber)
{
    const QByteArray file = settingsFile();
    return file.isEmpty() ? std::nullopt : entryIn(file, portNumber);
}

QList<Entry> all()
{
    QList<Entry> entries;
    const QByteArray file = settingsFile();
    if (file.isEmpty())
        return entries;
    for (int n = PortMap::FirstPort; n <= PortMap::LastPort; ++n)
        if (auto entry = entryIn(file, n))
            entries.append(*entry);
    return entries;
}

} // namespace NetworkPorts
