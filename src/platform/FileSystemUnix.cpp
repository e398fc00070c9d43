#include "platform/FileSystem.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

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
    return S_ISREG(status.st_mode) ? PathKind::RegularFile : PathKind::Device;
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
    if (::fsync(file.handle()) != 0)
        return fail(file.errorString());
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

bool mayOpenDevice(const QString& device) { return ::access(QFile::encodeName(device).constData(), R_OK | W_OK) == 0; }

} // namespace FileSystem
