#include "link/DatabaseImport.h"

#include "link/ComBascula.h"
#include "link/PortSetup.h"
#include "link/ReceiveAccumulator.h"

DatabaseImport::DatabaseImport(ComBascula& com, ReceiveAccumulator& rx, QObject* parent)
    : QObject(parent), m_com(com), m_rx(rx)
{
    m_window.setSingleShot(true);
    m_window.setTimerType(Qt::PreciseTimer);
    connect(&m_window, &QTimer::timeout, this, &DatabaseImport::onWindowEnd);
}

void DatabaseImport::start(const QString& portText, const QString& baudText)
{
    if (running())
        return;
    m_outcome = {};
    const std::optional<CommError> failure =
        PortSetup::openForExchange(m_com, portText, baudText, PortSetup::OnFailure::Stop);
    if (!failure && m_com.state() == ComBascula::LinkState::Opening) {
        // A network port: the first wait starts once the request is out.
        m_step = Step::Opening;
        m_onOpened = connect(&m_com, &ComBascula::opened, this, [this] { send(std::nullopt); });
        m_onOpenFailed = connect(&m_com, &ComBascula::openFailed, this, [this](const CommError& e) { send(e); });
        return;
    }
    send(failure);
}

void DatabaseImport::send(std::optional<CommError> failure)
{
    disconnect(m_onOpened);
    disconnect(m_onOpenFailed);
    if (!failure) {
        try {
            m_com.setOutput(Request);
        } catch (const CommError& e) {
            failure = e;
        }
    }
    if (failure) {
        if (m_com.PortOpen())
            m_com.setPortOpen(false);
        m_outcome.error = failure;
        m_step = Step::Closing;
        reportLater();
        return;
    }
    m_rx.buffer.clear();
    m_onComm = connect(&m_com, &ComBascula::OnComm, this, &DatabaseImport::onComm);
    // The loss notice comes after the last bytes and the closing of the port.
    m_onLost = connect(&m_com, &ComBascula::linkLost, this, [this](const QString& why) {
        m_outcome.lostReason = why;
        if (m_step == Step::FirstWait || m_step == Step::QuietWindow)
            finish();
    });
    // The reply must begin within the first wait...
    m_step = Step::FirstWait;
    m_window.start(FirstWaitMs);
}

void DatabaseImport::onComm()
{
    const qint64 before = m_rx.buffer.size();
    m_rx.OnComm(m_com);
    if (m_rx.buffer.size() != before)
        emit received();
    if (m_step == Step::FirstWait && m_com.CommEvent() == ComBascula::comEvReceive)
        beginQuietWindow();
}

// ...and it ends with the first whole window in which nothing arrived.
void DatabaseImport::beginQuietWindow()
{
    m_step = Step::QuietWindow;
    m_sizeAtWindowStart = m_rx.buffer.size();
    m_window.start(QuietWindowMs);
}

void DatabaseImport::onWindowEnd()
{
    if (m_step == Step::FirstWait || (m_step == Step::QuietWindow && m_rx.buffer.size() != m_sizeAtWindowStart))
        beginQuietWindow();
    else if (m_step == Step::QuietWindow)
        finish();
}

void DatabaseImport::finish()
{
    m_step = Step::Closing;
    m_window.stop();
    // Bytes the driver still holds reach the buffer as the port closes.
    m_com.setPortOpen(false);
    disconnect(m_onComm);
    disconnect(m_onLost);
    m_outcome.linkLost = m_com.state() == ComBascula::LinkState::Lost;
    reportLater();
}

// Never from inside the line's own signals, nor from inside start(): whoever
// hears of the end may start the next exchange or ask the user at once.
void DatabaseImport::reportLater()
{
    QMetaObject::invokeMethod(
        this,
        [this, outcome = m_outcome] {
            m_step = Step::Idle;
            emit finished(outcome);
        },
        Qt::QueuedConnection);
}
