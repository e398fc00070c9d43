#pragma once

#include "SimConfig.h"

#include <QByteArray>
#include <QObject>
#include <QQueue>
#include <QString>

#include <memory>

class QSocketNotifier;

namespace sim {

class ClientWatch;
class DeviceLink;
class Pty;
class Transmitter;

// A weighing indicator at the far end of a pseudo-terminal. It answers "P" CR
// with the probe reply and "PR" CR with its records, one reply at a time and
// in the order the commands came; LF bytes and unknown commands get nothing.
// It never blocks the thread it lives on, so a client waiting in a nested
// event loop on that same thread is served meanwhile.
class Indicator : public QObject {
    Q_OBJECT
public:
    explicit Indicator(sim::Config cfg = {}, QObject* parent = nullptr);
    ~Indicator() override;

    // Creates the device, and with linkPath a symbolic link to it (an old link
    // there is replaced). Call on the thread the object lives on.
    bool open(const QString& linkPath = {});
    bool isOpen() const;
    QString errorString() const { return m_error; }
    QString slavePath() const;
    // The line settings a client set on the device, as "9600,n,8,1"; empty
    // while there is no device. What a real indicator would have to match.
    QString lineSettings() const;

    // Commands taken in after the change are answered by the new settings; a
    // command is taken in once the handlers of commandReceived have returned.
    void setConfig(const sim::Config& cfg) { m_config = cfg; }
    sim::Config config() const { return m_config; }
    void setSilent(bool silent) { m_config.silent = silent; }

    // The cable is pulled: the device goes away, the link too, replies in
    // progress and queued are dropped. open() may plug in a fresh device.
    void vanish();

    // Queued behind any reply in progress, paced like a reply.
    void sendRaw(const QByteArray& bytes);

    QByteArray received() const { return m_received; }
    int probesAnswered() const { return m_probes; }
    int dumpsAnswered() const { return m_dumps; }

signals:
    void commandReceived(QByteArray command);
    void replyFinished(); // a reply to a command has gone out completely
    void vanished();

private:
    enum class Kind { Probe, Dump, Raw };
    struct Job {
        Kind kind;
        QByteArray raw;
        Config config; // as it was when the command came in
    };

    void onReadable();
    void take(const char* data, qsizetype size);
    void handleCommand(const QByteArray& command);
    void enqueue(const Job& job);
    void startNext();
    void onFinished();
    void vanishOnceDelivered();
    void closeDevice();

    Config m_config;
    QString m_error;
    std::unique_ptr<Pty> m_pty;
    std::unique_ptr<DeviceLink> m_link;
    ClientWatch* m_watch = nullptr;
    QSocketNotifier* m_readable = nullptr;
    Transmitter* m_transmitter;

    QByteArray m_received;
    QByteArray m_line;
    QQueue<Job> m_queue;
    Kind m_current = Kind::Raw;
    bool m_startScheduled = false;
    int m_probes = 0;
    int m_dumps = 0;
};

} // namespace sim
