/*
 * Keeps the raw bytes of one language file and looks up texts in its [MESSAGES] section, falling
 * back to the caller's English text.
 */
#include "settings/Messages.h"

#include "settings/AppPaths.h"
#include "settings/IniFile.h"
#include "settings/IniValues.h"

Messages Messages::ofLanguageFile(const QString& fileName)
{
    Messages messages;
    // An unreadable file leaves the bytes empty, so every text() returns its fallback.
    messages.m_fileBytes = Ini::readFile(AppPaths::besideExecutable(fileName)).value_or(QByteArray());
    return messages;
}

QString Messages::text(const char* key, const QString& english) const
{
    const QString text = iniValueOf(m_fileBytes, QStringLiteral("MESSAGES"), QString::fromLatin1(key));
    // An empty value counts as missing.
    return text.isEmpty() ? english : text;
}
