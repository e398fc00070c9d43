#include "link/PortSetup.h"

#include "link/ComBascula.h"
#include "link/PortText.h"

namespace PortSetup {

std::optional<CommError> openForExchange(ComBascula& com, const QString& portText, const QString& baudText,
                                         OnFailure onFailure)
{
    std::optional<CommError> first;
    // Whether the step ran and succeeded.
    const auto step = [&](auto&& action) {
        if (first && onFailure == OnFailure::Stop)
            return false;
        try {
            action();
            return true;
        } catch (const CommError& e) {
            if (!first)
                first = e;
            return false;
        }
    };

    step([&] {
        if (com.PortOpen())
            com.setPortOpen(false);
    });
    if (!step([&] { com.setCommPort(requirePortNumber(portText, com.messages())); }))
        return first;
    step([&] { com.setInBufferSize(ReceiveQueueBytes); });
    step([&] { com.setRThreshold(ReceiveThreshold); });
    step([&] { com.setSettings(requireLineSettingsFor(baudText, com.messages())); });
    step([&] { com.setPortOpen(true); });
    return first;
}

} // namespace PortSetup
