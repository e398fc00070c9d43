// One download through the link owner the window uses, without the window,
// for timing from outside: the reply is collected, counted and written as
// the window's import does it, and the figures go to stdout as key=value
// lines.

#include "BenchCommon.h"
#include "link/IndicatorLink.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Downloads the records of the indicator on COMn once."));
    parser.addHelpOption();
    const QCommandLineOption ports(QStringLiteral("ports"), QStringLiteral("Ports folder."), QStringLiteral("DIR"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port number n of COMn."), QStringLiteral("N"));
    const QCommandLineOption baud(QStringLiteral("baud"), QStringLiteral("Baud rate."), QStringLiteral("B"));
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("Destination file."), QStringLiteral("FILE"));
    parser.addOptions({ ports, port, baud, out });
    parser.process(app);

    IndicatorLink link;
    link.com().portMap().setPortsFolder(bench::required(parser, ports));
    // Only the simulated indicator: a real device on this machine must not answer.
    link.com().portMap().setIncludeSystemPorts(false);
    const IndicatorLink::LineChoice line{QStringLiteral("COM%1").arg(bench::positive(parser, port)),
                                         QString::number(bench::positive(parser, baud))};
    link.setLineChoice([&] { return line; });
    // How finely the reply arrived, and how often progress would be shown.
    qint64 events = 0;
    qint64 progressReports = 0;
    QObject::connect(&link.com(), &ComBascula::OnComm, [&] { ++events; });
    QObject::connect(&link, &IndicatorLink::importProgress, [&] { ++progressReports; });
    IndicatorLink::ImportResult result;
    QObject::connect(&link, &IndicatorLink::importFinished, [&](const IndicatorLink::ImportResult& r) { result = r; });

    const double cpuAtStart = bench::cpuSeconds();
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&link, &IndicatorLink::importEnded, &app, &QCoreApplication::quit);
    link.import(bench::required(parser, out));
    app.exec();
    const qint64 importMs = clock.elapsed();
    const double cpuImport = bench::cpuSeconds() - cpuAtStart;
    if (result.notStarted) {
        std::fprintf(stderr, "bench_import: %s\n", qPrintable(result.notStarted->message()));
        return 1;
    }
    if (result.savedTo.isEmpty()) {
        std::fprintf(stderr, "bench_import: the reply could not be saved\n");
        return 1;
    }

    std::printf("bytes=%lld\nrecords=%lld\nlink_lost=%d\nevents=%lld\nprogress_reports=%lld\nimport_ms=%lld\n"
                "cpu_startup_s=%.4f\ncpu_import_s=%.4f\n",
                static_cast<long long>(result.bytes), static_cast<long long>(result.records), result.linkLost ? 1 : 0,
                static_cast<long long>(events), static_cast<long long>(progressReports),
                static_cast<long long>(importMs), cpuAtStart, cpuImport);
    return result.linkLost ? 1 : 0;
}
