#pragma once

#include "cli/CliOptions.h"
#include "cli/OutputLock.h"
#include "link/IndicatorLink.h"
#include "link/NewRecords.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace Cli {

class Console;

// `pesades --import`: the window's import without the window, through the
// same IndicatorLink. The link runs the download and keeps the reply; this
// adds the defaults from the settings file, how the output is written (a
// file replaced whole or appended to, or standard output), where a reply goes
// that the output refused (a file named after it with the date and time),
// one line of result and an exit status (ExitStatus.h).
class ImportCommand : public QObject {
    Q_OBJECT

public:
    // How long a port in use by another program is tried again.
    static constexpr int BusyRetryMs = 2000;
    // How often a lock held by another run is tried again.
    static constexpr int LockRetryMs = 100;

    // `trace`, when given, is told everything on the line; it must outlive the command.
    ImportCommand(const Options& options, Console& console, LineTrace* trace = nullptr);

    // Begins the import; finished() follows through the event loop.
    void start();

    // For a stop signal: lets go of the port, so that a download in progress
    // ends with the quiet window under way; nothing is then written.
    void stop();

signals:
    // The exit status, or Stopped when a stop signal ended the import before
    // anything was written (the output file is then as it was).
    void finished(int status);

private:
    void end(int status);
    // Takes the output file's lock, waiting for another run up to the
    // limit, then begins the download.
    void lockThenImport();
    void onLockWaitOver();
    void onProgress(qint64 bytes);
    void onImportFinished(const IndicatorLink::ImportResult& result);
    // The exit status when there is no reply to keep; nothing when there is.
    std::optional<int> withoutReply(const IndicatorLink::ImportResult& result);
    int kept(const IndicatorLink::ImportResult& result);
    bool writeReply(const QString& path, const QByteArray& reply, QString* error);
    // The next place for a reply that `failedPath` refused: a new file named
    // after the output with the date and time, beside it, then in the current
    // and the temporary folder, then standard output; empty when none is left.
    QString elsewhere(const QString& failedPath, const QString& reason);
    std::optional<QString> chosenPort();
    QString chosenBaud();
    QString chosenOutput();
    // "250 records (23252 bytes) from COM3 at 9600 baud <how> <where>"
    QString summary(const IndicatorLink::ImportResult& result, const QString& how, const QString& where) const;
    // The same for --append-new, with what the dump shared with the file.
    QString newRecordsSummary(const IndicatorLink::ImportResult& result, const QString& where) const;

    Options m_options;
    Console& m_console;
    IndicatorLink m_link;
    QString m_output;
    QString m_port;
    QString m_baud;
    QElapsedTimer m_sinceFirstTry;
    QString m_rescueStamp;
    QStringList m_rescueFolders;
    bool m_standardOutputTried = false;
    std::unique_ptr<OutputLock> m_lock;
    QElapsedTimer m_sinceLockWait;
    std::optional<NewRecords::Plan> m_added; // what --append-new added to the output
};

} // namespace Cli
