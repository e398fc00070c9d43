/*
 * Drives the Telnet COM-port negotiation on top of the TCP line. Once connected, a fresh codec
 * offers binary and the COM-port option, and the first agreement sends the four settings requests.
 * The line is declared open when every settings answer has come back, when the server refuses the
 * option, or when m_wait runs out. Incoming wire bytes pass through the codec in fromWire, whose
 * negotiation replies go straight back to the server before the line data is returned.
 */
#include "link/Rfc2217Transport.h"

Rfc2217Transport::Rfc2217Transport(QObject* parent) : TcpTransport(parent)
{
    m_wait.setSingleShot(true);
    connect(&m_wait, &QTimer::timeout, this, [this] {
        if (trace())
            trace()->event(
                QStringLiteral("telnet: no answer within %1 ms, the line is used as it is").arg(NegotiationWaitMs));
        settle();
    });
}

void Rfc2217Transport::onConnected()
{
    // A new codec for each connection, so option states and half-read commands from an earlier
    // session never carry over.
    m_codec.emplace(true);
    m_codec->setTrace(trace());
    m_settingsSent = false;
    m_awaited.clear();
    sendRaw(m_codec->start());
    m_wait.start(NegotiationWaitMs);
}

void Rfc2217Transport::sendSettings()
{
    m_settingsSent = true;
    m_awaited = {TelnetCodec::ServerOffset + TelnetCodec::SetBaudRate,
                 TelnetCodec::ServerOffset + TelnetCodec::SetDataSize,
                 TelnetCodec::ServerOffset + TelnetCodec::SetParity,
                 TelnetCodec::ServerOffset + TelnetCodec::SetStopSize};
    sendRaw(m_codec->requestSettings(settings()));
}

LineTransport::Failure Rfc2217Transport::apply(const LineSettings& settings)
{
    TcpTransport::apply(settings);
    if (isOpen() && m_codec && m_codec->comPortAnswer() == TelnetCodec::ComPortAnswer::Agreed)
        sendRaw(m_codec->requestSettings(settings));
    return Failure::None;
}

QByteArray Rfc2217Transport::fromWire(const QByteArray& wire)
{
    if (!m_codec)
        return {};
    const TelnetCodec::Decoded decoded = m_codec->decode(wire);
    if (!decoded.reply.isEmpty())
        sendRaw(decoded.reply);
    // Once open, settings answers are no longer tracked, but the codec's own negotiation replies
    // above still go out.
    if (!opening())
        return decoded.data;

    for (const TelnetCodec::ComPortReply& reply : decoded.comPortReplies)
        m_awaited.remove(reply.command);
    switch (m_codec->comPortAnswer()) {
    case TelnetCodec::ComPortAnswer::None:
        break;
    case TelnetCodec::ComPortAnswer::Refused:
        // A Telnet server without the option: the line is what it is.
        settle();
        break;
    case TelnetCodec::ComPortAnswer::Agreed:
        if (!m_settingsSent) {
            sendSettings();
            // The wait restarts, so the settings answers get their own NegotiationWaitMs.
            m_wait.start(NegotiationWaitMs);
        } else if (m_awaited.isEmpty()) {
            settle();
        }
        break;
    }
    return decoded.data;
}

void Rfc2217Transport::settle()
{
    m_wait.stop();
    finishOpening();
}
