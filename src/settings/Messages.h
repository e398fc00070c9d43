#pragma once

#include <QByteArray>
#include <QString>

// The [MESSAGES] texts of one language file, read once and handed to the
// code that words a message, so that no layer reads the language from a
// global. A key the file lacks (files from older versions) gives the
// English text the caller passes; the default set is English throughout.
class Messages {
public:
    Messages() = default;

    // The texts of `fileName` beside the executable; English when it cannot be read.
    static Messages ofLanguageFile(const QString& fileName);

    QString text(const char* key, const QString& english) const;

private:
    QByteArray m_fileBytes;
};
