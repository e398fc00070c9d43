#include "AtomicFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <io.h>
#endif

namespace {

bool syncToDisk(QSaveFile& file)
{
#if defined(Q_OS_UNIX)
    return ::fsync(file.handle()) == 0;
#elif defined(Q_OS_WIN)
    return ::_commit(file.handle()) == 0;
#else
    return file.flush();
#endif
}

QString tr(const char* text) { return QCoreApplication::translate("AtomicFile", text); }

// A device (a printer port, a terminal) cannot be replaced, only written to;
// renaming a file over it would destroy the device node.
template <typename Fail>
bool writeToDevice(const QString& path, std::initializer_list<QByteArrayView> parts, const Fail& fail)
{
    QFile device(path);
    if (!device.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(device.errorString());
    for (QByteArrayView part : parts)
        if (device.write(part.data(), part.size()) != part.size())
            return fail(device.errorString());
    return true;
}

} // namespace

namespace AtomicFile {

bool replace(const QString& path, const QByteArray& bytes, QString* error)
{
    return replace(path, {QByteArrayView(bytes)}, error);
}

bool replace(const QString& path, std::initializer_list<QByteArrayView> parts, QString* error)
{
    const auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (path.isEmpty())
        return fail(tr("No file name is given."));
    // A link is followed: the file it names is the one replaced, the link stays.
    const QFileInfo given(path);
    const QString resolved = given.isSymLink() && given.exists() ? given.canonicalFilePath() : path;
    struct stat status {};
    const bool exists = ::stat(QFile::encodeName(resolved).constData(), &status) == 0;
    if (exists && S_ISDIR(status.st_mode))
        return fail(tr("%1 is a folder, not a file.").arg(path));
    if (exists && !S_ISREG(status.st_mode))
        return writeToDevice(resolved, parts, fail);

    const QFileInfo target(resolved);
    // The owner's write bit stands for the read-only mark, which even an
    // administrator's write respects; access() alone would let root through.
    if (exists && (!target.isWritable() || !(status.st_mode & S_IWUSR)))
        return fail(tr("%1 is read-only.").arg(path));
    if (!QFileInfo(target.absolutePath()).isDir())
        return fail(tr("The folder %1 does not exist.").arg(target.absolutePath()));

    // Unbuffered and checked here, because QSaveFile commits a truncated file
    // when a buffered write fails at the end (full disk).
    QSaveFile file(resolved);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(file.errorString());
    for (QByteArrayView part : parts)
        if (file.write(part.data(), part.size()) != part.size())
            return fail(file.errorString()); // the unfinished temporary file goes with `file`
    if (!syncToDisk(file))
        return fail(file.errorString());
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

} // namespace AtomicFile
