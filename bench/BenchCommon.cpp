/*
 * Helpers shared by the benchmark programs: the process's own CPU time read with getrusage, and
 * option readers that print a message and exit with status 2 when a required option is empty or
 * not a positive whole number.
 */
#include "BenchCommon.h"

#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

namespace bench {

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

QString required(const QCommandLineParser& parser, const QCommandLineOption& option)
{
    if (parser.value(option).isEmpty()) {
        std::fprintf(stderr, "missing --%s\n\n%s", qPrintable(option.names().constFirst()),
                     qPrintable(parser.helpText()));
        std::exit(2);
    }
    return parser.value(option);
}

int positive(const QCommandLineParser& parser, const QCommandLineOption& option)
{
    bool ok = false;
    // toInt fails on text such as "3x" and on numbers beyond int, and "0" or "-4" fail the check
    // below, so each of these ends the program.
    const int value = required(parser, option).toInt(&ok);
    if (!ok || value <= 0) {
        std::fprintf(stderr, "--%s wants a positive whole number\n", qPrintable(option.names().constFirst()));
        std::exit(2);
    }
    return value;
}

} // namespace bench
