#pragma once

#include "link/CommError.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

class ComBascula;
class ReceiveAccumulator;

// One download of the indicator's records, as a sequence of steps driven by
// the line's events and its own timer: open the port, send the dump request,
// wait for the reply to begin, collect it until a whole window passes in
// which nothing arrived, close the port. Writing the file is the caller's part.
class DatabaseImport : public QObject {
    Q_OBJECT

public:
    static constexpr int FirstWaitMs = 500;
    static constexpr int QuietWindowMs = 200;
    static inline const QByteArray Request = QByteArrayLiteral("PR\r");

    struct Outcome {
        // Set when the port could not be set up or opened: nothing was sent.
        std::optional<CommError> error;
        // The device went away during the reply; the buffer holds what came before.
        bool linkLost = false;
        QString lostReason;
    };

    // The reply is gathered into `rx.buffer`; both must outlive the import.
    DatabaseImport(ComBascula& com, ReceiveAccumulator& rx, QObject* parent = nullptr);

    // Begins a download; finished() always comes later, through the event loop.
    void start(const QString& portText, const QString& baudText);
    bool running() const { return m_step != Step::Idle; }

signals:
    // Bytes arrived and were appended to the buffer.
    void received();
    void finished(const DatabaseImport::Outcome& outcome);

private:
    enum class Step { Idle, Opening, FirstWait, QuietWindow, Closing };

    // Sends the request once the port is open; `failure` when it did not open.
    void send(std::optional<CommError> failure);
    void onComm();
    void onWindowEnd();
    void beginQuietWindow();
    void finish();
    void reportLater();

    ComBascula& m_com;
    ReceiveAccumulator& m_rx;
    QTimer m_window;
    Step m_step = Step::Idle;
    qint64 m_sizeAtWindowStart = 0;
    Outcome m_outcome;
    QMetaObject::Connection m_onComm;
    QMetaObject::Connection m_onLost;
    QMetaObject::Connection m_onOpened;
    QMetaObject::Connection m_onOpenFailed;
};
