#pragma once

// The command-line side of the executable: unattended downloads for cron, a
// systemd timer or the Windows task scheduler. Chosen in main() before any
// application object exists; it runs on QCoreApplication, so it needs no
// display and no Qt platform plugin.
namespace Cli {

// Whether these arguments ask for the command line rather than the window:
// any argument that begins with "--", or -h, -? or -v. Qt's own window
// options (-platform, -style, -name) take one dash and still open the window.
bool wanted(int argc, char** argv);

// Runs the command line; the process's exit status (ExitStatus.h).
int run(int argc, char** argv);

} // namespace Cli
