#pragma once

#include <QByteArrayView>
#include <QFile>
#include <QString>

#include <initializer_list>

// What the program needs of the file system beyond Qt, written once for
// each system it runs on (FileSystemUnix.cpp, FileSystemWindows.cpp).
namespace FileSystem {

// Why a write failed: the causes the program explains in its own words, and
// the system's text, taken where the failure happened, for any other.
struct WriteFailure {
    enum class Cause {
        DiskFull,     // no room left, or the user's quota is used up
        NameTooLong,  // the file name, or the whole path, is longer than the system takes
        NoPermission, // this user may not write there, or the disk is read-only
        NotADevice,   // what was a device when examined is something else by the time it opens
        Other,
    };
    Cause cause = Cause::Other;
    QString systemText;
};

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
// not hold the program up.
bool openDevice(const QString& path, QFile& device, WriteFailure* failure);

// Opens a regular file for adding to its end, creating it when missing.
bool openToAppend(const QString& path, QFile& file, WriteFailure* failure);

// Writes `bytes` to the open file or device; `written` tells how many went
// in, also when not all did.
bool writeAll(QFileDevice& file, QByteArrayView bytes, qint64* written, WriteFailure* failure);

// Whether an existing file carries the read-only mark. An administrator's
// write must respect it too, so this is not "may I write it".
bool isReadOnly(const QString& path);

// Writes `parts` to a new file in the folder of `target`, makes sure the
// bytes are on the disk, and puts the new file in the place of `target` in
// one step. A file already at `target` passes its permissions on; a new one
// gets what the user's defaults give. On failure `target` is as it was and
// the new file is gone.
bool writeAndReplace(const QString& target, std::initializer_list<QByteArrayView> parts, WriteFailure* failure);

// Makes sure what was written to the open file is on the disk, not only in
// the system's cache.
bool syncToDisk(QFileDevice& file, WriteFailure* failure);

// Whether this user may open the device for reading and writing at all.
// On Windows a port held by another program is refused the same way as a
// forbidden one; there it answers true, and a refusal means "in use".
bool mayOpenDevice(const QString& device);

} // namespace FileSystem
