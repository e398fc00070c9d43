// The start-up port search, repeated; reports the median and the spread.
// With --present N, N pseudo-terminals stand for adapters plugged in, linked
// as COM1 to COMN in the ports folder, so that every one is found and opened.

#include "BenchCommon.h"
#include "link/ComBascula.h"
#include "link/Discovery.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

// Opens `count` pseudo-terminals and links their devices as COM1 to COMcount
// in `folder`; the masters stay open (returned) so the devices live.
std::vector<int> presentPorts(const QString& folder, int count)
{
    // Each master descriptor is kept open and returned, because the slave device the COMn link
    // points to only exists while its master is open.
    std::vector<int> masters;
    // mkpath also creates missing parent folders; its result is not checked, so a folder that
    // cannot be made shows up as the link error below.
    QDir().mkpath(folder);
    for (int n = 1; n <= count; ++n) {
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        // grantpt and unlockpt must both succeed before the slave named by ptsname can be opened;
        // any failure ends the program with status 1.
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
            std::perror("pseudo-terminal");
            std::exit(1);
        }
        masters.push_back(master);
        const QString link = QDir(folder).filePath(QStringLiteral("COM%1").arg(n));
        // QFile::link fails when the link name already exists, so a COMn left in the folder is
        // removed first.
        QFile::remove(link);
        if (!QFile::link(QString::fromLocal8Bit(ptsname(master)), link)) {
            std::fprintf(stderr, "cannot link %s\n", qPrintable(link));
            std::exit(1);
        }
    }
    return masters;
}

} // namespace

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
    const QCommandLineOption present(QStringLiteral("present"),
                                     QStringLiteral("Pseudo-terminals to link as COM1 to COMN first (default 0)."),
                                     QStringLiteral("N"), QStringLiteral("0"));
    parser.addOptions({ ports, repeat, systemPorts, present });
    parser.process(app);
    // toInt gives 0 for text it cannot read, so an unreadable --present means no pseudo-terminals
    // rather than an error.
    const int presentCount = parser.value(present).toInt();
    // The ports are made before the ComBascula exists, so every search below finds them; a missing
    // --ports exits here through required.
    const std::vector<int> masters = presentPorts(bench::required(parser, ports), presentCount);

    ComBascula com;
    com.portMap().setPortsFolder(bench::required(parser, ports));
    com.portMap().setIncludeSystemPorts(parser.isSet(systemPorts));
    const int runs = bench::positive(parser, repeat);

    std::vector<double> ms;
    QStringList found;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        // Only the last search's list is kept for the report, while every run's time goes into ms.
        found = FindSerialPorts(com);
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    // Sorting puts the median in the middle slot: with the default 21 runs, index 21 / 2 = 10 is
    // the eleventh time.
    std::sort(ms.begin(), ms.end());
    std::printf("runs=%d\nmedian_ms=%.3f\nmin_ms=%.3f\nmax_ms=%.3f\nfound=%s\ncount=%lld\n", runs,
                ms[ms.size() / 2], ms.front(), ms.back(), qPrintable(found.join(QLatin1Char(','))),
                static_cast<long long>(found.size()));
    // The COMn links made above are removed first, then the masters are closed, which ends the
    // pseudo-terminals.
    for (int n = 1; n <= presentCount; ++n)
        QFile::remove(QDir(parser.value(ports)).filePath(QStringLiteral("COM%1").arg(n)));
    for (int master : masters)
        ::close(master);
    return 0;
}
