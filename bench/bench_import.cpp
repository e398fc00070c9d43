// One download, wired exactly as the window wires it, for timing from outside:
// the receive handler takes every event, the import collects the reply, the
// file is written, the records are counted, and the figures go to stdout as
// key=value lines.

#include "BenchCommon.h"
#include "ComBascula.h"
#include "DatabaseImport.h"
#include "DumpFile.h"
#include "ReceiveAccumulator.h"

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

    ComBascula com;
    com.portMap().setPortsFolder(bench::required(parser, ports));
    // Only the simulated indicator: a real device on this machine must not answer.
    com.portMap().setIncludeSystemPorts(false);
    ReceiveAccumulator rx;
    QObject::connect(&com, &ComBascula::OnComm, [&] { rx.OnComm(com); });
    // How finely the reply arrived: many events of few bytes cost CPU.
    qint64 events = 0;
    QObject::connect(&com, &ComBascula::OnComm, [&] { ++events; });

    // CPU and time per step, so a figure out of line shows where it comes from.
    const double cpuAtStart = bench::cpuSeconds();
    QElapsedTimer clock;
    clock.start();
    const auto outcome = DatabaseImport::run(com, rx, QStringLiteral("COM%1").arg(bench::positive(parser, port)),
                                             QString::number(bench::positive(parser, baud)));
    const qint64 importMs = clock.restart();
    const double cpuAfterImport = bench::cpuSeconds();
    if (outcome.error) {
        std::fprintf(stderr, "bench_import: %s\n", qPrintable(outcome.error->message()));
        return 1;
    }
    QString error;
    if (!DumpFile::save(bench::required(parser, out), rx.buffer, &error)) {
        std::fprintf(stderr, "bench_import: %s\n", qPrintable(error));
        return 1;
    }
    const qint64 saveMs = clock.restart();
    const double cpuAfterSave = bench::cpuSeconds();
    const qint64 records = DumpFile::countRecordsOfReply(rx.buffer);
    const double cpuAfterCount = bench::cpuSeconds();

    std::printf("bytes=%lld\nrecords=%lld\nlink_lost=%d\nevents=%lld\nimport_ms=%lld\nsave_ms=%lld\n"
                "cpu_startup_s=%.4f\ncpu_import_s=%.4f\ncpu_save_s=%.4f\ncpu_count_s=%.4f\n",
                static_cast<long long>(rx.buffer.size()), static_cast<long long>(records), outcome.linkLost ? 1 : 0,
                static_cast<long long>(events), static_cast<long long>(importMs), static_cast<long long>(saveMs),
                cpuAtStart, cpuAfterImport - cpuAtStart, cpuAfterSave - cpuAfterImport, cpuAfterCount - cpuAfterSave);
    return outcome.linkLost ? 1 : 0;
}
