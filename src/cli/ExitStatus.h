#pragma once

namespace Cli {

// What `pesades --import` tells the script that ran it. The numbers are
// documented in --help and in the README: keep them.
enum ExitStatus : int {
    Saved = 0,           // the records were saved
    UsageError = 1,      // an unknown option, or a value that is not valid
    PortUnavailable = 2, // the port is missing, in use, or may not be opened
    NoAnswer = 3,        // nothing received; the output file was not touched
    NotWritten = 4,      // the output could not be written; the reply went elsewhere
    LinkLost = 5,        // the link was lost during the reply; what arrived was saved
    OutputBusy = 6,      // another run held the output file's lock for the whole wait; nothing was done

    // Not an exit status: a stop signal ended the import before anything was
    // written, and the process ends as that signal would have ended it.
    Stopped = -1,
};

} // namespace Cli
