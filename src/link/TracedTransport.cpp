/*
 * Wraps another LineTransport, forwarding calls and signals to it and writing to the shared
 * LineTrace what happens: opens, failures with their kind and error text, settings, closes, and
 * the bytes in both directions. m_opening records that an open answered Pending, so the next
 * failed signal is told as an open failure rather than a line failure.
 */
#include "link/TracedTransport.h"

#include <QMetaEnum>

namespace {

QString nameOf(LineTransport::Failure failure)
{
    // The enumerator's name in lower case; for example, Lost is shown as lost.
    return QString::fromLatin1(QMetaEnum::fromType<LineTransport::Failure>().valueToKey(int(failure))).toLower();
}

} // namespace

TracedTransport::TracedTransport(std::unique_ptr<LineTransport> line, LineTrace& trace, QObject* parent)
    : LineTransport(parent), m_line(std::move(line)), m_trace(trace)
{
    connect(m_line.get(), &LineTransport::opened, this, [this] {
        m_opening = false;
        m_trace.event(QStringLiteral("opened ") + m_device);
        emit opened();
    });
    connect(m_line.get(), &LineTransport::readyRead, this, &LineTransport::readyRead);
    connect(m_line.get(), &LineTransport::failed, this, [this](Failure failure) {
        m_trace.event(
            QStringLiteral("%1 %2 (%3): %4")
                .arg(std::exchange(m_opening, false) ? QStringLiteral("open failed") : QStringLiteral("line failed"),
                     m_device, nameOf(failure), m_line->errorText()));
        emit failed(failure);
    });
}

LineTransport::Failure TracedTransport::open(const QString& device, const LineSettings& settings)
{
    m_device = device;
    const Failure failure = m_line->open(device, settings);
    m_opening = failure == Failure::Pending;
    if (failure == Failure::None)
        m_trace.event(QStringLiteral("opened ") + device);
    else if (failure != Failure::Pending)
        m_trace.event(QStringLiteral("open failed %1 (%2): %3").arg(device, nameOf(failure), m_line->errorText()));
    return failure;
}

LineTransport::Failure TracedTransport::apply(const LineSettings& settings)
{
    const Failure failure = m_line->apply(settings);
    m_trace.event(failure == Failure::None
                      ? QStringLiteral("settings %1").arg(settings.text())
                      : QStringLiteral("settings %1 refused: %2").arg(settings.text(), m_line->errorText()));
    return failure;
}

void TracedTransport::close()
{
    // Closing a line that was never opened, or is already closed, leaves no trace line.
    if (m_line->isOpen() || m_opening)
        m_trace.event(QStringLiteral("close ") + m_device);
    m_opening = false;
    m_line->close();
}

bool TracedTransport::write(const QByteArray& bytes)
{
    const bool sent = m_line->write(bytes);
    // The bytes are traced whether or not the send succeeded, and a failure adds its own line.
    m_trace.bytes(LineTrace::Direction::Sent, bytes);
    if (!sent)
        m_trace.event(QStringLiteral("send failed: %1").arg(m_line->errorText()));
    return sent;
}

QByteArray TracedTransport::takeAll()
{
    QByteArray data = m_line->takeAll();
    if (!data.isEmpty())
        m_trace.bytes(LineTrace::Direction::Received, data);
    return data;
}

std::unique_ptr<LineTransport> TracedTransport::another() const
{
    std::unique_ptr<LineTransport> line = m_line->another();
    if (!line)
        return nullptr;
    // The new wrapper writes to the same trace as this one.
    return std::make_unique<TracedTransport>(std::move(line), m_trace);
}
