#include "settings/AtomicFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include "platform/FileSystem.h"

namespace {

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
    const FileSystem::PathKind kind = FileSystem::pathKind(resolved);
    if (kind == FileSystem::PathKind::Folder)
        return fail(tr("%1 is a folder, not a file.").arg(path));
    if (kind == FileSystem::PathKind::Device)
        return writeToDevice(resolved, parts, fail);

    const QFileInfo target(resolved);
    if (kind == FileSystem::PathKind::RegularFile && FileSystem::isReadOnly(resolved))
        return fail(tr("%1 is read-only.").arg(path));
    if (!QFileInfo(target.absolutePath()).isDir())
        return fail(tr("The folder %1 does not exist.").arg(target.absolutePath()));
    return FileSystem::writeAndReplace(resolved, parts, error);
}

} // namespace AtomicFile
