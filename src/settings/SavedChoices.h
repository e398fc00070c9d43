#pragma once

#include "settings/Messages.h"

#include <QString>

#include <optional>

// The choices the program keeps in its settings file beside the executable,
// each read and written by name. Reads go to the file every time; a missing
// file or entry reads as the empty text. A write gives back why it failed,
// or nothing when the choice was stored, in the language of `texts`.
namespace SavedChoices {

enum class Language { Spanish, English };

// English only for exactly "ENG"; anything else, nothing included, is Spanish.
Language language();
std::optional<QString> saveLanguage(Language language, const Messages& texts);

// The port number as the user saved it; not necessarily a number.
QString port();
// A number is written as the program names it ("01" as 1), so that the
// next start finds the port; any other text as it stands.
std::optional<QString> savePort(const QString& portNumberText, const Messages& texts);

// What identifies the adapter behind the saved port ("serial:A1234567",
// "usb:1a86:7523"), saved with it; empty when nothing does, or when the file
// was saved before the program kept it.
QString adapter();
std::optional<QString> saveAdapter(const QString& identity, const Messages& texts);

QString baud();
std::optional<QString> saveBaud(const QString& baudText, const Messages& texts);

} // namespace SavedChoices
