#pragma once

#include <QString>

// Texts loaded from the language file that are not captions and the current
// language file. Filled by LoadLanguage, read by the window.
struct AppTextsRecord {
    QString ResultPrefix;
    QString ResultMiddle;
    QString ProgressSuffix;
    QString DefaultFileName;
    QString FileDialogTitle;
    QString FileDialogFilter;
    QString LanguageFile;
    QString ErrorMessage;
    QString ErrorTitle;
};

extern AppTextsRecord AppTexts;

inline constexpr const char* SettingsFileName = "DB_ORVETA.ini";
inline constexpr const char* SpanishLanguageFile = "LANGUAGE_ESP.dat";
inline constexpr const char* EnglishLanguageFile = "LANGUAGE_ENG.dat";
