#pragma once

#include "link/CommError.h"

#include <QString>

#include <optional>

class ComBascula;

// The steps that ready the port for one exchange with the indicator, an
// import or a probe: close it, select the port the list names, the receive
// queue, a receive event for every byte, the chosen line settings, open.
namespace PortSetup {

inline constexpr int ReceiveQueueBytes = 1024;
// A receive event as soon as one byte waits.
inline constexpr int ReceiveThreshold = 1;

enum class OnFailure {
    Stop,       // the first failure ends the set-up; the port stays closed
    TryTheRest, // every later step is still tried; the first failure is kept
};

// Selects the port a text names: "COMn", or a network address such as
// "rfc2217://host:4001"; throws CommError when it names neither.
void selectPort(ComBascula& com, const QString& portText);

// The first failure; none when the port is open and set up, or opening (a
// network port: ComBascula's opened() or openFailed() follows). A port text that
// names no port ends the set-up whatever `onFailure` says: only the port the
// list names may be opened.
std::optional<CommError> openForExchange(ComBascula& com, const QString& portText, const QString& baudText,
                                         OnFailure onFailure);

} // namespace PortSetup
