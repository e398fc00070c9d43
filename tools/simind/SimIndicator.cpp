/*
 * Simulates a weighing indicator on a pseudo-terminal. open creates the Pty, an optional link, a
 * ClientWatch and a read notifier, and attaches the Transmitter to the master. Bytes read from the
 * master are split into CR-ended lines by take. handleCommand turns "P" and "PR" into jobs, each
 * carrying a copy of the Config in force at that moment. Jobs wait in m_queue and go to the
 * Transmitter one at a time; onFinished schedules the next one from the event loop and counts
 * probes and dumps. closeDevice tears everything down, either through vanish on demand or once
 * vanishOnceDelivered sees the bytes read.
 */
#include "SimIndicator.h"

#include "SimClientWatch.h"
#include "SimLink.h"
#include "SimPty.h"
#include "SimTransmitter.h"

#include <QElapsedTimer>
#include <QList>
#include <QPair>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

namespace {

// A line longer than this cannot be a command; the rest of it is not kept.
constexpr qsizetype maxLine = 256;

} // namespace

Indicator::Indicator(sim::Config cfg, QObject* parent)
    : QObject(parent)
    , m_config(std::move(cfg))
    , m_transmitter(new Transmitter(this))
{
    connect(m_transmitter, &Transmitter::finished, this, &Indicator::onFinished);
    connect(m_transmitter, &Transmitter::vanishPointReached, this, &Indicator::vanishOnceDelivered);
}

Indicator::~Indicator()
{
    closeDevice();
}

bool Indicator::isOpen() const
{
    return m_pty && m_pty->isOpen();
}

QString Indicator::slavePath() const
{
    return m_pty ? m_pty->slavePath() : QString();
}

QString Indicator::lineSettings() const
{
    // Gives "baud,parity,bits,stop", for example "9600,n,8,1". It is read through the master
    // handle. It is empty when closed or when tcgetattr fails, and the baud is 0 for a speed code
    // missing from the table.
    termios t{};
    if (!m_pty || !m_pty->isOpen() || tcgetattr(m_pty->master(), &t) != 0)
        return {};
    static const QList<QPair<speed_t, int>> rates = {
        {B50, 50},         {B75, 75},         {B110, 110},       {B134, 134},       {B150, 150},
        {B200, 200},       {B300, 300},       {B600, 600},       {B1200, 1200},     {B1800, 1800},
        {B2400, 2400},     {B4800, 4800},     {B9600, 9600},     {B19200, 19200},   {B38400, 38400},
        {B57600, 57600},   {B115200, 115200}, {B230400, 230400}, {B460800, 460800}, {B921600, 921600},
    };
    const speed_t speed = cfgetospeed(&t);
    int baud = 0;
    for (const auto& [code, rate] : rates)
        if (code == speed)
            baud = rate;
    const char parity = !(t.c_cflag & PARENB) ? 'n' : (t.c_cflag & PARODD) ? 'o' : 'e';
    const int bits = (t.c_cflag & CSIZE) == CS5 ? 5 : (t.c_cflag & CSIZE) == CS6 ? 6 : (t.c_cflag & CSIZE) == CS7 ? 7 : 8;
    return QStringLiteral("%1,%2,%3,%4").arg(baud).arg(QLatin1Char(parity)).arg(bits).arg((t.c_cflag & CSTOPB) ? 2 : 1);
}

bool Indicator::open(const QString& linkPath)
{
    // A second open is refused and leaves the current device untouched.
    if (isOpen()) {
        m_error = QStringLiteral("already open");
        return false;
    }
    m_pty = std::make_unique<Pty>();
    if (!m_pty->open(&m_error)) {
        // Resetting keeps isOpen false; m_error was filled by Pty::open.
        m_pty.reset();
        return false;
    }
    if (!linkPath.isEmpty()) {
        m_link = std::make_unique<DeviceLink>();
        if (!m_link->create(linkPath, m_pty->slavePath(), &m_error)) {
            // The link is released before the pty, the same order closeDevice uses.
            m_link.reset();
            m_pty.reset();
            return false;
        }
    }
    // The watch opens the slave through its own handle; its lastClientGone makes the transmitter
    // recheck whether anyone is listening.
    m_watch = new ClientWatch(m_pty->slavePath(), m_pty->slave(), this);
    connect(m_watch, &ClientWatch::lastClientGone, m_transmitter, &Transmitter::recheck);
    // The lambda captures the watch pointer itself. closeDevice detaches the transmitter before it
    // stops and releases the watch.
    ClientWatch* watch = m_watch;
    m_transmitter->attach(m_pty->master(), [watch] { return watch->listening(); });
    m_readable = new QSocketNotifier(m_pty->master(), QSocketNotifier::Read, this);
    connect(m_readable, &QSocketNotifier::activated, this, &Indicator::onReadable);
    // Clears any error left from an earlier failed open.
    m_error.clear();
    return true;
}

void Indicator::vanish()
{
    // Does nothing when closed, so vanished is emitted at most once per open.
    if (!isOpen())
        return;
    closeDevice();
    emit vanished();
}

void Indicator::vanishOnceDelivered()
{
    // The cable is pulled after the PC got the bytes, not while they still
    // wait in the line: a hang-up throws away what the client has not read.
    // A client that stops reading does not hold the cable in forever.
    QElapsedTimer waited;
    waited.start();
    auto* poll = new QTimer(this);
    // Polls every 2 ms. It keeps waiting only while the device is open, the slave still has unread
    // bytes, a client listens and under 1000 ms have passed. If any of these fails, the cable is
    // pulled; vanish does nothing if the device has already closed.
    connect(poll, &QTimer::timeout, this, [this, poll, waited] {
        int pending = 0;
        const bool readable = isOpen() && ::ioctl(m_pty->slave(), FIONREAD, &pending) == 0;
        if (readable && pending > 0 && m_watch->listening() && waited.elapsed() < 1000)
            return;
        poll->deleteLater();
        vanish();
    });
    poll->start(2);
}

void Indicator::closeDevice()
{
    // Detaching first stops any further writes to the master before the handles go.
    m_transmitter->detach();
    m_queue.clear();
    // A startNext already scheduled finds the device closed and returns. Resetting the flag lets
    // the next open schedule again.
    m_startScheduled = false;
    m_line.clear();
    // Either may be in the middle of its own activation.
    if (m_readable) {
        m_readable->setEnabled(false);
        m_readable->deleteLater();
        m_readable = nullptr;
    }
    if (m_watch) {
        m_watch->stop();
        m_watch->deleteLater();
        m_watch = nullptr;
    }
    m_link.reset();
    m_pty.reset();
}

void Indicator::sendRaw(const QByteArray& bytes)
{
    // Raw bytes bypass the silent setting. startNext gives them the baud rate but no reply delay,
    // pauses or vanish point.
    if (isOpen())
        enqueue({ Kind::Raw, bytes, m_config });
}

void Indicator::onReadable()
{
    char buf[4096];
    // isOpen is checked on every pass because a command handler inside take may have closed the
    // device.
    while (isOpen()) {
        const ssize_t n = ::read(m_pty->master(), buf, sizeof buf);
        if (n > 0) {
            // m_received keeps every byte as it came, including LFs and the dropped tails of
            // overlong lines.
            m_received.append(buf, n);
            take(buf, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
            // Cannot happen while we hold the slave; if it does, a level
            // triggered notifier would spin, so stop listening.
            qWarning("simind: the pseudo-terminal master cannot be read any more");
            m_readable->setEnabled(false);
        }
        return;
    }
}

void Indicator::take(const char* data, qsizetype size)
{
    // If a handler closes the device, the rest of the buffer is not parsed.
    for (qsizetype i = 0; i < size && isOpen(); ++i) {
        const char c = data[i];
        // LF is skipped, so both CR and CRLF end a command, while LF alone never does.
        if (c == '\n')
            continue;
        if (c == '\r') {
            const QByteArray command = m_line;
            m_line.clear();
            handleCommand(command);
        } else if (m_line.size() < maxLine) {
            m_line.append(c);
        }
    }
}

void Indicator::handleCommand(const QByteArray& command)
{
    // Emitted for every line, even unknown ones and while the indicator is silent.
    emit commandReceived(command);
    // A handler may have changed the settings, or pulled the cable.
    if (!isOpen() || m_config.silent)
        return;
    // Only an exact, case-sensitive match gets a reply; any other command is only reported.
    if (command == "P")
        enqueue({ Kind::Probe, {}, m_config });
    else if (command == "PR")
        enqueue({ Kind::Dump, {}, m_config });
}

void Indicator::enqueue(const Job& job)
{
    m_queue.enqueue(job);
    // If the transmitter is busy, startNext returns and the job waits for onFinished.
    startNext();
}

void Indicator::startNext()
{
    // Cleared first, so onFinished can schedule a further start.
    m_startScheduled = false;
    if (!isOpen() || m_transmitter->busy() || m_queue.isEmpty())
        return;
    // The job's own Config copy is used, not m_config, so later setting changes do not touch this
    // reply.
    const Job job = m_queue.dequeue();
    const Config& c = job.config;
    // Remembered so that onFinished knows which counter to raise.
    m_current = job.kind;
    Timing timing;
    timing.baud = c.baud;
    switch (job.kind) {
    case Kind::Probe:
        // A probe honours the reply delay but never pauses or vanishes.
        timing.delayMs = c.replyDelayMs;
        m_transmitter->start(Reply(c.probeReply), timing);
        break;
    case Kind::Dump:
        timing.delayMs = c.replyDelayMs;
        timing.pauses = c.pauses;
        timing.vanishAfterBytes = c.vanishAfterBytes;
        m_transmitter->start(Reply(c.records, c.lineEnd), timing);
        break;
    case Kind::Raw:
        m_transmitter->start(Reply(job.raw), timing);
        break;
    }
}

void Indicator::onFinished()
{
    // The next reply starts from the event loop: a long queue of short
    // replies must not nest one start inside the previous finish.
    if (!m_queue.isEmpty() && !m_startScheduled) {
        m_startScheduled = true;
        QTimer::singleShot(0, this, &Indicator::startNext);
    }
    // Raw replies are neither counted nor reported with replyFinished.
    if (m_current == Kind::Raw)
        return;
    if (m_current == Kind::Probe)
        ++m_probes;
    else
        ++m_dumps;
    emit replyFinished();
}

} // namespace sim
