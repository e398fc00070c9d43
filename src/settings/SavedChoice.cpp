/*
 * Matches a saved baud text against a fixed list of offered rates by substring, falling back to
 * the saved text itself or to the last listed rate.
 */
#include "settings/SavedChoice.h"

namespace SavedChoice {

const QStringList& baudRates()
{
    static const QStringList rates = {QStringLiteral("4800"),  QStringLiteral("9600"),  QStringLiteral("19200"),
                                      QStringLiteral("38400"), QStringLiteral("57600"), QStringLiteral("115200")};
    return rates;
}

bool entryContains(const QString& entry, const QString& value)
{
    return !entry.isEmpty() && entry.contains(value, Qt::CaseSensitive);
}

int firstEntryContaining(const QStringList& entries, const QString& value)
{
    for (int i = 0; i < entries.size(); ++i)
        if (entryContains(entries.at(i), value))
            return i;
    return -1;
}

SavedBaud baudForSaved(const QString& saved, bool isRate)
{
    // The match is by substring, so a partial value picks a listed rate: a saved "200" gives
    // 19200, the first entry that holds it.
    if (const int i = firstEntryContaining(baudRates(), saved); i >= 0)
        return {baudRates().at(i)};
    if (isRate)
        return {saved};
    return {baudRates().constLast(), true};
}

} // namespace SavedChoice
