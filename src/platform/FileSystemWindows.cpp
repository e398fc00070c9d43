/*
 * Windows side of FileSystem: it opens, writes and syncs files through Win32 handles, and sorts
 * each Win32 error code into a WriteFailure cause. Files opened by openToAppend reach QFile as C
 * runtime descriptors, and writeAll and syncToDisk go back to the Win32 handle under that
 * descriptor through handleOf. writeAndReplace writes a temporary file beside the target, flushes
 * it and moves it over the target. Each failing path reports through failWithLastError straight
 * after the failing call. pathKind here never answers Pipe or Socket.
 */
#include "platform/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <algorithm>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace FileSystem {

namespace {

std::wstring native(const QString& path) { return QDir::toNativeSeparators(path).toStdWString(); }

// ERROR_DISK_QUOTA_EXCEEDED, which MinGW's headers lack.
constexpr DWORD DiskQuotaExceeded = 1295;

// Reports the failure GetLastError() describes; call it before any other
// system call can change the code.
bool failWithLastError(WriteFailure* failure)
{
    const DWORD code = ::GetLastError();
    if (!failure)
        return false;
    using Cause = WriteFailure::Cause;
    switch (code) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case DiskQuotaExceeded:
        failure->cause = Cause::DiskFull;
        break;
    case ERROR_FILENAME_EXCED_RANGE:
        failure->cause = Cause::NameTooLong;
        break;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        failure->cause = Cause::NoPermission;
        break;
    default:
        failure->cause = Cause::Other;
    }
    failure->systemText = qt_error_string(int(code));
    return false;
}

bool writeAllTo(HANDLE file, QByteArrayView bytes, qint64* written, WriteFailure* failure)
{
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    bool ok = true;
    while (left > 0) {
        // Each WriteFile call takes at most 1 << 30 bytes so the count fits a DWORD: 3 GiB left
        // goes as three calls of 1 GiB, or more calls when one takes fewer.
        const DWORD chunk = DWORD(std::min<qsizetype>(left, 1 << 30));
        DWORD done = 0;
        if (!::WriteFile(file, data, chunk, &done, nullptr)) {
            ok = failWithLastError(failure);
            break;
        }
        // A call that succeeds but takes nothing would otherwise loop for ever.
        if (done == 0) {
            ::SetLastError(ERROR_DISK_FULL); // nothing taken and no reason given
            ok = failWithLastError(failure);
            break;
        }
        data += done;
        left -= done;
    }
    // Counts what went in before a failure: 100 bytes with 60 taken and then an error give 60.
    if (written)
        *written = bytes.size() - left;
    return ok;
}

// _get_osfhandle answers INVALID_HANDLE_VALUE for a descriptor without a handle, which syncToDisk
// checks.
HANDLE handleOf(const QFileDevice& file) { return reinterpret_cast<HANDLE>(::_get_osfhandle(file.handle())); }

} // namespace

PathKind pathKind(const QString& path)
{
    // Device names ("\\.\COM1") have no attributes to ask for.
    if (path.startsWith(QLatin1String("\\\\.\\")) || path.startsWith(QLatin1String("//./")))
        return PathKind::Device;
    const DWORD attributes = ::GetFileAttributesW(native(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return PathKind::Missing;
    // Anything with attributes that is not a folder counts as a regular file.
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::Folder : PathKind::RegularFile;
}

bool openDevice(const QString& path, QFile& device, WriteFailure* failure)
{
    // QFile opens it, so a failure carries QFile's text and always the cause Other.
    device.setFileName(path);
    if (device.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return true;
    if (failure)
        *failure = {WriteFailure::Cause::Other, device.errorString()};
    return false;
}

// OPEN_ALWAYS creates a missing file, and FILE_SHARE_READ lets others read but not write while it
// stays open.
bool openToAppend(const QString& path, QFile& file, WriteFailure* failure)
{
    // Opened here rather than by QFile, so that GetLastError() still tells why.
    const HANDLE handle = ::CreateFileW(native(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return failWithLastError(failure);
    // Once the descriptor exists it owns the handle, so from here on closing the descriptor also
    // closes the handle.
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_APPEND | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(handle);
        if (failure)
            *failure = {WriteFailure::Cause::Other, QString()};
        return false;
    }
    // With AutoCloseHandle the QFile closes the descriptor from then on; when the open fails it is
    // closed here instead.
    if (file.open(fd, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle))
        return true;
    ::_close(fd);
    if (failure)
        *failure = {WriteFailure::Cause::Other, file.errorString()};
    return false;
}

bool writeAll(QFileDevice& file, QByteArrayView bytes, qint64* written, WriteFailure* failure)
{
    // The end of the file, as an append means, whatever the position says.
    if (file.openMode() & QIODevice::Append) {
        LARGE_INTEGER none{};
        // A zero distance from FILE_END puts the next WriteFile at the current end; when this
        // fails nothing was written, so written is 0.
        if (!::SetFilePointerEx(handleOf(file), none, nullptr, FILE_END)) {
            if (written)
                *written = 0;
            return failWithLastError(failure);
        }
    }
    return writeAllTo(handleOf(file), bytes, written, failure);
}

bool isReadOnly(const QString& path)
{
    const DWORD attributes = ::GetFileAttributesW(native(path).c_str());
    // Only the read-only attribute counts; a missing file is not read-only.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

bool writeAndReplace(const QString& target, std::initializer_list<QByteArrayView> parts, WriteFailure* failure)
{
    // The temporary name is the target's own name plus a random 32-bit number in 8 hex digits,
    // such as "log.txt.0a1b2c3d.tmp", in the same folder.
    const std::wstring temporary =
        native(target + QStringLiteral(".%1.tmp").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
    const HANDLE file =
        ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return failWithLastError(failure);
    const auto abandon = [&] {
        ::CloseHandle(file);
        ::DeleteFileW(temporary.c_str());
        return false;
    };
    for (QByteArrayView part : parts)
        if (!writeAllTo(file, part, nullptr, failure))
            return abandon();
    if (!::FlushFileBuffers(file)) {
        failWithLastError(failure);
        return abandon();
    }
    ::CloseHandle(file);
    // Write-through: the rename itself reaches the disk before this returns.
    if (!::MoveFileExW(temporary.c_str(), native(target).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        failWithLastError(failure);
        ::DeleteFileW(temporary.c_str());
        return false;
    }
    return true;
}

bool syncToDisk(QFileDevice& file, WriteFailure* failure)
{
    const HANDLE handle = handleOf(file);
    // A descriptor without a Win32 handle is reported with the cause Other and no system text.
    if (handle == INVALID_HANDLE_VALUE) {
        if (failure)
            *failure = {WriteFailure::Cause::Other, QString()};
        return false;
    }
    if (::FlushFileBuffers(handle))
        return true;
    return failWithLastError(failure);
}

// No check is made; the open itself decides.
bool mayOpenDevice(const QString&) { return true; }

} // namespace FileSystem
