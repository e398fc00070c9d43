// --trace through the real executable: what a user sends to support must
// hold every step of the exchange, the bytes exactly as they went.
#include "../cli/CliFixture.h"
#include "Dumps.h"
#include "Ser2net.h"
#include "SimIndicator.h"

#include <QRegularExpression>
#include <QtTest>

namespace {

// One event of a trace: its first line's text and, for bytes, the bytes as
// read back from the hex and from the text rendering, separately.
struct TraceEvent {
    QString text;
    // The bytes read from the hex pairs of the event's rows, accumulated across continuation rows.
    QByteArray fromHex;
    // The bytes read from the quoted rendering of the same rows, kept apart so the two readings
    // can be compared.
    QByteArray fromText;
};

// "P\xff\r\n" back to its bytes; a rendering that cannot be read back fails.
QByteArray unescape(const QString& text, bool* ok)
{
    QByteArray out;
    *ok = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Only printable ASCII may appear as itself. A literal quote, control character or
        // non-ASCII character makes the rendering unreadable.
        if (c == QLatin1Char('"') || c.unicode() < 0x20 || c.unicode() >= 0x7f) {
            *ok = false; // a byte shown as itself that a reader could not tell
            return out;
        }
        if (c != QLatin1Char('\\')) {
            out += char(c.unicode());
            continue;
        }
        // A backslash at the very end yields a null QChar. That matches no escape, so it falls
        // through and fails.
        const QChar e = i + 1 < text.size() ? text.at(++i) : QChar();
        if (e == QLatin1Char('r'))
            out += '\r';
        else if (e == QLatin1Char('n'))
            out += '\n';
        else if (e == QLatin1Char('t'))
            out += '\t';
        else if (e == QLatin1Char('\\') || e == QLatin1Char('"'))
            out += char(e.unicode());
        else if (e == QLatin1Char('x') && i + 2 < text.size())
            out += char(text.mid(std::exchange(i, i + 2) + 1, 2).toInt(ok, 16));
        else
            *ok = false;
    }
    return out;
}

// Every line of a trace begins with the milliseconds, or continues the
// event before it with a "|" row of bytes.
QList<TraceEvent> readTrace(const QByteArray& trace)
{
    // Right-aligned milliseconds, exactly two spaces, then the event text.
    static const QRegularExpression eventLine(QStringLiteral("^ *(\\d+)  (.*)$"));
    // Hex pairs with optional single spaces, at least one more space, then the text rendering in
    // quotes. For example, 50 52 0d  "PR\r".
    static const QRegularExpression bytesRow(QStringLiteral("^((?:[0-9a-f]{2} ?)+) +\"(.*)\"$"));
    // A continuation row is indented and begins with "| ". What follows has the same shape as a
    // bytes row.
    static const QRegularExpression continuation(QStringLiteral("^ +\\| (.*)$"));
    QList<TraceEvent> events;
    qint64 lastTime = 0;
    // QVERIFY2 inside this lambda returns from the lambda only. The failure is recorded and
    // reading the trace goes on.
    const auto addRow = [&](const QString& row) {
        const auto match = bytesRow.match(row);
        QVERIFY2(match.hasMatch(), qPrintable(row));
        // Rows always add to the newest event, so a long transfer spread over several rows becomes
        // one event's bytes.
        events.last().fromHex += QByteArray::fromHex(match.captured(1).toLatin1());
        bool ok = false;
        events.last().fromText += unescape(match.captured(2), &ok);
        QVERIFY2(ok, qPrintable(row));
    };
    for (const QString& line : QString::fromUtf8(trace).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (const auto match = eventLine.match(line); match.hasMatch()) {
            const qint64 time = match.captured(1).toLongLong();
            // Time running backwards only warns. The event is still kept.
            if (time < lastTime)
                qWarning("time goes back: %s", qPrintable(line));
            lastTime = time;
            const QString text = match.captured(2);
            events.append(TraceEvent{text, {}, {}});
            // A byte event carries its first row on the event line itself, after the byte count.
            static const QRegularExpression bytes(QStringLiteral("^(?:sent|received) \\d+ bytes?: (.+)$"));
            if (const auto b = bytes.match(text); b.hasMatch())
                addRow(b.captured(1));
        } else if (const auto more = continuation.match(line); more.hasMatch() && !events.isEmpty()) {
            addRow(more.captured(1));
        } else {
            qWarning("a line that is no event: %s", qPrintable(line));
            events.append(TraceEvent{QStringLiteral("?? ") + line, {}, {}});
        }
    }
    return events;
}

// The bytes of every event that begins with `direction`; each event's text
// rendering must say the same as its hex.
QByteArray bytesOf(const QList<TraceEvent>& events, const QString& direction)
{
    QByteArray all;
    for (const TraceEvent& e : events)
        if (e.text.startsWith(direction + QLatin1Char(' '))) {
            if (e.fromText != e.fromHex)
                qWarning("text and hex differ in: %s", qPrintable(e.text));
            // A disagreement is replaced by a marker, so the caller's comparison fails visibly
            // instead of trusting either reading.
            all += e.fromHex == e.fromText ? e.fromHex : QByteArray("<text and hex differ>");
        }
    return all;
}

// Where each of `wanted` first appears, in order, as the start of an event;
// the first that is missing, or empty.
QString missingInOrder(const QList<TraceEvent>& events, const QStringList& wanted)
{
    // The search position only moves forward, and each match consumes its event. The steps must
    // therefore appear in the given order, and a step listed twice needs two events.
    qsizetype at = 0;
    for (const QString& w : wanted) {
        while (at < events.size() && !events.at(at).text.startsWith(w))
            ++at;
        // For example, with events "open", "close" and wanted {"close", "open"}, "close" is found
        // at index 1. The search for "open" then starts at index 2, reaches the end, and returns
        // "open".
        if (at == events.size())
            return w;
        ++at;
    }
    return {};
}

// The event texts one per line, for failure messages.
QString shown(const QList<TraceEvent>& events)
{
    QStringList lines;
    for (const TraceEvent& e : events)
        lines << e.text;
    return lines.join(QLatin1Char('\n'));
}

// Records no text file holds: 0xFF alone and doubled, Telnet's own
// commands, CR and LF where no line ends, NUL.
QList<QByteArray> binaryRecords()
{
    // The explicit length keeps the third record's NUL and the bytes after it.
    return {QByteArray("\xff"), QByteArray("a\rb\nc\xff\xff\xfa\x2c\x65\xff\xf0", 11), QByteArray("\"q\\\0end", 7),
            QByteArray(40, 'x') + "\xfe\x7f"};
}

} // namespace

class LineTraceTest : public QObject {
    Q_OBJECT

private slots:
    void commandLine_data();
    void commandLine();
    void noTraceWritesNothing();
    void unwritableTraceIsRefused_data();
    void unwritableTraceIsRefused();
    void windowTracesTheProbe();
};

// Each row names the kind of link, the records the simulator holds, and the trace steps that must
// appear in order.
void LineTraceTest::commandLine_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QList<QByteArray>>("records");
    QTest::addColumn<QStringList>("steps");

    // The serial steps start at the program's own first line, "pesades ", and end with the result
    // line.
    const QStringList serial = {"pesades ", "import COM1 at 9600 baud", "open COM1 (", "opened", "sent 3 bytes: 50 52 0d  \"PR\\r\"",
                                "received ", "close", "import result: "};
    QTest::newRow("serial, text") << "serial" << QList<QByteArray>{"000001;GROSS 7285 kg", "000002;NET 1008 kg"} << serial;
    QTest::newRow("serial, binary with 0xFF") << "serial" << binaryRecords() << serial;
    QTest::newRow("raw TCP, binary with 0xFF")
        << "raw" << binaryRecords()
        << QStringList{"import tcp://", "open tcp://", "connect to 127.0.0.1 port ", "connected to 127.0.0.1", "opened",
                       "sent 3 bytes: 50 52 0d  \"PR\\r\"", "received ", "close", "import result: "};
    // The option offered, taken, and each of the settings asked and answered.
    QTest::newRow("RFC 2217, binary with 0xFF")
        << "rfc2217" << binaryRecords()
        << QStringList{"open rfc2217://", "connect to 127.0.0.1 port ", "connected to 127.0.0.1",
                       "telnet sent WILL BINARY", "telnet sent DO BINARY", "telnet sent WILL COM-PORT-OPTION",
                       "telnet received DO COM-PORT-OPTION", "telnet sent SB COM-PORT-OPTION SET-BAUDRATE 9600",
                       "telnet sent SB COM-PORT-OPTION SET-DATASIZE 8", "telnet sent SB COM-PORT-OPTION SET-PARITY NONE",
                       "telnet sent SB COM-PORT-OPTION SET-STOPSIZE 1",
                       "telnet received SB COM-PORT-OPTION SET-BAUDRATE (answer) 9600", "opened",
                       "sent 3 bytes: 50 52 0d  \"PR\\r\"", "received ", "close", "import result: "};
}

void LineTraceTest::commandLine()
{
    QFETCH(QString, kind);
    QFETCH(QList<QByteArray>, records);
    QFETCH(QStringList, steps);
    // Serial uses the fixture's indicator on port "1". The network kinds run a simulator on a
    // pseudo-terminal with ser2net in front of it, and pass its raw or RFC 2217 URL as the port.
    CliFixture cli;
    const sim::Config config = withRecords(records);
    const QByteArray dump = dumpOf(config);
    QString port = QStringLiteral("1");
    std::unique_ptr<sim::Indicator> served;
    Ser2net server;
    if (kind == QLatin1String("serial")) {
        cli.addIndicator(1, config);
    } else {
        served = std::make_unique<sim::Indicator>(config);
        QVERIFY2(served->open(), qPrintable(served->errorString()));
        QString why;
        QVERIFY2(server.start(served->slavePath(), cli.work.path(), &why), qPrintable(why));
        port = kind == QLatin1String("raw") ? server.rawAddress() : server.rfc2217Address();
    }
    const QString out = cli.workFile(QStringLiteral("out.txt"));
    const QString trace = cli.workFile(QStringLiteral("trace.txt"));
    // An earlier trace is added to, never replaced.
    writeFile(trace, "       0  an earlier run\n");

    const CliRun run = cli.run({"--import", "--port", port, "--baud", "9600", "--output", out, "--trace", trace});
    QVERIFY2(run.status == 0, said(run).constData());
    // The output file holds the device's dump followed by CR LF.
    QCOMPARE(readAll(out).toHex(' '), (dump + "\r\n").toHex(' '));

    const QList<TraceEvent> events = readTrace(readAll(trace));
    // The pre-written line is still the first event, so the trace was appended to.
    QCOMPARE(events.first().text, QStringLiteral("an earlier run"));
    const QString missing = missingInOrder(events, steps);
    QVERIFY2(missing.isEmpty(), qPrintable(missing + QStringLiteral(" is missing in:\n") + shown(events)));
    // Only "PR\r" counts as sent. Telnet negotiation appears in separate "telnet sent" events.
    QCOMPARE(bytesOf(events, QStringLiteral("sent")), QByteArray("PR\r"));
    // For RFC 2217 the wire carries 0xFF doubled, yet the received bytes must equal the dump. The
    // trace therefore records data after Telnet decoding.
    QCOMPARE(bytesOf(events, QStringLiteral("received")).toHex(' '), dump.toHex(' '));
    const auto result = std::find_if(events.begin(), events.end(),
                                     [](const TraceEvent& e) { return e.text.startsWith(QLatin1String("import result")); });
    // The records as the program counted them for its own result line.
    const QString counted = QString::fromUtf8(run.out).section(QLatin1Char(' '), 0, 0);
    // The record count is the first word of the program's standard output. The byte count is the
    // dump's size.
    QCOMPARE(result->text, QStringLiteral("import result: %1 bytes, %2 records, saved to %3").arg(dump.size()).arg(counted, out));
    QVERIFY2(events.last().text == QLatin1String("exit status 0"), qPrintable(shown(events)));
    const bool telnet = std::any_of(events.begin(), events.end(),
                                    [](const TraceEvent& e) { return e.text.startsWith(QLatin1String("telnet")); });
    // Telnet events appear only for the RFC 2217 link, never for serial or raw TCP.
    QCOMPARE(telnet, kind == QLatin1String("rfc2217"));
}

// Without --trace, the only file created in the work folder is the output, and the program folder
// is left as it was.
void LineTraceTest::noTraceWritesNothing()
{
    CliFixture cli;
    cli.addIndicator(1, withRecords(binaryRecords()));
    const QStringList programFolder = CliFixture::names(cli.folder.path());
    const QString out = cli.workFile(QStringLiteral("out.txt"));
    const CliRun run = cli.run({"--import", "--port", "1", "--output", out});
    QVERIFY2(run.status == 0, said(run).constData());
    QCOMPARE(CliFixture::names(cli.work.path()), QStringList{"out.txt"});
    QCOMPARE(CliFixture::names(cli.folder.path()), programFolder);
}

void LineTraceTest::unwritableTraceIsRefused_data()
{
    QTest::addColumn<QString>("trace");
    // A path whose folder does not exist, and "." which is a folder itself.
    QTest::newRow("folder missing") << "no such folder/trace.txt";
    QTest::newRow("a folder") << ".";
}

void LineTraceTest::unwritableTraceIsRefused()
{
    QFETCH(QString, trace);
    CliFixture cli;
    sim::Indicator& indicator = cli.addIndicator(1);
    const CliRun run = cli.run({"--import", "--port", "1", "--output", cli.workFile(QStringLiteral("out.txt")), "--trace", trace});
    // Status 1, and the message names the cleaned absolute path.
    QVERIFY2(run.status == 1, said(run).constData());
    QVERIFY2(run.err.contains("trace file " + QDir::cleanPath(cli.workFile(trace)).toUtf8() + " cannot be written")
                 && run.err.contains("Give a file in a folder you may write to"),
             said(run).constData());
    // Refused before anything else: the port was never opened.
    QVERIFY(indicator.received().isEmpty());
    // Not even an empty output file was created.
    QCOMPARE(CliFixture::names(cli.work.path()), QStringList{});
}

void LineTraceTest::windowTracesTheProbe()
{
    CliFixture cli;
    sim::Indicator& indicator = cli.addIndicator(1);
    // The window reads its port and baud from the [SERIAL] section, here COM1 at 9600.
    cli.folder.write(QStringLiteral("DB_ORVETA.ini"), "[SERIAL]\r\nPort=1\r\nBaud=9600\r\n");
    const QString trace = cli.workFile(QStringLiteral("window trace.txt"));
    QProcessEnvironment env = CliFixture::environment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess window;
    cli.start(window, {"--trace", trace}, env);
    const bool answered = QTest::qWaitFor(
        [&] { return readAll(trace).contains("probe verdict: answering") || window.state() == QProcess::NotRunning; }, 20000);
    window.kill();
    window.waitForFinished();
    QVERIFY2(answered, window.readAllStandardError().constData());

    const QList<TraceEvent> events = readTrace(readAll(trace));
    const QString missing = missingInOrder(events, {"pesades window --trace ", "probe COM1 at 9600 baud",
                                                    "open COM1 (", "opened", "sent 2 bytes: 50 0d  \"P\\r\"",
                                                    "received ", "close", "probe verdict: answering"});
    QVERIFY2(missing.isEmpty(), qPrintable(missing + QStringLiteral(" is missing in:\n") + shown(events)));
    // startsWith, because further once-a-second probes may have gone out before the kill.
    QVERIFY(indicator.received().startsWith("P\r"));
    QVERIFY(bytesOf(events, QStringLiteral("received")).startsWith("P\r\n"));
}

QTEST_GUILESS_MAIN(LineTraceTest)
#include "tst_line_trace.moc"
