#pragma once

#include "settings/Declarationes.h"
#include "settings/IniValues.h"

#include <QRegularExpression>
#include <QStringList>
#include <QString>

// The value of `key` in [MESSAGES] of the language file `file` beside the
// test's "executable" (TestFolder::addLanguageFiles), read as the files hold
// it, not through the code under test.
inline QString messageIn(const QString& file, const char* key)
{
    QString value;
    ReadIniValue(file, QStringLiteral("MESSAGES"), QLatin1String(key), value);
    return value;
}

// The same in the language the program uses now (AppTexts.LanguageFile).
inline QString messageNow(const char* key) { return messageIn(AppTexts.LanguageFile, key); }

// Whether `text` is `pattern` with each of its %1, %2... filled in.
inline bool fillsIn(const QString& text, const QString& pattern)
{
    if (pattern.isEmpty())
        return false;
    QStringList pieces = pattern.split(QRegularExpression(QStringLiteral("%[1-9]")));
    for (QString& piece : pieces)
        piece = QRegularExpression::escape(piece);
    const QString expression = pieces.join(QStringLiteral(".+"));
    return QRegularExpression(QRegularExpression::anchoredPattern(expression),
                              QRegularExpression::DotMatchesEverythingOption)
        .match(text)
        .hasMatch();
}
