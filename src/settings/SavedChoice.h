#pragma once

#include <QString>
#include <QStringList>

// How a value saved in the settings file picks an entry of a list, the same
// way for the window's lists and for the command line.
namespace SavedChoice {

// The baud rates the window offers, in the order it lists them.
const QStringList& baudRates();

// An entry contains a value when the value occurs in it, letter case and
// all; the empty value is in every entry that is not empty.
bool entryContains(const QString& entry, const QString& value);

// The index of the first entry that contains `value`, or -1.
int firstEntryContaining(const QStringList& entries, const QString& value);

// The baud rate the window shows for a saved value: the first rate that
// contains it, the last rate when none does.
QString baudForSaved(const QString& saved);

} // namespace SavedChoice
