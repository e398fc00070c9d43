#include "settings/AtomicFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include "platform/FileSystem.h"
#include "settings/LoadLanguage.h"

namespace {

QString tr(const char* text) { return QCoreApplication::translate("AtomicFile", text); }

// A device (a printer port, a terminal) cannot be replaced, only written to;
// renaming a file over it would destroy the device node.
template <typename Fail>
bool writeToDevice(const QString& path, std::initializer_list<QByteArrayView> parts, const Fail& fail)
{
    QFile device;
    QString why;
    if (!FileSystem::openDevice(path, device, &why))
        return fail(why);
    for (QByteArrayView part : parts)
        if (device.write(part.data(), part.size()) != part.size())
            return fail(device.errorString());
    return true;
}

// Where a write to `path` goes, or why it cannot go there.
struct Target {
    QString resolved;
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
    const FileSystem::PathKind kind = FileSystem::pathKind(t.resolved);
    if (kind == FileSystem::PathKind::Folder) {
        t.problem = MessageText("FileIsFolder", QStringLiteral("%1 is a folder, not a file.")).arg(path);
        return t;
    }
    // Writing into a pipe waits for a reader, and a file renamed over a pipe
    // or a socket would destroy it: neither can hold a file.
    if (kind == FileSystem::PathKind::Pipe) {
        t.problem = MessageText("FileIsPipe", QStringLiteral("%1 is a named pipe, not a file.")).arg(path);
        return t;
    }
    if (kind == FileSystem::PathKind::Socket) {
        t.problem = MessageText("FileIsSocket", QStringLiteral("%1 is a socket, not a file.")).arg(path);
        return t;
    }
    if (kind == FileSystem::PathKind::Device) {
        t.isDevice = true;
        return t;
    }
    const QFileInfo target(t.resolved);
    if (kind == FileSystem::PathKind::RegularFile && FileSystem::isReadOnly(t.resolved))
        t.problem = MessageText("FileReadOnly", QStringLiteral("%1 is read-only.")).arg(path);
    else if (!QFileInfo(target.absolutePath()).isDir())
        t.problem =
            MessageText("FolderMissing", QStringLiteral("The folder %1 does not exist.")).arg(target.absolutePath());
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
    return FileSystem::writeAndReplace(target.resolved, parts, error);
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
    QString why;
    if (!FileSystem::syncToDisk(file, &why))
        return fail(why);
    const qint64 written = file.write(bytes.constData(), bytes.size());
    if (written != bytes.size())
        why = tr("%1 of %2 bytes went in: %3").arg(qMax<qint64>(written, 0)).arg(bytes.size()).arg(file.errorString());
    else if (FileSystem::syncToDisk(file, &why))
        return true;
    // Whatever part went in comes out again: the file ends where it ended.
    QString ignored;
    if (file.resize(oldEnd) && FileSystem::syncToDisk(file, &ignored))
        return fail(tr("The bytes could not be added to %1 (%2); the file was left as it was.").arg(path, why));
    return fail(tr("The bytes could not be added to %1 (%2), and the file could not be cut back to its old "
                   "end at byte %3.")
                    .arg(path, why)
                    .arg(oldEnd));
}

} // namespace AtomicFile
