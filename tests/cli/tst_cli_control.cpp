// The command line's edges, through the real executable: usage errors, help,
// version, the port list, no display, a port shared with another program, a
// user who may not open the port, progress on a terminal, and a stop signal
// in the middle of a long reply.
#include "CliFixture.h"

#include "link/ComBascula.h"
#include "Exchanges.h"
#include "link/DatabaseImport.h"
#include "link/Discovery.h"
#include "link/ReceiveAccumulator.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QtTest>

#include <unistd.h>

namespace {

// A long reply: 100 records of 93 bytes, about 2.4 s on the line.
sim::Config longReply()
{
    sim::Config c = withRecords(sim::makeRecords(100));
    c.baud = 38400;
    return c;
}

bool waitFor(const std::function<bool()>& condition, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!condition() && !deadline.hasExpired())
        QTest::qWait(10);
    return condition();
}

} // namespace

class CliControlTest : public QObject {
    Q_OBJECT

private slots:
    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown option") << QStringList{"--import", "--bogus"} << "Unknown option";
        QTest::newRow("nothing to do") << QStringList{"--port", "3"} << "Say what to do";
        QTest::newRow("two things to do") << QStringList{"--import", "--list-ports"} << "not both";
        QTest::newRow("port text") << QStringList{"--import", "--port", "USB0"} << "is not a port";
        QTest::newRow("port 0") << QStringList{"--import", "--port", "COM0"} << "is not a port";
        QTest::newRow("port 256") << QStringList{"--import", "--port", "256"} << "is not a port";
        QTest::newRow("baud text") << QStringList{"--import", "--baud", "fast"} << "is not a baud rate";
        QTest::newRow("baud 0") << QStringList{"--import", "--baud", "0"} << "is not a baud rate";
        QTest::newRow("value missing") << QStringList{"--import", "--output"} << "Missing value";
        QTest::newRow("empty output") << QStringList{"--import", "--output", ""} << "needs a file name";
        QTest::newRow("stray argument") << QStringList{"--import", "file.txt"} << "Unexpected argument";
        QTest::newRow("import option with the list") << QStringList{"--list-ports", "--append"}
                                                     << "goes with --import only";
    }

    void usageErrors()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        CliFixture f;
        sim::Indicator& indicator = f.addIndicator(3, withRecords({"1"}));
        const CliRun r = f.run(arguments);
        QVERIFY2(r.status == 1 && !r.crashed, said(r));
        QCOMPARE(r.out, QByteArray());
        QVERIFY2(r.err.contains(message.toLocal8Bit()) && r.err.contains("--help"), r.err);
        QCOMPARE(indicator.received(), QByteArray());
        QCOMPARE(CliFixture::names(f.work.path()), QStringList());
    }

    void help()
    {
        CliFixture f;
        for (const char* option : {"--help", "-h"}) {
            const CliRun r = f.run({QLatin1String(option)});
            QVERIFY2(r.status == 0, said(r));
            QCOMPARE(r.err, QByteArray());
            for (const char* text : {"--import", "--list-ports", "--port <port>", "--baud <rate>", "--output <file>",
                                     "--append", "--append-new", "--lock-wait <seconds>", "--quiet", "--version",
                                     "Exit status"})
                QVERIFY2(r.out.contains(text), text);
            for (int status = 0; status <= 6; ++status)
                QVERIFY2(r.out.contains("\n  " + QByteArray::number(status) + "  "), r.out);
        }
    }

    void version()
    {
        CliFixture f;
        const CliRun r = f.run({"--version"});
        QVERIFY2(r.status == 0, said(r));
        QCOMPARE(r.out, QByteArray("pesades " PESADES_VERSION_COMMENT "\n"));
    }

    // What the window would list: the same search over the same mappings,
    // system devices included; a port another program holds is listed and
    // marked, and a port that is there but cannot be used is named on
    // standard error with its fix.
    void listPorts()
    {
        CliFixture f;
        sim::Indicator& two = f.addIndicator(2);
        sim::Indicator& five = f.addIndicator(5);
        const QString gone = f.folder.file(QStringLiteral("gone"));
        QVERIFY(QFile::link(gone, f.folder.portLink(7)));
        ComBascula holder;
        holder.portMap().setPortsFolder(f.folder.portsFolder());
        holder.setCommPort(5);
        holder.setPortOpen(true);

        const CliRun r = f.run({"--list-ports"});
        QVERIFY2(r.status == 0, said(r));

        ComBascula com;
        com.portMap().setPortsFolder(f.folder.portsFolder());
        const QStringList expected = FindSerialPorts(com);
        QVERIFY(expected.contains(QStringLiteral("COM2")) && expected.contains(QStringLiteral("COM5")));
        QVERIFY(!expected.contains(QStringLiteral("COM7")));

        const QStringList lines = QString::fromLocal8Bit(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QStringList listed;
        for (const QString& line : lines)
            listed << line.section(QLatin1Char(' '), 0, 0);
        QCOMPARE(listed, expected);
        QVERIFY2(lines.contains(QStringLiteral("COM2  ") + QFileInfo(two.slavePath()).canonicalFilePath()), r.out);
        QVERIFY2(lines.contains(QStringLiteral("COM5  ") + QFileInfo(five.slavePath()).canonicalFilePath()
                                + QStringLiteral("  (in use by another program now)")),
                 r.out);
        QVERIFY2(r.err.contains("COM7 points to " + gone.toLocal8Bit() + ", which does not exist"), r.err);
    }

    // No display and no usable Qt platform: a platform plugin that does not
    // exist would end a window at once, the command line never loads one.
    void noDisplay()
    {
        CliFixture f;
        const sim::Config config = withRecords(sim::makeRecords(3));
        f.addIndicator(1, config);
        QProcessEnvironment env = CliFixture::environment();
        QVERIFY(!env.contains(QStringLiteral("DISPLAY")) && !env.contains(QStringLiteral("QT_QPA_PLATFORM")));
        CliRun r = f.run({"--import", "--port", "1", "--output", "out.txt"}, env);
        QVERIFY2(r.status == 0, said(r));
        QCOMPARE(r.err, QByteArray());

        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
        r = f.run({"--import", "--port", "1", "--output", "out.txt"}, env);
        QVERIFY2(r.status == 0, said(r));
        QCOMPARE(r.err, QByteArray());
        r = f.run({"--list-ports"}, env);
        QVERIFY2(r.status == 0 && r.out.contains("COM1"), said(r));
        QCOMPARE(readAll(f.workFile(QStringLiteral("out.txt"))), dumpOf(config) + "\r\n");
    }

    // The second to open a port gets "in use"; the first goes on untouched.
    void portShared()
    {
        CliFixture f;
        const sim::Config config = longReply();
        sim::Indicator& indicator = f.addIndicator(1, config);

        // Another program (here: this test, as the window would) holds the port.
        ComBascula holder;
        holder.portMap().setPortsFolder(f.folder.portsFolder());
        holder.setCommPort(1);
        holder.setPortOpen(true);
        QElapsedTimer clock;
        clock.start();
        CliRun r = f.run({"--import", "--port", "1", "--output", "busy.txt"});
        QVERIFY2(r.status == 2, said(r));
        QVERIFY2(r.err.contains("in use by another program") && r.err.contains("Close that program"), r.err);
        // It was tried again for a while, in case it was only a probe.
        QVERIFY(clock.elapsed() >= 2000);
        QVERIFY(holder.PortOpen());
        QCOMPARE(holder.state(), ComBascula::LinkState::Open);
        QCOMPARE(indicator.received(), QByteArray());

        // Held for half a second, as the window's probe holds it: the download waits and runs.
        QProcess waiting;
        f.start(waiting, {"--import", "--port", "1", "--output", "waited.txt"});
        QTimer::singleShot(500, &holder, [&holder] { holder.setPortOpen(false); });
        QVERIFY(CliFixture::waitForEnd(waiting));
        r = CliFixture::collect(waiting);
        QVERIFY2(r.status == 0, said(r));
        QCOMPARE(readAll(f.workFile(QStringLiteral("waited.txt"))), dumpOf(config) + "\r\n");
        QVERIFY(QFile::remove(f.workFile(QStringLiteral("waited.txt"))));

        // The command line holds it: the window's import and a second
        // command line are refused, the download completes. The reply
        // lasts longer than the second one tries.
        sim::Config longer = config;
        longer.records = sim::makeRecords(250);
        indicator.setConfig(longer);
        QProcess first;
        f.start(first, {"--import", "--port", "1", "--baud", "9600", "--output", "first.txt"});
        QVERIFY(waitFor([&] { return indicator.received() == "PR\rPR\r"; }, 10000));
        ComBascula window;
        window.portMap().setPortsFolder(f.folder.portsFolder());
        ReceiveAccumulator rx;
        const auto outcome = runImport(window, rx, QStringLiteral("COM1"), QStringLiteral("9600"));
        QVERIFY(outcome.error);
        QCOMPARE(int(outcome.error->number()), int(CommError::PortAlreadyOpen));
        const CliRun second = f.run({"--import", "--port", "1", "--output", "second.txt"});
        QVERIFY2(second.status == 2 && second.err.contains("in use"), said(second));

        QVERIFY(CliFixture::waitForEnd(first));
        r = CliFixture::collect(first);
        QVERIFY2(r.status == 0, said(r));
        QCOMPARE(readAll(f.workFile(QStringLiteral("first.txt"))), dumpOf(longer) + "\r\n");
        QCOMPARE(indicator.received(), QByteArray("PR\rPR\r"));
        QCOMPARE(CliFixture::names(f.work.path()), QStringList{"first.txt"});
    }

    // A device this user may not open: status 2, and the fix. Tests run as
    // root, who may open anything, so the program runs as "nobody".
    void notPermitted()
    {
        if (::getuid() != 0)
            QSKIP("needs root to act as another user");
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (setpriv.isEmpty())
            QSKIP("setpriv (util-linux) is missing");
        CliFixture f;
        const auto open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                          | QFile::WriteOther | QFile::ExeOther;
        QVERIFY(QFile::setPermissions(f.folder.path(), open));
        QVERIFY(QFile::setPermissions(f.work.path(), open));
        sim::Indicator& indicator = f.addIndicator(1, withRecords({"1"}));
        QVERIFY(QFile::setPermissions(indicator.slavePath(), QFile::ReadOwner | QFile::WriteOwner));

        QProcess p;
        p.setProgram(setpriv);
        p.setArguments({"--reuid=65534", "--regid=65534", "--clear-groups", "--", f.program(), "--import", "--port",
                        "1", "--output", "out.txt"});
        p.setWorkingDirectory(f.work.path());
        p.setProcessEnvironment(CliFixture::environment());
        p.start();
        QVERIFY(CliFixture::waitForEnd(p));
        const CliRun r = CliFixture::collect(p);
        QVERIFY2(r.status == 2, said(r));
        QVERIFY2(r.err.contains("You may not open COM1") && r.err.contains("dialout"), r.err);
        QCOMPARE(CliFixture::names(f.work.path()), QStringList());

        // With no port given or saved, the search finds no port this user
        // may use (a PC's own serial ports are the dialout group's too), and
        // says why rather than "plug it in".
        for (const QStringList& arguments : {QStringList{"--list-ports"}, QStringList{"--import"}}) {
            p.setArguments(QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", "--", f.program()}
                           + arguments);
            p.start();
            QVERIFY(CliFixture::waitForEnd(p));
            const CliRun search = CliFixture::collect(p);
            QVERIFY2(search.status == (arguments.contains("--import") ? 2 : 0), said(search));
            QVERIFY2(search.err.contains("You may not open COM1") && search.err.contains("dialout"), search.err);
            QVERIFY2(!search.err.contains("Plug the indicator in"), search.err);
        }
        QCOMPARE(CliFixture::names(f.work.path()), QStringList());
    }

    // Progress shows on standard error when that is a terminal.
    void progressOnTerminal()
    {
        const QString script = QStandardPaths::findExecutable(QStringLiteral("script"));
        if (script.isEmpty())
            QSKIP("script (util-linux) is missing");
        CliFixture f;
        const sim::Config config = withRecords(sim::makeRecords(100));
        f.addIndicator(1, config);
        QProcess p;
        p.setProgram(script);
        p.setArguments({"-qec",
                        QStringLiteral("'%1' --import --port 1 --baud 9600 --output out.txt").arg(f.program()),
                        "/dev/null"});
        p.setWorkingDirectory(f.work.path());
        p.setProcessEnvironment(CliFixture::environment());
        p.start();
        QVERIFY(CliFixture::waitForEnd(p));
        const CliRun r = CliFixture::collect(p);
        QVERIFY2(r.status == 0, said(r));
        QVERIFY2(r.out.contains("bytes received from COM1"), r.out);
        QVERIFY2(r.out.contains("100 records"), r.out);
        QCOMPARE(readAll(f.workFile(QStringLiteral("out.txt"))), dumpOf(config) + "\r\n");
    }

    // SIGTERM in the middle of a long reply, or around its end: the old file
    // or the complete new one, never a torn file, and no stray file.
    void stopSignal_data()
    {
        QTest::addColumn<bool>("midReply");
        QTest::addColumn<int>("afterMs");
        QTest::newRow("mid-reply, early") << true << 300;
        QTest::newRow("mid-reply, late") << true << 1500;
        QTest::newRow("reply complete, at once") << false << 0;
        QTest::newRow("reply complete, 150 ms") << false << 150;
        QTest::newRow("reply complete, 300 ms") << false << 300;
        QTest::newRow("reply complete, 450 ms") << false << 450;
    }

    void stopSignal()
    {
        QFETCH(bool, midReply);
        QFETCH(int, afterMs);
        CliFixture f;
        const sim::Config config = longReply();
        sim::Indicator& indicator = f.addIndicator(1, config);
        bool finished = false;
        connect(&indicator, &sim::Indicator::replyFinished, this, [&] { finished = true; });
        const QString out = f.workFile(QStringLiteral("out.txt"));
        const QByteArray old = "the previous download\r\n";
        writeFile(out, old);

        QProcess p;
        f.start(p, {"--import", "--port", "1", "--baud", "9600", "--output", out});
        if (midReply)
            QVERIFY(waitFor([&] { return indicator.received().contains("PR\r"); }, 10000));
        else
            QVERIFY(waitFor([&] { return finished; }, 20000));
        QTest::qWait(afterMs);
        if (midReply)
            QVERIFY(!finished);
        p.terminate();
        QVERIFY(CliFixture::waitForEnd(p));
        const CliRun r = CliFixture::collect(p);

        const QByteArray now = readAll(out);
        const QByteArray complete = dumpOf(config) + "\r\n";
        QVERIFY2(now == old || now == complete, qPrintable(QStringLiteral("torn file of %1 bytes").arg(now.size())));
        qInfo("after the stop the file is the %s one", now == old ? "old" : "new");
        if (midReply) {
            QCOMPARE(now, old);
            QVERIFY2(r.crashed, said(r)); // ends as SIGTERM would end it
            QVERIFY2(r.err.contains("Stopped by signal"), r.err);
        } else if (now == complete) {
            QVERIFY2(!r.crashed && r.status == 0, said(r));
        }
        QCOMPARE(CliFixture::names(f.work.path()), QStringList{"out.txt"});
        // The port was let go: another import may open it.
        const CliRun again = f.run({"--import", "--port", "1", "--output", "again.txt"});
        QVERIFY2(again.status == 0, said(again));
    }
};

QTEST_GUILESS_MAIN(CliControlTest)
#include "tst_cli_control.moc"
