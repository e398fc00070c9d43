#pragma once

#include <QByteArrayView>
#include <QFile>
#include <QString>

#include <initializer_list>

// What the program needs of the file system beyond Qt, written once for
// each system it runs on (FileSystemUnix.cpp, FileSystemWindows.cpp).
namespace FileSystem {

enum class PathKind {
    Missing,
    Folder,
    RegularFile,
    Device, // a terminal, a printer port, /dev/null: written to, never replaced
    Pipe,   // a named pipe (FIFO): opening it for writing waits for a reader
    Socket,
};

// What `path` names, following links.
PathKind pathKind(const QString& path);

// Opens a device (PathKind::Device) for unbuffered writing without waiting:
// a serial line that waits for its carrier, or a pipe put in its place, must
// not hold the program up. On failure `error` says why.
bool openDevice(const QString& path, QFile& device, QString* error);

// Whether an existing file carries the read-only mark. An administrator's
// write must respect it too, so this is not "may I write it".
bool isReadOnly(const QString& path);

// Writes `parts` to a new file in the folder of `target`, makes sure the
// bytes are on the disk, and puts the new file in the place of `target` in
// one step. On failure `target` is as it was, the new file is gone, and
// `error` says why.
bool writeAndReplace(const QString& target, std::initializer_list<QByteArrayView> parts, QString* error);

// Makes sure what was written to the open file is on the disk, not only in
// the system's cache. On failure `error` says why.
bool syncToDisk(QFileDevice& file, QString* error);

// Whether this user may open the device for reading and writing at all.
// On Windows a port held by another program is refused the same way as a
// forbidden one; there it answers true, and a refusal means "in use".
bool mayOpenDevice(const QString& device);

} // namespace FileSystem
