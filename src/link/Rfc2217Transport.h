#pragma once

#include "link/TcpTransport.h"
#include "link/TelnetCodec.h"

#include <QSet>

#include <optional>

// A serial port behind a Telnet server with the COM-port option: the line
// settings reach the server's port, and the Telnet escaping is undone both
// ways, so every byte value crosses. The line counts as open once the server
// has answered the option and the settings, or after NegotiationWaitMs of
// silence at each of those steps: a server that never answers a request is
// still used.
class Rfc2217Transport : public TcpTransport {
    Q_OBJECT

public:
    static constexpr int NegotiationWaitMs = 500;

    explicit Rfc2217Transport(QObject* parent = nullptr);

    Failure apply(const LineSettings& settings) override;

protected:
    void onConnected() override;
    QByteArray fromWire(const QByteArray& wire) override;
    QByteArray toWire(const QByteArray& data) override { return TelnetCodec::escape(data); }

private:
    void sendSettings();
    void settle();

    std::optional<TelnetCodec> m_codec;
    QTimer m_wait;
    bool m_settingsSent = false;
    QSet<unsigned char> m_awaited; // answers to the settings not yet heard
};
