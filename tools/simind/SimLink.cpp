/*
 * Creates and later removes the symbolic link that gives the slave device a stable name. create()
 * checks that whatever is at the path is already a link, then builds the new link under a
 * temporary name and renames it into place. Only after that succeeds does the object record the
 * path and the target it set. remove() and the destructor use that record to delete the link, and
 * only while it still points to that target.
 */
#include "SimLink.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace sim {

DeviceLink::~DeviceLink()
{
    remove();
}

bool DeviceLink::create(const QString& linkPath, const QString& target, QString* error)
{
    // Any link this object made earlier is removed first, so one object never owns two names.
    remove();
    const QByteArray path = QFile::encodeName(linkPath);
    struct stat st {};
    // lstat rather than stat, so a dangling link still counts as a link and can be replaced; a
    // path that does not exist passes too.
    if (lstat(path.constData(), &st) == 0 && !S_ISLNK(st.st_mode)) {
        *error = QStringLiteral("%1 exists and is not a symbolic link").arg(linkPath);
        return false;
    }
    // Made under a private name and renamed over the old link, so that a
    // client never finds the name missing or half made.
    const QByteArray temp = path + ".simind-" + QByteArray::number(getpid());
    ::unlink(temp.constData());
    if (::symlink(QFile::encodeName(target).constData(), temp.constData()) != 0
        || ::rename(temp.constData(), path.constData()) != 0) {
        *error = QStringLiteral("cannot create the link %1: %2")
                     .arg(linkPath, QString::fromLocal8Bit(strerror(errno)));
        ::unlink(temp.constData());
        return false;
    }
    // Recorded only on success, so after a failed create() a later remove() touches nothing.
    m_path = linkPath;
    m_target = target;
    return true;
}

void DeviceLink::remove()
{
    if (m_path.isEmpty())
        return;
    const QByteArray path = QFile::encodeName(m_path);
    char buf[4096];
    const ssize_t n = ::readlink(path.constData(), buf, sizeof buf);
    // readlink does not terminate the buffer, so its length n is used to compare.
    if (n > 0 && QByteArray(buf, n) == QFile::encodeName(m_target))
        ::unlink(path.constData());
    m_path.clear();
    m_target.clear();
}

} // namespace sim
