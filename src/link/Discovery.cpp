#include "link/Discovery.h"

#include "link/ComBascula.h"
#include "link/NetworkPorts.h"
#include "link/PortText.h"

#include <QThreadPool>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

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
    const auto network = NetworkPorts::lookup(portNumber, com.messages());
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

namespace {

// Trying a port takes milliseconds of waiting (the lock file every program
// checks is written through to the disk, a driver wakes up), little of it
// work: several ports are tried at once, each on a twin of the component.
constexpr int TrialsAtOnce = 8;

std::vector<PortTrial> tryPorts(ComBascula& com, const QList<int>& numbers, const QMap<int, QString>& mapped)
{
    std::vector<PortTrial> trials(size_t(numbers.size()));
    std::optional<QMap<int, QString>> known = mapped;
    // A number nothing stands behind is answered at once: no thread for it.
    QList<qsizetype> devices;
    for (qsizetype i = 0; i < numbers.size(); ++i)
        if (mapped.contains(numbers[i]))
            devices << i;
        else
            trials[size_t(i)] = tryOnePort(com, numbers[i], known);
    if (devices.size() > 1 && com.twin()) {
        QThreadPool pool;
        pool.setMaxThreadCount(int(qMin<qsizetype>(TrialsAtOnce, devices.size())));
        for (const qsizetype i : std::as_const(devices))
            pool.start([&com, &trials, &numbers, &mapped, i] {
                const std::unique_ptr<ComBascula> twin = com.twin();
                std::optional<QMap<int, QString>> own = mapped;
                trials[size_t(i)] = tryOnePort(*twin, numbers[i], own);
            });
        pool.waitForDone();
    } else {
        for (const qsizetype i : std::as_const(devices))
            trials[size_t(i)] = tryOnePort(com, numbers[i], known);
    }
    // The component is left at the last number, as though it had tried them
    // all itself in order.
    try {
        if (!numbers.isEmpty())
            com.setCommPort(numbers.constLast());
    } catch (const CommError&) {
    }
    return trials;
}

} // namespace

PortSearch searchSerialPorts(ComBascula& com)
{
    PortSearch search;
    const QMap<int, QString> mapped = com.portMap().mapping();
    QList<int> numbers = mapped.keys();
    for (int n = PortMap::FirstPort; n <= AlwaysTriedPorts; ++n)
        if (!mapped.contains(n))
            numbers << n;
    std::sort(numbers.begin(), numbers.end());
    const std::vector<PortTrial> trials = tryPorts(com, numbers, mapped);
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        const int n = numbers[i];
        const PortTrial& trial = trials[size_t(i)];
        if (trial.listed())
            search.listed << portName(n);
        if (trial.found == PortTrial::Found::InUse)
            search.inUse << portName(n);
        if (trial.found == PortTrial::Found::Rejected)
            search.rejected.append(RejectedPort{n, trial.number, trial.reason});
    }
    const QMap<int, AdapterDetails> adapters = com.portMap().adapters();
    for (auto it = adapters.cbegin(); it != adapters.cend(); ++it)
        if (search.listed.contains(portName(it.key())))
            search.adapters.insert(it.key(), it.value());
    return search;
}

std::optional<MovedAdapter> findMovedAdapter(ComBascula& com, int savedPort, const QString& identity)
{
    if (identity.isEmpty() || tryPort(com, savedPort).listed())
        return std::nullopt;
    // An adapter still behind the saved number (one that may not be opened,
    // say) fails the trial below as the saved port did: nothing moved.
    const QList<int> ports = com.portMap().portsOfAdapter(identity);
    if (ports.size() != 1 || !tryPort(com, ports.constFirst()).listed())
        return std::nullopt;
    return MovedAdapter{savedPort, ports.constFirst(), com.portMap().adapters().value(ports.constFirst())};
}

QStringList FindSerialPorts(ComBascula& com) { return searchSerialPorts(com).listed; }
