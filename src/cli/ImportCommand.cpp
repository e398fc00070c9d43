#include "cli/ImportCommand.h"

#include "cli/Console.h"
#include "cli/ExitStatus.h"
#include "cli/PortProblems.h"
#include "cli/StopSignals.h"
#include "link/DatabaseImport.h"
#include "link/Discovery.h"
#include "link/DumpFile.h"
#include "link/LineSettings.h"
#include "settings/AppPaths.h"
#include "settings/Declarationes.h"
#include "settings/LoadLanguage.h"
#include "settings/SavedChoice.h"
#include "settings/SavedChoices.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

namespace Cli {

namespace {

// Loading a language file fills the shared texts; the captions go nowhere.
class NoWindow : public LanguageView {
public:
    void setWindowCaption(const QString&) override {}
    void setControlCaption(const char*, const QString&) override {}
    void setDestinationPath(const QString&) override {}
};

bool isStandardOutput(const QString& output) { return output == QLatin1String("-"); }

QString shown(const QString& output)
{
    return isStandardOutput(output) ? QStringLiteral("standard output")
                                    : QDir::toNativeSeparators(QFileInfo(output).absoluteFilePath());
}

} // namespace

ImportCommand::ImportCommand(const Options& options, Console& console) : m_options(options), m_console(console)
{
    // The port mappings the window uses; nothing here writes beside the executable.
    m_com.portMap().setPortsFolder(AppPaths::besideExecutable(QStringLiteral("ports")));
    // First in line, as in the window, so the import's waits see what arrived.
    QObject::connect(&m_com, &ComBascula::OnComm, &m_com, [this] { onReceive(); });
}

void ImportCommand::onReceive()
{
    m_rx.OnComm(m_com);
    if (m_options.quiet || !m_console.showsProgress() || m_rx.buffer.isEmpty())
        return;
    if (m_sinceProgress.isValid() && !m_sinceProgress.hasExpired(100))
        return;
    m_sinceProgress.start();
    m_console.progress(QStringLiteral("%1 bytes received from %2").arg(m_rx.buffer.size()).arg(m_port));
}

void ImportCommand::stop()
{
    try {
        if (m_com.PortOpen())
            m_com.setPortOpen(false);
    } catch (const CommError&) {
    }
}

std::optional<QString> ImportCommand::chosenPort()
{
    if (!m_options.port.isEmpty())
        return m_options.port;
    const QString saved = SavedChoices::port();
    const QString named = portTextOf(saved);
    if (!named.isEmpty())
        return named;
    // Nothing usable saved: as at the window's start, the first listed port
    // whose name contains the saved text (any listed port when none is saved).
    const PortSearch search = searchSerialPorts(m_com);
    const int entry = SavedChoice::firstEntryContaining(search.listed, saved);
    if (entry >= 0)
        return search.listed.at(entry);
    const QString origin = whereAPortComesFrom(m_com.portMap().portsFolder());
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
    // The window's default destination: the language file's default file
    // name in the current directory. Nothing is written to the settings.
    AppTexts.LanguageFile = QString::fromLatin1(
        SavedChoices::language() == SavedChoices::Language::English ? EnglishLanguageFile : SpanishLanguageFile);
    NoWindow none;
    LoadLanguage(AppTexts.LanguageFile, none);
    // Only the file name follows the saved language: the command line speaks English.
    AppTexts.LanguageFile = QString::fromLatin1(EnglishLanguageFile);
    return AppTexts.DefaultFileName.isEmpty() ? QString() : DefaultDestinationPath();
}

int ImportCommand::run()
{
    const QString output = chosenOutput();
    if (output.isEmpty()) {
        m_console.complain(QStringLiteral("No output file: the language file %1 names no default file (text8). "
                                          "Give --output.")
                               .arg(QDir::toNativeSeparators(AppPaths::besideExecutable(AppTexts.LanguageFile))));
        return UsageError;
    }
    const auto port = chosenPort();
    if (!port)
        return PortUnavailable;
    m_port = *port;
    m_baud = chosenBaud();

    const DatabaseImport::Outcome outcome = download();
    m_console.endProgress();
    if (const auto failed = withoutReply(outcome, output))
        return *failed;
    return keep(outcome, output);
}

DatabaseImport::Outcome ImportCommand::download()
{
    // A window that is open on the port holds it for its probe, up to half a
    // second each second: a port in use is tried again for a little while.
    // Nothing has been sent when the port did not open, so trying again is safe.
    QElapsedTimer busy;
    busy.start();
    DatabaseImport::Outcome outcome = DatabaseImport::run(m_com, m_rx, m_port, m_baud);
    while (outcome.error && outcome.error->number() == CommError::PortAlreadyOpen && !busy.hasExpired(BusyRetryMs)
           && !StopSignals::received()) {
        QEventLoop pause;
        QTimer::singleShot(100, &pause, &QEventLoop::quit);
        pause.exec();
        outcome = DatabaseImport::run(m_com, m_rx, m_port, m_baud);
    }
    return outcome;
}

std::optional<int> ImportCommand::withoutReply(const DatabaseImport::Outcome& outcome, const QString& output)
{
    if (StopSignals::received()) {
        m_console.complain(QStringLiteral("Stopped by signal %1 during the download from %2; %3 was not touched.")
                               .arg(StopSignals::received())
                               .arg(m_port, shown(output)));
        return Stopped;
    }
    if (outcome.error) {
        m_console.complain(QStringLiteral("The import could not start: the port did not open.\n")
                           + outcome.error->message());
        return PortUnavailable;
    }
    if (!m_rx.buffer.isEmpty())
        return std::nullopt;
    if (outcome.linkLost) {
        m_console.complain(outcome.lostReason
                           + QStringLiteral(" Nothing was received; %1 was not touched.").arg(shown(output)));
        return LinkLost;
    }
    m_console.complain(QStringLiteral("The indicator did not answer on %1 at %2 baud: nothing was received, %3 "
                                      "was not touched. Check that the indicator is on, its cable and its "
                                      "baud rate.")
                           .arg(m_port, m_baud, shown(output)));
    return NoAnswer;
}

int ImportCommand::keep(const DatabaseImport::Outcome& outcome, const QString& output)
{
    // The result line goes to standard output, unless that holds the records themselves.
    const auto tell = [&](const QString& text) {
        isStandardOutput(output) ? m_console.note(text) : m_console.say(text);
    };
    QString why;
    if (write(output, &why)) {
        const QString line = summary(isStandardOutput(output) ? QStringLiteral("written to")
                                     : m_options.append       ? QStringLiteral("added to")
                                                              : QStringLiteral("saved to"),
                                     shown(output));
        if (outcome.linkLost) {
            tell(QStringLiteral("Partial: ") + line + QStringLiteral(" before the link was lost"));
            m_console.complain(outcome.lostReason);
            return LinkLost;
        }
        if (!m_options.quiet)
            tell(line);
        return Saved;
    }
    m_console.complain(QStringLiteral("The records could not be saved in %1: %2").arg(shown(output), why));
    return keepElsewhere(outcome, output, tell);
}

int ImportCommand::keepElsewhere(const DatabaseImport::Outcome& outcome, const QString& output,
                                 const std::function<void(const QString&)>& tell)
{
    QStringList failures;
    const QString elsewhere = rescue(output, &failures);
    for (const QString& failure : failures)
        m_console.complain(failure);
    const QString partial = outcome.linkLost ? QStringLiteral("Partial (the link was lost): ") : QString();
    if (!elsewhere.isEmpty()) {
        tell(partial + summary(QStringLiteral("saved to"), shown(elsewhere)) + QStringLiteral(" instead"));
        return NotWritten;
    }
    // The last place left: the reply itself, on standard output.
    QString why;
    if (!isStandardOutput(output) && m_console.writeData(m_rx.buffer + "\r\n", &why)) {
        m_console.note(partial + summary(QStringLiteral("written to"), shown(QStringLiteral("-")))
                       + QStringLiteral(" instead"));
        return NotWritten;
    }
    m_console.complain(QStringLiteral("The reply (%1 bytes) could not be kept anywhere.").arg(m_rx.buffer.size()));
    return NotWritten;
}

bool ImportCommand::write(const QString& output, QString* error)
{
    if (isStandardOutput(output))
        return m_console.writeData(m_rx.buffer + "\r\n", error);
    if (m_options.append)
        return DumpFile::append(output, m_rx.buffer, error);
    return DumpFile::save(output, m_rx.buffer, error);
}

QString ImportCommand::rescue(const QString& output, QStringList* failures)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString base = QStringLiteral("pesades"), suffix = QStringLiteral("txt");
    QStringList folders;
    if (!isStandardOutput(output)) {
        const QFileInfo info(output);
        base = info.completeBaseName().isEmpty() ? info.fileName() : info.completeBaseName();
        suffix = info.suffix();
        folders << info.absolutePath();
    }
    folders << QDir::currentPath() << QDir::tempPath();
    folders.removeDuplicates();

    for (const QString& folder : std::as_const(folders)) {
        if (!QFileInfo(folder).isDir())
            continue;
        for (int n = 1; n < 100; ++n) {
            const QString name = base + QLatin1Char('.') + stamp + (n > 1 ? QStringLiteral("-%1").arg(n) : QString())
                                 + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
            const QString path = QDir(folder).filePath(name);
            if (QFileInfo::exists(path))
                continue;
            QString why;
            if (DumpFile::save(path, m_rx.buffer, &why))
                return path;
            failures->append(QStringLiteral("Not in %1 either: %2").arg(QDir::toNativeSeparators(path), why));
            break;
        }
    }
    return {};
}

QString ImportCommand::summary(const QString& how, const QString& where) const
{
    const qint64 records = DumpFile::countRecordsOfReply(m_rx.buffer);
    return QStringLiteral("%1 %2 (%3 bytes) from %4 at %5 baud %6 %7")
        .arg(records)
        .arg(records == 1 ? QStringLiteral("record") : QStringLiteral("records"))
        .arg(m_rx.buffer.size())
        .arg(m_port, m_baud, how, where);
}

} // namespace Cli
