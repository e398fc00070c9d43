/*
 * Checks whether an indicator answers on a port, as a small state machine. start() opens the port,
 * directly or by waiting for a network open to finish. onOpen() sends Probe and starts the timer.
 * onComm() ends the wait at the first byte the accumulator counts, or at a loss. endWait() then
 * collects the reply, closes the port and builds the Verdict. m_step records the stage, and
 * m_failure keeps the first CommError met on the way.
 */
#include "link/LinkMonitor.h"

#include "link/ComBascula.h"
#include "link/PortSetup.h"
#include "link/ReceiveAccumulator.h"

namespace {

LinkMonitor::Answer unopenedAnswer(const std::optional<CommError>& failure)
{
    // Only an already-open port counts as InUse; no failure at all, or any other failure, means
    // NoPort.
    return failure && failure->number() == CommError::PortAlreadyOpen ? LinkMonitor::Answer::InUse
                                                                      : LinkMonitor::Answer::NoPort;
}

} // namespace

LinkMonitor::LinkMonitor(ComBascula& com, ReceiveAccumulator& rx, QObject* parent)
    : QObject(parent), m_com(com), m_rx(rx)
{
    m_wait.setSingleShot(true);
    m_wait.setTimerType(Qt::PreciseTimer);
    connect(&m_wait, &QTimer::timeout, this, [this] {
        // The guard stops a timeout from running endWait() a second time once onComm() has moved
        // to Ending.
        if (m_step == Step::Waiting)
            endWait();
    });
}

template <typename Action> void LinkMonitor::attempt(Action&& action)
{
    try {
        action();
    } catch (const CommError& e) {
        // Only CommError is caught, and the first one recorded wins; later ones are dropped.
        if (!m_failure)
            m_failure = e;
    }
}

void LinkMonitor::start(const QString& portText, const QString& baudText)
{
    // A second start() while a probe is under way is ignored; finished() then comes once, for the
    // first.
    if (running())
        return;
    // Each step is tried even when an earlier one failed; the first failure is kept.
    m_failure = PortSetup::openForExchange(m_com, portText, baudText, PortSetup::OnFailure::TryTheRest);
    if (m_com.state() == ComBascula::LinkState::Opening) {
        // A network port: the wait for the reply starts once the probe is out.
        m_step = Step::Opening;
        m_onOpened = connect(&m_com, &ComBascula::opened, this, &LinkMonitor::onOpen);
        // A failed network open records its error and goes through onOpen(), which finds the port
        // closed and reports.
        m_onOpenFailed = connect(&m_com, &ComBascula::openFailed, this, [this](const CommError& e) {
            if (!m_failure)
                m_failure = e;
            onOpen();
        });
        return;
    }
    onOpen();
}

void LinkMonitor::onOpen()
{
    // Both are disconnected so that a late opened or openFailed signal cannot run this again. On
    // the direct path they were never connected, and this does nothing.
    disconnect(m_onOpened);
    disconnect(m_onOpenFailed);
    if (!m_com.PortOpen()) {
        m_step = Step::Done;
        // Nothing can answer a probe that was never sent.
        reportLater(Verdict{unopenedAnswer(m_failure), m_failure ? m_failure->message() : QString()});
        return;
    }
    m_onComm = connect(&m_com, &ComBascula::OnComm, this, &LinkMonitor::onComm);
    // The count is taken before the probe, so any byte counted after it shows as a rise in
    // totalReceived().
    m_totalBefore = m_rx.totalReceived();
    attempt([&] { m_com.setOutput(Probe); });
    // What rx.buffer holds from this offset on is what endWait() keeps as the reply.
    m_mark = m_rx.buffer.size();
    m_step = Step::Waiting;
    m_wait.start(ReplyWaitMs);
}

void LinkMonitor::onComm()
{
    m_rx.OnComm(m_com);
    // The bytes go to the accumulator first, so they are gathered in any step. The wait ends only
    // while Waiting, and only once the count has risen or the line is lost.
    if (m_step != Step::Waiting
        || (m_rx.totalReceived() == m_totalBefore && m_com.state() != ComBascula::LinkState::Lost))
        return;
    // Ended outside the line's own signal, which must not see its port closed under it.
    m_step = Step::Ending;
    m_wait.stop();
    QMetaObject::invokeMethod(this, &LinkMonitor::endWait, Qt::QueuedConnection);
}

void LinkMonitor::endWait()
{
    m_step = Step::Done;
    // What was received during the wait, then whatever waits still.
    QByteArray reply = m_rx.buffer.mid(m_mark);
    // Bytes still held by the port are appended, because the event loop may not have handed them
    // to the accumulator yet.
    attempt([&] {
        if (m_com.PortOpen())
            reply += m_com.Input();
    });
    attempt([&] { m_com.setPortOpen(false); });
    disconnect(m_onComm);

    // This overwrites the accumulator's buffer so that it holds only the probe's reply, dropping
    // what it had before the mark.
    m_rx.buffer = reply;
    const bool lost = m_com.state() == ComBascula::LinkState::Lost;
    // A lost line gives NoPort even if bytes arrived before the loss.
    reportLater(Verdict{lost              ? Answer::NoPort
                        : reply.isEmpty() ? Answer::Silent
                                          : Answer::Answering,
                        m_failure ? m_failure->message() : QString()});
}

void LinkMonitor::reportLater(const Verdict& verdict)
{
    QMetaObject::invokeMethod(
        this,
        [this, verdict] {
            // Idle is set just before the emit, so a handler of finished() may call start() again.
            m_step = Step::Idle;
            emit finished(verdict);
        },
        Qt::QueuedConnection);
}
