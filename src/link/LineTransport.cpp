#include "link/LineTransport.h"

#include "platform/FileSystem.h"

#include <QScopedValueRollback>

SerialTransport::SerialTransport(QObject* parent) : LineTransport(parent)
{
    // Bytes fetched by takeAll() are handed over there, not announced again.
    connect(&m_port, &QSerialPort::readyRead, this, [this] {
        if (!m_fetching)
            emit readyRead();
    });
    connect(&m_port, &QSerialPort::errorOccurred, this, &SerialTransport::onError);
}

SerialTransport::~SerialTransport()
{
    if (m_port.isOpen())
        m_port.close();
}

LineTransport::Failure SerialTransport::open(const QString& device, const LineSettings& settings)
{
    m_port.setPortName(device);
    m_port.setReadBufferSize(0);
    if (!m_port.open(QIODevice::ReadWrite)) {
        const QSerialPort::SerialPortError error = m_port.error();
        m_errorText = m_port.errorString();
        m_port.clearError();
        switch (error) {
        case QSerialPort::DeviceNotFoundError:
            return Failure::Missing;
        case QSerialPort::PermissionError:
            // The same error comes for a lock held by another program; only the
            // file's own permissions tell the two apart.
            return FileSystem::mayOpenDevice(device) ? Failure::InUse : Failure::NotPermitted;
        case QSerialPort::OpenError:
            return Failure::InUse;
        default:
            // Opened, but the line could not be set up: not a serial device, or one
            // that refuses the settings.
            return Failure::Unusable;
        }
    }
    if (const Failure refused = apply(settings); refused != Failure::None) {
        m_port.close();
        return refused;
    }
    // Modem lines stay low; a pseudo-terminal has none, which is not an error.
    m_port.setDataTerminalReady(false);
    m_port.setRequestToSend(false);
    m_port.clearError();
    // Bytes that were waiting before we opened belong to nobody's request.
    m_port.clear(QSerialPort::Input);
    return Failure::None;
}

QByteArray SerialTransport::takeAll()
{
    if (!m_fetching && m_port.isOpen()) {
        const QScopedValueRollback fetching(m_fetching, true);
        // One read, not until the driver is empty: a fast line would hold the
        // event loop for as long as it keeps sending. Not on Windows, where
        // Qt keeps a read of its own pending on the port: a second one beside
        // it crashes under Wine, and real Windows could not be tried.
#if !defined(Q_OS_WIN)
        m_port.waitForReadyRead(0);
#endif
        if (m_port.error() == QSerialPort::TimeoutError)
            m_port.clearError();
    }
    // A loss met by that read has closed the port and handed over what came before.
    return m_port.isOpen() ? m_port.readAll() : QByteArray();
}

LineTransport::Failure SerialTransport::apply(const LineSettings& settings)
{
    const bool ok = m_port.setBaudRate(settings.baud) && m_port.setParity(settings.parity)
                    && m_port.setDataBits(settings.dataBits) && m_port.setStopBits(settings.stopBits)
                    && m_port.setFlowControl(QSerialPort::NoFlowControl);
    if (ok)
        return Failure::None;
    m_errorText = m_port.errorString();
    m_port.clearError();
    return Failure::Refused;
}

void SerialTransport::close() { m_port.close(); }

bool SerialTransport::write(const QByteArray& bytes)
{
    if (m_port.write(bytes) != bytes.size()) {
        m_errorText = m_port.errorString();
        return false;
    }
    // Without this the bytes would wait for the event loop.
    m_port.flush();
    return true;
}

void SerialTransport::onError(QSerialPort::SerialPortError error)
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
    if (!m_port.isOpen())
        return;
    m_errorText = m_port.errorString();
    m_port.clearError();
    emit failed(Failure::Lost);
}
