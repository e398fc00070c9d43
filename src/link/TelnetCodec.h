#pragma once

#include "link/LineSettings.h"
#include "link/LineTrace.h"

#include <QByteArray>
#include <QList>

#include <array>

// The Telnet side of a network serial port, without any socket: what goes on
// the wire for the bytes we send, and what the bytes that come back hold
// (line data, option negotiation, the server's answers to the COM-port
// requests). Input may be split anywhere, also inside a command: the state
// is kept from one call to the next.
class TelnetCodec {
public:
    enum Byte : unsigned char {
        SE = 240,
        NOP = 241,
        SB = 250,
        WILL = 251,
        WONT = 252,
        DO = 253,
        DONT = 254,
        IAC = 255,
    };
    enum Option : unsigned char {
        Binary = 0,
        Echo = 1,
        SuppressGoAhead = 3,
        ComPort = 44,
    };
    // Requests of the COM-port option; the server answers with the code + 100.
    enum ComPortCommand : unsigned char {
        SetBaudRate = 1,
        SetDataSize = 2,
        SetParity = 3,
        SetStopSize = 4,
        ServerOffset = 100,
    };

    // What the server said about the COM-port option, once it said it.
    enum class ComPortAnswer { None, Agreed, Refused };

    struct ComPortReply {
        unsigned char command = 0; // as sent by the server: request + 100
        QByteArray value;

        bool operator==(const ComPortReply&) const = default;
    };

    struct Decoded {
        QByteArray data;  // the line's bytes, unescaped
        QByteArray reply; // to send back at once: our side of the negotiation
        QList<ComPortReply> comPortReplies;
    };

    // With the COM-port option the client offers to drive the server's port.
    explicit TelnetCodec(bool comPort) : m_wantComPort(comPort) {}

    // The opening negotiation: binary both ways, so that no CR or NUL is
    // translated on the way, and the COM-port option when wanted.
    QByteArray start();
    // Line bytes as they go on the wire: IAC doubled.
    static QByteArray escape(const QByteArray& data);
    // The four requests that carry the line settings to the server's port.
    static QByteArray comPortSettings(const LineSettings& settings);
    // The same, told to the trace.
    QByteArray requestSettings(const LineSettings& settings);

    Decoded decode(const QByteArray& wire);

    ComPortAnswer comPortAnswer() const { return m_comPortAnswer; }
    // Whether the option is in force on our side (we do it) or theirs.
    bool localEnabled(unsigned char option) const { return m_local[option]; }
    bool remoteEnabled(unsigned char option) const { return m_remote[option]; }

    // Each command sent or received from now on goes to `trace` (none: nowhere).
    void setTrace(LineTrace* trace) { m_trace = trace; }
    // One command as a person reads it: "WILL BINARY",
    // "SB COM-PORT-OPTION SET-BAUDRATE 9600"; `command` begins with IAC, and
    // a subnegotiation holds its payload unescaped.
    static QString describe(const QByteArray& command);

    // A subnegotiation longer than this is no COM-port reply: the rest is dropped.
    static constexpr int MaxSubnegotiation = 64;

private:
    enum class State { Data, Iac, Will, Wont, Do, Dont, Sub, SubIac };

    void take(unsigned char b, Decoded& out);
    void afterIac(unsigned char b, Decoded& out);
    void keepInSubnegotiation(unsigned char b);
    void afterIacInSubnegotiation(unsigned char b, Decoded& out);
    void onOption(State verb, unsigned char option, Decoded& out);
    void onSubnegotiation(Decoded& out);
    bool accepts(bool local, unsigned char option) const;
    // `command` as it goes out, told to the trace.
    QByteArray sent(const QByteArray& command);
    void traceReceived(const QByteArray& command);

    bool m_wantComPort;
    State m_state = State::Data;
    QByteArray m_sub;
    bool m_subOverflow = false;
    std::array<bool, 256> m_local{};  // we do the option
    std::array<bool, 256> m_remote{}; // the server does it
    std::array<bool, 256> m_localAsked{};
    std::array<bool, 256> m_remoteAsked{};
    ComPortAnswer m_comPortAnswer = ComPortAnswer::None;
    LineTrace* m_trace = nullptr;
};
