// The start-up port search (COM1 to COM16) with nothing attached, repeated;
// reports the median and the spread.

#include "BenchCommon.h"
#include "link/ComBascula.h"
#include "link/Discovery.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Times the search for usable ports."));
    parser.addHelpOption();
    const QCommandLineOption ports(QStringLiteral("ports"), QStringLiteral("Ports folder."), QStringLiteral("DIR"));
    const QCommandLineOption repeat(QStringLiteral("repeat"), QStringLiteral("Searches to time (default 21)."),
                                    QStringLiteral("N"), QStringLiteral("21"));
    const QCommandLineOption systemPorts(QStringLiteral("system-ports"),
                                         QStringLiteral("Let system serial devices fill free port numbers, as the "
                                                        "window does."));
    parser.addOptions({ ports, repeat, systemPorts });
    parser.process(app);

    ComBascula com;
    com.portMap().setPortsFolder(bench::required(parser, ports));
    com.portMap().setIncludeSystemPorts(parser.isSet(systemPorts));
    const int runs = bench::positive(parser, repeat);

    std::vector<double> ms;
    QStringList found;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        found = FindSerialPorts(com);
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("runs=%d\nmedian_ms=%.3f\nmin_ms=%.3f\nmax_ms=%.3f\nfound=%s\n", runs, ms[ms.size() / 2], ms.front(),
                ms.back(), qPrintable(found.join(QLatin1Char(','))));
    return 0;
}
