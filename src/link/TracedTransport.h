#pragma once

#include "link/LineTrace.h"
#include "link/LineTransport.h"

#include <memory>

// A line that tells a LineTrace what goes through it: the outcome of each
// opening, settings, bytes each way, the close and the loss. The line itself
// is another transport, which does all the work.
class TracedTransport : public LineTransport {
    Q_OBJECT

public:
    TracedTransport(std::unique_ptr<LineTransport> line, LineTrace& trace, QObject* parent = nullptr);

    Failure open(const QString& device, const LineSettings& settings) override;
    Failure apply(const LineSettings& settings) override;
    void close() override;
    bool isOpen() const override { return m_line->isOpen(); }
    bool write(const QByteArray& bytes) override;
    qint64 bytesReady() const override { return m_line->bytesReady(); }
    QByteArray takeAll() override;
    QString errorText() const override { return m_line->errorText(); }
    std::unique_ptr<LineTransport> another() const override;

private:
    std::unique_ptr<LineTransport> m_line;
    LineTrace& m_trace;
    bool m_opening = false;
    // Named in the outcome of its opening and in its close: the port search
    // opens several at once.
    QString m_device;
};
