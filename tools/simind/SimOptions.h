#pragma once

#include "SimConfig.h"

#include <QString>
#include <QStringList>

namespace sim {

// What the command line of simind asks for.
struct Options {
    Config config;
    QString linkPath;
    double toggleSilentSeconds = 0; // 0: never
};

enum class ParseOutcome { Run, Help, Error };

// args includes the program name. With Help, *message is the usage text; with
// Error, what was wrong.
ParseOutcome parseOptions(const QStringList& args, Options* options, QString* message);

// "\r", "\n", "\t", "\\" and "\xHH" stand for the bytes they name; any other
// character stands for itself (Latin-1). Returns false on a bad escape.
bool unescapeBytes(const QString& text, QByteArray* bytes);

} // namespace sim
