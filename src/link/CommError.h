#pragma once

#include <QString>

#include <stdexcept>

// A failed operation of the serial port component. The numbers are the ones
// the rest of the program (and people used to the old tool) know.
class CommError : public std::runtime_error {
public:
    enum Number {
        InvalidPropertyValue = 380, // a setting text or value the component cannot take
        NotWhileOpen = 8000,        // a setting that can only change while the port is closed
        InvalidPortNumber = 8002,   // no device behind the port number
        PortAlreadyOpen = 8005,     // open already, or held by another program
        PermissionDenied = 8010,    // the device exists but this user may not open it
        OnlyWhileOpen = 8018,       // reading or writing a closed port
        LineSettingsRefused = 8015, // the device refused the line settings
        DeviceLost = 8020,          // the device went away while open
    };

    CommError(Number number, const QString& message)
        : std::runtime_error(message.toStdString()), m_number(number), m_message(message)
    {
    }

    Number number() const { return m_number; }
    QString message() const { return m_message; }

private:
    Number m_number;
    QString m_message;
};
