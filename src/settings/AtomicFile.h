#pragma once

#include "settings/Messages.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <initializer_list>

namespace AtomicFile {

// Replaces the file at `path` with `bytes` as one step: the bytes go to a
// temporary file in the same folder, reach the disk, and the temporary file
// is renamed over the old one. Any failure (a folder, named pipe or socket
// at `path`, read-only file, missing or unwritable folder, full disk) leaves
// the old file as it was and returns false with a reason a person
// understands, in the language of `texts`, at once: nothing waits for a
// reader.
bool replace(const QString& path, const QByteArray& bytes, const Messages& texts, QString* error = nullptr);

// The same for content in parts, written one after the other without a copy.
bool replace(const QString& path, std::initializer_list<QByteArrayView> parts, const Messages& texts,
             QString* error = nullptr);

// Adds `bytes` to the end of the file at `path`, creating it when missing,
// so that a crash never leaves part of them behind: what the file holds
// already reaches the disk first, the new bytes go in one write, and they
// reach the disk before this returns true. A write that stops short (a full
// disk) is undone by cutting the file back to its old end, and reported.
// Fails, leaving the file as it was, in the cases where replace() fails.
bool append(const QString& path, const QByteArray& bytes, const Messages& texts, QString* error = nullptr);

} // namespace AtomicFile
