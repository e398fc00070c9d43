#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace Cli {

// The command as the user types it: on Windows the console program is
// pesades-cli.exe, beside the window program pesades.exe.
#if defined(Q_OS_WIN)
inline constexpr char CommandName[] = "pesades-cli";
#else
inline constexpr char CommandName[] = "pesades";
#endif

enum class Action { Import, ListPorts, Help, Version };

// How long a run waits for another run that is writing the same output file.
inline constexpr int DefaultLockWaitSeconds = 60;
inline constexpr int LongestLockWaitSeconds = 24 * 60 * 60;

// What the command line asked for, checked: every value is usable as given.
struct Options {
    Action action = Action::Help;
    QString port;   // "COMn" or a network address; empty: the saved port
    QString baud;   // a baud rate in digits; empty: the saved rate
    QString output; // a path or "-" (standard output); empty: the default file
    bool append = false;
    bool appendNew = false; // only the records the file does not end with yet
    int lockWaitSeconds = DefaultLockWaitSeconds;
    bool quiet = false;
    QString trace; // where to write the line trace; empty: no trace
};

// Reads the arguments, the program's name first. On a usage error returns
// nothing and sets *error to a sentence that says what is wrong.
std::optional<Options> parseOptions(const QStringList& arguments, QString* error);

// The file --trace names among the window's arguments, the program's name
// first; empty when there is none. An option without a file sets *error.
QString windowTraceFile(const QStringList& arguments, QString* error);

// The text of --help: usage, options, where the defaults come from, the
// exit statuses. Needs the QCoreApplication.
QString helpText();

// "COM3", "com3" or "3" -> "COM3"; empty when it names no port 1 to 255.
QString portTextOf(const QString& value);

} // namespace Cli
