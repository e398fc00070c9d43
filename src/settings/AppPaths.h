#pragma once

#include <QString>

// Where the program keeps the files that travel with it (settings, language
// files, the ports folder): the folder of the executable. Tests point it at a
// folder of their own so that parallel runs never share files.
namespace AppPaths {

QString executableDir();
void setExecutableDir(const QString& dir); // empty: back to the real one

// The folder of the executable, the separator and the bare name.
QString besideExecutable(const QString& bareName);

// The current directory of the process, the separator and the bare name.
QString inCurrentDir(const QString& bareName);

} // namespace AppPaths
