/*
 * Runs a TCP connection through the phases Closed, Connecting, Negotiating and Open. open() parses
 * the address and starts a non-blocking connect; the socket's connected signal moves to
 * Negotiating and hands over to onConnected(); finishOpening() makes the line usable. Incoming
 * bytes are decoded into m_data through fromWire() and handed out by takeAll(), while outgoing
 * bytes pass through toWire() and sendRaw(). Errors and disconnections become failed(Missing)
 * while opening and failed(Lost) once open, the latter reported at most once per open().
 */
#include "link/TcpTransport.h"

#include "link/NetworkAddress.h"
#include "settings/Messages.h"

TcpTransport::TcpTransport(QObject* parent) : LineTransport(parent)
{
    m_connectTimer.setSingleShot(true);
    connect(&m_connectTimer, &QTimer::timeout, this, [this] {
        // The timer can fire after the connect already succeeded or the line was closed, so only a
        // connect still pending counts as a timeout.
        if (m_phase == Phase::Connecting)
            failOpening(QStringLiteral("no answer within %1 s").arg(ConnectTimeoutMs / 1000));
    });
    connect(&m_socket, &QTcpSocket::connected, this, [this] {
        m_connectTimer.stop();
        // A connected signal arriving after close() or after a failed open is ignored.
        if (m_phase != Phase::Connecting)
            return;
        // Each byte goes out as it is written: a request is short.
        m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        if (m_trace)
            m_trace->event(QStringLiteral("connected to %1 port %2")
                               .arg(m_socket.peerAddress().toString())
                               .arg(m_socket.peerPort()));
        m_phase = Phase::Negotiating;
        onConnected();
    });
    connect(&m_socket, &QTcpSocket::readyRead, this, &TcpTransport::onReadyRead);
    connect(&m_socket, &QTcpSocket::errorOccurred, this, &TcpTransport::onSocketError);
    connect(&m_socket, &QTcpSocket::disconnected, this, &TcpTransport::onDisconnected);
}

TcpTransport::~TcpTransport()
{
    m_phase = Phase::Closed;
    m_socket.abort();
}

LineTransport::Failure TcpTransport::open(const QString& device, const LineSettings& settings)
{
    QString why;
    const auto address = NetworkAddress::parse(device, Messages(), &why);
    if (!address) {
        m_errorText = why;
        return Failure::Missing;
    }
    m_settings = settings;
    m_data.clear();
    m_errorText.clear();
    m_lossReported = false;
    m_failedInOpen = false;
    m_phase = Phase::Connecting;
    // If the socket reports an error while connectToHost is still running, failOpening sees
    // m_inOpen and only records the failure instead of emitting. open() then returns Missing
    // directly, so no failed signal comes out from inside open().
    m_inOpen = true;
    if (m_trace)
        m_trace->event(QStringLiteral("connect to %1 port %2").arg(address->host).arg(address->port));
    m_socket.connectToHost(address->host, address->port);
    m_inOpen = false;
    if (m_failedInOpen)
        return Failure::Missing;
    m_connectTimer.start(ConnectTimeoutMs);
    return Failure::Pending;
}

LineTransport::Failure TcpTransport::apply(const LineSettings& settings)
{
    m_settings = settings;
    return Failure::None;
}

void TcpTransport::finishOpening()
{
    if (m_phase != Phase::Negotiating)
        return;
    m_phase = Phase::Open;
    // What came before the line was open belongs to nobody's request.
    m_data.clear();
    emit opened();
}

void TcpTransport::close()
{
    m_phase = Phase::Closed;
    m_connectTimer.stop();
    m_socket.abort();
    m_data.clear();
}

bool TcpTransport::sendRaw(const QByteArray& wire)
{
    // A short write counts as a failure, and the socket's error text is kept for errorText().
    if (m_socket.write(wire) != wire.size()) {
        m_errorText = m_socket.errorString();
        return false;
    }
    // flush() pushes the buffered bytes out now instead of waiting for the event loop.
    m_socket.flush();
    return true;
}

bool TcpTransport::write(const QByteArray& bytes)
{
    if (m_phase != Phase::Open || m_socket.state() != QAbstractSocket::ConnectedState) {
        m_errorText = QStringLiteral("the connection is closed");
        return false;
    }
    return sendRaw(toWire(bytes));
}

void TcpTransport::pull()
{
    const QByteArray wire = m_socket.readAll();
    if (!wire.isEmpty())
        m_data += fromWire(wire);
}

QByteArray TcpTransport::takeAll()
{
    pull();
    // Bytes still waiting in the socket are pulled first. Everything decoded so far is then handed
    // over, leaving m_data empty.
    return std::exchange(m_data, QByteArray());
}

void TcpTransport::onReadyRead()
{
    if (m_phase == Phase::Closed)
        return;
    pull();
    // While negotiating, decoded bytes stay in m_data without a readyRead, and finishOpening
    // discards them.
    if (m_phase == Phase::Open && !m_data.isEmpty())
        emit readyRead();
}

void TcpTransport::onSocketError(QAbstractSocket::SocketError)
{
    if (opening())
        failOpening(m_socket.errorString());
    else if (m_phase == Phase::Open)
        lose(m_socket.errorString());
}

void TcpTransport::onDisconnected()
{
    if (opening())
        failOpening(QStringLiteral("the connection was closed by the other side"));
    else if (m_phase == Phase::Open)
        lose(QStringLiteral("the connection was closed by the other side"));
}

void TcpTransport::failOpening(const QString& why)
{
    if (m_trace)
        m_trace->event(QStringLiteral("connect failed: ") + why);
    m_phase = Phase::Closed;
    m_connectTimer.stop();
    m_errorText = why;
    m_socket.abort();
    if (m_inOpen) {
        m_failedInOpen = true;
        return;
    }
    emit failed(Failure::Missing);
}

void TcpTransport::lose(const QString& why)
{
    // The socket says so twice (the error, then the disconnection): once is news.
    if (m_lossReported)
        return;
    m_lossReported = true;
    // The last bytes before the end are the line's too.
    onReadyRead();
    m_errorText = why;
    emit failed(Failure::Lost);
}
