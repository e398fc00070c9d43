#include "link/Discovery.h"

#include "link/ComBascula.h"
#include "link/PortText.h"

QStringList FindSerialPorts(ComBascula& com)
{
    QStringList usable;
    for (int n = PortMap::FirstPort; n <= LastListedPort; ++n) {
        bool failed = false;
        try {
            com.setCommPort(n);
        } catch (const CommError&) {
            failed = true;
        }
        try {
            com.setPortOpen(true);
        } catch (const CommError&) {
            failed = true;
        }
        if (!failed)
            usable << portName(n);
        try {
            if (com.PortOpen())
                com.setPortOpen(false);
        } catch (const CommError&) {
        }
    }
    return usable;
}
