#pragma once

#include <QString>

// What a language load needs of the window it dresses.
class LanguageView {
public:
    virtual ~LanguageView() = default;
    virtual void setWindowCaption(const QString& caption) = 0;
    // `control` is the object name of a frame, label or button.
    virtual void setControlCaption(const char* control, const QString& caption) = 0;
    virtual void setDestinationPath(const QString& path) = 0;
};

// Reads every text of the language file `fileName` (beside the executable),
// applies each to the view or to AppTexts as it is read, and sets the
// destination to the default file in the current directory. A missing file
// or key gives the empty text. Always returns true.
bool LoadLanguage(const QString& fileName, LanguageView& view);

// The default destination path: current directory, separator, DefaultFileName.
QString DefaultDestinationPath();

// The default file name that the language file `fileName` gives.
QString defaultFileNameOf(const QString& fileName);
