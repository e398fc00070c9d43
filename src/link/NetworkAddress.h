#pragma once

#include <QString>

#include <optional>

class Messages;

// A serial port reached over the network: "tcp://host:port" for a raw TCP
// socket, "rfc2217://host:port" for a Telnet server with the COM-port option
// (the line settings travel too). An IPv6 host goes in brackets:
// "tcp://[::1]:4001".
struct NetworkAddress {
    enum class Kind { RawTcp, Rfc2217 };

    Kind kind = Kind::RawTcp;
    QString host;
    quint16 port = 0;

    // Whether `text` is meant as an address rather than a port name.
    static bool looksLikeOne(const QString& text);
    // The address, or nothing with *why saying what is wrong and how it is written.
    static std::optional<NetworkAddress> parse(const QString& text);
    // The same; `why` says, in the language of `texts`, how an address is written.
    static std::optional<NetworkAddress> parse(const QString& text, const Messages& texts, QString* why);
    // As it is written, scheme in lower case.
    QString text() const;

    bool operator==(const NetworkAddress&) const = default;
};
