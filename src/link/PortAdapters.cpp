/*
 * Describes serial adapters and turns them into a saved identity and back. fromSystem reads the
 * ports from QSerialPortInfo, or from a JSON file when PESADES_SYSTEM_PORTS names one, and fills
 * the same SystemPort fields either way. identity names an adapter by its serial number, or by its
 * USB ids when no other present adapter shares them. matches checks an adapter against such a
 * text.
 */
#include "link/PortAdapters.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSerialPortInfo>

namespace {

const QString SerialPrefix = QStringLiteral("serial:");
const QString UsbPrefix = QStringLiteral("usb:");

QString hex4(quint16 id) { return QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0')); }

// Reads a hex id written as JSON text, so "6001" gives 0x6001. A JSON number, a non-hex string or
// a value above 0xFFFF such as "10000" gives nothing.
std::optional<quint16> idOf(const QJsonValue& value)
{
    bool ok = false;
    const uint id = value.toString().toUInt(&ok, 16);
    if (!ok || id > 0xFFFF)
        return std::nullopt;
    return quint16(id);
}

} // namespace

QString AdapterDetails::usbIds() const
{
    return hasUsbIds() ? hex4(*vendorId) + QLatin1Char(':') + hex4(*productId) : QString();
}

QString AdapterDetails::summary() const
{
    QStringList parts;
    if (!description.isEmpty())
        parts << description;
    // "FTDI, FTDI" says nothing twice.
    if (!manufacturer.isEmpty() && manufacturer != description)
        parts << manufacturer;
    if (!serialNumber.isEmpty())
        parts << QStringLiteral("serial ") + serialNumber;
    if (hasUsbIds())
        parts << QStringLiteral("USB ") + usbIds();
    return parts.join(QStringLiteral(", "));
}

namespace PortAdapters {

std::optional<QList<SystemPort>> fromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A parse error gives a null document, which is no array, so malformed JSON yields nothing
    // rather than an empty list.
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    if (!doc.isArray())
        return std::nullopt;
    QList<SystemPort> ports;
    for (const QJsonValue& entry : doc.array()) {
        const QJsonObject o = entry.toObject();
        SystemPort port;
        port.name = o.value(QLatin1String("name")).toString();
        if (port.name.isEmpty())
            continue;
        port.adapter.description = o.value(QLatin1String("description")).toString();
        port.adapter.manufacturer = o.value(QLatin1String("manufacturer")).toString();
        port.adapter.serialNumber = o.value(QLatin1String("serialNumber")).toString();
        port.adapter.vendorId = idOf(o.value(QLatin1String("vendorId")));
        port.adapter.productId = idOf(o.value(QLatin1String("productId")));
        ports << port;
    }
    return ports;
}

QList<SystemPort> fromSystem()
{
    // When the variable names a file, the system is not asked at all. A file that cannot be read
    // gives no ports, not the real ones.
    if (const QString given = qEnvironmentVariable("PESADES_SYSTEM_PORTS"); !given.isEmpty())
        return fromFile(given).value_or(QList<SystemPort>{});
    QList<SystemPort> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        SystemPort port;
        port.name = info.portName();
        port.adapter.description = info.description();
        port.adapter.manufacturer = info.manufacturer();
        port.adapter.serialNumber = info.serialNumber();
        if (info.hasVendorIdentifier())
            port.adapter.vendorId = info.vendorIdentifier();
        if (info.hasProductIdentifier())
            port.adapter.productId = info.productIdentifier();
        ports << port;
    }
    return ports;
}

QString identity(const AdapterDetails& adapter, const QList<AdapterDetails>& present)
{
    if (!adapter.serialNumber.isEmpty())
        return SerialPrefix + adapter.serialNumber;
    if (!adapter.hasUsbIds())
        return {};
    // Counts the present adapters with the same ids, the adapter itself included when it is in
    // `present`. Two adapters that both read 1a86:7523 give 2 and no identity, and an adapter
    // missing from `present` gives 0 and none either.
    qsizetype twins = 0;
    for (const AdapterDetails& other : present)
        twins += other.hasUsbIds() && other.usbIds() == adapter.usbIds() ? 1 : 0;
    return twins == 1 ? UsbPrefix + adapter.usbIds() : QString();
}

bool matches(const AdapterDetails& adapter, const QString& identity)
{
    // The prefix compares without case but the serial number exactly, so "SERIAL:A1" matches
    // serial A1 but not a1.
    if (identity.startsWith(SerialPrefix, Qt::CaseInsensitive))
        return !adapter.serialNumber.isEmpty() && adapter.serialNumber == identity.mid(SerialPrefix.size());
    // An adapter with a serial number never matches a usb: identity, even with the right ids,
    // because identity names such an adapter by its serial. The ids compare without case, so
    // "usb:1A86:7523" matches.
    if (identity.startsWith(UsbPrefix, Qt::CaseInsensitive))
        return adapter.hasUsbIds() && adapter.serialNumber.isEmpty()
               && adapter.usbIds().compare(identity.mid(UsbPrefix.size()), Qt::CaseInsensitive) == 0;
    return false;
}

} // namespace PortAdapters
