#include "platform/FileSystem.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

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

// Reports the failure `errno` describes; call it before anything else can
// change errno.
bool failWithErrno(WriteFailure* failure)
{
    const int code = errno;
    if (!failure)
        return false;
    using Cause = WriteFailure::Cause;
    switch (code) {
    case ENOSPC:
    case EDQUOT:
        failure->cause = Cause::DiskFull;
        break;
    case ENAMETOOLONG:
        failure->cause = Cause::NameTooLong;
        break;
    case EACCES:
    case EPERM:
    case EROFS:
        failure->cause = Cause::NoPermission;
        break;
    default:
        failure->cause = Cause::Other;
    }
    failure->systemText = qt_error_string(code);
    return false;
}

// Hands an open descriptor to `file`, which closes it from then on.
bool adopt(int fd, QFile& file, QIODevice::OpenMode mode, WriteFailure* failure)
{
    if (file.open(fd, mode, QFileDevice::AutoCloseHandle))
        return true;
    ::close(fd);
    if (failure)
        *failure = {WriteFailure::Cause::Other, file.errorString()};
    return false;
}

bool writeAllTo(int fd, QByteArrayView bytes, qint64* written, WriteFailure* failure)
{
    qint64 done = 0;
    bool ok = true;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC; // nothing taken and no reason given: a full device says so
            ok = failWithErrno(failure);
            break;
        }
        done += n;
    }
    if (written)
        *written = done;
    return ok;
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

bool openDevice(const QString& path, QFile& device, WriteFailure* failure)
{
    // Non-blocking, so that neither a missing carrier nor a pipe without a
    // reader (ENXIO) can make the open wait.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return failWithErrno(failure);
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !(S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode))) {
        ::close(fd);
        if (failure)
            *failure = {WriteFailure::Cause::NotADevice, QString()};
        return false;
    }
    // The writes wait for the device as they always did.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        failWithErrno(failure);
        ::close(fd);
        return false;
    }
    return adopt(fd, device, QIODevice::WriteOnly | QIODevice::Unbuffered, failure);
}

bool openToAppend(const QString& path, QFile& file, WriteFailure* failure)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return failWithErrno(failure);
    return adopt(fd, file, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered, failure);
}

bool writeAll(QFileDevice& file, QByteArrayView bytes, qint64* written, WriteFailure* failure)
{
    return writeAllTo(file.handle(), bytes, written, failure);
}

bool isReadOnly(const QString& path)
{
    // The owner's write bit stands for the read-only mark; access() alone
    // would let root through.
    struct stat status {};
    return statOf(path, &status)
           && (!(status.st_mode & S_IWUSR) || ::access(QFile::encodeName(path).constData(), W_OK) != 0);
}

bool writeAndReplace(const QString& target, std::initializer_list<QByteArrayView> parts, WriteFailure* failure)
{
    // By hand rather than with QSaveFile, so that errno still tells why when
    // a step fails. The new file takes a short name of its own, so that a
    // name that is just short enough is not made too long by the suffix.
    const QFileInfo info(target);
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    const QByteArray temporary = QFile::encodeName(
        info.absolutePath() + QLatin1Char('/') + info.fileName().left(32)
        + QStringLiteral(".%1.tmp").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
    // Created as any new file is (0666 less the umask); one that replaces a
    // file keeps that file's permissions.
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return failWithErrno(failure);
    const auto abandon = [&] {
        ::close(fd);
        ::unlink(temporary.constData());
        return false;
    };
    struct stat old {};
    if (statOf(target, &old) && ::fchmod(fd, old.st_mode & 07777) != 0) {
        failWithErrno(failure);
        return abandon();
    }
    for (QByteArrayView part : parts)
        if (!writeAllTo(fd, part, nullptr, failure))
            return abandon();
    if (::fsync(fd) != 0) {
        failWithErrno(failure);
        return abandon();
    }
    if (::close(fd) != 0) {
        failWithErrno(failure);
        ::unlink(temporary.constData());
        return false;
    }
    if (::rename(temporary.constData(), QFile::encodeName(target).constData()) != 0) {
        failWithErrno(failure);
        ::unlink(temporary.constData());
        return false;
    }
    // The rename itself reaches the disk with the folder. The file is in
    // place by now, so a folder that cannot be synced (some file systems
    // refuse) is no failure of the save.
    if (const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool syncToDisk(QFileDevice& file, WriteFailure* failure)
{
    if (::fsync(file.handle()) == 0)
        return true;
    return failWithErrno(failure);
}

bool mayOpenDevice(const QString& device) { return ::access(QFile::encodeName(device).constData(), R_OK | W_OK) == 0; }

} // namespace FileSystem
