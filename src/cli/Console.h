#pragma once

#include <QByteArray>
#include <QString>

namespace Cli {

// Standard output and standard error of the command line. Lines go out at
// once (a log sees them in order); data goes out byte for byte. On Windows a
// console shows every letter; a file or a pipe gets UTF-8 and CR LF on both
// streams (elsewhere: the locale's encoding and LF).
class Console {
public:
    Console();

    // One line on standard output.
    void say(const QString& line);
    // One line on standard error, after "pesades: ".
    void complain(const QString& line);
    // One line on standard error as it is.
    void note(const QString& line);

    // Standard error is a terminal: progress is shown there.
    bool showsProgress() const { return m_terminal; }
    // Overwrites the progress line; nothing when standard error is no terminal.
    void progress(const QString& text);
    // Clears the progress line, if any was shown.
    void endProgress();

    // Writes data to standard output; false and a reason when it did not all go out.
    bool writeData(const QByteArray& bytes, QString* error);

private:
    bool m_terminal = false;
    qsizetype m_progressWidth = 0;
};

} // namespace Cli
