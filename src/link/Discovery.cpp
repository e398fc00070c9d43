#include "link/Discovery.h"

#include "link/ComBascula.h"
#include "link/NetworkPorts.h"
#include "link/PortText.h"

#include <optional>

namespace {

// Neither the map nor its memory knows the number: nothing is there.
// Anything it knows of (a link to nothing, an entry gone, a device that
// vanished) is worth naming to the user.
bool nothingBehind(const PortMap& map, const QMap<int, QString>& mapped, int portNumber)
{
    return !mapped.contains(portNumber) && map.goneEntry(portNumber).isEmpty();
}

// A network port is offered as it stands in the settings: trying it would
// make start-up wait on a host that may not answer. Nothing for a number that
// stands for no address.
std::optional<PortTrial> networkTrial(ComBascula& com, int portNumber)
{
    const auto network = NetworkPorts::lookup(portNumber);
    if (!network)
        return std::nullopt;
    if (network->address)
        return PortTrial{PortTrial::Found::Usable, CommError::InvalidPortNumber, {}};
    // The component words what is wrong with the entry, and opens nothing.
    try {
        com.setCommPort(portNumber);
        com.setPortOpen(true);
    } catch (const CommError& e) {
        return PortTrial{PortTrial::Found::Rejected, e.number(), e.message()};
    }
    return std::nullopt;
}

PortTrial tryOnePort(ComBascula& com, int portNumber, std::optional<QMap<int, QString>>& mapped)
{
    if (const auto network = networkTrial(com, portNumber))
        return *network;
    PortTrial trial;
    trial.found = PortTrial::Found::Usable;
    // Asking the system for its ports takes milliseconds: a search asks once.
    const auto mapping = [&]() -> const QMap<int, QString>& {
        if (!mapped)
            mapped = com.portMap().mapping();
        return *mapped;
    };
    const auto fail = [&](const CommError& e) {
        // The first failure is the one that tells.
        if (trial.found != PortTrial::Found::Usable)
            return;
        trial.number = e.number();
        trial.reason = e.message();
        trial.found =
            e.number() == CommError::PortAlreadyOpen ? PortTrial::Found::InUse
            : e.number() == CommError::InvalidPortNumber && nothingBehind(com.portMap(), mapping(), portNumber)
                ? PortTrial::Found::Missing
                : PortTrial::Found::Rejected;
    };
    try {
        com.setCommPort(portNumber);
    } catch (const CommError& e) {
        fail(e);
    }
    // Opened even when the number was refused, so whatever it opened is
    // closed below as well.
    try {
        com.setPortOpen(true);
    } catch (const CommError& e) {
        fail(e);
    }
    try {
        if (com.PortOpen())
            com.setPortOpen(false);
    } catch (const CommError&) {
    }
    return trial;
}

} // namespace

PortTrial tryPort(ComBascula& com, int portNumber)
{
    std::optional<QMap<int, QString>> mapped;
    return tryOnePort(com, portNumber, mapped);
}

PortSearch searchSerialPorts(ComBascula& com)
{
    PortSearch search;
    std::optional<QMap<int, QString>> mapped;
    for (int n = PortMap::FirstPort; n <= LastListedPort; ++n) {
        const PortTrial trial = tryOnePort(com, n, mapped);
        if (trial.listed())
            search.listed << portName(n);
        if (trial.found == PortTrial::Found::InUse)
            search.inUse << portName(n);
        if (trial.found == PortTrial::Found::Rejected)
            search.rejected.append(RejectedPort{n, trial.number, trial.reason});
    }
    return search;
}

QStringList FindSerialPorts(ComBascula& com) { return searchSerialPorts(com).listed; }
