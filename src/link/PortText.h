#pragma once

#include "settings/Messages.h"

#include <QString>

#include <optional>

// 12 -> "COM12": how the program names port number n.
QString portName(int portNumber);

// "COM12" -> "12": what follows the first three characters, as it stands.
QString portNumberText(const QString& portText);

// "COM12" -> 12: that text read as a number.
std::optional<int> portNumberOfText(const QString& portText);

// The same, or a CommError in the language of `texts` that tells the user
// what to choose instead.
int requirePortNumber(const QString& portText, const Messages& texts);

// The line settings text for a baud text: "9600" -> "9600,n,8,1".
QString lineSettingsFor(const QString& baudText);

// The same, or a CommError in the language of `texts` that tells the user
// what to type instead.
QString requireLineSettingsFor(const QString& baudText, const Messages& texts);
