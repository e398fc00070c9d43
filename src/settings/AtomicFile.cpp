#include "settings/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/FileSystem.h"
#include "settings/Messages.h"

namespace {

// The reason a person reads for a failed write to `path` (as the user gave it).
QString reasonFor(const QString& path, const FileSystem::WriteFailure& failure, const Messages& texts)
{
    using Cause = FileSystem::WriteFailure::Cause;
    switch (failure.cause) {
    case Cause::DiskFull:
        return texts.text("FileDiskFull", QStringLiteral("There is no room left on the disk for %1.")).arg(path);
    case Cause::NameTooLong:
        return texts.text("FileNameTooLong", QStringLiteral("The name %1 is too long for the system.")).arg(path);
    case Cause::NoPermission:
        return texts.text("FileNoPermission", QStringLiteral("You may not write to %1.")).arg(path);
    case Cause::NotADevice:
        return texts.text("FileNotDevice", QStringLiteral("%1 is no longer a device.")).arg(path);
    case Cause::Other:
        break;
    }
    const QString own = texts.text("FileNotWritten", QStringLiteral("%1 could not be written.")).arg(path);
    return failure.systemText.isEmpty() ? own : QStringLiteral("%1 [%2]").arg(own, failure.systemText);
}

// Where replace() and append() say why they failed.
class Outcome {
public:
    Outcome(const QString& path, const Messages& texts, QString* error) : texts(texts), m_path(path), m_error(error) {}

    bool fail(const QString& why) const
    {
        if (m_error)
            *m_error = why;
        return false;
    }
    bool fail(const FileSystem::WriteFailure& failure) const { return fail(reasonFor(m_path, failure, texts)); }

    const Messages& texts;

private:
    QString m_path;
    QString* m_error;
};

// A device (a printer port, a terminal) cannot be replaced, only written to;
// renaming a file over it would destroy the device node.
bool writeToDevice(const QString& path, std::initializer_list<QByteArrayView> parts, const Outcome& outcome)
{
    QFile device;
    FileSystem::WriteFailure failure;
    if (!FileSystem::openDevice(path, device, &failure))
        return outcome.fail(failure);
    for (QByteArrayView part : parts)
        if (!FileSystem::writeAll(device, part, nullptr, &failure))
            return outcome.fail(failure);
    return true;
}

// Where a write to `path` goes, or why it cannot go there.
struct Target {
    QString resolved;
    bool isDevice = false;
    QString problem;
};

Target examine(const QString& path, const Messages& texts)
{
    Target t;
    if (path.isEmpty()) {
        t.problem = texts.text("FileNoName", QStringLiteral("No file name is given."));
        return t;
    }
    // A link is followed: the file it names is the one written, the link stays.
    const QFileInfo given(path);
    t.resolved = given.isSymLink() && given.exists() ? given.canonicalFilePath() : path;
    const FileSystem::PathKind kind = FileSystem::pathKind(t.resolved);
    if (kind == FileSystem::PathKind::Folder) {
        t.problem = texts.text("FileIsFolder", QStringLiteral("%1 is a folder, not a file.")).arg(path);
        return t;
    }
    // Writing into a pipe waits for a reader, and a file renamed over a pipe
    // or a socket would destroy it: neither can hold a file.
    if (kind == FileSystem::PathKind::Pipe) {
        t.problem = texts.text("FileIsPipe", QStringLiteral("%1 is a named pipe, not a file.")).arg(path);
        return t;
    }
    if (kind == FileSystem::PathKind::Socket) {
        t.problem = texts.text("FileIsSocket", QStringLiteral("%1 is a socket, not a file.")).arg(path);
        return t;
    }
    if (kind == FileSystem::PathKind::Device) {
        t.isDevice = true;
        return t;
    }
    const QFileInfo target(t.resolved);
    if (kind == FileSystem::PathKind::RegularFile && FileSystem::isReadOnly(t.resolved))
        t.problem = texts.text("FileReadOnly", QStringLiteral("%1 is read-only.")).arg(path);
    else if (!QFileInfo(target.absolutePath()).isDir())
        t.problem = texts.text("FolderMissing", QStringLiteral("The folder %1 does not exist."))
                        .arg(QDir::toNativeSeparators(target.absolutePath()));
    return t;
}

// What replace() and append() share: the target is examined, a device is
// written to, and only a file goes on to `writeFile(resolvedPath, outcome)`.
template <typename WriteFile>
bool writeTo(const QString& path, std::initializer_list<QByteArrayView> parts, const Messages& texts, QString* error,
             const WriteFile& writeFile)
{
    // Messages name the file as the system writes paths (backslashes on Windows).
    const QString shown = QDir::toNativeSeparators(path);
    const Outcome outcome(shown, texts, error);
    const Target target = examine(shown, texts);
    if (!target.problem.isEmpty())
        return outcome.fail(target.problem);
    if (target.isDevice)
        return writeToDevice(target.resolved, parts, outcome);
    return writeFile(target.resolved, outcome);
}

} // namespace

namespace AtomicFile {

bool replace(const QString& path, const QByteArray& bytes, const Messages& texts, QString* error)
{
    return replace(path, {QByteArrayView(bytes)}, texts, error);
}

bool replace(const QString& path, std::initializer_list<QByteArrayView> parts, const Messages& texts, QString* error)
{
    return writeTo(path, parts, texts, error, [&](const QString& resolved, const Outcome& outcome) {
        FileSystem::WriteFailure failure;
        return FileSystem::writeAndReplace(resolved, parts, &failure) || outcome.fail(failure);
    });
}

bool append(const QString& path, const QByteArray& bytes, const Messages& texts, QString* error)
{
    const QByteArrayView added(bytes);
    return writeTo(path, {added}, texts, error, [&](const QString& resolved, const Outcome& outcome) {
        QFile file;
        FileSystem::WriteFailure failure;
        if (!FileSystem::openToAppend(resolved, file, &failure))
            return outcome.fail(failure);
        const qint64 oldEnd = file.size();
        // The old content is on the disk before the new bytes start, so a crash
        // can cost at most the new bytes, never what was there.
        if (!FileSystem::syncToDisk(file, &failure))
            return outcome.fail(failure);
        qint64 written = 0;
        QString why;
        if (!FileSystem::writeAll(file, added, &written, &failure))
            why = texts.text("BytesPartlyWritten", QStringLiteral("%1 of %2 bytes went in: %3"))
                      .arg(QString::number(written), QString::number(bytes.size()), reasonFor(path, failure, texts));
        else if (FileSystem::syncToDisk(file, &failure))
            return true;
        else
            why = reasonFor(path, failure, texts);
        // Whatever part went in comes out again: the file ends where it ended.
        if (file.resize(oldEnd) && FileSystem::syncToDisk(file, nullptr))
            return outcome.fail(
                texts
                    .text("AppendUndone",
                          QStringLiteral("The bytes could not be added to %1 (%2); the file was left as it was."))
                    .arg(path, why));
        return outcome.fail(
            texts
                .text("AppendNotUndone", QStringLiteral("The bytes could not be added to %1 (%2), and the file could "
                                                        "not be cut back to its old end at byte %3."))
                .arg(path, why, QString::number(oldEnd)));
    });
}

} // namespace AtomicFile
