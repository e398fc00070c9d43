#include "cli/Console.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <fcntl.h>
#include <io.h>
#endif

namespace Cli {

namespace {

void put(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

Console::Console()
{
#if defined(Q_OS_UNIX)
    m_terminal = ::isatty(STDERR_FILENO) == 1;
#elif defined(Q_OS_WIN)
    m_terminal = ::_isatty(::_fileno(stderr)) != 0;
    // The reply must reach a file or a pipe unchanged: no LF to CR LF.
    ::_setmode(::_fileno(stdout), _O_BINARY);
#endif
}

void Console::say(const QString& line)
{
    endProgress();
    put(stdout, line + QLatin1Char('\n'));
}

void Console::complain(const QString& line) { note(QStringLiteral("pesades: ") + line); }

void Console::note(const QString& line)
{
    endProgress();
    put(stderr, line + QLatin1Char('\n'));
}

void Console::progress(const QString& text)
{
    if (!m_terminal)
        return;
    const qsizetype pad = qMax<qsizetype>(0, m_progressWidth - text.size());
    put(stderr, QLatin1Char('\r') + text + QString(pad, QLatin1Char(' ')));
    m_progressWidth = text.size();
}

void Console::endProgress()
{
    if (m_progressWidth == 0)
        return;
    put(stderr, QLatin1Char('\r') + QString(m_progressWidth, QLatin1Char(' ')) + QLatin1Char('\r'));
    m_progressWidth = 0;
}

bool Console::writeData(const QByteArray& bytes, QString* error)
{
    endProgress();
    errno = 0;
    const size_t written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    const bool flushed = std::fflush(stdout) == 0;
    if (written == size_t(bytes.size()) && flushed && !std::ferror(stdout))
        return true;
    const int why = errno;
    std::clearerr(stdout);
    if (error)
        *error = why ? QString::fromLocal8Bit(std::strerror(why)) : QStringLiteral("write error");
    return false;
}

} // namespace Cli
