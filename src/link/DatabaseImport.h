#pragma once

#include "link/CommError.h"

#include <QString>

#include <optional>

class ComBascula;
class ReceiveAccumulator;

// One download of the indicator's records: open the port, send the dump
// request, collect the reply until the line has been quiet for a whole
// window, close the port. Writing the file is the caller's part.
class DatabaseImport {
public:
    static constexpr int FirstWaitMs = 500;
    static constexpr int QuietWindowMs = 200;
    static inline const QByteArray Request = QByteArrayLiteral("PR\r");

    struct Outcome {
        // Set when the port could not be set up or opened: nothing was sent.
        std::optional<CommError> error;
        // The device went away during the reply; `buffer` holds what came before.
        bool linkLost = false;
        QString lostReason;
    };

    // The reply ends up in `rx.buffer`.
    static Outcome run(ComBascula& com, ReceiveAccumulator& rx, const QString& portText, const QString& baudText);
};
