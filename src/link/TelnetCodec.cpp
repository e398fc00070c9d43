/*
 * Implements the Telnet byte stream for a serial line. decode() feeds each received byte through a
 * state machine (take, afterIac and the subnegotiation steps) that separates line data from
 * commands, answers option requests in onOption and collects the server's COM-port answers in
 * onSubnegotiation. start(), escape() and comPortSettings() build what goes out. With a trace set,
 * commands sent and received are rendered by describe() and the formatting helpers in the
 * anonymous namespace. m_state, m_sub and the option tables persist across decode() calls, so a
 * command split over two reads is finished on the next one.
 */
#include "link/TelnetCodec.h"

#include <iterator>

namespace {

QByteArray command(unsigned char verb, unsigned char option)
{
    // Three bytes: IAC, verb, option. For example, WILL Binary gives 255 251 0.
    return QByteArray() + char(TelnetCodec::IAC) + char(verb) + char(option);
}

// One COM-port request: its payload escaped like line data.
QByteArray comPortRequest(unsigned char request, const QByteArray& value)
{
    // The payload is escaped, so a value byte of 255 is doubled and never read as IAC SE. The
    // framing IAC SB and IAC SE stays single.
    return QByteArray() + char(TelnetCodec::IAC) + char(TelnetCodec::SB) + char(TelnetCodec::ComPort) + char(request)
           + TelnetCodec::escape(value) + char(TelnetCodec::IAC) + char(TelnetCodec::SE);
}

unsigned char parityCode(QSerialPort::Parity parity)
{
    // Matches the names in comPortCommand: 1 NONE, 2 ODD, 3 EVEN, 4 MARK, 5 SPACE. Any other
    // parity, no parity included, gives 1.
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
    // As with parity, for SET-STOPSIZE: 2 for two stop bits, 3 for one and a half, and anything
    // else gives 1.
    switch (stop) {
    case QSerialPort::TwoStop:
        return 2;
    case QSerialPort::OneAndHalfStop:
        return 3;
    default:
        return 1;
    }
}

QString optionName(unsigned char option)
{
    switch (option) {
    case TelnetCodec::Binary:
        return QStringLiteral("BINARY");
    case TelnetCodec::Echo:
        return QStringLiteral("ECHO");
    case TelnetCodec::SuppressGoAhead:
        return QStringLiteral("SUPPRESS-GO-AHEAD");
    case TelnetCodec::ComPort:
        return QStringLiteral("COM-PORT-OPTION");
    default:
        return QStringLiteral("option %1").arg(option);
    }
}

QString hexBytes(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex(' ')); }

// A COM-port request or answer: its name and its value as the option defines them.
QString comPortCommand(unsigned char code, const QByteArray& value)
{
    // Indexed by request code, 0 to 12. A request and its answer (code + 100) map to the same
    // name.
    static const char* const names[] = {"SIGNATURE",          "SET-BAUDRATE",       "SET-DATASIZE",
                                        "SET-PARITY",         "SET-STOPSIZE",       "SET-CONTROL",
                                        "NOTIFY-LINESTATE",   "NOTIFY-MODEMSTATE",  "FLOWCONTROL-SUSPEND",
                                        "FLOWCONTROL-RESUME", "SET-LINESTATE-MASK", "SET-MODEMSTATE-MASK",
                                        "PURGE-DATA"};
    const bool answer = code >= TelnetCodec::ServerOffset;
    // For example, 101 is the answer to SET-BAUDRATE: answer is true and request is 1.
    const unsigned request = answer ? code - TelnetCodec::ServerOffset : code;
    const QString name =
        request < std::size(names) ? QString::fromLatin1(names[request]) : QStringLiteral("command %1").arg(code);
    QString shown = value.isEmpty() ? QStringLiteral("(no value)") : hexBytes(value);
    // one holds the value only when it is a single byte; otherwise it is 0 and is used only behind
    // the size checks below.
    const auto one = value.size() == 1 ? static_cast<unsigned char>(value[0]) : 0;
    if (request == TelnetCodec::SetBaudRate && value.size() == 4) {
        // Big-endian: the bytes 00 00 25 80 give 9600.
        quint32 baud = 0;
        for (const char c : value)
            baud = (baud << 8) | static_cast<unsigned char>(c);
        shown = QString::number(baud);
    } else if (request == TelnetCodec::SetDataSize && value.size() == 1) {
        shown = QString::number(one);
    } else if (request == TelnetCodec::SetParity && value.size() == 1 && one <= 5) {
        static const char* const parities[] = {"ASK", "NONE", "ODD", "EVEN", "MARK", "SPACE"};
        shown = QString::fromLatin1(parities[one]);
    } else if (request == TelnetCodec::SetStopSize && value.size() == 1 && one <= 3) {
        static const char* const stops[] = {"ASK", "1", "2", "1.5"};
        shown = QString::fromLatin1(stops[one]);
    } else if (request == 0 && !value.isEmpty()) {
        shown = QLatin1Char('"') + LineTrace::escaped(value) + QLatin1Char('"');
    }
    return QStringLiteral("%1%2 %3").arg(name, answer ? QStringLiteral(" (answer)") : QString(), shown);
}

} // namespace

QString TelnetCodec::describe(const QByteArray& command)
{
    // Anything not starting with IAC, or too short to hold a verb, is shown as plain hex.
    if (command.size() < 2 || static_cast<unsigned char>(command[0]) != IAC)
        return hexBytes(command);
    const auto verb = static_cast<unsigned char>(command[1]);
    const auto option = command.size() > 2 ? static_cast<unsigned char>(command[2]) : 0;
    switch (verb) {
    case WILL:
        return QStringLiteral("WILL ") + optionName(option);
    case WONT:
        return QStringLiteral("WONT ") + optionName(option);
    case DO:
        return QStringLiteral("DO ") + optionName(option);
    case DONT:
        return QStringLiteral("DONT ") + optionName(option);
    case SB: {
        // IAC SB option payload IAC SE
        const QByteArray payload = command.mid(3, command.size() - 5);
        // The first payload byte is the COM-port command code, and the rest is its value.
        if (option == ComPort && !payload.isEmpty())
            return QStringLiteral("SB COM-PORT-OPTION ")
                   + comPortCommand(static_cast<unsigned char>(payload[0]), payload.mid(1));
        return QStringLiteral("SB %1 %2").arg(optionName(option), hexBytes(payload));
    }
    case NOP:
        return QStringLiteral("NOP");
    default:
        return QStringLiteral("command %1").arg(verb);
    }
}

QByteArray TelnetCodec::start()
{
    // One at a time: the trace tells them in the order they go out.
    QByteArray out = sent(command(WILL, Binary));
    out += sent(command(DO, Binary));
    // Marking these as asked makes the server's agreement count as the answer, so onOption does
    // not reply to it again.
    m_localAsked[Binary] = m_remoteAsked[Binary] = true;
    if (m_wantComPort) {
        out += sent(command(WILL, ComPort));
        m_localAsked[ComPort] = true;
    }
    return out;
}

QByteArray TelnetCodec::escape(const QByteArray& data)
{
    // Each IAC becomes IAC IAC. For example, 41 FF 42 goes out as 41 FF FF 42.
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
    // Four bytes, most significant first: 9600 is 00 00 25 80.
    const QByteArray baudBytes = QByteArray() + char(baud >> 24) + char(baud >> 16) + char(baud >> 8) + char(baud);
    return comPortRequest(SetBaudRate, baudBytes) + comPortRequest(SetDataSize, QByteArray(1, char(settings.dataBits)))
           + comPortRequest(SetParity, QByteArray(1, char(parityCode(settings.parity))))
           + comPortRequest(SetStopSize, QByteArray(1, char(stopCode(settings.stopBits))));
}

QByteArray TelnetCodec::requestSettings(const LineSettings& settings)
{
    if (!m_trace)
        return comPortSettings(settings);
    // One trace line per request: the payload as the server will read it.
    const QByteArray all = comPortSettings(settings);
    // The wire form is walked back to split it into the four requests. Doubled IACs in payloads
    // are undone, and each IAC SE closes one request, which is traced in the unescaped form
    // describe expects.
    QByteArray unescaped;
    for (qsizetype i = 0; i < all.size(); ++i) {
        unescaped += all[i];
        if (static_cast<unsigned char>(all[i]) == IAC && i + 1 < all.size()) {
            const auto next = static_cast<unsigned char>(all[i + 1]);
            if (next == IAC) {
                ++i;
            } else if (next == SE) {
                unescaped += all[++i];
                m_trace->event(QStringLiteral("telnet sent ") + describe(unescaped));
                unescaped.clear();
            }
        }
    }
    return all;
}

QByteArray TelnetCodec::sent(const QByteArray& command)
{
    if (m_trace)
        m_trace->event(QStringLiteral("telnet sent ") + describe(command));
    return command;
}

void TelnetCodec::traceReceived(const QByteArray& command)
{
    if (m_trace)
        m_trace->event(QStringLiteral("telnet received ") + describe(command));
}

bool TelnetCodec::accepts(bool local, unsigned char option) const
{
    // Echo is refused: a server that echoed the request would pass for the
    // indicator's answer.
    if (option == Binary || option == SuppressGoAhead)
        return true;
    // ComPort is accepted only for our side and only when this codec wants it. Every other option,
    // Echo included, is refused.
    return local && option == ComPort && m_wantComPort;
}

void TelnetCodec::onOption(State verb, unsigned char option, Decoded& out)
{
    if (m_trace) {
        const unsigned char verbByte = verb == State::Will   ? WILL
                                       : verb == State::Wont ? WONT
                                       : verb == State::Do   ? DO
                                                             : DONT;
        traceReceived(command(verbByte, option));
    }
    // DO and DONT concern what we do (local); WILL and WONT concern what the server does.
    const bool local = verb == State::Do || verb == State::Dont;
    const bool enable = verb == State::Will || verb == State::Do;
    bool& enabled = local ? m_local[option] : m_remote[option];
    bool& asked = local ? m_localAsked[option] : m_remoteAsked[option];
    const unsigned char yes = local ? WILL : DO;
    const unsigned char no = local ? WONT : DONT;

    // Worked case: after start() sent WILL ComPort, the server's DO ComPort finds asked set, so no
    // WILL goes back. enabled becomes true, and the answer below becomes Agreed.
    if (enable && accepts(local, option)) {
        // An answer to our own request, or a state already in force, is not answered again.
        if (!enabled && !asked)
            out.reply += sent(command(yes, option));
        enabled = true;
    } else if (enable) {
        out.reply += sent(command(no, option));
    } else {
        if (enabled && !asked)
            out.reply += sent(command(no, option));
        enabled = false;
    }
    // Any answer ends our pending request for this option.
    asked = false;
    // Only the server's DO or DONT for ComPort decides the answer, and a later DONT turns Agreed
    // back into Refused.
    if (local && option == ComPort && m_wantComPort)
        m_comPortAnswer = enabled ? ComPortAnswer::Agreed : ComPortAnswer::Refused;
}

void TelnetCodec::onSubnegotiation(Decoded& out)
{
    if (m_trace && m_subOverflow)
        m_trace->event(QStringLiteral("telnet received SB longer than %1 bytes, dropped").arg(MaxSubnegotiation));
    else if (m_trace)
        traceReceived(QByteArray() + char(IAC) + char(SB) + m_sub + char(IAC) + char(SE));
    // The payload starts with the option byte and the command code. Shorter payloads, other
    // options and overflowed ones carry nothing to report.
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
    // Line data is never longer than the wire input, so one reservation is enough.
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
    // Data is the default after a command, and the verbs and SB override it below. An IAC IAC pair
    // yields a single data byte of 255.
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
        // A new subnegotiation discards whatever an earlier, unfinished one left in m_sub.
        m_sub.clear();
        m_subOverflow = false;
        m_state = State::Sub;
        break;
    default:
        // NOP, go-ahead, a stray SE, or a command we have no use for.
        if (m_trace)
            traceReceived(QByteArray() + char(IAC) + char(b));
        break;
    }
}

void TelnetCodec::keepInSubnegotiation(unsigned char b)
{
    // Bytes past MaxSubnegotiation are flagged as overflow instead of stored. Reading goes on
    // until IAC SE, so the stream stays in step.
    if (m_sub.size() < MaxSubnegotiation)
        m_sub += char(b);
    else
        m_subOverflow = true;
}

void TelnetCodec::afterIacInSubnegotiation(unsigned char b, Decoded& out)
{
    // IAC IAC inside a subnegotiation is one payload byte of 255.
    if (b == IAC) {
        m_state = State::Sub;
        keepInSubnegotiation(b);
    } else if (b == SE) {
        m_state = State::Data;
        onSubnegotiation(out);
    } else {
        // A command inside a subnegotiation ends it unfinished; the command
        // itself still counts.
        if (m_trace)
            m_trace->event(
                QStringLiteral("telnet received SB %1 cut short").arg(QString::fromLatin1(m_sub.toHex(' '))));
        afterIac(b, out);
    }
}
