/*
 * Maps each saved choice to a fixed section and key of the settings file, and reads or writes it
 * through the ini helpers, calling them anew each time. Language is stored as ENG or ESP, and a
 * port that parses as a number is stored as that number. A write turns the helpers' success into
 * an empty optional and a failure into the reason they reported.
 */
#include "settings/SavedChoices.h"

#include "settings/Declarationes.h"
#include "settings/IniValues.h"

namespace SavedChoices {

namespace {

struct Entry {
    const char* section;
    const char* key;
};

constexpr Entry LanguageEntry{"LANGUAGE", "Language"};
constexpr Entry PortEntry{"SERIAL", "Port"};
constexpr Entry BaudEntry{"SERIAL", "Baud"};
constexpr Entry AdapterEntry{"SERIAL", "Adapter"};

const QString English = QStringLiteral("ENG");
const QString Spanish = QStringLiteral("ESP");

QString read(Entry entry)
{
    QString value;
    ReadIniValue(QString::fromLatin1(SettingsFileName), QString::fromLatin1(entry.section),
                 QString::fromLatin1(entry.key), value);
    return value;
}

std::optional<QString> write(Entry entry, QString value, const Messages& texts)
{
    QString why;
    if (WriteIniValue(QString::fromLatin1(SettingsFileName), QString::fromLatin1(entry.section),
                      QString::fromLatin1(entry.key), value, texts, &why))
        return std::nullopt;
    return why;
}

} // namespace

Language language() { return read(LanguageEntry) == English ? Language::English : Language::Spanish; }

std::optional<QString> saveLanguage(Language language, const Messages& texts)
{
    return write(LanguageEntry, language == Language::English ? English : Spanish, texts);
}

QString port() { return read(PortEntry); }

std::optional<QString> savePort(const QString& portNumberText, const Messages& texts)
{
    bool isNumber = false;
    // Trimmed and read in base ten, so " 07 " is stored as 7, while "COM3" does not parse and is
    // stored untrimmed, as typed.
    const int number = portNumberText.trimmed().toInt(&isNumber, 10);
    return write(PortEntry, isNumber ? QString::number(number) : portNumberText, texts);
}

QString adapter() { return read(AdapterEntry); }

std::optional<QString> saveAdapter(const QString& identity, const Messages& texts)
{
    return write(AdapterEntry, identity, texts);
}

QString baud() { return read(BaudEntry); }

std::optional<QString> saveBaud(const QString& baudText, const Messages& texts)
{
    return write(BaudEntry, baudText, texts);
}

} // namespace SavedChoices
