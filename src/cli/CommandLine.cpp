/*
 * Decides whether the arguments ask for the console mode and runs it. wanted scans the raw argv
 * before any Qt object exists. run then builds a QCoreApplication, parses the options and opens
 * the line trace when one is asked for. After that it prints the help or the version, lists the
 * ports, or runs an ImportCommand in the event loop until its finished signal, whose value becomes
 * the exit status. Stop signals are passed to the command's stop while it runs.
 */
#include "cli/CommandLine.h"

#include "cli/CliOptions.h"
#include "cli/Console.h"
#include "cli/ExitStatus.h"
#include "cli/ImportCommand.h"
#include "cli/PortProblems.h"
#include "cli/StopSignals.h"
#include "link/ComBascula.h"
#include "link/Discovery.h"
#include "link/LineTrace.h"
#include "link/NetworkPorts.h"
#include "link/PortText.h"
#include "settings/AppPaths.h"
#include "settings/Messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace Cli {

namespace {

// What the window would list, each port with the device behind it; on
// standard error, the ports that are there but cannot be used, and why.
int listPorts(const Options& options, Console& console, LineTrace* trace)
{
    // A ComBascula used only for the search, reading the ports folder beside the executable as the
    // window does.
    ComBascula com;
    com.setTrace(trace);
    com.portMap().setPortsFolder(AppPaths::besideExecutable(QStringLiteral("ports")));
    const PortSearch search = searchSerialPorts(com);
    // Network ports are named, never connected to: a host may take seconds to answer.
    QMap<int, NetworkPorts::Entry> network;
    // Keyed by port number, so the loop below appends network ports with a valid address that the
    // search did not list, in port order.
    for (const NetworkPorts::Entry& entry : NetworkPorts::all(Messages()))
        network.insert(entry.port, entry);
    QStringList listed = search.listed;
    for (const NetworkPorts::Entry& entry : network)
        if (entry.address && !listed.contains(portName(entry.port)))
            listed << portName(entry.port);
    for (const QString& port : listed) {
        const int number = portNumberOfText(port).value_or(0);
        if (network.contains(number)) {
            console.say(port + QStringLiteral("  ") + network.value(number).text);
            continue;
        }
        const QString mapped = com.portMap().devicePath(number);
        // canonicalFilePath resolves links in the ports folder to the real device and is empty
        // when the target does not exist, in which case the mapped path is shown.
        const QString device = QFileInfo(mapped).canonicalFilePath();
        const QString adapter = search.adapters.value(number).summary();
        console.say(port + QStringLiteral("  ") + QDir::toNativeSeparators(device.isEmpty() ? mapped : device)
                    + (adapter.isEmpty() ? QString() : QStringLiteral("  ") + adapter)
                    + (search.inUse.contains(port) ? QStringLiteral("  (in use by another program now)") : QString()));
    }
    // Quiet still prints the list on standard output but drops every note on standard error.
    if (options.quiet)
        return Saved;
    if (listed.isEmpty())
        console.note(noUsablePort(QStringLiteral("No usable serial port."), search,
                                  whereAPortComesFrom(com.portMap().portsFolder())));
    else
        for (const RejectedPort& port : search.rejected)
            console.note(port.reason);
    // An ill-formed entry the search did not reach is still worth a word.
    for (const NetworkPorts::Entry& entry : network)
        if (!entry.address && std::none_of(search.rejected.begin(), search.rejected.end(), [&](const RejectedPort& r) {
                return r.port == entry.port;
            }))
            console.note(tryPort(com, entry.port).reason);
    return Saved;
}

} // namespace

// Runs on the raw argv, before any QCoreApplication exists. "--trace FILE" skips its file, so
// "pesades --trace t.log" stays the window while "pesades --trace t.log --import" is console mode.
// Any other argument starting with "--", or -h, -? or -v, selects the console; single-dash Qt
// options such as -platform do not.
bool wanted(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        // The one option the window takes too: alone, it is the window's.
        if (std::strcmp(a, "--trace") == 0) {
            ++i;
            continue;
        }
        if (std::strncmp(a, "--trace=", 8) == 0)
            continue;
        if (std::strncmp(a, "--", 2) == 0 || std::strcmp(a, "-h") == 0 || std::strcmp(a, "-?") == 0
            || std::strcmp(a, "-v") == 0)
            return true;
    }
    return false;
}

int run(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pesades"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PESADES_VERSION_COMMENT));
    Console console;

    QString error;
    const std::optional<Options> options = parseOptions(QCoreApplication::arguments(), &error);
    if (!options) {
        console.complain(error);
        console.complain(QStringLiteral("See %1 --help.").arg(QLatin1String(CommandName)));
        return UsageError;
    }
    std::unique_ptr<LineTrace> trace;
    // Help and version never open the trace file, so a bad --trace path cannot stop them.
    if (!options->trace.isEmpty() && options->action != Action::Help && options->action != Action::Version) {
        trace = LineTrace::open(options->trace, Messages(), &error);
        if (!trace) {
            console.complain(error);
            return UsageError;
        }
        trace->event(QStringLiteral("pesades %1 %2")
                         .arg(QCoreApplication::applicationVersion(), QCoreApplication::arguments().mid(1).join(' ')));
    }
    switch (options->action) {
    case Action::Help:
        console.say(helpText());
        return Saved;
    case Action::Version:
        console.say(QStringLiteral("pesades %1").arg(QCoreApplication::applicationVersion()));
        return Saved;
    case Action::ListPorts:
        return listPorts(*options, console, trace.get());
    case Action::Import:
        break;
    }

    // Created before the command, so a stop signal that arrives while the import runs reaches
    // command.stop().
    StopSignals stopSignals;
    int status = Saved;
    {
        ImportCommand command(*options, console, trace.get());
        QObject::connect(&stopSignals, &StopSignals::stopRequested, &app, [&command] { command.stop(); });
        QObject::connect(&command, &ImportCommand::finished, &app, &QCoreApplication::exit);
        command.start();
        status = QCoreApplication::exec();
    } // the port is let go here
    if (trace)
        trace->event(QStringLiteral("exit status %1").arg(status));
    if (status == Stopped)
        StopSignals::endAsReceived();
    return status;
}

} // namespace Cli
