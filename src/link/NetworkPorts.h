#pragma once

#include "link/NetworkAddress.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class Messages;

// Port numbers that stand for network addresses, as a device server's
// "virtual COM port" driver would make them: the [PORTS] section of the
// settings file, one entry a port, such as COM21=rfc2217://10.0.0.5:4001.
// An entry wins over a local device of the same number. The file is read
// anew on every call, so a hand edit counts at the next opening.
namespace NetworkPorts {

inline constexpr char Section[] = "PORTS";

struct Entry {
    int port = 0;
    QString text; // as written in the file
    // Empty when `text` is no address; `problem` then says how to write one.
    std::optional<NetworkAddress> address;
    QString problem;
};

// The entry for COMn; nothing when the number stands for no address.
// `problem` is worded in the language of `texts`.
std::optional<Entry> lookup(int portNumber, const Messages& texts);
// Every entry, in ascending port order.
QList<Entry> all(const Messages& texts);

// Numbers below this are left to local ports: an address given a number of
// its own gets the lowest free one from here.
inline constexpr int FirstOwnNumber = 17;

// Keeps `address` in the file: the entry that holds it already keeps its
// number; otherwise it is written under the lowest number from
// FirstOwnNumber upward that neither an entry nor a local port
// (`isLocalPort`) has. The number, or 0 with *why in the language of `texts`.
int save(const NetworkAddress& address, const std::function<bool(int)>& isLocalPort, const Messages& texts,
         QString* why);

} // namespace NetworkPorts
