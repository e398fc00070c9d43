#include "cli/Console.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

namespace Cli {

namespace {

#if defined(Q_OS_WIN)
// A console shows the text as it was typed, whatever its code page; a file or
// a pipe gets UTF-8 with CR LF line ends, on both streams alike.
void put(std::FILE* stream, const QString& text)
{
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    std::fflush(stream);
    auto* handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream)));
    DWORD mode = 0;
    if (handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode)) {
        DWORD written = 0;
        ::WriteConsoleW(handle, reinterpret_cast<const wchar_t*>(lines.utf16()), DWORD(lines.size()), &written,
                        nullptr);
        return;
    }
    const QByteArray bytes = lines.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}
#else
void put(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}
#endif

} // namespace

Console::Console()
{
#if defined(Q_OS_UNIX)
    m_terminal = ::isatty(STDERR_FILENO) == 1;
#elif defined(Q_OS_WIN)
    m_terminal = ::_isatty(::_fileno(stderr)) != 0;
    // The reply must reach a file or a pipe unchanged, and the line ends of
    // messages are put() in already: no LF to CR LF on the way.
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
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
