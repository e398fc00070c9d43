#pragma once

#include <QList>
#include <QString>

#include <optional>

// What the system knows of the device behind a serial port: enough for a
// person to tell two adapters apart, and for the program to find a saved
// adapter again under another number.
struct AdapterDetails {
    QString description;  // "USB-Serial Controller", "FT232R USB UART"
    QString manufacturer; // "Prolific", "FTDI"
    QString serialNumber; // the USB serial number; many cheap adapters have none
    std::optional<quint16> vendorId;
    std::optional<quint16> productId;

    bool isEmpty() const
    {
        return description.isEmpty() && manufacturer.isEmpty() && serialNumber.isEmpty() && !vendorId && !productId;
    }
    bool hasUsbIds() const { return vendorId && productId; }
    // "0403:6001", as the USB ids are written everywhere.
    QString usbIds() const;
    // One English line: "FT232R USB UART, FTDI, serial A1234567, USB 0403:6001".
    QString summary() const;

    bool operator==(const AdapterDetails&) const = default;
};

// A serial device as the system reports it: its name ("ttyUSB0", "COM21")
// and what it knows of the adapter.
struct SystemPort {
    QString name;
    AdapterDetails adapter;
};

namespace PortAdapters {

// The system's serial devices. The environment variable
// PESADES_SYSTEM_PORTS may name a JSON file that stands for the system's
// answer (an array of objects with "name", "description", "manufacturer",
// "serialNumber", "vendorId" and "productId", the ids as hex text): support
// and tests reproduce a machine's adapters with it.
QList<SystemPort> fromSystem();

// Reads such a file; nothing when it cannot be read.
std::optional<QList<SystemPort>> fromFile(const QString& path);

// What identifies `adapter` among the `present` ones, for the settings
// file: "serial:A1234567" when it has a serial number, else "usb:1a86:7523"
// when no other present adapter has its USB ids; empty when nothing tells it
// apart (a built-in port, a pseudo-terminal, twin adapters without serial).
QString identity(const AdapterDetails& adapter, const QList<AdapterDetails>& present);

// Whether `adapter` is the one `identity` names.
bool matches(const AdapterDetails& adapter, const QString& identity);

} // namespace PortAdapters
