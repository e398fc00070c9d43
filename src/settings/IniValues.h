#pragma once

#include "settings/Messages.h"

#include <QString>

// One entry of an INI file beside the executable, read or written on every
// call: nothing is cached, so a hand edit is seen by the next read. Text
// crosses the file in Windows-1252.

// A missing file, section or key gives the empty text. At most 254
// characters come back, without leading spaces and through CleanIniText.
void ReadIniValue(QString fileName, QString section, QString key, QString& result);

// The same, read from the bytes of a file already in memory.
QString iniValueOf(const QByteArray& fileBytes, const QString& section, const QString& key);

// True when the entry was written, or already read as that value (the file
// is then left exactly as it was); otherwise `why` says what stopped it.
// `value` comes back as the file holds it: characters Windows-1252 cannot
// hold have become '?'.
bool WriteIniValue(QString fileName, QString section, QString key, QString& value);
// The same; `why` is worded in the language of `texts`.
bool WriteIniValue(QString fileName, QString section, QString key, QString& value, const Messages& texts, QString* why);

// Drops CR, LF, NUL and STX; every other character stays, in order.
QString CleanIniText(const QString& text);
