#pragma once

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
// understands, at once: nothing waits for a reader.
bool replace(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// The same for content in parts, written one after the other without a copy.
bool replace(const QString& path, std::initializer_list<QByteArrayView> parts, QString* error = nullptr);

} // namespace AtomicFile
