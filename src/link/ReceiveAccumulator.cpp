#include "link/ReceiveAccumulator.h"

#include "link/ComBascula.h"

void ReceiveAccumulator::OnComm(ComBascula& com)
{
    if (buffer.isEmpty())
        ReceivedBytes = 0;
    // Count and bytes come from one read, so the counter never falls behind;
    // events after the port closed (the loss notice) bring nothing.
    const QByteArray input = com.PortOpen() ? com.Input() : QByteArray();
    ReceivedBytes += input.size();
    m_total += input.size();
    buffer.append(input);
}

QString ReceiveAccumulator::progressCaption(qint64 count, const QString& suffix)
{
    const QString digits = count == 0 ? QString() : QString::number(count);
    return digits + QLatin1Char(' ') + suffix;
}
