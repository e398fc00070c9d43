#include "link/Discovery.h"

#include "link/ComBascula.h"

QStringList FindSerialPorts(ComBascula& com)
{
    QStringList usable;
    for (int n = 1; n <= 16; ++n) {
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
            usable << QStringLiteral("COM%1").arg(n);
        try {
            if (com.PortOpen())
                com.setPortOpen(false);
        } catch (const CommError&) {
        }
    }
    return usable;
}
