#pragma once

#include <QSerialPort>
#include <QString>

#include <optional>

// A line settings text such as "9600,n,8,1": baud, parity (n, e, o, m, s),
// data bits (5 to 8) and stop bits (1, 1.5, 2).
struct LineSettings {
    static constexpr qint32 DefaultBaud = 19200;
    static constexpr qint64 MaxBaud = 4'000'000;

    qint32 baud = DefaultBaud;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;

    static std::optional<LineSettings> parse(const QString& text);
    // A baud rate alone, as a person writes it: digits only, in range.
    static bool isBaudText(const QString& text);
    QString text() const;
};
