/*
 * Turns the command-line arguments into a checked Options value for the console mode and builds
 * that mode's help text. Definitions declares every option once, so parseOptions and helpText
 * always describe the same set. parseOptions settles the action first, rejects conflicting or
 * misplaced options, and hands the import-only values to readImportValues, which checks port,
 * baud, output, append mode and lock wait in turn and stops at the first problem. windowTraceFile
 * stands apart: it scans the window's arguments by hand for --trace alone, without a parser.
 */
#include "cli/CliOptions.h"

#include "cli/ExitStatus.h"
#include "link/LineSettings.h"
#include "link/NetworkAddress.h"
#include "link/PortMap.h"
#include "link/PortText.h"
#include "settings/Messages.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace Cli {

namespace {

// Each caller builds its own instance; the members carry names, help text and value names, and
// addTo registers all of them on a parser.
struct Definitions {
    QCommandLineOption import{QStringLiteral("import"),
                              QStringLiteral("Download the records from the indicator and save them.")};
    QCommandLineOption listPorts{QStringLiteral("list-ports"),
                                 QStringLiteral("List the serial ports as the window lists them, each with the "
                                                "device behind it; ports that are there but cannot be used are "
                                                "named on standard error, with the fix.")};
    QCommandLineOption port{QStringLiteral("port"),
                            QStringLiteral("The serial port, COMn or n, or a port on the network: "
                                           "tcp://host:port (raw TCP) or rfc2217://host:port (Telnet COM-port "
                                           "option). Default: Port in DB_ORVETA.ini, or the first usable port "
                                           "when none is saved."),
                            QStringLiteral("port")};
    QCommandLineOption baud{QStringLiteral("baud"),
                            QStringLiteral("The baud rate. Default: Baud in DB_ORVETA.ini, as the window "
                                           "reads it (4800 when none is saved)."),
                            QStringLiteral("rate")};
    QCommandLineOption output{QStringLiteral("output"),
                              QStringLiteral("The file to write, or - for standard output. Default: the "
                                             "language file's default file name in the current directory."),
                              QStringLiteral("file")};
    QCommandLineOption append{QStringLiteral("append"),
                              QStringLiteral("Add the reply to the end of the file instead of replacing it.")};
    QCommandLineOption appendNew{
        QStringLiteral("append-new"),
        QStringLiteral("Add to the end of the file only the records it does not end with yet: the dump's records "
                       "after the longest run of its first records that the file's last records repeat, byte for "
                       "byte, as the indicator sent them (no CR LF is added). A last line without a line end waits "
                       "for the next download.")};
    // The default shown in the help text is taken from DefaultLockWaitSeconds, so the text follows
    // the constant.
    QCommandLineOption lockWait{QStringLiteral("lock-wait"),
                                QStringLiteral("How long to wait for another run writing the same output file (it "
                                               "holds FILE.lock), in seconds (default %1).")
                                    .arg(DefaultLockWaitSeconds),
                                QStringLiteral("seconds")};
    QCommandLineOption quiet{QStringLiteral("quiet"), QStringLiteral("Print nothing when the records were saved.")};
    QCommandLineOption trace{QStringLiteral("trace"),
                             QStringLiteral("Add to FILE, one line each, what happens on the line: each open and "
                                            "close, the line settings, the connection and the Telnet options of a "
                                            "network port, the bytes sent and received (in hex and as text), the "
                                            "probe's verdict, the result and the errors, each with the "
                                            "milliseconds since the start. For a support request; the window "
                                            "takes it too (pesades --trace FILE)."),
                             QStringLiteral("file")};
    // Help and version are declared as ordinary options rather than through addHelpOption, so
    // parse only records them and parseOptions decides what to do.
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help.")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                               QStringLiteral("Show the program's version.")};

    void addTo(QCommandLineParser& parser) const
    {
        parser.setApplicationDescription(
            QStringLiteral("Downloads the weighing records stored in the indicator on a serial port and saves "
                           "them to a text file, as the window's Import button does: \"PR\" and a carriage "
                           "return are sent, the reply is collected until the line has been quiet for 0.2 s, "
                           "and it is written byte for byte, followed by CR LF.\n"
                           "Without options the window opens (Qt's window options, such as -platform or "
                           "-name, take one dash); --trace FILE is the one option the window takes too."));
        parser.addOptions(
            {import, listPorts, port, baud, output, append, appendNew, lockWait, quiet, trace, help, version});
    }
};

} // namespace

QString portTextOf(const QString& value)
{
    // Static, so the pattern is compiled once. After trimming it takes one to three digits with an
    // optional COM prefix in any case: " com7 " gives 7, "COM0012" fails on length, and "COM300"
    // passes the pattern and is then held to the PortMap range.
    static const QRegularExpression pattern(QStringLiteral("^(?:COM)?([0-9]{1,3})$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto match = pattern.match(value.trimmed());
    if (!match.hasMatch())
        return {};
    const int n = match.captured(1).toInt();
    if (n < PortMap::FirstPort || n > PortMap::LastPort)
        return {};
    // The number is written back without leading zeros: "007" gives "COM7".
    return QStringLiteral("COM%1").arg(n);
}

// The port as --port gives it (COMn, n or a network address), into `port`;
// why it is not valid, or empty.
QString readPort(const QString& value, QString* port)
{
    // Network addresses are told apart first; when parse fails, `why` holds the reason and `port`
    // is left as it was.
    if (NetworkAddress::looksLikeOne(value)) {
        QString why;
        const auto address = NetworkAddress::parse(value, Messages(), &why);
        if (address)
            *port = address->text();
        return address ? QString() : why;
    }
    *port = portTextOf(value);
    if (!port->isEmpty())
        return {};
    return QStringLiteral("\"%1\" is not a port: give COMn or n, with n from %2 to %3.")
        .arg(value)
        .arg(PortMap::FirstPort)
        .arg(PortMap::LastPort);
}

// The rate --baud gives, into `baud`; why it is not valid, or empty.
QString readBaud(const QString& value, QString* baud)
{
    const QString given = value.trimmed();
    // Only plain digits go on: "9600" or " 9600 " pass, while "96a0", "-9600" or an empty value
    // are refused without parsing.
    bool digits = !given.isEmpty();
    for (const QChar c : given)
        digits = digits && c.isDigit();
    // The rate is checked by building full line-settings text for it and parsing that, so only a
    // rate LineSettings accepts gets through; the stored text is rebuilt from the parsed value.
    const auto settings = digits ? LineSettings::parse(lineSettingsFor(given)) : std::nullopt;
    if (!settings)
        return QStringLiteral("\"%1\" is not a baud rate: give a number such as 9600.").arg(value);
    *baud = QString::number(settings->baud);
    return {};
}

// --lock-wait into `o`; why it is not valid, or empty.
QString readLockWait(const QCommandLineParser& parser, const Definitions& d, Options* o)
{
    // Left unset, the field keeps the default DefaultLockWaitSeconds that Options starts with.
    if (!parser.isSet(d.lockWait))
        return {};
    bool number = false;
    o->lockWaitSeconds = parser.value(d.lockWait).trimmed().toInt(&number);
    // Zero is accepted and means no waiting; the upper bound is LongestLockWaitSeconds, one day.
    if (!number || o->lockWaitSeconds < 0 || o->lockWaitSeconds > LongestLockWaitSeconds)
        return QStringLiteral("\"%1\" is not a time to wait: give a number of seconds from 0 to %2.")
            .arg(parser.value(d.lockWait))
            .arg(LongestLockWaitSeconds);
    return {};
}

// The values that only --import takes, into `o`; why one is not valid, or empty.
QString readImportValues(const QCommandLineParser& parser, const Definitions& d, Options* o)
{
    // Port and baud are set only when given; fields left empty make the import use the saved
    // settings.
    if (parser.isSet(d.port))
        if (const QString why = readPort(parser.value(d.port), &o->port); !why.isEmpty())
            return why;
    if (parser.isSet(d.baud))
        if (const QString why = readBaud(parser.value(d.baud), &o->baud); !why.isEmpty())
            return why;
    if (parser.isSet(d.output)) {
        o->output = parser.value(d.output);
        // "--output=" with nothing after it gives an empty value, which would otherwise silently
        // mean the default file.
        if (o->output.isEmpty())
            return QStringLiteral("--output needs a file name, or - for standard output.");
    }
    o->append = parser.isSet(d.append);
    o->appendNew = parser.isSet(d.appendNew);
    // Checked after both flags are read, so their order on the command line does not matter.
    if (o->append && o->appendNew)
        return QStringLiteral("Give either --append or --append-new, not both.");
    // Only the exact text "-" means standard output; this relies on output having been read above.
    if (o->appendNew && o->output == QLatin1String("-"))
        return QStringLiteral("--append-new needs a file to add to, not standard output.");
    return readLockWait(parser, d, o);
}

std::optional<Options> parseOptions(const QStringList& arguments, QString* error)
{
    // Every failure goes through here, so *error is set exactly when nothing is returned.
    const auto fail = [&](const QString& why) -> std::optional<Options> {
        *error = why;
        return std::nullopt;
    };
    Definitions d;
    QCommandLineParser parser;
    d.addTo(parser);
    // parse, not process: unknown options and missing values become a usage error returned to the
    // caller instead of ending the program.
    if (!parser.parse(arguments))
        return fail(parser.errorText());
    if (!parser.positionalArguments().isEmpty())
        return fail(QStringLiteral("Unexpected argument \"%1\".").arg(parser.positionalArguments().constFirst()));

    Options o;
    // Help, then version, win over everything else before any conflict check, so "--import --help"
    // shows the help and the trace value is not even read.
    if (parser.isSet(d.help)) {
        o.action = Action::Help;
        return o;
    }
    if (parser.isSet(d.version)) {
        o.action = Action::Version;
        return o;
    }
    if (parser.isSet(d.import) && parser.isSet(d.listPorts))
        return fail(QStringLiteral("Give either --import or --list-ports, not both."));
    if (!parser.isSet(d.import) && !parser.isSet(d.listPorts))
        return fail(QStringLiteral("Say what to do: --import, --list-ports, --help or --version."));
    o.action = parser.isSet(d.import) ? Action::Import : Action::ListPorts;
    o.quiet = parser.isSet(d.quiet);
    // A --trace given as "--trace=" yields an empty value, refused here rather than read as "no
    // trace".
    if (parser.isSet(d.trace)) {
        o.trace = parser.value(d.trace);
        if (o.trace.isEmpty())
            return fail(QStringLiteral("--trace needs a file name."));
    }

    if (o.action == Action::ListPorts) {
        // List mode refuses each import-only option by name, reporting the first one set in this
        // order.
        for (const QCommandLineOption* only : {&d.port, &d.baud, &d.output, &d.append, &d.appendNew, &d.lockWait})
            if (parser.isSet(*only))
                return fail(QStringLiteral("--%1 goes with --import only.").arg(only->names().constFirst()));
        return o;
    }

    if (const QString why = readImportValues(parser, d, &o); !why.isEmpty())
        return fail(why);
    return o;
}

// Index 0, the program name, is skipped. Only the first --trace counts: "--trace=FILE" takes the
// rest of the argument, "--trace FILE" takes the next argument whatever it is, and "--trace=" or a
// final --trace sets *error and returns empty.
QString windowTraceFile(const QStringList& arguments, QString* error)
{
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        QString file;
        if (argument.startsWith(QLatin1String("--trace=")))
            file = argument.mid(int(qstrlen("--trace=")));
        else if (argument != QLatin1String("--trace"))
            continue;
        else if (i + 1 < arguments.size())
            file = arguments.at(i + 1);
        if (!file.isEmpty())
            return file;
        *error = QStringLiteral("--trace needs a file name.");
        return {};
    }
    return {};
}

// Where the command line reads from, and, on Windows, what its messages are
// made of (a console shows them as typed).
#if defined(Q_OS_WIN)
constexpr char FilesNote[] =
    "Settings are read from beside the executable (DB_ORVETA.ini), as the window reads them; this\n"
    "mode writes nothing there. A [PORTS] entry such as COM21=rfc2217://10.0.0.5:4001 makes COM21\n"
    "a port on the network. Messages to a file or a pipe are UTF-8 with CR LF line ends, on\n"
    "standard output and standard error alike; the records (--output -) go out byte for byte.\n";
#else
// Appended to the generated help; this version also names the ports/ folder of mappings.
constexpr char FilesNote[] =
    "Settings and port mappings are read from beside the executable (DB_ORVETA.ini, ports/), as the\n"
    "window reads them; this mode writes nothing there. A [PORTS] entry such as\n"
    "COM21=rfc2217://10.0.0.5:4001 makes COM21 a port on the network.\n";
#endif

// A fresh parser built from the same Definitions keeps this list in step with parseOptions; the
// exit statuses are filled in from the ExitStatus constants in the order the lines list them.
QString helpText()
{
    Definitions d;
    QCommandLineParser parser;
    d.addTo(parser);
    return parser.helpText() + QLatin1Char('\n') + QLatin1String(FilesNote)
           + QStringLiteral(
                 "\n"
                 "Exit status of --import:\n"
                 "  %1  the records were saved\n"
                 "  %2  usage error: an unknown option or a value that is not valid\n"
                 "  %3  the port is missing, in use by another program, or may not be opened (the message says\n"
                 "     how to fix it)\n"
                 "  %4  the indicator did not answer: nothing was received and the output file was not touched\n"
                 "  %5  the output file could not be written: the reply was saved to a file beside it named with\n"
                 "     the date and time (the message names it), never lost\n"
                 "  %6  the link was lost during the reply: what arrived was saved, and the message says partial\n"
                 "  %7  another run was writing the same output file for the whole --lock-wait: nothing was done\n"
                 "     (the message names the lock file and who holds it)\n")
                 .arg(Saved)
                 .arg(UsageError)
                 .arg(PortUnavailable)
                 .arg(NoAnswer)
                 .arg(NotWritten)
                 .arg(LinkLost)
                 .arg(OutputBusy);
}

} // namespace Cli
