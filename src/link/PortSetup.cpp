/*
 * Readies a ComBascula for one exchange by running each set-up step in turn and keeping the first
 * CommError any step throws. selectPort tells a network address from a COM text before the port is
 * chosen.
 */
#include "link/PortSetup.h"

#include "link/ComBascula.h"
#include "link/NetworkAddress.h"
#include "link/PortText.h"

namespace PortSetup {

void selectPort(ComBascula& com, const QString& portText)
{
    if (!NetworkAddress::looksLikeOne(portText)) {
        com.setCommPort(requirePortNumber(portText, com.messages()));
        return;
    }
    QString why;
    const auto address = NetworkAddress::parse(portText, com.messages(), &why);
    if (!address)
        throw CommError(CommError::InvalidPortNumber, why);
    com.setNetworkAddress(*address);
}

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
        // An open or opening port is closed before another port is selected.
        if (com.PortOpen() || com.state() == ComBascula::LinkState::Opening)
            com.setPortOpen(false);
    });
    // A text that selects no port ends the set-up even under TryTheRest; otherwise the port
    // selected earlier would be opened.
    if (!step([&] { selectPort(com, portText); }))
        return first;
    step([&] { com.setInBufferSize(ReceiveQueueBytes); });
    step([&] { com.setRThreshold(ReceiveThreshold); });
    step([&] { com.setSettings(requireLineSettingsFor(baudText, com.messages())); });
    step([&] { com.setPortOpen(true); });
    return first;
}

} // namespace PortSetup
