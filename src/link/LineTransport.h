#pragma once

#include "link/LineSettings.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

// What the link needs of a line to the indicator, whatever carries it: open
// a device with line settings, close it, write, take the bytes that are
// ready, and say what went wrong by kind. It neither throws nor words a
// message for a person: the serial component above it does that.
class LineTransport : public QObject {
    Q_OBJECT

public:
    enum class Failure {
        None,
        Missing,      // no such device, or it was unplugged
        InUse,        // another program (or this one) holds it
        NotPermitted, // it is there, but this user may not open it
        Unusable,     // opened, but it is no line of this kind
        Refused,      // it refused the line settings
        Lost,         // it went away while open
        Pending,      // still opening: opened() or failed() follows
    };
    Q_ENUM(Failure)

    using QObject::QObject;

    // Opens `device` with `settings`, nothing waiting to be read; None, or
    // why not (the line is then closed; errorText() says more). A line that
    // takes time to open answers Pending and never emits from inside open().
    virtual Failure open(const QString& device, const LineSettings& settings) = 0;
    // Applies settings to the open line; Refused or None.
    virtual Failure apply(const LineSettings& settings) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Sends at once; false when not all of it went out.
    virtual bool write(const QByteArray& bytes) = 0;
    virtual qint64 bytesReady() const = 0;
    // What is ready and what the driver holds: the event loop may not have
    // been served since the last bytes came.
    virtual QByteArray takeAll() = 0;
    // The system's words for the last failure.
    virtual QString errorText() const = 0;
    // A fresh, closed line of the same kind, owned by the calling thread, so
    // that several ports can be tried at once; none when this kind cannot.
    virtual std::unique_ptr<LineTransport> another() const { return nullptr; }

signals:
    // A Pending open is done: the line is open.
    void opened();
    void readyRead();
    // Something went wrong with the open line; Lost when it is gone. While
    // a Pending open is under way: why it did not open.
    void failed(LineTransport::Failure failure);
};

// A serial port.
class SerialTransport : public LineTransport {
    Q_OBJECT

public:
    explicit SerialTransport(QObject* parent = nullptr);
    ~SerialTransport() override;

    Failure open(const QString& device, const LineSettings& settings) override;
    Failure apply(const LineSettings& settings) override;
    void close() override;
    bool isOpen() const override { return m_port.isOpen(); }
    bool write(const QByteArray& bytes) override;
    qint64 bytesReady() const override { return m_port.bytesAvailable(); }
    QByteArray takeAll() override;
    QString errorText() const override { return m_errorText; }
    std::unique_ptr<LineTransport> another() const override { return std::make_unique<SerialTransport>(); }

private:
    void onError(QSerialPort::SerialPortError error);

    QSerialPort m_port;
    QString m_errorText;
    bool m_fetching = false;
};
