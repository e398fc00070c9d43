/*
 * Owns the serial component and drives probes and imports as event-driven steps, with `m_activity`
 * as the one gate on the port. The probe timer calls probe(), which hands the line to LinkMonitor
 * until onProbed(); import() or a queued import calls runImport(), which hands it to
 * DatabaseImport until onImported(). Both ends set the activity back to Idle and then run the
 * queue of actions that waited for the port, in order. Progress of an import is throttled by an
 * elapsed timer plus a single-shot timer.
 */
#include "link/IndicatorLink.h"

#include "link/DatabaseImport.h"
#include "link/Discovery.h"
#include "link/DumpFile.h"
#include "link/PortSetup.h"
#include "link/PortText.h"

IndicatorLink::IndicatorLink(QObject* parent) : QObject(parent)
{
    m_com.setObjectName(QStringLiteral("ComBascula"));
    m_probeTimer.setObjectName(QStringLiteral("TBas"));
    m_probeTimer.setInterval(ProbeIntervalMs);
    connect(&m_probeTimer, &QTimer::timeout, this, &IndicatorLink::probe);
    m_progressDue.setSingleShot(true);
    m_progressDue.setTimerType(Qt::PreciseTimer);
    connect(&m_progressDue, &QTimer::timeout, this, &IndicatorLink::reportProgress);
    connect(&m_monitor, &LinkMonitor::finished, this, &IndicatorLink::onProbed);
    connect(&m_import, &DatabaseImport::received, this, &IndicatorLink::onReceived);
    connect(&m_import, &DatabaseImport::finished, this, &IndicatorLink::onImported);
}

void IndicatorLink::setTrace(LineTrace* trace)
{
    m_com.setTrace(trace);
    m_trace = trace;
}

void IndicatorLink::onReceived()
{
    // A delayed report is already pending: further events only wait for it.
    if (m_progressDue.isActive())
        return;
    // An invalid timer (as after runImport) counts as a full interval, so the first event reports
    // at once; a report 20 ms ago schedules the next for 30 ms later.
    const qint64 sinceLast = m_sinceProgress.isValid() ? m_sinceProgress.elapsed() : ProgressIntervalMs;
    if (sinceLast >= ProgressIntervalMs)
        reportProgress();
    else
        m_progressDue.start(int(ProgressIntervalMs - sinceLast));
}

void IndicatorLink::reportProgress()
{
    // Cancels any pending delayed report, so one due now is not sent twice.
    m_progressDue.stop();
    m_sinceProgress.start();
    emit importProgress(m_rx.ReceivedBytes);
}

void IndicatorLink::startProbing()
{
    m_probingWanted = true;
    // During an import the timer stays stopped; onImported() restarts it while `m_probingWanted`
    // holds.
    if (m_activity != Activity::Importing)
        m_probeTimer.start();
}

void IndicatorLink::stopProbing()
{
    m_probingWanted = false;
    m_probeTimer.stop();
}

void IndicatorLink::shutDown()
{
    stopProbing();
    try {
        // A port still opening is closed too; an error at the end of the program is ignored.
        if (m_com.PortOpen() || m_com.state() == ComBascula::LinkState::Opening)
            m_com.setPortOpen(false);
    } catch (const CommError&) {
    }
}

PortSearch IndicatorLink::findPorts() { return searchSerialPorts(m_com); }

void IndicatorLink::probe()
{
    // Never over another probe, never during an import.
    if (m_activity != Activity::Idle)
        return;
    m_activity = Activity::Probing;
    const LineChoice line = m_lineChoice();
    trace(QStringLiteral("probe %1 at %2 baud").arg(line.portText, line.baudText));
    m_monitor.start(line.portText, line.baudText);
}

void IndicatorLink::onProbed(const LinkMonitor::Verdict& verdict)
{
    m_activity = Activity::Idle;
    if (m_trace) {
        // Looked up by the verdict's integer value, so this order has to follow the answer enum's
        // order.
        static const char* const answers[] = {"answering", "silent", "in use", "no port"};
        trace(QStringLiteral("probe verdict: %1%2")
                  .arg(QLatin1String(answers[int(verdict.answer)]),
                       verdict.failure.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(verdict.failure)));
    }
    emit probed(verdict);
    runWaitingActions();
}

void IndicatorLink::import(const QString& destination)
{
    if (m_activity == Activity::Importing)
        return;
    if (m_activity == Activity::Probing) {
        // Only the first request during a probe is queued, with its destination; later ones during
        // the same probe are dropped.
        if (!m_importWaiting) {
            m_importWaiting = true;
            m_waiting.emplace_back([this, destination] {
                // Cleared before calling import(), so a request made after the probe can be queued
                // again.
                m_importWaiting = false;
                import(destination);
            });
        }
        return;
    }
    runImport(destination);
}

void IndicatorLink::runImport(const QString& destination)
{
    m_activity = Activity::Importing;
    m_probeTimer.stop();
    m_destination = destination;
    m_importStopped = false;
    emit importStarted();

    const LineChoice line = m_lineChoice();
    trace(QStringLiteral("import %1 at %2 baud").arg(line.portText, line.baudText));
    // Makes the first received event of this import report immediately.
    m_sinceProgress.invalidate();
    m_import.start(line.portText, line.baudText);
}

void IndicatorLink::stopImport()
{
    if (m_activity != Activity::Importing)
        return;
    // Read by onImported(): closing the port ends the import, and the reply is then not saved.
    m_importStopped = true;
    if (m_com.PortOpen() || m_com.state() == ComBascula::LinkState::Opening)
        m_com.setPortOpen(false);
}

void IndicatorLink::onImported(const DatabaseImport::Outcome& outcome)
{
    // Sends the final count that a pending delayed report would have carried.
    if (m_progressDue.isActive())
        reportProgress();
    // The port is closed: it is free for the probe while the reply is kept,
    // which may take a person's choice. The next probe rewrites the buffer.
    const QByteArray reply = m_rx.buffer;
    m_activity = Activity::Idle;
    // Probing resumes before any saving, so a chooser asking a person runs while probes go on.
    if (m_probingWanted)
        m_probeTimer.start();

    ImportResult result;
    if (outcome.error) {
        result.notStarted = outcome.error;
    } else {
        result.bytes = reply.size();
        result.records = DumpFile::countRecordsOfReply(reply);
        result.linkLost = outcome.linkLost;
        result.lostReason = outcome.lostReason;
        result.stopped = m_importStopped;
        // A stopped import is never saved; an empty reply only when `m_keepsEmptyReply`.
        if (!result.stopped && (m_keepsEmptyReply || !reply.isEmpty()))
            result.savedTo = saveReply(m_destination, reply);
    }
    if (m_trace)
        traceResult(result);
    emit importFinished(result);
    emit importEnded();
    runWaitingActions();
}

void IndicatorLink::traceResult(const ImportResult& result) const
{
    if (result.notStarted) {
        trace(QStringLiteral("import result: not started: ") + result.notStarted->message());
        return;
    }
    QString text = QStringLiteral("import result: %1 bytes, %2 records").arg(result.bytes).arg(result.records);
    if (result.linkLost)
        text += QStringLiteral(", link lost: ") + result.lostReason;
    if (result.stopped)
        text += QStringLiteral(", stopped: not saved");
    else if (!result.savedTo.isEmpty())
        text += QStringLiteral(", saved to ") + result.savedTo;
    else if (result.bytes > 0 || m_keepsEmptyReply)
        text += QStringLiteral(", not saved");
    trace(text);
}

QString IndicatorLink::saveReply(const QString& destination, const QByteArray& reply)
{
    // The reply exists only in memory: it goes nowhere until there is a file
    // for it or the chooser says to drop it.
    QString path = destination;
    QString why;
    // Each failure hands the failed path and its reason to the chooser and retries with its
    // answer; no chooser or an empty answer drops the reply and returns an empty path.
    while (!(m_writeReply ? m_writeReply(path, reply, &why) : DumpFile::save(path, reply, m_com.messages(), &why))) {
        path = m_chooseDestination ? m_chooseDestination(path, why) : QString();
        if (path.isEmpty())
            return {};
    }
    return path;
}

bool IndicatorLink::waitForPort(std::function<void()> action)
{
    // Idle: the caller runs its action itself, now.
    if (m_activity == Activity::Idle)
        return false;
    m_waiting.push_back(std::move(action));
    return true;
}

void IndicatorLink::runWaitingActions()
{
    // One pass at a time: an import run from here drains nothing itself, so
    // what waits still runs in the order it came.
    if (m_runningWaiting)
        return;
    m_runningWaiting = true;
    // Stops as soon as an action makes the port busy (an import); the rest wait for its end, when
    // onImported() calls this again.
    while (m_activity == Activity::Idle && !m_waiting.empty()) {
        // Taken off the queue before running, since the action may queue more.
        const std::function<void()> action = std::move(m_waiting.front());
        m_waiting.pop_front();
        action();
    }
    m_runningWaiting = false;
}

void IndicatorLink::selectPort(const QString& portText)
{
    // Port busy: this same call is queued and repeated once the port is free.
    if (waitForPort([this, portText] { selectPort(portText); }))
        return;
    try {
        // The line is closed before it is reconfigured, so the change applies at the next open.
        if (m_com.PortOpen())
            m_com.setPortOpen(false);
        // A typed address is a pick as a port name is.
        PortSetup::selectPort(m_com, portText);
        emit choiceAccepted(Choice::Port, portText);
    } catch (const CommError& e) {
        trace(QStringLiteral("error: ") + e.message());
        emit choiceRefused(Choice::Port, e.message());
    }
}

void IndicatorLink::selectBaud(const QString& baudText)
{
    if (waitForPort([this, baudText] { selectBaud(baudText); }))
        return;
    try {
        if (m_com.PortOpen())
            m_com.setPortOpen(false);
        // Errors from the lookup or from the component become choiceRefused with the component's
        // message.
        m_com.setSettings(requireLineSettingsFor(baudText, m_com.messages()));
        emit choiceAccepted(Choice::Baud, baudText);
    } catch (const CommError& e) {
        trace(QStringLiteral("error: ") + e.message());
        emit choiceRefused(Choice::Baud, e.message());
    }
}
