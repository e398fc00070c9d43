#pragma once

#include "link/CommError.h"
#include "link/LineSettings.h"
#include "link/LineTrace.h"
#include "link/LineTransport.h"
#include "link/NetworkAddress.h"
#include "link/PortMap.h"
#include "settings/Messages.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

// The serial port component: port number, receive queue size, threshold and
// line settings as plain values, opened and closed on demand, one event (OnComm)
// for whatever happens on the line. Failing operations throw CommError, worded
// for a person. The line itself is a LineTransport: a serial port unless
// another is given. A port number that stands for a network address (see
// NetworkPorts), or an address given outright, opens over the network
// instead: such an opening takes time, so setPortOpen(true) returns with the
// state Opening, and opened() or openFailed() follows.
//
// The link has an explicit state so that a device that goes away is noticed
// and reported exactly once: the port is closed at the first sign of loss
// (an unplugged device otherwise floods the event loop with read errors).
class ComBascula : public QObject {
    Q_OBJECT

public:
    enum class LinkState { Closed, Opening, Open, Lost };
    Q_ENUM(LinkState)

    // Event codes read through CommEvent().
    static constexpr int comEvNone = 0;
    static constexpr int comEvReceive = 2;
    static constexpr int comEvLinkLost = 1100;

    explicit ComBascula(QObject* parent = nullptr);
    ComBascula(std::unique_ptr<LineTransport> line, QObject* parent = nullptr);
    ~ComBascula() override;

    // The language its errors are worded in; English until told.
    void setMessages(const Messages& texts) { m_texts = texts; }
    const Messages& messages() const { return m_texts; }

    // Each opening, its line's traffic and what goes wrong are told to
    // `trace`, which must outlive the component; only while closed.
    void setTrace(LineTrace* trace);

    // Where port numbers are looked up (see PortMap).
    PortMap& portMap() { return m_map; }

    void setCommPort(int portNumber);
    int CommPort() const { return m_commPort; }
    // The next openings go to `address` instead of a port number's, until
    // setCommPort() is called.
    void setNetworkAddress(const NetworkAddress& address);

    void setInBufferSize(int bytes);

    void setRThreshold(int bytes);
    int RThreshold() const { return m_rThreshold; }

    // "baud,parity,data bits,stop bits", e.g. "9600,n,8,1".
    void setSettings(const QString& text);
    QString Settings() const { return m_settings.text(); }

    void setPortOpen(bool open);
    bool PortOpen() const { return m_line->isOpen(); }

    // Sends at once, one byte per character.
    void setOutput(const QByteArray& bytes);

    QByteArray Input();

    int CommEvent() const { return m_commEvent; }

    LinkState state() const { return m_state; }

    // A closed component with the same port map and line settings on a
    // fresh line of the same kind, owned by the calling thread; none when
    // the line cannot be had twice.
    std::unique_ptr<ComBascula> twin() const;

signals:
    // An opening that took time is done: the port is open.
    void opened();
    // It did not open, or it was closed before it did: why.
    void openFailed(const CommError& error);
    void OnComm();
    // Once per opening, when the device goes away while the port is open.
    void linkLost(const QString& reason);

private:
    void requireClosed(const char* messageKey, const QString& english) const;
    void onReadyRead();
    void onLineFailed(LineTransport::Failure failure);
    void onLineOpened();
    void attach(LineTransport* line);
    // `line`, wrapped so that it tells the trace when there is one.
    std::unique_ptr<LineTransport> traced(std::unique_ptr<LineTransport> line) const;
    void trace(const QString& text) const
    {
        if (m_trace)
            m_trace->event(text);
    }
    // What the port stands for on the network; nothing for a local port.
    // Throws for an entry that is no address.
    std::optional<NetworkAddress> networkAddress() const;
    void openLine();
    void openNetwork(const NetworkAddress& address);
    CommError networkError(LineTransport::Failure failure) const;
    // "COM21 (rfc2217://host:4001)", or the address alone when given outright.
    QString networkTarget() const;
    void applyLineSettings();
    void raiseEvent(int code);
    [[noreturn]] void throwOpenFailure(const QString& device, LineTransport::Failure failure);
    [[noreturn]] void throwOpenFailureOf(const QString& device, LineTransport::Failure failure);
    QString portName() const;
    QString portAndDevice(const QString& device) const;
    // The device behind the port number; throws when there is none.
    QString deviceToOpen() const;

    std::unique_ptr<LineTransport> m_serial;
    std::unique_ptr<LineTransport> m_rawTcp;
    std::unique_ptr<LineTransport> m_rfc2217;
    // The line of the current or last opening.
    LineTransport* m_line = nullptr;
    std::optional<NetworkAddress> m_address;
    PortMap m_map;
    int m_commPort = 1;
    int m_rThreshold = 0;
    LineSettings m_settings; // 19200,n,8,1
    int m_commEvent = comEvNone;
    LinkState m_state = LinkState::Closed;
    Messages m_texts;
    LineTrace* m_trace = nullptr;
};
