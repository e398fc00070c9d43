#include "link/ComBascula.h"

#include "link/PortText.h"
#include "platform/FileSystem.h"
#include "settings/LoadLanguage.h"

#include <QScopedValueRollback>

ComBascula::ComBascula(QObject* parent) : QObject(parent)
{
    connect(&m_port, &QSerialPort::readyRead, this, &ComBascula::onReadyRead);
    connect(&m_port, &QSerialPort::errorOccurred, this, &ComBascula::onError);
}

ComBascula::~ComBascula()
{
    if (m_port.isOpen())
        m_port.close();
}

QString ComBascula::portName() const { return ::portName(m_commPort); }

QString ComBascula::portAndDevice(const QString& device) const
{
    // Where COMn is the system's own name, naming the device again adds nothing.
    if (device.endsWith(QLatin1Char('\\') + portName()))
        return portName();
    return QStringLiteral("%1 (%2)").arg(portName(), device);
}

void ComBascula::requireClosed(const char* messageKey, const QString& english) const
{
    if (m_port.isOpen())
        throw CommError(CommError::NotWhileOpen, MessageText(messageKey, english));
}

void ComBascula::setCommPort(int portNumber)
{
    requireClosed("PortClosedOnly", QStringLiteral("The port can only be changed while it is closed."));
    if (portNumber < PortMap::FirstPort || portNumber > PortMap::LastPort)
        throw CommError(CommError::InvalidPortNumber,
                        MessageText("PortNumberInvalid",
                                    QStringLiteral("COM%1 cannot be a serial port: port numbers go from COM1 to COM%2. "
                                                   "Choose a port from the list, or type the one your adapter was "
                                                   "given."))
                            .arg(QString::number(portNumber), QString::number(PortMap::LastPort)));
    m_commPort = portNumber;
}

void ComBascula::setInBufferSize(int bytes)
{
    requireClosed("QueueClosedOnly", QStringLiteral("The receive queue can only be changed while the port is closed."));
    if (bytes <= 0)
        throw CommError(CommError::InvalidPropertyValue,
                        MessageText("QueueSizeInvalid", QStringLiteral("Invalid receive queue size %1.")).arg(bytes));
}

void ComBascula::setRThreshold(int bytes)
{
    if (bytes < 0)
        throw CommError(CommError::InvalidPropertyValue,
                        MessageText("ThresholdInvalid", QStringLiteral("Invalid receive threshold %1.")).arg(bytes));
    m_rThreshold = bytes;
}

void ComBascula::setSettings(const QString& text)
{
    const auto parsed = LineSettings::parse(text);
    if (!parsed)
        throw CommError(CommError::InvalidPropertyValue,
                        MessageText("LineSettingsInvalid",
                                    QStringLiteral("\"%1\" is not a valid line setting; expected baud rate, parity, "
                                                   "data bits and stop bits, for example \"9600,n,8,1\"."))
                            .arg(text));
    m_settings = *parsed;
    if (m_port.isOpen())
        applyLineSettings();
}

void ComBascula::applyLineSettings()
{
    const bool ok = m_port.setBaudRate(m_settings.baud) && m_port.setParity(m_settings.parity)
                    && m_port.setDataBits(m_settings.dataBits) && m_port.setStopBits(m_settings.stopBits)
                    && m_port.setFlowControl(QSerialPort::NoFlowControl);
    if (!ok) {
        const QString why = m_port.errorString();
        m_port.clearError();
        throw CommError(CommError::LineSettingsRefused,
                        MessageText("LineSettingsRefused", QStringLiteral("%1 refused the line settings %2 (%3)."))
                            .arg(portName(), m_settings.text(), why));
    }
}

QString ComBascula::deviceToOpen() const
{
    QString dangling;
    const QString device = m_map.deviceToOpen(m_commPort, &dangling);
    if (device.isEmpty() && !dangling.isEmpty())
        throw CommError(CommError::InvalidPortNumber,
                        MessageText("PortLinkMissing",
                                    QStringLiteral(
                                        "%1 points to %2, which does not exist. Check that the device is plugged in."))
                            .arg(portName(), dangling));
    if (const QString gone = device.isEmpty() ? m_map.goneEntry(m_commPort) : QString(); !gone.isEmpty())
        throw CommError(CommError::InvalidPortNumber,
                        MessageText("PortGone",
                                    QStringLiteral(
                                        "%1 was %2, which is gone. Put it back or choose another port: until "
                                        "the program ends, %1 stands for no other device."))
                            .arg(portName(), gone));
    if (device.isEmpty())
        throw CommError(CommError::InvalidPortNumber,
                        MessageText("PortMissing",
                                    QStringLiteral("There is no serial port %1 on this computer. Check that the "
                                                   "device is plugged in and choose another port."))
                            .arg(portName()));
    return device;
}

void ComBascula::setPortOpen(bool open)
{
    if (!open) {
        if (!m_port.isOpen())
            return;
        // Whatever the driver already handed over goes to the receive handler
        // first: closing must not swallow received bytes.
        if (m_port.bytesAvailable() > 0)
            raiseEvent(comEvReceive);
        m_port.close();
        m_state = LinkState::Closed;
        return;
    }

    if (m_port.isOpen())
        throw CommError(CommError::PortAlreadyOpen,
                        MessageText("PortAlreadyOpen", QStringLiteral("%1 is already open.")).arg(portName()));

    const QString device = deviceToOpen();
    m_state = LinkState::Opening;
    m_port.setPortName(device);
    m_port.setReadBufferSize(0);
    if (!m_port.open(QIODevice::ReadWrite))
        throwOpenFailure(device);
    try {
        applyLineSettings();
    } catch (const CommError&) {
        m_port.close();
        m_state = LinkState::Closed;
        throw;
    }
    // Modem lines stay low; a pseudo-terminal has none, which is not an error.
    m_port.setDataTerminalReady(false);
    m_port.setRequestToSend(false);
    m_port.clearError();
    // Bytes that were waiting before we opened belong to nobody's request.
    m_port.clear(QSerialPort::Input);
    m_commEvent = comEvNone;
    m_state = LinkState::Open;
}

void ComBascula::throwOpenFailure(const QString& device)
{
    const QSerialPort::SerialPortError error = m_port.error();
    m_port.clearError();
    m_state = LinkState::Closed;

    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        throw CommError(CommError::InvalidPortNumber,
                        MessageText("PortUnplugged",
                                    QStringLiteral("There is no serial port %1 on this computer, or its device "
                                                   "was unplugged. Plug it in or choose another port."))
                            .arg(portAndDevice(device)));
    case QSerialPort::PermissionError:
        // The same error comes for a lock held by another program; only the
        // file's own permissions tell the two apart.
        if (!FileSystem::mayOpenDevice(device))
            throw CommError(CommError::PermissionDenied,
                            MessageText("PortNoPermission",
                                        QStringLiteral(
                                            "You may not open %1 (%2). Add your user to the \"dialout\" group "
                                            "(sudo usermod -aG dialout $USER), then log out and in again."))
                                .arg(portName(), device));
        throw CommError(CommError::PortAlreadyOpen,
                        MessageText("PortBusy",
                                    QStringLiteral(
                                        "%1 is in use by another program. Close that program and try again."))
                            .arg(portAndDevice(device)));
    case QSerialPort::OpenError:
        throw CommError(CommError::PortAlreadyOpen,
                        MessageText("PortAlreadyOpen", QStringLiteral("%1 is already open.")).arg(portName()));
    default:
        // Opened, but the line could not be set up: not a serial device, or one
        // that refuses the settings.
        throw CommError(CommError::LineSettingsRefused,
                        MessageText("PortNotSerial", QStringLiteral("%1 cannot be used as a serial port."))
                            .arg(portAndDevice(device)));
    }
}

void ComBascula::setOutput(const QByteArray& bytes)
{
    if (!m_port.isOpen())
        throw CommError(CommError::OnlyWhileOpen,
                        MessageText("PortNotOpenToSend", QStringLiteral("%1 is not open: nothing can be sent."))
                            .arg(portName()));
    if (m_port.write(bytes) != bytes.size())
        throw CommError(CommError::DeviceLost, MessageText("SendFailed", QStringLiteral("Sending to %1 failed: %2."))
                                                   .arg(portName(), m_port.errorString()));
    // Without this the bytes would wait for the event loop.
    m_port.flush();
}

QByteArray ComBascula::Input()
{
    if (!m_port.isOpen())
        throw CommError(CommError::OnlyWhileOpen,
                        MessageText("PortNotOpen", QStringLiteral("%1 is not open.")).arg(portName()));
    fetchFromDriver();
    return m_port.isOpen() ? m_port.readAll() : QByteArray();
}

void ComBascula::fetchFromDriver()
{
    // Bytes the driver holds are waiting as much as those already fetched:
    // the event loop may not have been served since they came. Fetched here,
    // they raise no event of their own. A loss found while fetching hands
    // over what came before it, through this again: once is enough.
    if (m_fetching || m_state != LinkState::Open)
        return;
    const QScopedValueRollback fetching(m_fetching, true);
    // One read, not until the driver is empty: a fast line would hold the
    // event loop for as long as it keeps sending.
    m_port.waitForReadyRead(0);
    if (m_port.error() == QSerialPort::TimeoutError)
        m_port.clearError();
}

void ComBascula::raiseEvent(int code)
{
    m_commEvent = code;
    emit OnComm();
}

void ComBascula::onReadyRead()
{
    if (m_fetching || m_state != LinkState::Open)
        return;
    if (m_rThreshold > 0 && m_port.bytesAvailable() >= m_rThreshold)
        raiseEvent(comEvReceive);
}

void ComBascula::onError(QSerialPort::SerialPortError error)
{
    // Once open, any failure of the line itself means the device is gone:
    // Linux says so as a resource or read error, Windows drivers of
    // unplugged adapters as access denied or an error Qt does not know.
    switch (error) {
    case QSerialPort::NoError:
    case QSerialPort::TimeoutError:
    case QSerialPort::UnsupportedOperationError:
    case QSerialPort::NotOpenError:
        return;
    default:
        break;
    }
    if (m_state != LinkState::Open)
        return;
    m_port.clearError();
    if (m_port.bytesAvailable() > 0)
        raiseEvent(comEvReceive);
    // The handler's read may have met the loss too, and reported it.
    if (m_state != LinkState::Open)
        return;
    m_port.close();
    m_state = LinkState::Lost;
    raiseEvent(comEvLinkLost);
    emit linkLost(
        MessageText("ConnectionLost", QStringLiteral("The connection on %1 was lost. Check the cable and the adapter."))
            .arg(portName()));
}
