#pragma once

#include "link/CommError.h"
#include "link/PortAdapters.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

class ComBascula;

// Ports tried even when the system does not report them (a virtual port,
// a driver that registers late); above these, the ports the system reports.
inline constexpr int AlwaysTriedPorts = 16;

// A port that exists but cannot be used, and why, with the fix, in the
// component's words.
struct RejectedPort {
    int port = 0;
    CommError::Number number = CommError::InvalidPortNumber;
    QString reason;
};

// What trying one port number found.
struct PortTrial {
    enum class Found {
        Usable,   // it opened
        InUse,    // another program holds it: it is there, and free again later
        Rejected, // it is there but cannot be used: `reason` says why
        Missing,  // nothing stands behind the number
    };
    Found found = Found::Missing;
    CommError::Number number = CommError::InvalidPortNumber;
    QString reason; // empty when usable

    bool listed() const { return found == Found::Usable || found == Found::InUse; }
};

// Selects, opens and closes port `portNumber` as the search does; leaves it
// closed.
PortTrial tryPort(ComBascula& com, int portNumber);

struct PortSearch {
    // The ports to offer, in ascending order: those that opened and those
    // another program held at that moment (a download, a probe), which it
    // lets go of again.
    QStringList listed;
    // Those of `listed` that were in use.
    QStringList inUse;
    // Ports that exist but could not be used. A number nothing stands
    // behind is not among them: that is no news to anyone.
    QList<RejectedPort> rejected;
    // What the system knows of the adapters behind the listed ports, by
    // port number, where it knows anything.
    QMap<int, AdapterDetails> adapters;
};

// Tries COM1 to COM16 and every other port the map knows of, in ascending
// order. No port is left open; the component's port number
// stays at the last one it accepted.
PortSearch searchSerialPorts(ComBascula& com);

// An adapter saved with one port number that is behind another now.
struct MovedAdapter {
    int from = 0;
    int to = 0;
    AdapterDetails adapter;
};

// Where the adapter that `identity` names (saved with port `savedPort`) is
// now, when `savedPort` is missing and that adapter is behind exactly one
// other port that can be used. Nothing when the saved port is there, no
// identity was saved, or the adapter is gone or has a twin it cannot be
// told apart from.
std::optional<MovedAdapter> findMovedAdapter(ComBascula& com, int savedPort, const QString& identity);

// The ports to offer, as searchSerialPorts lists them.
QStringList FindSerialPorts(ComBascula& com);
