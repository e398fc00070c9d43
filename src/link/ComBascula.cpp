/*
 * Implements the serial-port component. It owns a serial line plus raw-TCP and RFC 2217 lines,
 * each made on first use, and m_line points at whichever line the current or last opening used.
 * attach routes each line's readyRead, failed and opened signals through lambdas that drop
 * anything from a line other than m_line. An opening resolves to a network address, given outright
 * or from NetworkPorts, or to a local device from the port map. A serial open finishes within the
 * call, while a network one may stay Opening until its line reports opened or failed. m_state goes
 * Closed, Opening, Open and, on the first loss, Lost; every failure is a CommError worded from
 * m_texts and also told to m_trace when one is set.
 */
#include "link/ComBascula.h"

#include "link/NetworkPorts.h"
#include "link/PortText.h"
#include "link/Rfc2217Transport.h"
#include "link/TcpTransport.h"
#include "link/TracedTransport.h"
#include "settings/AppPaths.h"
#include "settings/Declarationes.h"

#include <QDir>

// The default line is a serial port.
ComBascula::ComBascula(QObject* parent) : ComBascula(std::make_unique<SerialTransport>(), parent) {}

ComBascula::ComBascula(std::unique_ptr<LineTransport> line, QObject* parent)
    : QObject(parent), m_serial(std::move(line)), m_line(m_serial.get())
{
    // Only the serial line is attached here; network lines are attached when openNetwork first
    // makes them.
    attach(m_serial.get());
}

void ComBascula::attach(LineTransport* line)
{
    // A line set aside, such as the serial line while a network one is in use, keeps emitting but
    // is ignored.
    connect(line, &LineTransport::readyRead, this, [this, line] {
        if (line == m_line)
            onReadyRead();
    });
    connect(line, &LineTransport::failed, this, [this, line](LineTransport::Failure failure) {
        if (line == m_line)
            onLineFailed(failure);
    });
    connect(line, &LineTransport::opened, this, [this, line] {
        if (line == m_line)
            onLineOpened();
    });
}

std::unique_ptr<LineTransport> ComBascula::traced(std::unique_ptr<LineTransport> line) const
{
    if (!m_trace)
        return line;
    return std::make_unique<TracedTransport>(std::move(line), *m_trace);
}

void ComBascula::setTrace(LineTrace* trace)
{
    requireClosed("PortClosedOnly", QStringLiteral("The port can only be changed while it is closed."));
    // requireClosed has already run, so an open port throws even here. After that, a trace is set
    // only once, and a null or second trace is ignored.
    if (m_trace || !trace)
        return;
    m_trace = trace;
    // The lines made so far are let go: the next openings make them anew, traced.
    m_serial->disconnect(this);
    m_serial = traced(std::move(m_serial));
    attach(m_serial.get());
    m_line = m_serial.get();
    // Dropping the network lines makes openNetwork build them again, wrapped with the trace.
    m_rawTcp.reset();
    m_rfc2217.reset();
}

ComBascula::~ComBascula()
{
    if (m_line->isOpen())
        m_line->close();
}

// Once an address is set, the port's name is the address text itself, which networkTarget relies
// on.
QString ComBascula::portName() const { return m_address ? m_address->text() : ::portName(m_commPort); }

// If portName() is COM3, the device "\\.\COM3" gives "COM3", while "/dev/ttyUSB0" gives "COM3
// (/dev/ttyUSB0)".
QString ComBascula::portAndDevice(const QString& device) const
{
    // Where COMn is the system's own name, naming the device again adds nothing.
    if (device.endsWith(QLatin1Char('\\') + portName()))
        return portName();
    return QStringLiteral("%1 (%2)").arg(portName(), device);
}

void ComBascula::requireClosed(const char* messageKey, const QString& english) const
{
    if (m_line->isOpen())
        throw CommError(CommError::NotWhileOpen, m_texts.text(messageKey, english));
}

std::unique_ptr<ComBascula> ComBascula::twin() const
{
    // another() gives a fresh line of the same kind, or null when this kind of line cannot be had
    // twice.
    std::unique_ptr<LineTransport> line = m_line->another();
    if (!line)
        return nullptr;
    // The copy has no parent and is attached to its own line by the constructor.
    auto copy = std::make_unique<ComBascula>(std::move(line));
    copy->m_map = m_map;
    copy->m_settings = m_settings;
    copy->m_commPort = m_commPort;
    copy->m_texts = m_texts;
    // Its line is traced already: only its own words are to be told.
    copy->m_trace = m_trace;
    return copy;
}

void ComBascula::setCommPort(int portNumber)
{
    requireClosed("PortClosedOnly", QStringLiteral("The port can only be changed while it is closed."));
    // Out-of-range numbers throw before anything changes, so the old port number is kept.
    if (portNumber < PortMap::FirstPort || portNumber > PortMap::LastPort)
        throw CommError(CommError::InvalidPortNumber,
                        m_texts
                            .text("PortNumberInvalid",
                                  QStringLiteral("COM%1 cannot be a serial port: port numbers go from COM1 to COM%2. "
                                                 "Choose a port from the list, or type the one your adapter was "
                                                 "given."))
                            .arg(QString::number(portNumber), QString::number(PortMap::LastPort)));
    m_commPort = portNumber;
    // A port number replaces any address given outright, so the next opening looks the number up
    // again.
    m_address.reset();
}

void ComBascula::setNetworkAddress(const NetworkAddress& address)
{
    requireClosed("PortClosedOnly", QStringLiteral("The port can only be changed while it is closed."));
    m_address = address;
}

void ComBascula::setInBufferSize(int bytes)
{
    requireClosed("QueueClosedOnly", QStringLiteral("The receive queue can only be changed while the port is closed."));
    if (bytes <= 0)
        throw CommError(CommError::InvalidPropertyValue,
                        m_texts.text("QueueSizeInvalid", QStringLiteral("Invalid receive queue size %1.")).arg(bytes));
}

void ComBascula::setRThreshold(int bytes)
{
    // Zero is allowed and means readyRead never raises a receive event (see onReadyRead).
    if (bytes < 0)
        throw CommError(CommError::InvalidPropertyValue,
                        m_texts.text("ThresholdInvalid", QStringLiteral("Invalid receive threshold %1.")).arg(bytes));
    m_rThreshold = bytes;
}

void ComBascula::setSettings(const QString& text)
{
    const auto parsed = LineSettings::parse(text);
    if (!parsed)
        throw CommError(CommError::InvalidPropertyValue,
                        m_texts
                            .text("LineSettingsInvalid",
                                  QStringLiteral("\"%1\" is not a valid line setting; expected baud rate, parity, "
                                                 "data bits and stop bits, for example \"9600,n,8,1\"."))
                            .arg(text));
    m_settings = *parsed;
    // On an open port the settings take effect at once; otherwise they wait for the next opening.
    if (m_line->isOpen())
        applyLineSettings();
}

void ComBascula::applyLineSettings()
{
    if (m_line->apply(m_settings) != LineTransport::Failure::None)
        throw CommError(CommError::LineSettingsRefused,
                        m_texts.text("LineSettingsRefused", QStringLiteral("%1 refused the line settings %2 (%3)."))
                            .arg(portName(), m_settings.text(), m_line->errorText()));
}

QString ComBascula::deviceToOpen() const
{
    // A non-empty dangling text with no device means the map points at something that does not
    // exist.
    QString dangling;
    const QString device = m_map.deviceToOpen(m_commPort, &dangling);
    if (device.isEmpty() && !dangling.isEmpty())
        throw CommError(CommError::InvalidPortNumber,
                        m_texts
                            .text("PortLinkMissing",
                                  QStringLiteral(
                                      "%1 points to %2, which does not exist. Check that the device is plugged in."))
                            .arg(portName(), dangling));
    // The three failures are checked in order: a dangling link, then an entry whose device is
    // gone, then no device at all. goneEntry is asked only when no device was found.
    if (const QString gone = device.isEmpty() ? m_map.goneEntry(m_commPort) : QString(); !gone.isEmpty())
        throw CommError(CommError::InvalidPortNumber,
                        m_texts
                            .text("PortGone",
                                  QStringLiteral("%1 was %2, which is gone. Put it back or choose another port: until "
                                                 "the program ends, %1 stands for no other device."))
                            .arg(portName(), gone));
    if (device.isEmpty())
        throw CommError(CommError::InvalidPortNumber,
                        m_texts
                            .text("PortMissing",
                                  QStringLiteral("There is no serial port %1 on this computer. Check that the "
                                                 "device is plugged in and choose another port."))
                            .arg(portName()));
    return device;
}

void ComBascula::setPortOpen(bool open)
{
    // Closing during a network opening ends it, and openFailed tells whoever waits for opened()
    // that it will not come.
    if (!open && m_state == LinkState::Opening) {
        m_line->close();
        m_state = LinkState::Closed;
        emit openFailed(CommError(CommError::OnlyWhileOpen,
                                  m_texts.text("PortNotOpen", QStringLiteral("%1 is not open.")).arg(portName())));
        return;
    }
    if (!open) {
        // A Lost link already closed its line, so it returns here and keeps the state Lost.
        if (!m_line->isOpen())
            return;
        // Whatever the driver already handed over goes to the receive handler
        // first: closing must not swallow received bytes.
        if (m_line->bytesReady() > 0)
            raiseEvent(comEvReceive);
        m_line->close();
        m_state = LinkState::Closed;
        return;
    }

    // Both a port that is open and one still opening count as open.
    if (m_line->isOpen() || m_state == LinkState::Opening)
        throw CommError(CommError::PortAlreadyOpen,
                        m_texts.text("PortAlreadyOpen", QStringLiteral("%1 is already open.")).arg(portName()));

    openLine();
}

void ComBascula::openLine()
{
    // networkAddress() throws for a port entry that is no address, before anything is traced or
    // opened.
    if (const std::optional<NetworkAddress> address = networkAddress()) {
        trace(QStringLiteral("open %1 %2").arg(networkTarget(), m_settings.text()));
        openNetwork(*address);
        return;
    }
    // A previous network opening may have left m_line elsewhere.
    m_line = m_serial.get();
    const QString device = deviceToOpen();
    trace(QStringLiteral("open %1 (%2) %3").arg(portName(), QDir::toNativeSeparators(device), m_settings.text()));
    // During the synchronous open the state is Opening, so a failure the serial line reports
    // meanwhile is ignored by onLineFailed.
    m_state = LinkState::Opening;
    if (const LineTransport::Failure failure = m_line->open(device, m_settings);
        failure != LineTransport::Failure::None)
        throwOpenFailure(device, failure);
    // A fresh opening starts with no event code left over from the last one.
    m_commEvent = comEvNone;
    m_state = LinkState::Open;
}

void ComBascula::throwOpenFailure(const QString& device, LineTransport::Failure failure)
{
    // The state is reset before the throw, so a later setPortOpen(true) is not refused as already
    // open.
    m_state = LinkState::Closed;
    // Only what a device did: a port with nothing behind it is no event, the
    // search tries many.
    try {
        throwOpenFailureOf(device, failure);
    } catch (const CommError& e) {
        // The same exception is rethrown after it is traced, keeping its number and message.
        trace(QStringLiteral("error: ") + e.message());
        throw;
    }
}

void ComBascula::throwOpenFailureOf(const QString& device, LineTransport::Failure failure)
{

    // Missing, NotPermitted, InUse and Refused each get their own number and text. Any other
    // failure, including one the enum may gain, reads as "not a serial port" with
    // LineSettingsRefused.
    switch (failure) {
    case LineTransport::Failure::Missing:
        throw CommError(CommError::InvalidPortNumber,
                        m_texts
                            .text("PortUnplugged",
                                  QStringLiteral("There is no serial port %1 on this computer, or its device "
                                                 "was unplugged. Plug it in or choose another port."))
                            .arg(portAndDevice(device)));
    case LineTransport::Failure::NotPermitted:
        throw CommError(CommError::PermissionDenied,
                        m_texts
                            .text("PortNoPermission",
                                  QStringLiteral("You may not open %1 (%2). Add your user to the \"dialout\" group "
                                                 "(sudo usermod -aG dialout $USER), then log out and in again."))
                            .arg(portName(), device));
    case LineTransport::Failure::InUse:
        throw CommError(CommError::PortAlreadyOpen,
                        m_texts
                            .text("PortBusy",
                                  QStringLiteral("%1 is in use by another program. Close that program and try again."))
                            .arg(portAndDevice(device)));
    case LineTransport::Failure::Refused:
        throw CommError(CommError::LineSettingsRefused,
                        m_texts.text("LineSettingsRefused", QStringLiteral("%1 refused the line settings %2 (%3)."))
                            .arg(portName(), m_settings.text(), m_line->errorText()));
    default:
        // Opened, but the line could not be set up: not a serial device, or one
        // that refuses the settings.
        throw CommError(CommError::LineSettingsRefused,
                        m_texts.text("PortNotSerial", QStringLiteral("%1 cannot be used as a serial port."))
                            .arg(portAndDevice(device)));
    }
}

void ComBascula::setOutput(const QByteArray& bytes)
{
    if (!m_line->isOpen())
        throw CommError(CommError::OnlyWhileOpen,
                        m_texts.text("PortNotOpenToSend", QStringLiteral("%1 is not open: nothing can be sent."))
                            .arg(portName()));
    // A failed write is reported as a lost device, with the line's own error text.
    if (!m_line->write(bytes))
        throw CommError(CommError::DeviceLost, m_texts.text("SendFailed", QStringLiteral("Sending to %1 failed: %2."))
                                                   .arg(portName(), m_line->errorText()));
}

QByteArray ComBascula::Input()
{
    if (!m_line->isOpen())
        throw CommError(CommError::OnlyWhileOpen,
                        m_texts.text("PortNotOpen", QStringLiteral("%1 is not open.")).arg(portName()));
    // takeAll hands over everything received so far, so two calls in a row do not return the same
    // bytes.
    return m_line->takeAll();
}

void ComBascula::raiseEvent(int code)
{
    // The code is set before the signal, so a handler reading CommEvent() sees this event.
    m_commEvent = code;
    emit OnComm();
}

void ComBascula::onReadyRead()
{
    // The event is raised only once at least the threshold is waiting. For example, with threshold
    // 5 and 3 bytes ready there is no event; the next readyRead with 5 or more raises one.
    if (m_rThreshold > 0 && m_line->bytesReady() >= m_rThreshold)
        raiseEvent(comEvReceive);
}

std::optional<NetworkAddress> ComBascula::networkAddress() const
{
    // An address given outright wins over any entry for the port number.
    if (m_address)
        return m_address;
    const std::optional<NetworkPorts::Entry> entry = NetworkPorts::lookup(m_commPort, m_texts);
    // No entry means the port number is a local port.
    if (!entry)
        return std::nullopt;
    if (!entry->address)
        throw CommError(CommError::InvalidPortNumber,
                        m_texts
                            .text("NetPortEntryInvalid",
                                  QStringLiteral(
                                      "%1 stands for \"%2\" in the [PORTS] section of %3, which is not a network "
                                      "address. Write it as tcp://host:port or rfc2217://host:port, such as "
                                      "rfc2217://10.0.0.5:4001, or remove the entry to use the local %1."))
                            .arg(portName(), entry->text,
                                 QDir::toNativeSeparators(
                                     AppPaths::besideExecutable(QString::fromLatin1(SettingsFileName)))));
    return entry->address;
}

void ComBascula::openNetwork(const NetworkAddress& address)
{
    // The reference picks the member slot for this kind of line, so each kind is made once and
    // reused until setTrace drops it.
    std::unique_ptr<LineTransport>& line = address.kind == NetworkAddress::Kind::Rfc2217 ? m_rfc2217 : m_rawTcp;
    if (!line) {
        auto tcp = address.kind == NetworkAddress::Kind::Rfc2217 ? std::make_unique<Rfc2217Transport>()
                                                                 : std::make_unique<TcpTransport>();
        // The transport gets the trace for its own events and is also wrapped, so its traffic is
        // traced too.
        tcp->setTrace(m_trace);
        line = traced(std::move(tcp));
        attach(line.get());
    }
    m_line = line.get();
    m_state = LinkState::Opening;
    const LineTransport::Failure failure = m_line->open(address.text(), m_settings);
    // A pending connection returns with the state Opening; onLineOpened or onLineFailed finishes
    // it when the line reports.
    if (failure == LineTransport::Failure::Pending)
        return;
    if (failure != LineTransport::Failure::None) {
        m_state = LinkState::Closed;
        const CommError error = networkError(failure);
        trace(QStringLiteral("error: ") + error.message());
        throw error;
    }
    // Even an immediate success goes through onLineOpened, so opened() is emitted within this
    // call.
    onLineOpened();
}

QString ComBascula::networkTarget() const
{
    const QString address =
        m_address ? m_address->text() : NetworkPorts::lookup(m_commPort, m_texts).value_or(NetworkPorts::Entry{}).text;
    return address == portName() || address.isEmpty() ? portName() : QStringLiteral("%1 (%2)").arg(portName(), address);
}

// Every kind of failure gets the same text; the line's error text tells them apart.
CommError ComBascula::networkError(LineTransport::Failure) const
{
    // Refused, no such host, no answer: to the user all mean the indicator
    // is not there, as a missing port does.
    return CommError(CommError::InvalidPortNumber,
                     m_texts
                         .text("NetPortUnreachable",
                               QStringLiteral("%1 cannot be reached: %2. Is the device server on, and is the "
                                              "address right?"))
                         .arg(networkTarget(), m_line->errorText()));
}

void ComBascula::onLineOpened()
{
    // An opened report for an opening already closed or failed is ignored.
    if (m_state != LinkState::Opening)
        return;
    m_commEvent = comEvNone;
    m_state = LinkState::Open;
    emit opened();
}

void ComBascula::onLineFailed(LineTransport::Failure failure)
{
    // A serial port opens in one call: what it reports while setting up its
    // modem lines (Wine reports a failure for a pseudo-terminal's) is no
    // failure to open. A connection still under way has failed.
    if (m_state == LinkState::Opening && m_line != m_serial.get()) {
        // Only a network line reaches this point, since the serial line's opening state never
        // outlasts its open call.
        m_line->close();
        m_state = LinkState::Closed;
        const CommError error = networkError(failure);
        trace(QStringLiteral("error: ") + error.message());
        emit openFailed(error);
        return;
    }
    // Only a loss on an open link counts; other failures, and losses after the first, are ignored.
    if (failure != LineTransport::Failure::Lost || m_state != LinkState::Open)
        return;
    if (m_line->bytesReady() > 0)
        raiseEvent(comEvReceive);
    // The handler's read may have met the loss too, and reported it.
    if (m_state != LinkState::Open)
        return;
    // The line is closed at the first loss, and the state becomes Lost, so later failures from it
    // stop at the check above and the loss is reported once.
    m_line->close();
    m_state = LinkState::Lost;
    // Receive handlers hear comEvLinkLost through OnComm before linkLost carries the worded
    // reason.
    raiseEvent(comEvLinkLost);
    // A network line's text names the target and the line's error; a serial line's text names only
    // the port.
    const QString reason =
        m_line != m_serial.get()
            ? m_texts
                  .text("NetConnectionLost", QStringLiteral("The connection to %1 was lost (%2). Check the device "
                                                            "server, its cable to the indicator and the network."))
                  .arg(networkTarget(), m_line->errorText())
            : m_texts
                  .text("ConnectionLost",
                        QStringLiteral("The connection on %1 was lost. Check the cable and the adapter."))
                  .arg(portName());
    trace(QStringLiteral("error: ") + reason);
    emit linkLost(reason);
}
