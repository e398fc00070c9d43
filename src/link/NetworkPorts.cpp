#include "link/NetworkPorts.h"

#include "link/PortMap.h"
#include "settings/AppPaths.h"
#include "settings/Cp1252.h"
#include "settings/Declarationes.h"
#include "settings/IniFile.h"
#include "settings/IniValues.h"
#include "settings/Messages.h"

namespace NetworkPorts {

namespace {

std::optional<Entry> entryIn(const QByteArray& file, int portNumber, const Messages& texts)
{
    const auto value = Ini::lookup(file, Section, QByteArrayLiteral("COM") + QByteArray::number(portNumber));
    const QString text = value ? CleanIniText(fromCp1252(*value)).trimmed() : QString();
    // An empty value claims nothing, as a missing one.
    if (text.isEmpty())
        return std::nullopt;
    Entry entry;
    entry.port = portNumber;
    entry.text = text;
    entry.address = NetworkAddress::parse(text, texts, &entry.problem);
    return entry;
}

QByteArray settingsFile()
{
    return Ini::readFile(AppPaths::besideExecutable(QString::fromLatin1(SettingsFileName))).value_or(QByteArray());
}

} // namespace

std::optional<Entry> lookup(int portNumber, const Messages& texts)
{
    const QByteArray file = settingsFile();
    return file.isEmpty() ? std::nullopt : entryIn(file, portNumber, texts);
}

QList<Entry> all(const Messages& texts)
{
    QList<Entry> entries;
    const QByteArray file = settingsFile();
    if (file.isEmpty())
        return entries;
    for (int n = PortMap::FirstPort; n <= PortMap::LastPort; ++n)
        if (auto entry = entryIn(file, n, texts))
            entries.append(*entry);
    return entries;
}

} // namespace NetworkPorts
