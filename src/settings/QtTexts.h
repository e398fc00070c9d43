#pragma once

class Messages;

// Qt's own texts (standard buttons, the file dialog) in the program's
// language: Qt's catalogues, with the words they lack taken from the
// language file's messages (keys beginning with "Qt"). Qt speaks English
// without a translation, so English needs none.
namespace QtTexts {

// Puts Qt's translation for the language in force at once, replacing the
// one before, and makes the language the default locale (the file dialog's
// file types, sizes and dates follow it). Call it after the language file
// is chosen. Looks in `translations` beside the executable (the Windows
// deployment), then in Qt's own folder. False when no file was found: Qt's
// texts then stay English.
bool use(bool english, const Messages& texts);

} // namespace QtTexts
