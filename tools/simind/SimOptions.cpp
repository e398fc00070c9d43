/*
 * Turns the simind command line into Options: a Config for the indicator plus the link path and
 * the toggle period. parseOptions() lets QCommandLineParser handle syntax and help, then checks
 * each value itself and returns Error with a message at the first bad one. unescapeBytes() turns
 * the escaped text of --probe-reply into the raw bytes it names.
 */
#include "SimOptions.h"

#include "SimRecords.h"

#include <QCommandLineParser>

#include <climits>

namespace sim {

namespace {

// Accepts only whole numbers that are zero or more, so "-1", "" and "12x" fail; callers whose
// field is an int also reject anything above INT_MAX.
bool toCount(const QString& text, qint64* value)
{
    bool ok = false;
    *value = text.toLongLong(&ok);
    return ok && *value >= 0;
}

// Returns -1 for anything that is not a hex digit, which the caller treats as a bad escape.
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

QString bad(const QString& option, const QString& value)
{
    return QStringLiteral("invalid value for --%1: '%2'").arg(option, value);
}

} // namespace

bool unescapeBytes(const QString& text, QByteArray* bytes)
{
    bytes->clear();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Each character must become one byte, so anything beyond Latin-1 rejects the whole text.
        if (c.unicode() > 0xff)
            return false;
        if (c != QLatin1Char('\\')) {
            bytes->append(char(c.unicode()));
            continue;
        }
        // A lone backslash at the end of the text is a bad escape.
        if (++i >= text.size())
            return false;
        switch (text.at(i).unicode()) {
        case 'r': bytes->append('\r'); break;
        case 'n': bytes->append('\n'); break;
        case 't': bytes->append('\t'); break;
        case '\\': bytes->append('\\'); break;
        case 'x': {
            // Both hex digits must be present: "\x0d" gives hi 0 and lo 13, so byte 13. "\x4" at
            // the end of the text fails.
            const int hi = i + 2 < text.size() ? hexValue(text.at(i + 1)) : -1;
            const int lo = hi >= 0 ? hexValue(text.at(i + 2)) : -1;
            if (lo < 0)
                return false;
            bytes->append(char(hi * 16 + lo));
            // Skips the two digits; the loop's ++i then moves past the second one.
            i += 2;
            break;
        }
        default:
            return false;
        }
    }
    return true;
}

ParseOutcome parseOptions(const QStringList& args, Options* options, QString* message)
{
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Simulated weighing indicator on a pseudo-terminal. Prints the device path on the\n"
        "first line, logs each command to stderr and runs until SIGINT or SIGTERM."));
    const QCommandLineOption help({ QStringLiteral("h"), QStringLiteral("help") }, QStringLiteral("Show this help."));
    const QCommandLineOption link(QStringLiteral("link"), QStringLiteral("Symbolic link to the device."), QStringLiteral("PATH"));
    const QCommandLineOption records(QStringLiteral("records"), QStringLiteral("Number of generated records (default 200)."), QStringLiteral("N"));
    const QCommandLineOption recordsFile(QStringLiteral("records-file"), QStringLiteral("Records, one per line."), QStringLiteral("FILE"));
    const QCommandLineOption baud(QStringLiteral("baud"), QStringLiteral("Pace the output at this rate, 10 bits a byte (default: unpaced)."), QStringLiteral("B"));
    const QCommandLineOption delay(QStringLiteral("delay"), QStringLiteral("Wait before the first byte of each reply."), QStringLiteral("MS"));
    const QCommandLineOption pause(QStringLiteral("pause"), QStringLiteral("Pause a dump after that many bytes (repeatable)."), QStringLiteral("AFTER_BYTES:MS"));
    const QCommandLineOption silent(QStringLiteral("silent"), QStringLiteral("Receive but never answer."));
    const QCommandLineOption lf(QStringLiteral("lf"), QStringLiteral("End records with LF only instead of CR LF."));
    const QCommandLineOption vanishAfter(QStringLiteral("vanish-after"), QStringLiteral("Pull the cable after that many bytes of a dump."), QStringLiteral("BYTES"));
    const QCommandLineOption probeReply(QStringLiteral("probe-reply"), QStringLiteral("Reply to a probe; \\r \\n \\t \\\\ \\xHH allowed (default P\\r\\n)."), QStringLiteral("TEXT"));
    const QCommandLineOption toggle(QStringLiteral("toggle-silent"), QStringLiteral("Alternate answering and silence every SECONDS."), QStringLiteral("SECONDS"));
    p.addOptions({ help, link, records, recordsFile, baud, delay, pause, silent, lf, vanishAfter, probeReply, toggle });

    // Fails on unknown options or an option missing its value.
    if (!p.parse(args)) {
        *message = p.errorText();
        return ParseOutcome::Error;
    }
    if (p.isSet(help)) {
        *message = p.helpText();
        return ParseOutcome::Help;
    }
    if (!p.positionalArguments().isEmpty()) {
        *message = QStringLiteral("unexpected argument '%1'").arg(p.positionalArguments().constFirst());
        return ParseOutcome::Error;
    }

    // Built in a local and moved into *options only once every check has passed, so Help and Error
    // leave *options untouched.
    Options o;
    Config& c = o.config;
    o.linkPath = p.value(link);
    if (p.isSet(records) && p.isSet(recordsFile)) {
        *message = QStringLiteral("--records and --records-file exclude each other");
        return ParseOutcome::Error;
    }
    qint64 n = 0;
    if (p.isSet(records)) {
        // makeRecords takes an int, hence the INT_MAX bound on top of toCount.
        if (!toCount(p.value(records), &n) || n > INT_MAX) {
            *message = bad(QStringLiteral("records"), p.value(records));
            return ParseOutcome::Error;
        }
        c.records = makeRecords(int(n));
    }
    if (p.isSet(recordsFile)) {
        QString error;
        // loadRecords clears error on success, so a non-empty error is the only sign of failure;
        // an empty file gives zero records without error.
        c.records = loadRecords(p.value(recordsFile), &error);
        if (!error.isEmpty()) {
            *message = error;
            return ParseOutcome::Error;
        }
    }
    if (p.isSet(baud)) {
        if (!toCount(p.value(baud), &n) || n > INT_MAX) {
            *message = bad(QStringLiteral("baud"), p.value(baud));
            return ParseOutcome::Error;
        }
        c.baud = int(n);
    }
    if (p.isSet(delay)) {
        if (!toCount(p.value(delay), &n) || n > INT_MAX) {
            *message = bad(QStringLiteral("delay"), p.value(delay));
            return ParseOutcome::Error;
        }
        c.replyDelayMs = int(n);
    }
    // --pause may repeat. For example, "1024:500" holds a dump for 500 ms once 1024 bytes have
    // gone out. The byte count is kept as qint64 and has no INT_MAX bound; the milliseconds have
    // one.
    for (const QString& v : p.values(pause)) {
        // "1:2:3" or "100" split into a count other than two and are rejected.
        const QStringList parts = v.split(QLatin1Char(':'));
        qint64 after = 0, ms = 0;
        if (parts.size() != 2 || !toCount(parts[0], &after) || !toCount(parts[1], &ms) || ms > INT_MAX) {
            *message = bad(QStringLiteral("pause"), v);
            return ParseOutcome::Error;
        }
        c.pauses.append({ after, int(ms) });
    }
    // Absent means answering.
    c.silent = p.isSet(silent);
    if (p.isSet(lf))
        c.lineEnd = "\n";
    if (p.isSet(vanishAfter)) {
        // vanishAfterBytes is a qint64, so only toCount applies here.
        if (!toCount(p.value(vanishAfter), &n)) {
            *message = bad(QStringLiteral("vanish-after"), p.value(vanishAfter));
            return ParseOutcome::Error;
        }
        c.vanishAfterBytes = n;
    }
    if (p.isSet(probeReply)) {
        // An empty probe reply is rejected as well as a bad escape.
        if (!unescapeBytes(p.value(probeReply), &c.probeReply) || c.probeReply.isEmpty()) {
            *message = bad(QStringLiteral("probe-reply"), p.value(probeReply));
            return ParseOutcome::Error;
        }
    }
    if (p.isSet(toggle)) {
        bool ok = false;
        o.toggleSilentSeconds = p.value(toggle).toDouble(&ok);
        // The negated comparison also rejects NaN. Values from 0.001 to 1e6 seconds pass; an
        // explicit 0 fails even though 0 is the "never" default.
        if (!ok || !(o.toggleSilentSeconds >= 0.001) || o.toggleSilentSeconds > 1e6) {
            *message = bad(QStringLiteral("toggle-silent"), p.value(toggle));
            return ParseOutcome::Error;
        }
    }
    *options = std::move(o);
    return ParseOutcome::Run;
}

} // namespace sim
