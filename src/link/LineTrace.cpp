/*
 * Appends a readable trace of line events to a file. open() sets up the file or words why it
 * cannot. event() and bytes() format a line stamped with the milliseconds of a clock started at
 * program load. write() converts that line and appends it under a mutex, with a flush. bytes()
 * lays a chunk out as hex plus the escaped() text, on continuation rows when it is longer than
 * BytesPerRow.
 */
#include "link/LineTrace.h"

#include "settings/Messages.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMutexLocker>

namespace {

// Started before main(): the times count from the program's start.
struct ProgramClock {
    // A namespace-scope object is built during static initialization, so the timer runs before any
    // trace is opened.
    ProgramClock() { timer.start(); }
    QElapsedTimer timer;
};
const ProgramClock SinceStart;

constexpr int TimeWidth = 8;

// Ten spaces fill the 8-wide time and the two spaces after it, so "| " sits under the text of the
// event line.
QString continuation() { return QString(TimeWidth + 2, QLatin1Char(' ')) + QStringLiteral("| "); }

// The bytes 50 52 0D give "50 52 0d": two lowercase digits for each byte and one space between
// bytes.
QString hexRow(const QByteArray& row) { return QString::fromLatin1(row.toHex(' ')); }

} // namespace

std::unique_ptr<LineTrace> LineTrace::open(const QString& path, const Messages& texts, QString* error)
{
    std::unique_ptr<LineTrace> trace(new LineTrace);
    trace->m_file.setFileName(path);
    // A folder is checked before opening, so the message can say "it is a folder" instead of the
    // system's words.
    const bool isFolder = QFileInfo(path).isDir();
    // `error` is written without a check on failure, so callers must pass a valid pointer.
    if (isFolder || !trace->m_file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        *error = texts
                     .text("TraceNotOpened",
                           QStringLiteral("The trace file %1 cannot be written (%2). Give a file in a folder you may "
                                          "write to, such as %3."))
                     .arg(QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath())),
                          isFolder ? QStringLiteral("it is a folder") : trace->m_file.errorString(),
                          QDir::toNativeSeparators(QDir::home().filePath(QStringLiteral("pesades-trace.txt"))));
        return nullptr;
    }
    return trace;
}

void LineTrace::write(const QString& lines)
{
    // The text is encoded before locking, so the lock covers only the write and the flush. Each
    // call is one write, so a multi-line chunk from one thread never interleaves with another
    // thread's lines.
    const QByteArray bytes = lines.toUtf8();
    const QMutexLocker lock(&m_mutex);
    m_file.write(bytes);
    m_file.flush();
}

void LineTrace::event(const QString& text)
{
    write(QStringLiteral("%1  %2\n").arg(SinceStart.timer.elapsed(), TimeWidth).arg(text));
}

void LineTrace::bytes(Direction direction, const QByteArray& data)
{
    QString text = QStringLiteral("%1  %2 %3 %4")
                       .arg(SinceStart.timer.elapsed(), TimeWidth)
                       .arg(direction == Direction::Sent ? QStringLiteral("sent") : QStringLiteral("received"))
                       .arg(data.size())
                       .arg(data.size() == 1 ? QStringLiteral("byte") : QStringLiteral("bytes"));
    // A chunk of 0 to 16 bytes stays on one line, an empty chunk included as "0 bytes: ". A chunk
    // of 20 bytes gives rows of 16 and 4.
    if (data.size() <= BytesPerRow) {
        text += QStringLiteral(": %1  \"%2\"\n").arg(hexRow(data), escaped(data));
    } else {
        text += QStringLiteral(":\n");
        for (qsizetype at = 0; at < data.size(); at += BytesPerRow) {
            const QByteArray row = data.mid(at, BytesPerRow);
            // The hex is left-justified to 47 characters, which is 16 bytes at three characters
            // each less the last space. A short last row's quoted text thus lines up with the full
            // rows above it.
            text += continuation()
                    + QStringLiteral("%1  \"%2\"\n").arg(hexRow(row), -(BytesPerRow * 3 - 1)).arg(escaped(row));
        }
    }
    write(text);
}

QString LineTrace::escaped(const QByteArray& data)
{
    QString out;
    // The reserved size is only a lower bound, since escapes make the result longer.
    out.reserve(data.size());
    for (const char c : data) {
        // The byte is made unsigned so that bytes from 0x80 up compare above 0x7f and print as two
        // hex digits, such as "\xe9", rather than as a negative number.
        const auto b = static_cast<unsigned char>(c);
        switch (b) {
        case '\r':
            out += QStringLiteral("\\r");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '"':
            out += QStringLiteral("\\\"");
            break;
        default:
            if (b >= 0x20 && b < 0x7f)
                out += QLatin1Char(c);
            else
                out += QStringLiteral("\\x%1").arg(b, 2, 16, QLatin1Char('0'));
        }
    }
    return out;
}
