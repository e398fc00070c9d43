#pragma once

#include <QByteArray>
#include <QFile>
#include <QMutex>
#include <QString>

#include <memory>

class Messages;

// What happened on the line, for a person who supports the user: one event a
// line, appended to a file, each preceded by the milliseconds since the
// program started. Bytes are shown in hex and as text with every byte that
// is not printable ASCII escaped (\r, \n, \t, \\, \" and \xHH), so that a
// reply reads back exactly; a long chunk goes on continuation lines, which
// begin with spaces and a "|". Each line is flushed as written, so a crash
// keeps what came before it. Events may come from several threads (the port
// search tries ports at once).
class LineTrace {
public:
    enum class Direction { Sent, Received };

    // Bytes shown on one line of a chunk.
    static constexpr int BytesPerRow = 16;

    // Opens `path` for appending; nothing, and *error worded with the fix,
    // when it cannot be written.
    static std::unique_ptr<LineTrace> open(const QString& path, const Messages& texts, QString* error);

    void event(const QString& text);
    void bytes(Direction direction, const QByteArray& data);

    // "PR\r" for the bytes 50 52 0D: what a C string literal would hold.
    static QString escaped(const QByteArray& data);

private:
    LineTrace() = default;
    void write(const QString& lines);

    QMutex m_mutex;
    QFile m_file;
};
