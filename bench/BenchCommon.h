#pragma once

#include <QCommandLineParser>
#include <QString>

namespace bench {

// User plus system CPU time of this process so far.
double cpuSeconds();

// The value of a required option; prints the usage and exits when it is missing.
QString required(const QCommandLineParser& parser, const QCommandLineOption& option);

// A positive whole number from an option; prints the usage and exits otherwise.
int positive(const QCommandLineParser& parser, const QCommandLineOption& option);

} // namespace bench
