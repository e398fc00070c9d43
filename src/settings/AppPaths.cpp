#include "settings/AppPaths.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString& overrideDir()
{
    static QString dir;
    return dir;
}
} // namespace

namespace AppPaths {

QString executableDir()
{
    if (!overrideDir().isEmpty())
        return overrideDir();
    return QCoreApplication::applicationDirPath();
}

void setExecutableDir(const QString& dir) { overrideDir() = dir; }

QString besideExecutable(const QString& bareName) { return executableDir() + QLatin1Char('/') + bareName; }

QString inCurrentDir(const QString& bareName)
{
    // Shown to the user, so in the system's own spelling (backslashes on Windows).
    return QDir::toNativeSeparators(QDir::currentPath() + QLatin1Char('/') + bareName);
}

} // namespace AppPaths
