// simind: a simulated weighing indicator on a pseudo-terminal, for drills
// and benchmarks of the download utility.

#include "SimIndicator.h"
#include "SimOptions.h"
#include "SimSignals.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <csignal>
#include <cstdio>

namespace {

// Escapes every byte outside printable ASCII, and also backslash and double quote, as \x with two
// lowercase hex digits, so a command logged between quotes stays unambiguous; a carriage return
// (0x0d) becomes \x0d and a quote becomes \x22.
QByteArray printable(const QByteArray& bytes)
{
    QByteArray out;
    for (char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7f && c != '\\' && c != '"')
            out.append(c);
        else
            out.append("\\x").append(QByteArray::number(u, 16).rightJustified(2, '0'));
    }
    return out;
}

// Started first thing in main, so log timestamps count seconds from program start.
QElapsedTimer uptime;

void log(const QString& text)
{
    std::fprintf(stderr, "simind %9.3f %s\n", double(uptime.elapsed()) / 1000.0, qPrintable(text));
    std::fflush(stderr);
}

// Bytes in one full dump: each record plus one line ending; three 10-byte records with a 2-byte
// line ending give 36.
qint64 dumpSize(const sim::Config& c)
{
    qint64 n = 0;
    for (const QByteArray& r : c.records)
        n += r.size() + c.lineEnd.size();
    return n;
}

} // namespace

int main(int argc, char** argv)
{
    const QList<int> stopSignals { SIGINT, SIGTERM, SIGHUP };
    // The stop signals are blocked before the application object exists, so they reach the program
    // only through the SignalWatch created after option parsing.
    sim::SignalWatch::blockInEveryThread(stopSignals);
    uptime.start();
    QCoreApplication app(argc, argv);

    sim::Options options;
    QString message;
    // Help text goes to stdout with exit status 0; a parse error goes to stderr with status 2.
    switch (sim::parseOptions(app.arguments(), &options, &message)) {
    case sim::ParseOutcome::Help:
        std::fputs(qPrintable(message), stdout);
        return 0;
    case sim::ParseOutcome::Error:
        std::fprintf(stderr, "simind: %s\n", qPrintable(message));
        return 2;
    case sim::ParseOutcome::Run:
        break;
    }

    sim::SignalWatch signalWatch(stopSignals);
    if (!signalWatch.isValid()) {
        std::fprintf(stderr, "simind: cannot watch for signals\n");
        return 1;
    }
    QObject::connect(&signalWatch, &sim::SignalWatch::caught, &app, [&](int signal) {
        log(QStringLiteral("stopping on signal %1").arg(signal));
        app.quit();
    });

    sim::Indicator indicator(options.config);
    if (!indicator.open(options.linkPath)) {
        std::fprintf(stderr, "simind: %s\n", qPrintable(indicator.errorString()));
        return 1;
    }
    // Only the slave path goes to stdout, flushed at once, so a caller can read it while all log
    // lines go to stderr.
    std::printf("%s\n", qPrintable(indicator.slavePath()));
    std::fflush(stdout);
    log(QStringLiteral("device %1%2, %3 records, %4 bytes a dump")
            .arg(indicator.slavePath(),
                 options.linkPath.isEmpty() ? QString() : QStringLiteral(" linked as ") + options.linkPath)
            .arg(options.config.records.size())
            .arg(dumpSize(options.config)));

    QObject::connect(&indicator, &sim::Indicator::commandReceived, &app, [&](const QByteArray& command) {
        // The config is read when each command arrives, so the label reflects the current silent
        // setting: only "P" and "PR" are labelled as answered, and silence overrides both.
        const sim::Config c = indicator.config();
        QString what;
        if (command != "P" && command != "PR")
            what = QStringLiteral("ignored");
        else if (c.silent)
            what = QStringLiteral("silent");
        else if (command == "P")
            what = QStringLiteral("probe reply");
        else
            what = QStringLiteral("dump, %1 bytes").arg(dumpSize(c));
        log(QStringLiteral("command \"%1\": %2").arg(QString::fromLatin1(printable(command)), what));
    });
    QObject::connect(&indicator, &sim::Indicator::vanished, &app, [] {
        log(QStringLiteral("cable pulled: the device is gone"));
    });

    QTimer toggle;
    // Every period flips the silent setting; a value of 3 seconds arms the timer at 3000 ms, and
    // zero or less leaves it unstarted.
    if (options.toggleSilentSeconds > 0) {
        QObject::connect(&toggle, &QTimer::timeout, &app, [&] {
            const bool silent = !indicator.config().silent;
            indicator.setSilent(silent);
            log(silent ? QStringLiteral("now silent") : QStringLiteral("now answering"));
        });
        toggle.start(int(options.toggleSilentSeconds * 1000));
    }

    return app.exec();
}
