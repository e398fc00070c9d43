#include "platform/FileSystem.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileSystem {

namespace {

bool statOf(const QString& path, struct stat* status)
{
    return ::stat(QFile::encodeName(path).constData(), status) == 0;
}

} // namespace

PathKind pathKind(const QString& path)
{
    struct stat status {};
    if (!statOf(path, &status))
        return PathKind::Missing;
    if (S_ISDIR(status.st_mode))
        return PathKind::Folder;
    if (S_ISFIFO(status.st_mode))
        return PathKind::Pipe;
    if (S_ISSOCK(status.st_mode))
        return PathKind::Socket;
    return S_ISREG(status.st_mode) ? PathKind::RegularFile : PathKind::Device;
}

bool openDevice(const QString& path, QFile& device, QString* error)
{
    const auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // Non-blocking, so that neither a missing carrier nor a pipe without a
    // reader (ENXIO) can make the open wait.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return fail(qt_error_string(errno));
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !(S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode))) {
        ::close(fd);
        return fail(QCoreApplication::translate("FileSystem", "%1 is no longer a device.").arg(path));
    }
    // The writes wait for the device as they always did.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const QString why = qt_error_string(errno);
        ::close(fd);
        return fail(why);
    }
    if (!device.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(device.errorString());
    }
    return true;
}

bool isReadOnly(const QString& path)
{
    // The owner's write bit stands for the read-only mark; access() alone
    // would let root through.
    struct stat status {};
    return statOf(path, &status)
           && (!(status.st_mode & S_IWUSR) || ::access(QFile::encodeName(path).constData(), W_OK) != 0);
}

bool writeAndReplace(const QString& target, std::initializer_list<QByteArrayView> parts, QString* error)
{
    const auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // Unbuffered and checked here, because QSaveFile commits a truncated file
    // when a buffered write fails at the end (full disk).
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(file.errorString());
    for (QByteArrayView part : parts)
        if (file.write(part.data(), part.size()) != part.size())
            return fail(file.errorString()); // the unfinished temporary file goes with `file`
    QString why;
    if (!syncToDisk(file, &why))
        return fail(why);
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

bool syncToDisk(QFileDevice& file, QString* error)
{
    if (::fsync(file.handle()) == 0)
        return true;
    if (error)
        *error = qt_error_string(errno);
    return false;
}

bool mayOpenDevice(const QString& device) { return ::access(QFile::encodeName(device).constData(), R_OK | W_OK) == 0; }

} // namespace FileSystem
