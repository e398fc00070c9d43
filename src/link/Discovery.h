#pragma once

#include "link/CommError.h"

#include <QList>
#include <QString>
#include <QStringList>

class ComBascula;

// The last port number the program lists; the component takes more.
inline constexpr int LastListedPort = 16;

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
};

// Tries COM1 to COM16. No port is left open; the component's port number
// stays at the last one it accepted.
PortSearch searchSerialPorts(ComBascula& com);

// The ports to offer, as searchSerialPorts lists them.
QStringList FindSerialPorts(ComBascula& com);
