#include "AtomicFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSaveFile>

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
    const QFileInfo target(path);
    if (target.isDir())
        return fail(tr("%1 is a folder, not a file.").arg(path));
    if (target.exists()) {
        // The owner's write bit stands for the read-only mark, which even an
        // administrator's write respects; access() alone would let root through.
        if (!target.isFile())
            return fail(tr("%1 is not a regular file.").arg(path));
        if (!target.isWritable() || !target.permissions().testFlag(QFileDevice::WriteOwner))
            return fail(tr("%1 is read-only.").arg(path));
    }
    if (!QFileInfo(target.absolutePath()).isDir())
        return fail(tr("The folder %1 does not exist.").arg(target.absolutePath()));

    // Unbuffered and checked here, because QSaveFile commits a truncated file
    // when a buffered write fails at the end (full disk).
    QSaveFile file(path);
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
