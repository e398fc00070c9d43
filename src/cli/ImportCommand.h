#pragma once

#include "cli/CliOptions.h"
#include "link/ComBascula.h"
#include "link/DatabaseImport.h"
#include "link/ReceiveAccumulator.h"

#include <QElapsedTimer>
#include <QString>

#include <functional>
#include <optional>

namespace Cli {

class Console;

// `pesades --import`: the window's import without the window. The request,
// the waits and the reply are DatabaseImport's, the file is DumpFile's (an
// atomic replace, or an append), the record count is DumpFile's rule; this
// adds the defaults from the settings file, one line of result and an exit
// status (ExitStatus.h).
class ImportCommand {
public:
    // How long a port in use by another program is tried again.
    static constexpr int BusyRetryMs = 2000;

    ImportCommand(const Options& options, Console& console);

    // The exit status, or Stopped when a stop signal ended the import before
    // anything was written (the output file is then as it was).
    int run();

    // For a stop signal: lets go of the port, so that a download in progress
    // ends with the quiet window under way; run() then writes nothing.
    void stop();

private:
    void onReceive();
    // The download, with a port in use tried again for BusyRetryMs.
    DatabaseImport::Outcome download();
    // The exit status when there is no reply to keep; nothing when there is.
    std::optional<int> withoutReply(const DatabaseImport::Outcome& outcome, const QString& output);
    // Writes the reply to the output, or elsewhere when it cannot: the status.
    int keep(const DatabaseImport::Outcome& outcome, const QString& output);
    int keepElsewhere(const DatabaseImport::Outcome& outcome, const QString& output,
                      const std::function<void(const QString&)>& tell);
    std::optional<QString> chosenPort();
    QString chosenBaud();
    QString chosenOutput();
    bool write(const QString& output, QString* error);
    // A new file for a reply the output could not take, named after it with
    // the date and time; its path, or empty when no place would take it.
    QString rescue(const QString& output, QStringList* failures);
    // "250 records (23252 bytes) from COM3 at 9600 baud <how> <where>"
    QString summary(const QString& how, const QString& where) const;

    Options m_options;
    Console& m_console;
    ComBascula m_com;
    ReceiveAccumulator m_rx;
    QString m_port;
    QString m_baud;
    QElapsedTimer m_sinceProgress;
};

} // namespace Cli
