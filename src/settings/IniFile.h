#pragma once

#include "settings/Messages.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Reader and writer of single INI entries, on raw bytes, with the behaviour
// users know from the Windows profile functions: names compared without
// letter case (Windows-1252 letters included), blanks around names, "=" and
// values ignored, one pair of enclosing quotes dropped from a value, ';'
// lines are comments, the first of duplicate sections or keys counts, CR LF,
// LF and CR line ends. Parsing and editing are pure so they can be tested and
// fuzzed without touching the disk.

namespace Ini {

// The value of `key` in the first section named `section`; nullopt when the
// section or the key is missing.
std::optional<QByteArray> lookup(const QByteArray& fileBytes, const QByteArray& section, const QByteArray& key);

// True when the entry can be written so that it reads back under the same
// names: no line end anywhere, no ']' in the section, no '=' in the key, and
// a key that does not start like a comment or a section line.
bool isWritable(const QByteArray& section, const QByteArray& key, const QByteArray& value);

// The file with the entry set: an existing value is replaced in its line,
// a new key goes right after the last entry of the section, a new section
// goes at the end. Every other byte stays. Empty when !isWritable().
std::optional<QByteArray> withEntry(const QByteArray& fileBytes, const QByteArray& section, const QByteArray& key,
                                    const QByteArray& value);

// The whole file; nullopt when it is missing or cannot be read.
std::optional<QByteArray> readFile(const QString& path);

// Writes beside the file and renames over it, so the file is either the old
// one or the new one, never a truncated mix. Refuses (false, nothing changed,
// `error` says why) a read-only file, a missing or unwritable folder, a
// failed write.
bool replaceFileAtomically(const QString& path, const QByteArray& bytes, const Messages& texts,
                           QString* error = nullptr);

} // namespace Ini
