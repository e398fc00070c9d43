/*
 * Runs one unattended import through the same IndicatorLink the window uses, and turns its outcome
 * into one line of result and an exit status. start() takes the output, port and baud from the
 * options or else from the saved settings, then takes the output's lock. It retries on a timer
 * until the lock is held or the wait runs out, and then calls import(). The link calls back into
 * this class through three hooks: the line choice, writeReply() and elsewhere(). It reports its
 * end through importFinished, which is mapped to a status by withoutReply() and kept(). A stop
 * signal is checked at each of these steps, so a signal that arrives before anything is written
 * ends the run with Stopped.
 */
#include "cli/ImportCommand.h"

#include "cli/Console.h"
#include "cli/ExitStatus.h"
#include "cli/PortProblems.h"
#include "cli/StopSignals.h"
#include "link/Discovery.h"
#include "link/DumpFile.h"
#include "link/LineSettings.h"
#include "link/PortText.h"
#include "settings/AppPaths.h"
#include "settings/Declarationes.h"
#include "settings/LoadLanguage.h"
#include "settings/Messages.h"
#include "settings/SavedChoice.h"
#include "settings/SavedChoices.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

namespace Cli {

namespace {

// Only a saved English choice gives the English file; every other saved value falls to the Spanish
// one.
QString savedLanguageFile()
{
    return QString::fromLatin1(SavedChoices::language() == SavedChoices::Language::English ? EnglishLanguageFile
                                                                                           : SpanishLanguageFile);
}

// "-" stands for standard output everywhere here: in the output option, in a result's savedTo and
// in what elsewhere() returns.
bool isStandardOutput(const QString& output) { return output == QLatin1String("-"); }

// The name used in messages: an absolute path with native separators, even for a file that does
// not exist yet.
QString shown(const QString& output)
{
    return isStandardOutput(output) ? QStringLiteral("standard output")
                                    : QDir::toNativeSeparators(QFileInfo(output).absoluteFilePath());
}

} // namespace

// The hooks set here are how the link reaches this class during a download, so they must all be in
// place before start() calls import().
ImportCommand::ImportCommand(const Options& options, Console& console, LineTrace* trace)
    : m_options(options), m_console(console)
{
    m_link.setTrace(trace);
    // The port mappings the window uses; nothing here writes beside the executable.
    m_link.com().portMap().setPortsFolder(AppPaths::besideExecutable(QStringLiteral("ports")));
    // The lambda reads m_port and m_baud when the link asks for them, not when it is set. So
    // start() must fill them before the first import(), and every busy-port retry uses the same
    // values.
    m_link.setLineChoice([this] { return IndicatorLink::LineChoice{m_port, m_baud}; });
    // Without an answer the output is left as it was.
    m_link.setKeepsEmptyReply(false);
    // Every write of the reply comes through writeReply(), including each attempt at a rescue path
    // that elsewhere() chose.
    m_link.setReplyWriter([this](const QString& path, const QByteArray& reply, QString* error) {
        return writeReply(path, reply, error);
    });
    m_link.setDestinationChooser(
        [this](const QString& failedPath, const QString& reason) { return elsewhere(failedPath, reason); });
    connect(&m_link, &IndicatorLink::importProgress, this, &ImportCommand::onProgress);
    connect(&m_link, &IndicatorLink::importFinished, this, &ImportCommand::onImportFinished);
}

// A count of zero shows nothing. The progress line therefore appears only once the first byte has
// arrived.
void ImportCommand::onProgress(qint64 bytes)
{
    if (m_options.quiet || !m_console.showsProgress() || bytes == 0)
        return;
    m_console.progress(QStringLiteral("%1 bytes received from %2").arg(bytes).arg(m_port));
}

void ImportCommand::stop() { m_link.stopImport(); }

// Queued, so that finished() never reaches its receivers from inside start() or from inside a link
// callback, even when start() fails at once.
void ImportCommand::end(int status)
{
    m_console.endProgress();
    QMetaObject::invokeMethod(
        this, [this, status] { emit finished(status); }, Qt::QueuedConnection);
}

// --port is taken as given, without any check. Otherwise the saved text is tried in three ways: as
// a port name, as a moved adapter, or as part of a listed name. Only when all three fail is there
// a complaint, and an empty result that start() turns into PortUnavailable.
std::optional<QString> ImportCommand::chosenPort()
{
    if (!m_options.port.isEmpty())
        return m_options.port;
    const QString saved = SavedChoices::port();
    const QString named = portTextOf(saved);
    if (!named.isEmpty()) {
        // The saved port is missing but its adapter is plugged in elsewhere:
        // what the window would offer, taken without asking.
        const auto moved = findMovedAdapter(m_link.com(), portNumberOfText(named).value_or(0), SavedChoices::adapter());
        if (!moved)
            return named;
        m_console.complain(QStringLiteral("The adapter of %1 (%2) is now %3: %3 is used. Save the port in the "
                                          "window to keep it.")
                               .arg(named, moved->adapter.summary(), portName(moved->to)));
        return portName(moved->to);
    }
    // Nothing usable saved: as at the window's start, the first listed port
    // whose name contains the saved text (any listed port when none is saved).
    const PortSearch search = m_link.findPorts();
    const int entry = SavedChoice::firstEntryContaining(search.listed, saved);
    if (entry >= 0)
        return search.listed.at(entry);
    const QString origin = whereAPortComesFrom(m_link.com().portMap().portsFolder());
    m_console.complain(
        saved.isEmpty()
            ? noUsablePort(QStringLiteral("There is no usable serial port on this computer."), search,
                           origin + QStringLiteral(" Or give --port."))
            : noUsablePort(QStringLiteral("The saved port \"%1\" (Port in %2) names no usable serial port: correct "
                                          "Port, or give --port.")
                               .arg(saved, QDir::toNativeSeparators(
                                               AppPaths::besideExecutable(QString::fromLatin1(SettingsFileName)))),
                           search, origin));
    return std::nullopt;
}

// --baud is taken as given. A saved value that is not a rate still yields a rate with notARate
// set, so the run goes on with a warning instead of failing.
QString ImportCommand::chosenBaud()
{
    if (!m_options.baud.isEmpty())
        return m_options.baud;
    const QString saved = SavedChoices::baud();
    const SavedChoice::SavedBaud baud = SavedChoice::baudForSaved(saved, LineSettings::isBaudText(saved));
    if (baud.notARate)
        m_console.complain(
            QStringLiteral("The saved baud rate \"%1\" (Baud in %2) is not a baud rate; %3 is used, "
                           "as the window shows it. Correct Baud, or give --baud.")
                .arg(saved, QDir::toNativeSeparators(AppPaths::besideExecutable(QString::fromLatin1(SettingsFileName))),
                     baud.rate));
    return baud.rate;
}

QString ImportCommand::chosenOutput()
{
    if (!m_options.output.isEmpty())
        return m_options.output;
    // The window's default destination: the saved language's default file
    // name in the current directory. Only the name follows the saved
    // language: the command line speaks English.
    const QString name = defaultFileNameOf(savedLanguageFile());
    // An empty result makes start() stop with UsageError before any port is searched.
    return name.isEmpty() ? QString() : AppPaths::inCurrentDir(name);
}

void ImportCommand::start()
{
    // The output is chosen first, so a missing default file name fails as a usage error before the
    // ports are listed.
    m_output = chosenOutput();
    if (m_output.isEmpty()) {
        m_console.complain(QStringLiteral("No output file: the language file %1 names no default file (text8). "
                                          "Give --output.")
                               .arg(QDir::toNativeSeparators(AppPaths::besideExecutable(savedLanguageFile()))));
        end(UsageError);
        return;
    }
    const auto port = chosenPort();
    if (!port) {
        end(PortUnavailable);
        return;
    }
    m_port = *port;
    m_baud = chosenBaud();
    // A device or a pipe is written, never collected: no lock file beside it.
    const QFileInfo target(m_output);
    // Only standard output, and a path that exists but is not a regular file, go without a lock.
    // m_lock then stays null, and lockThenImport() does not wait at all.
    if (!isStandardOutput(m_output) && (!target.exists() || target.isFile()))
        m_lock = std::make_unique<OutputLock>(m_output);
    // Started once here and not on each retry, so the limit covers the whole wait. For example,
    // --lock-wait 30 means hasExpired(30000), about 300 tries at 100 ms apart.
    m_sinceLockWait.start();
    lockThenImport();
}

void ImportCommand::lockThenImport()
{
    // Checked on every retry, so a signal during the lock wait ends the run with the output
    // untouched.
    if (StopSignals::received()) {
        m_console.complain(QStringLiteral("Stopped by signal %1 while waiting for %2; it was not touched.")
                               .arg(StopSignals::received())
                               .arg(shown(m_output)));
        end(Stopped);
        return;
    }
    // Only Busy waits. Held and NoLockFile both go on to the download, the second with no lock at
    // all.
    if (m_lock && m_lock->tryLock() == OutputLock::Try::Busy) {
        if (m_sinceLockWait.hasExpired(qint64(m_options.lockWaitSeconds) * 1000))
            onLockWaitOver();
        else
            QTimer::singleShot(LockRetryMs, this, &ImportCommand::lockThenImport);
        return;
    }
    // The busy-port retry window in onImportFinished() counts from here, from the first import
    // attempt, and not from start().
    m_sinceFirstTry.start();
    m_link.import(m_output);
}

void ImportCommand::onLockWaitOver()
{
    m_console.complain(QStringLiteral("Another download into %1 (%2) held its lock %3 for the whole %4 s wait; "
                                      "nothing was done. If no download is running, remove %3, or give a longer "
                                      "--lock-wait.")
                           .arg(shown(m_output), m_lock->holder(), QDir::toNativeSeparators(m_lock->path()))
                           .arg(m_options.lockWaitSeconds));
    end(OutputBusy);
}

void ImportCommand::onImportFinished(const IndicatorLink::ImportResult& result)
{
    // A window that is open on the port holds it for its probe, up to half a
    // second each second: a port in use is tried again for a little while.
    // Nothing has been sent when the port did not open, so trying again is safe.
    if (result.notStarted && result.notStarted->number() == CommError::PortAlreadyOpen
        && !m_sinceFirstTry.hasExpired(BusyRetryMs) && !StopSignals::received()) {
        // The result is captured by value. If a signal arrives during the 100 ms pause, that same
        // not-started result is handled again instead of trying once more. For example, a port
        // held by the window is tried about every 100 ms, about 20 times within BusyRetryMs,
        // before PortUnavailable is reported.
        QTimer::singleShot(100, this, [this, result] {
            if (StopSignals::received())
                onImportFinished(result);
            else
                m_link.import(m_output);
        });
        return;
    }
    m_console.endProgress();
    if (const auto failed = withoutReply(result)) {
        end(*failed);
        return;
    }
    end(kept(result));
}

// The order of the checks matters: a stop wins over everything, then a port that never opened. Any
// received byte hands the result on to kept(). With zero bytes, a lost link is told apart from
// silence.
std::optional<int> ImportCommand::withoutReply(const IndicatorLink::ImportResult& result)
{
    if (result.stopped || (StopSignals::received() && result.savedTo.isEmpty())) {
        m_console.complain(QStringLiteral("Stopped by signal %1 during the download from %2; %3 was not touched.")
                               .arg(StopSignals::received())
                               .arg(m_port, shown(m_output)));
        return Stopped;
    }
    if (result.notStarted) {
        m_console.complain(QStringLiteral("The import could not start: the port did not open.\n")
                           + result.notStarted->message());
        return PortUnavailable;
    }
    // A reply counts even when the link was lost later; kept() then reports what was saved, with
    // LinkLost.
    if (result.bytes != 0)
        return std::nullopt;
    if (result.linkLost) {
        m_console.complain(result.lostReason
                           + QStringLiteral(" Nothing was received; %1 was not touched.").arg(shown(m_output)));
        return LinkLost;
    }
    m_console.complain(QStringLiteral("The indicator did not answer on %1 at %2 baud: nothing was received, %3 "
                                      "was not touched. Check that the indicator is on, its cable and its "
                                      "baud rate.")
                           .arg(m_port, m_baud, shown(m_output)));
    return NoAnswer;
}

// There are three outcomes. Nothing kept anywhere gives NotWritten. Kept in the output gives
// Saved, or LinkLost if the link was lost. Kept in a rescue place gives NotWritten, and its line
// ends with "instead".
int ImportCommand::kept(const IndicatorLink::ImportResult& result)
{
    // The result line goes to standard output, unless that holds the records themselves.
    const auto tell = [&](const QString& text) {
        // When the output is "-", standard output carries the records, so the result line must go
        // to standard error.
        isStandardOutput(m_output) ? m_console.note(text) : m_console.say(text);
    };
    if (result.savedTo.isEmpty()) {
        m_console.complain(QStringLiteral("The reply (%1 bytes) could not be kept anywhere.").arg(result.bytes));
        return NotWritten;
    }
    if (result.savedTo == m_output) {
        QString line = summary(result,
                               isStandardOutput(m_output) ? QStringLiteral("written to")
                               : m_options.append         ? QStringLiteral("added to")
                                                          : QStringLiteral("saved to"),
                               shown(m_output));
        QString shared;
        // m_added is set only by a successful --append-new write into the output, so the
        // new-records wording replaces the plain summary only then.
        if (m_added) {
            line = newRecordsSummary(result, shown(m_output));
            if (m_added->sharedNothing)
                shared = QStringLiteral("; the dump shared nothing with the end of the file (the indicator's memory "
                                        "was cleared, or it is another indicator)");
        }
        // A partial reply is reported even with --quiet, and its status is LinkLost, not Saved.
        if (result.linkLost) {
            tell(QStringLiteral("Partial: ") + line + QStringLiteral(" before the link was lost") + shared);
            m_console.complain(result.lostReason);
            return LinkLost;
        }
        // --quiet silences only the line that reports a full success.
        if (!m_options.quiet)
            tell(line + shared);
        return Saved;
    }
    const QString partial = result.linkLost ? QStringLiteral("Partial (the link was lost): ") : QString();
    // A reply rescued to standard output has its line on standard error, since standard output
    // holds the reply itself.
    if (isStandardOutput(result.savedTo))
        m_console.note(partial + summary(result, QStringLiteral("written to"), shown(result.savedTo))
                       + QStringLiteral(" instead"));
    else
        tell(partial + summary(result, QStringLiteral("saved to"), shown(result.savedTo)) + QStringLiteral(" instead"));
    return NotWritten;
}

// A false return with a reason is what the link gets from this hook; elsewhere() is the hook it
// has for choosing a next place.
bool ImportCommand::writeReply(const QString& path, const QByteArray& reply, QString* error)
{
    // A stop signal that came during the download: the output stays as it was.
    if (StopSignals::received()) {
        *error = QStringLiteral("stopped");
        return false;
    }
    if (isStandardOutput(path))
        return m_console.writeData(reply + "\r\n", error);
    if (m_options.append && path == m_output)
        return DumpFile::append(path, reply, Messages(), error);
    if (m_options.appendNew && path == m_output) {
        NewRecords::Plan added;
        if (!DumpFile::appendNew(path, reply, Messages(), &added, error))
            return false;
        m_added = added;
        return true;
    }
    return DumpFile::save(path, reply, Messages(), error);
}

// The first call, for the output itself, sets up the rescue state: one time stamp, then the
// output's folder, the current folder and the temporary folder, with duplicates removed. Each
// later call continues down that list.
QString ImportCommand::elsewhere(const QString& failedPath, const QString& reason)
{
    // An empty path means there is no place left, so a stopped run writes nothing anywhere.
    if (StopSignals::received())
        return {};
    m_console.endProgress();
    if (failedPath == m_output) {
        m_console.complain(QStringLiteral("The records could not be saved in %1: %2").arg(shown(m_output), reason));
        m_rescueStamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        m_rescueFolders.clear();
        if (!isStandardOutput(m_output))
            m_rescueFolders << QFileInfo(m_output).absolutePath();
        m_rescueFolders << QDir::currentPath() << QDir::tempPath();
        m_rescueFolders.removeDuplicates();
        // When the output was "-", standard output has already failed, and the last fallback is
        // skipped.
        m_standardOutputTried = isStandardOutput(m_output);
    } else if (!isStandardOutput(failedPath)) {
        m_console.complain(QStringLiteral("Not in %1 either: %2").arg(QDir::toNativeSeparators(failedPath), reason));
    }

    QString base = QStringLiteral("pesades"), suffix = QStringLiteral("txt");
    if (!isStandardOutput(m_output)) {
        const QFileInfo info(m_output);
        // A name like ".log" has an empty complete base name, so the whole name is the base:
        // ".log.<stamp>.log".
        base = info.completeBaseName().isEmpty() ? info.fileName() : info.completeBaseName();
        suffix = info.suffix();
    }
    // Folders are taken off the list, so each folder is offered once. After a refused rescue file,
    // the next call moves on to the next folder.
    while (!m_rescueFolders.isEmpty()) {
        const QString folder = m_rescueFolders.takeFirst();
        if (!QFileInfo(folder).isDir())
            continue;
        // For example, "dump.txt" gives "dump.<stamp>.txt", then "dump.<stamp>-2.txt", and so on
        // up to -99; a folder where all of these exist is passed over.
        for (int n = 1; n < 100; ++n) {
            const QString name = base + QLatin1Char('.') + m_rescueStamp
                                 + (n > 1 ? QStringLiteral("-%1").arg(n) : QString())
                                 + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
            const QString path = QDir(folder).filePath(name);
            if (!QFileInfo::exists(path))
                return path;
        }
    }
    // The last place left: the reply itself, on standard output.
    if (!std::exchange(m_standardOutputTried, true))
        return QStringLiteral("-");
    return {};
}

QString ImportCommand::summary(const IndicatorLink::ImportResult& result, const QString& how,
                               const QString& where) const
{
    const qint64 records = result.records;
    return QStringLiteral("%1 %2 (%3 bytes) from %4 at %5 baud %6 %7")
        .arg(records)
        .arg(records == 1 ? QStringLiteral("record") : QStringLiteral("records"))
        .arg(result.bytes)
        .arg(m_port, m_baud, how, where);
}

QString ImportCommand::newRecordsSummary(const IndicatorLink::ImportResult& result, const QString& where) const
{
    // This dereferences m_added, so it is called only after --append-new has filled it.
    return QStringLiteral("%1 new %2 (of %3 in the dump, %4 bytes) from %5 at %6 baud added to %7")
        .arg(m_added->newRecords)
        .arg(m_added->newRecords == 1 ? QStringLiteral("record") : QStringLiteral("records"))
        .arg(m_added->dumpRecords)
        .arg(result.bytes)
        .arg(m_port, m_baud, where);
}

} // namespace Cli
