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

// What a saved baud value comes back as, in the window and on the command line.
struct SavedBaud {
    QString rate;
    // The saved value names no rate: `rate` is shown and used in its place,
    // and the user must be told.
    bool notARate = false;
};

// The first listed rate that contains the saved value (nothing saved gives
// the first, 4800); else the value itself when it is a rate of its own that
// the list does not offer (`isRate`: the port takes it, 2400 say); else the
// last listed rate, flagged.
SavedBaud baudForSaved(const QString& saved, bool isRate);

} // namespace SavedChoice
