#pragma once

#include "link/LineTrace.h"
#include "link/LineTransport.h"

#include <QTcpSocket>
#include <QTimer>

// A serial port behind a raw TCP socket (a device server, or an indicator
// with its own network port): the bytes go as they are. Opening connects
// without waiting: open() answers Pending, then opened() or failed(Missing)
// follow, the latter also when nobody answers within ConnectTimeoutMs. A
// close by the peer while open is a line that went away (Lost). The line
// settings are the device server's business.
class TcpTransport : public LineTransport {
    Q_OBJECT

public:
    static constexpr int ConnectTimeoutMs = 3000;

    explicit TcpTransport(QObject* parent = nullptr);
    ~TcpTransport() override;

    // `device` is a network address as NetworkAddress reads it.
    Failure open(const QString& device, const LineSettings& settings) override;
    Failure apply(const LineSettings& settings) override;
    void close() override;
    bool isOpen() const override { return m_phase == Phase::Open; }
    bool write(const QByteArray& bytes) override;
    qint64 bytesReady() const override { return m_data.size(); }
    QByteArray takeAll() override;
    QString errorText() const override { return m_errorText; }

    // Connecting and what the protocol exchanges go to `trace` (none: nowhere).
    void setTrace(LineTrace* trace) { m_trace = trace; }

protected:
    // Connected: what the protocol does before the line counts as open.
    virtual void onConnected() { finishOpening(); }
    // The line's bytes in what came from the peer, and the other way round.
    virtual QByteArray fromWire(const QByteArray& wire) { return wire; }
    virtual QByteArray toWire(const QByteArray& data) { return data; }

    bool opening() const { return m_phase == Phase::Connecting || m_phase == Phase::Negotiating; }
    void finishOpening();
    bool sendRaw(const QByteArray& wire);
    const LineSettings& settings() const { return m_settings; }
    LineTrace* trace() const { return m_trace; }

private:
    enum class Phase { Closed, Connecting, Negotiating, Open };

    void pull();
    void onReadyRead();
    void onSocketError(QAbstractSocket::SocketError error);
    void onDisconnected();
    void failOpening(const QString& why);
    void lose(const QString& why);

    QTcpSocket m_socket;
    QTimer m_connectTimer;
    Phase m_phase = Phase::Closed;
    LineSettings m_settings;
    QByteArray m_data;
    QString m_errorText;
    bool m_inOpen = false;
    bool m_failedInOpen = false;
    bool m_lossReported = false;
    LineTrace* m_trace = nullptr;
};
