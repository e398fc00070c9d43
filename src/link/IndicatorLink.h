#pragma once

#include "link/ComBascula.h"
#include "link/CommError.h"
#include "link/DatabaseImport.h"
#include "link/Discovery.h"
#include "link/LinkMonitor.h"
#include "link/ReceiveAccumulator.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>
#include <optional>

// The one owner of the indicator link, for the window and the command line
// alike: the serial component, what it receives, the once-a-second probe and
// the import. Every exchange runs as steps driven by the line's events and
// timers; nothing here waits. It alone decides who may use the port: a probe
// and an import never overlap, an import waits for a running probe, and
// choices made while the port is busy apply, in order, as soon as it is free.
// The reply is kept once the port is free again, so whoever is asked where
// to put it asks with the port closed and probing going on. It shows nothing;
// it reports what happened through its signals.
class IndicatorLink : public QObject {
    Q_OBJECT

public:
    enum class Activity { Idle, Probing, Importing };
    Q_ENUM(Activity)

    enum class Choice { Port, Baud };
    Q_ENUM(Choice)

    static constexpr int ProbeIntervalMs = 1000;
    // Import progress is reported at most this often; the last count always.
    static constexpr int ProgressIntervalMs = 50;

    // The port and baud texts the user has chosen, read as each exchange begins.
    struct LineChoice {
        QString portText;
        QString baudText;
    };

    struct ImportResult {
        // Set when the port could not be set up or opened: nothing was sent.
        std::optional<CommError> notStarted;
        qint64 bytes = 0; // 0: the indicator did not answer
        qint64 records = 0;
        // Where the reply was saved; empty when it could not be and the
        // chooser gave no other file.
        QString savedTo;
        bool linkLost = false;
        QString lostReason;
        // stopImport() ended it: nothing was saved.
        bool stopped = false;
    };

    // Asked for another file when the reply cannot be saved where it was to
    // go (and again when that one fails); the empty text drops the reply.
    using DestinationChooser = std::function<QString(const QString& failedPath, const QString& reason)>;
    // Puts the reply into `path`: true when it is kept there.
    using ReplyWriter = std::function<bool(const QString& path, const QByteArray& reply, QString* error)>;

    explicit IndicatorLink(QObject* parent = nullptr);

    // For setting up the port lookup and for looking at the line; exchanges
    // go through the link.
    ComBascula& com() { return m_com; }
    Activity activity() const { return m_activity; }

    // The language of every message the link words; English until told.
    void setMessages(const Messages& texts) { m_com.setMessages(texts); }
    // Everything on the line, the probes' verdicts and the imports' results
    // go to `trace`, which must outlive the link; before the first exchange.
    void setTrace(LineTrace* trace);

    void setLineChoice(std::function<LineChoice()> source) { m_lineChoice = std::move(source); }
    void setDestinationChooser(DestinationChooser chooser) { m_chooseDestination = std::move(chooser); }
    // How a reply is written; a file replaced whole unless told otherwise.
    void setReplyWriter(ReplyWriter writer) { m_writeReply = std::move(writer); }
    // Whether an empty reply (the indicator did not answer) is written too.
    void setKeepsEmptyReply(bool keeps) { m_keepsEmptyReply = keeps; }

    // Probes once a second, except while an import runs.
    void startProbing();
    void stopProbing();
    // Stops probing and closes the port, for the end of the program.
    void shutDown();

    // The ports the program lists, and those it cannot use; for start-up,
    // before probing.
    PortSearch findPorts();

    // One probe, unless the port is busy; the timer's tick.
    void probe();
    // Downloads the records into `destination`. Asked for during a probe, it
    // runs once the probe is over, once however often it was asked for.
    void import(const QString& destination);
    // Lets go of the port during an import: it ends with the quiet window
    // under way, and its reply is not kept.
    void stopImport();
    // Reconfigure the component for the next exchange; while the port is
    // busy they wait for it, in the order they were made.
    void selectPort(const QString& portText);
    void selectBaud(const QString& baudText);

signals:
    void probed(const LinkMonitor::Verdict& verdict);
    // The probe timer has stopped and the import holds the port.
    void importStarted();
    // Bytes of the reply received so far: at the first event, then at most
    // once per ProgressIntervalMs; the final count is always reported.
    void importProgress(qint64 receivedBytes);
    // Sent once the port is free and probing, when wanted, has resumed.
    void importFinished(const IndicatorLink::ImportResult& result);
    // Right after importFinished: the import is over.
    void importEnded();
    // A pick the component took, once the port let it: `text` as picked.
    void choiceAccepted(IndicatorLink::Choice choice, const QString& text);
    void choiceRefused(IndicatorLink::Choice choice, const QString& reason);

private:
    void onReceived();
    void reportProgress();
    void onProbed(const LinkMonitor::Verdict& verdict);
    void runImport(const QString& destination);
    void onImported(const DatabaseImport::Outcome& outcome);
    QString saveReply(const QString& destination, const QByteArray& reply);
    // True when `action` has to wait for the port, and was queued.
    bool waitForPort(std::function<void()> action);
    void runWaitingActions();
    void trace(const QString& text) const
    {
        if (m_trace)
            m_trace->event(text);
    }
    void traceResult(const ImportResult& result) const;

    ComBascula m_com{this};
    ReceiveAccumulator m_rx;
    LinkMonitor m_monitor{m_com, m_rx, this};
    DatabaseImport m_import{m_com, m_rx, this};
    QString m_destination;
    bool m_importStopped = false;
    bool m_keepsEmptyReply = true;
    QTimer m_probeTimer{this};
    // Showing progress costs a repaint: a fast line brings hundreds of
    // receive events a second, a person reads a few numbers.
    QElapsedTimer m_sinceProgress;
    QTimer m_progressDue{this};
    Activity m_activity = Activity::Idle;
    bool m_probingWanted = false;
    bool m_importWaiting = false;
    bool m_runningWaiting = false;
    std::deque<std::function<void()>> m_waiting;
    std::function<LineChoice()> m_lineChoice = [] { return LineChoice{}; };
    DestinationChooser m_chooseDestination;
    ReplyWriter m_writeReply;
    LineTrace* m_trace = nullptr;
};
