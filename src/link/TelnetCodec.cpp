#include "link/TelnetCodec.h"

namespace {

QByteArray command(unsigned char verb, unsigned char option)
{
    return QByteArray() + char(TelnetCodec::IAC) + char(verb) + char(option);
}

// One COM-port request: its payload escaped like line data.
QByteArray comPortRequest(unsigned char request, const QByteArray& value)
{
    return QByteArray() + char(TelnetCodec::IAC) + char(TelnetCodec::SB) + char(TelnetCodec::ComPort) + char(request)
           + TelnetCodec::escape(value) + char(TelnetCodec::IAC) + char(TelnetCodec::SE);
}

unsigned char parityCode(QSerialPort::Parity parity)
{
    switch (parity) {
    case QSerialPort::OddParity:
        return 2;
    case QSerialPort::EvenParity:
        return 3;
    case QSerialPort::MarkParity:
        return 4;
    case QSerialPort::SpaceParity:
        return 5;
    default:
        return 1;
    }
}

unsigned char stopCode(QSerialPort::StopBits stop)
{
    switch (stop) {
    case QSerialPort::TwoStop:
        return 2;
    case QSerialPort::OneAndHalfStop:
        return 3;
    default:
        return 1;
    }
}

} // namespace

QByteArray TelnetCodec::start()
{
    QByteArray out = command(WILL, Binary) + command(DO, Binary);
    m_localAsked[Binary] = m_remoteAsked[Binary] = true;
    if (m_wantComPort) {
        out += command(WILL, ComPort);
        m_localAsked[ComPort] = true;
    }
    return out;
}

QByteArray TelnetCodec::escape(const QByteArray& data)
{
    if (!data.contains(char(IAC)))
        return data;
    QByteArray out;
    out.reserve(data.size() + 16);
    for (const char c : data) {
        out += c;
        if (static_cast<unsigned char>(c) == IAC)
            out += c;
    }
    return out;
}

QByteArray TelnetCodec::comPortSettings(const LineSettings& settings)
{
    const quint32 baud = quint32(settings.baud);
    const QByteArray baudBytes = QByteArray() + char(baud >> 24) + char(baud >> 16) + char(baud >> 8) + char(baud);
    return comPortRequest(SetBaudRate, baudBytes) + comPortRequest(SetDataSize, QByteArray(1, char(settings.dataBits)))
           + comPortRequest(SetParity, QByteArray(1, char(parityCode(settings.parity))))
           + comPortRequest(SetStopSize, QByteArray(1, char(stopCode(settings.stopBits))));
}

bool TelnetCodec::accepts(bool local, unsigned char option) const
{
    // Echo is refused: a server that echoed the request would pass for the
    // indicator's answer.
    if (option == Binary || option == SuppressGoAhead)
        return true;
    return local && option == ComPort && m_wantComPort;
}

void TelnetCodec::onOption(State verb, unsigned char option, Decoded& out)
{
    const bool local = verb == State::Do || verb == State::Dont;
    const bool enable = verb == State::Will || verb == State::Do;
    bool& enabled = local ? m_local[option] : m_remote[option];
    bool& asked = local ? m_localAsked[option] : m_remoteAsked[option];
    const unsigned char yes = local ? WILL : DO;
    const unsigned char no = local ? WONT : DONT;

    if (enable && accepts(local, option)) {
        // An answer to our own request, or a state already in force, is not answered again.
        if (!enabled && !asked)
            out.reply += command(yes, option);
        enabled = true;
    } else if (enable) {
        out.reply += command(no, option);
    } else {
        if (enabled && !asked)
            out.reply += command(no, option);
        enabled = false;
    }
    asked = false;
    if (local && option == ComPort && m_wantComPort)
        m_comPortAnswer = enabled ? ComPortAnswer::Agreed : ComPortAnswer::Refused;
}

void TelnetCodec::onSubnegotiation(Decoded& out)
{
    if (m_subOverflow || m_sub.size() < 2 || static_cast<unsigned char>(m_sub[0]) != ComPort)
        return;
    const auto code = static_cast<unsigned char>(m_sub[1]);
    // Only the server's answers: requests of its own (such as signatures) are not ours to serve.
    if (code > ServerOffset)
        out.comPortReplies.append(ComPortReply{code, m_sub.mid(2)});
}

TelnetCodec::Decoded TelnetCodec::decode(const QByteArray& wire)
{
    Decoded out;
    out.data.reserve(wire.size());
    for (const char c : wire)
        take(static_cast<unsigned char>(c), out);
    return out;
}

void TelnetCodec::take(unsigned char b, Decoded& out)
{
    switch (m_state) {
    case State::Data:
        if (b == IAC)
            m_state = State::Iac;
        else
            out.data += char(b);
        return;
    case State::Iac:
        afterIac(b, out);
        return;
    case State::Will:
    case State::Wont:
    case State::Do:
    case State::Dont: {
        const State verb = m_state;
        m_state = State::Data;
        onOption(verb, b, out);
        return;
    }
    case State::Sub:
        if (b == IAC)
            m_state = State::SubIac;
        else
            keepInSubnegotiation(b);
        return;
    case State::SubIac:
        afterIacInSubnegotiation(b, out);
        return;
    }
}

void TelnetCodec::afterIac(unsigned char b, Decoded& out)
{
    m_state = State::Data;
    switch (b) {
    case IAC:
        out.data += char(b);
        break;
    case WILL:
        m_state = State::Will;
        break;
    case WONT:
        m_state = State::Wont;
        break;
    case DO:
        m_state = State::Do;
        break;
    case DONT:
        m_state = State::Dont;
        break;
    case SB:
        m_sub.clear();
        m_subOverflow = false;
        m_state = State::Sub;
        break;
    default:
        // NOP, go-ahead, a stray SE, or a command we have no use for.
        break;
    }
}

void TelnetCodec::keepInSubnegotiation(unsigned char b)
{
    if (m_sub.size() < MaxSubnegotiation)
        m_sub += char(b);
    else
        m_subOverflow = true;
}

void TelnetCodec::afterIacInSubnegotiation(unsigned char b, Decoded& out)
{
    if (b == IAC) {
        m_state = State::Sub;
        keepInSubnegotiation(b);
    } else if (b == SE) {
        m_state = State::Data;
        onSubnegotiation(out);
    } else {
        // A command inside a subnegotiation ends it unfinished; the command
        // itself still counts.
        afterIac(b, out);
    }
}
