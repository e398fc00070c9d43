#pragma once

// Qt's own texts (standard buttons, the file dialog) in the program's
// language. Qt speaks English without a translation, so English needs none.
namespace QtTexts {

// Puts Qt's translation for the language in force at once, replacing the
// one before. Looks in `translations` beside the executable (the Windows
// deployment), then in Qt's own folder. False when no file was found: Qt's
// texts then stay English.
bool use(bool english);

} // namespace QtTexts
