/*
 * Bridges QString settings to the byte-level INI code. Names and values are encoded to
 * Windows-1252 before Ini::lookup and Ini::withEntry and decoded afterwards, and file names are
 * resolved beside the executable. Reads return cleaned text. Writes read the whole file, compute
 * the edited bytes, and replace the file only when the value would read back differently.
 */
#include "settings/IniValues.h"

#include "settings/AppPaths.h"
#include "settings/Cp1252.h"
#include "settings/IniFile.h"
#include "settings/Messages.h"

#include <QFileInfo>

namespace {

// The value buffer of the Windows profile functions: 255 bytes with the NUL.
constexpr qsizetype MaxValueLength = 254;
} // namespace

// A missing key and an empty value both give the empty text. The cut to 254 bytes is made before
// decoding, and each Windows-1252 byte decodes to one character, so the limit also holds in
// characters.
QString iniValueOf(const QByteArray& fileBytes, const QString& section, const QString& key)
{
    const std::optional<QByteArray> value = Ini::lookup(fileBytes, toCp1252(section), toCp1252(key));
    QString text = fromCp1252(value.value_or(QByteArray()).left(MaxValueLength));
    // Only spaces are dropped, not tabs. Spaces can survive the Ini trim when they sat inside
    // quotes: "\"  x\"" reads as "x" here.
    qsizetype spaces = 0;
    while (spaces < text.size() && text.at(spaces) == QLatin1Char(' '))
        ++spaces;
    return CleanIniText(text.mid(spaces));
}

void ReadIniValue(QString fileName, QString section, QString key, QString& result)
{
    // A missing or unreadable file gives the empty text, just as a missing key does.
    const auto bytes = Ini::readFile(AppPaths::besideExecutable(fileName));
    result = bytes ? iniValueOf(*bytes, section, key) : QString();
}

bool WriteIniValue(QString fileName, QString section, QString key, QString& value)
{
    // Uses the default Messages, which are English, and discards the reason.
    return WriteIniValue(std::move(fileName), std::move(section), std::move(key), value, Messages(), nullptr);
}

bool WriteIniValue(QString fileName, QString section, QString key, QString& value, const Messages& texts, QString* why)
{
    // The value is round-tripped first, so the caller sees '?' where the code page had no
    // character, even when the write then fails.
    const QByteArray encoded = toCp1252(value);
    value = fromCp1252(encoded);
    const auto fail = [&](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };

    const QString path = AppPaths::besideExecutable(fileName);
    const auto old = Ini::readFile(path);
    // Rewriting a file we cannot read would lose its other entries.
    if (!old && QFileInfo::exists(path))
        return fail(texts.text("FileUnreadable", QStringLiteral("%1 cannot be read.")).arg(path));
    // Names are encoded but not trimmed here; Ini trims them when it searches and writes.
    const QByteArray sectionName = toCp1252(section), keyName = toCp1252(key);
    // A missing file is edited as an empty one, so the first write produces the section header and
    // the entry.
    const auto updated = Ini::withEntry(old.value_or(QByteArray()), sectionName, keyName, encoded);
    if (!updated)
        return fail(
            texts.text("EntryNotWritable", QStringLiteral("[%1] %2 cannot be written so that it reads back the same."))
                .arg(section, key));
    // A value that already reads as the one written keeps the user's quotes
    // and blanks: the file is not touched at all.
    if (old && Ini::lookup(*old, sectionName, keyName) == Ini::lookup(*updated, sectionName, keyName))
        return true;
    return Ini::replaceFileAtomically(path, *updated, texts, why);
}

QString CleanIniText(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u != u'\r' && u != u'\n' && u != 0 && u != 2)
            result.append(c);
    }
    return result;
}
