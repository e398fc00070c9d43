/*
 * Converts between port numbers and their "COMn" texts and builds the "baud,n,8,1" line settings
 * text. When either text is unusable, it throws a CommError carrying a message from `texts`.
 */
#include "link/PortText.h"

#include "link/CommError.h"
#include "link/LineSettings.h"
#include "settings/Messages.h"

QString portName(int portNumber) { return QStringLiteral("COM%1").arg(portNumber); }

// The prefix is not checked: "COM12" and "XYZ12" both give "12", and a text of three characters or
// fewer gives an empty text.
QString portNumberText(const QString& portText) { return portText.mid(3); }

std::optional<int> portNumberOfText(const QString& portText)
{
    bool ok = false;
    // Surrounding spaces are allowed, so "COM 3" gives 3. Zero, negative and out-of-range numbers
    // pass unchecked, and "COM" alone fails.
    const int n = portNumberText(portText).trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

int requirePortNumber(const QString& portText, const Messages& texts)
{
    const auto n = portNumberOfText(portText);
    if (!n)
        throw CommError(CommError::InvalidPortNumber,
                        texts
                            .text("PortNameInvalid",
                                  QStringLiteral("\"%1\" is not a port name: choose a port from the list, or type "
                                                 "COM and its number, such as COM3."))
                            .arg(portText));
    return *n;
}

QString lineSettingsFor(const QString& baudText) { return baudText + QStringLiteral(",n,8,1"); }

QString requireLineSettingsFor(const QString& baudText, const Messages& texts)
{
    // Parity, data bits and stop bits are fixed, so only the baud part can make parse fail.
    const QString settings = lineSettingsFor(baudText);
    // The box takes a baud alone: a refusal that spoke of parity and stop
    // bits would answer a question the user did not ask.
    if (!LineSettings::parse(settings))
        throw CommError(CommError::InvalidPropertyValue,
                        texts
                            .text("BaudInvalid", QStringLiteral("\"%1\" is not a baud rate: choose one from the list, "
                                                                "or type a whole number up to %2, such as 9600."))
                            .arg(baudText, QString::number(LineSettings::MaxBaud)));
    return settings;
}
