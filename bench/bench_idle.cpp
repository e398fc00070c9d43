// The idle window's cost: the once-a-second probe on a timer, as the window
// runs it, for a given time. Reports the CPU used from the first tick on, so
// start-up does not count.

#include "BenchCommon.h"
#include "link/ComBascula.h"
#include "link/IndicatorLink.h"
#include "link/LinkMonitor.h"
#include "link/ReceiveAccumulator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Probes COMn once a second for a while."));
    parser.addHelpOption();
    const QCommandLineOption ports(QStringLiteral("ports"), QStringLiteral("Ports folder."), QStringLiteral("DIR"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port number n of COMn."), QStringLiteral("N"));
    const QCommandLineOption baud(QStringLiteral("baud"), QStringLiteral("Baud rate (default 9600)."),
                                  QStringLiteral("B"), QStringLiteral("9600"));
    const QCommandLineOption seconds(QStringLiteral("seconds"), QStringLiteral("How long to run."), QStringLiteral("S"));
    const QCommandLineOption systemPorts(QStringLiteral("system-ports"),
                                         QStringLiteral("Let system serial devices fill free port numbers, as the "
                                                        "window does."));
    const QCommandLineOption timerOnly(QStringLiteral("timer-only"),
                                       QStringLiteral("Tick without probing: the floor any program waking once a "
                                                      "second pays on this machine."));
    parser.addOptions({ ports, port, baud, seconds, systemPorts, timerOnly });
    parser.process(app);

    ComBascula com;
    com.portMap().setPortsFolder(bench::required(parser, ports));
    com.portMap().setIncludeSystemPorts(parser.isSet(systemPorts));
    ReceiveAccumulator rx;
    LinkMonitor monitor(com, rx);
    const QString portText = QStringLiteral("COM%1").arg(bench::positive(parser, port));
    const QString baudText = QString::number(bench::positive(parser, baud));
    const int runMs = bench::positive(parser, seconds) * 1000;
    const bool probeOnTick = !parser.isSet(timerOnly);

    int probes = 0;
    // From each probe's start to its verdict against the whole: tells the
    // probe's own cost from the idle event loop's.
    double cpuInProbes = 0;
    double cpuAtProbeStart = 0;
    int answered = 0;
    QString firstFailure;
    // The end may come while a probe runs: it is noted and taken once the
    // probe is over.
    bool ending = false;
    bool probing = false;

    QTimer tick;
    tick.setInterval(IndicatorLink::ProbeIntervalMs);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (probing || !probeOnTick)
            return;
        probing = true;
        cpuAtProbeStart = bench::cpuSeconds();
        monitor.start(portText, baudText);
    });
    QObject::connect(&monitor, &LinkMonitor::finished, [&](const LinkMonitor::Verdict& verdict) {
        cpuInProbes += bench::cpuSeconds() - cpuAtProbeStart;
        probing = false;
        ++probes;
        answered += verdict.answered() ? 1 : 0;
        if (firstFailure.isEmpty())
            firstFailure = verdict.failure;
        if (ending)
            app.quit();
    });
    // Precise: a coarse timer may end the run up to 5 % early.
    QTimer::singleShot(runMs, Qt::PreciseTimer, [&] {
        ending = true;
        if (!probing)
            app.quit();
    });

    const double cpuBefore = bench::cpuSeconds();
    QElapsedTimer clock;
    clock.start();
    tick.start();
    app.exec();
    const double cpu = bench::cpuSeconds() - cpuBefore;
    const double wall = double(clock.elapsed()) / 1000.0;

    std::printf("probes=%d\nanswered=%d\ncpu_s=%.4f\ncpu_in_probes_s=%.4f\nwall_s=%.3f\ncpu_pct=%.4f\nfirst_failure=%s\n",
                probes, answered, cpu, cpuInProbes, wall, 100.0 * cpu / wall, qPrintable(firstFailure));
    return 0;
}
