#include "AtomicFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <sys/stat.h>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <io.h>
#endif

namespace {

bool syncToDisk(QFileDevice& file)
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

// Where a write to `path` goes, or why it cannot go there.
struct Target {
    QString resolved;
    bool exists = false;
    bool isDevice = false;
    QString problem;
};

Target examine(const QString& path)
{
    Target t;
    if (path.isEmpty()) {
        t.problem = tr("No file name is given.");
        return t;
    }
    // A link is followed: the file it names is the one written, the link stays.
    const QFileInfo given(path);
    t.resolved = given.isSymLink() && given.exists() ? given.canonicalFilePath() : path;
    struct stat status {};
    t.exists = ::stat(QFile::encodeName(t.resolved).constData(), &status) == 0;
    if (t.exists && S_ISDIR(status.st_mode)) {
        t.problem = tr("%1 is a folder, not a file.").arg(path);
        return t;
    }
    if (t.exists && !S_ISREG(status.st_mode)) {
        t.isDevice = true;
        return t;
    }
    const QFileInfo target(t.resolved);
    // The owner's write bit stands for the read-only mark, which even an
    // administrator's write respects; access() alone would let root through.
    if (t.exists && (!target.isWritable() || !(status.st_mode & S_IWUSR)))
        t.problem = tr("%1 is read-only.").arg(path);
    else if (!QFileInfo(target.absolutePath()).isDir())
        t.problem = tr("The folder %1 does not exist.").arg(target.absolutePath());
    return t;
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
    const Target target = examine(path);
    if (!target.problem.isEmpty())
        return fail(target.problem);
    if (target.isDevice)
        return writeToDevice(target.resolved, parts, fail);
    const QString resolved = target.resolved;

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

bool append(const QString& path, const QByteArray& bytes, QString* error)
{
    const auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const Target target = examine(path);
    if (!target.problem.isEmpty())
        return fail(target.problem);
    if (target.isDevice)
        return writeToDevice(target.resolved, {QByteArrayView(bytes)}, fail);

    QFile file(target.resolved);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return fail(file.errorString());
    const qint64 oldEnd = file.size();
    // The old content is on the disk before the new bytes start, so a crash
    // can cost at most the new bytes, never what was there.
    if (!syncToDisk(file))
        return fail(qt_error_string(errno));
    QString why;
    const qint64 written = file.write(bytes.constData(), bytes.size());
    if (written != bytes.size())
        why = tr("%1 of %2 bytes went in: %3")
                  .arg(qMax<qint64>(written, 0))
                  .arg(bytes.size())
                  .arg(written < 0 || file.error() != QFileDevice::NoError ? file.errorString()
                                                                           : qt_error_string(errno));
    else if (!syncToDisk(file))
        why = qt_error_string(errno);
    else
        return true;
    // Whatever part went in comes out again: the file ends where it ended.
    if (file.resize(oldEnd) && syncToDisk(file))
        return fail(tr("The bytes could not be added to %1 (%2); the file was left as it was.").arg(path, why));
    return fail(tr("The bytes could not be added to %1 (%2), and the file could not be cut back to its old "
                   "end at byte %3.")
                    .arg(path, why)
                    .arg(oldEnd));
}

} // namespace AtomicFile
