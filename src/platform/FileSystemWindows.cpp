#include "platform/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <io.h>
#include <windows.h>

namespace FileSystem {

namespace {

std::wstring native(const QString& path) { return QDir::toNativeSeparators(path).toStdWString(); }

QString lastError() { return qt_error_string(int(::GetLastError())); }

} // namespace

PathKind pathKind(const QString& path)
{
    // Device names ("\\.\COM1") have no attributes to ask for.
    if (path.startsWith(QLatin1String("\\\\.\\")) || path.startsWith(QLatin1String("//./")))
        return PathKind::Device;
    const DWORD attributes = ::GetFileAttributesW(native(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return PathKind::Missing;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::Folder : PathKind::RegularFile;
}

bool openDevice(const QString& path, QFile& device, QString* error)
{
    device.setFileName(path);
    if (device.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return true;
    if (error)
        *error = device.errorString();
    return false;
}

bool isReadOnly(const QString& path)
{
    const DWORD attributes = ::GetFileAttributesW(native(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

bool writeAndReplace(const QString& target, std::initializer_list<QByteArrayView> parts, QString* error)
{
    const auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const std::wstring temporary =
        native(target + QStringLiteral(".%1.tmp").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
    const HANDLE file =
        ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return fail(lastError());
    const auto abandon = [&] {
        const QString why = lastError();
        ::CloseHandle(file);
        ::DeleteFileW(temporary.c_str());
        return fail(why);
    };
    for (QByteArrayView part : parts) {
        const char* data = part.data();
        qsizetype left = part.size();
        while (left > 0) {
            const DWORD chunk = DWORD(std::min<qsizetype>(left, 1 << 30));
            DWORD written = 0;
            if (!::WriteFile(file, data, chunk, &written, nullptr) || written == 0)
                return abandon();
            data += written;
            left -= written;
        }
    }
    if (!::FlushFileBuffers(file))
        return abandon();
    ::CloseHandle(file);
    // Write-through: the rename itself reaches the disk before this returns.
    if (!::MoveFileExW(temporary.c_str(), native(target).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const QString why = lastError();
        ::DeleteFileW(temporary.c_str());
        return fail(why);
    }
    return true;
}

bool syncToDisk(QFileDevice& file, QString* error)
{
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(file.handle()));
    if (handle != INVALID_HANDLE_VALUE && ::FlushFileBuffers(handle))
        return true;
    if (error)
        *error = lastError();
    return false;
}

bool mayOpenDevice(const QString&) { return true; }

} // namespace FileSystem
