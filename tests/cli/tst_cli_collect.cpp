// The command line as a collector, through the real executable against the
// simulated indicator: --append-new adds every record once, however the
// indicator's memory changed between downloads, and two runs for one output
// file never overlap.
#include "CliFixture.h"

#include <QFileInfo>
#include <QtTest>

#include <csignal>

namespace {

QByteArray crlf(const QList<QByteArray>& records) { return dumpOf(records); }

// A reply that takes a few seconds: short silences that never end it.
sim::Config slowly(sim::Config config)
{
    for (int i = 1; i <= 20; ++i)
        config.pauses.append({i, 150});
    return config;
}

// Runs the event loop (the simulated indicators live on this thread) until
// `done` or the time is up.
template <typename Done>
bool waitUntil(Done done, int ms = 20000)
{
    return QTest::qWaitFor(done, ms);
}

} // namespace

class CliCollectTest : public QObject {
    Q_OBJECT

private slots:
    void appendNew_data()
    {
        QTest::addColumn<QByteArray>("before"); // null: no file yet
        QTest::addColumn<QList<QByteArray>>("records");
        QTest::addColumn<QByteArray>("lineEnd");
        QTest::addColumn<QByteArray>("added");
        QTest::addColumn<QByteArray>("counts"); // the result line's start
        QTest::addColumn<bool>("sharedNothing");
        const auto row = [](const char* name, const QByteArray& before, const QList<QByteArray>& records,
                            const QByteArray& lineEnd, const QByteArray& added, int newRecords, int dumpRecords,
                            bool sharedNothing) {
            const QByteArray counts = QByteArray::number(newRecords) + (newRecords == 1 ? " new record" : " new records")
                                      + " (of " + QByteArray::number(dumpRecords) + " in the dump, "
                                      + QByteArray::number(dumpOf(records, lineEnd).size()) + " bytes)";
            QTest::newRow(name) << before << records << lineEnd << added << counts << sharedNothing;
        };
        const QList<QByteArray> abc{"A;1", "B;2", "C;3"};
        const QByteArray file = crlf(abc);
        row("first download", QByteArray(), abc, "\r\n", file, 3, 3, false);
        row("the same dump again adds nothing", file, abc, "\r\n", "", 0, 3, false);
        row("the memory grew", file, {"A;1", "B;2", "C;3", "D;4", "E;5"}, "\r\n", crlf({"D;4", "E;5"}), 2, 5, false);
        row("the oldest rolled out and new ones came", file, {"C;3", "D;4", "E;5"}, "\r\n", crlf({"D;4", "E;5"}), 2,
            3, false);
        row("memory cleared", file, {"X;1", "Y;2"}, "\r\n", crlf({"X;1", "Y;2"}), 2, 2, true);
        row("a reply without a final line end: its last line waits", file,
            {"A;1\r\n", "B;2\r\n", "C;3\r\n", "D;4"}, "", "", 0, 3, false);
        row("that line comes once it has its line end", file, {"A;1\r\n", "B;2\r\n", "C;3\r\n", "D;4\r\n", "E;5"},
            "", crlf({"D;4"}), 1, 4, false);
        row("a record twice in a row in the dump", file, {"A;1", "B;2", "C;3", "C;3", "D;4"}, "\r\n",
            crlf({"C;3", "D;4"}), 2, 5, false);
        row("LF line ends, as the indicator sent them", "A;1\nB;2\n", abc, "\n", "C;3\n", 1, 3, false);
        row("a file edited by hand: its last records removed", crlf({"A;1"}), abc, "\r\n", crlf({"B;2", "C;3"}), 2, 3,
            false);
        row("a file edited by hand: a note typed at its end", file + "checked by Ana", abc, "\r\n", "\r\n" + file, 3,
            3, true);
        row("a file that --append wrote: the whole dump once", file + "\r\n", abc, "\r\n", file, 3, 3, true);
    }

    void appendNew()
    {
        QFETCH(QByteArray, before);
        QFETCH(QList<QByteArray>, records);
        QFETCH(QByteArray, lineEnd);
        QFETCH(QByteArray, added);
        QFETCH(QByteArray, counts);
        QFETCH(bool, sharedNothing);
        CliFixture f;
        f.addIndicator(3, withRecords(records, lineEnd));
        const QString out = f.workFile(QStringLiteral("all.txt"));
        if (!before.isNull())
            writeFile(out, before);

        const CliRun r = f.run({"--import", "--port", "COM3", "--baud", "9600", "--output", out, "--append-new"});
        QVERIFY2(r.status == 0 && !r.crashed, said(r));
        QCOMPARE(readAll(out), before + added);
        const QByteArray where = " from COM3 at 9600 baud added to " + out.toLocal8Bit();
        const QByteArray note = "; the dump shared nothing with the end of the file (the indicator's memory was "
                                "cleared, or it is another indicator)";
        QCOMPARE(r.out, counts + where + (sharedNothing ? note : QByteArray()) + "\n");
        QCOMPARE(r.err, QByteArray());
        // Neither a temporary file nor the lock is left behind.
        QCOMPARE(CliFixture::names(f.work.path()), QStringList{"all.txt"});

        // --quiet says nothing, and a second run finds nothing new.
        const CliRun again = f.run({"--import", "--port", "COM3", "--baud", "9600", "--output", out, "--append-new",
                                    "--quiet"});
        QVERIFY2(again.status == 0, said(again));
        QCOMPARE(again.out + again.err, QByteArray());
        QCOMPARE(readAll(out), before + added);
    }

    // A day of downloads from an indicator that keeps its last five records:
    // between two runs none, some, or more records than it keeps came.
    void everyRecordOnce()
    {
        CliFixture f;
        sim::Indicator& indicator = f.addIndicator(5);
        const QString out = f.workFile(QStringLiteral("day.txt"));
        QList<QByteArray> all;
        int next = 1;
        for (const int arrived : {3, 0, 2, 4, 1, 0, 7, 5}) {
            for (int i = 0; i < arrived; ++i)
                all << QByteArray::number(next++) + ";kg";
            indicator.setConfig(withRecords(all.mid(std::max<qsizetype>(0, all.size() - 5))));
            const CliRun r = f.run({"--import", "--port", "COM5", "--output", out, "--append-new", "--quiet"});
            QVERIFY2(r.status == 0, said(r));
        }
        // Seven came while it keeps five: two were never sent, and cannot be in the file.
        QList<QByteArray> expected = all;
        expected.remove(10, 2);
        QCOMPARE(readAll(out), dumpOf(expected));
    }

    void usage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("complaint");
        QTest::newRow("both ways of adding")
            << QStringList{"--import", "--append", "--append-new", "--output", "x.txt"}
            << QByteArray("Give either --append or --append-new, not both.");
        QTest::newRow("nothing to compare with on standard output")
            << QStringList{"--import", "--append-new", "--output", "-"}
            << QByteArray("--append-new needs a file to add to, not standard output.");
        QTest::newRow("a wait that is no number")
            << QStringList{"--import", "--lock-wait", "soon"} << QByteArray("\"soon\" is not a time to wait");
        QTest::newRow("a negative wait") << QStringList{"--import", "--lock-wait", "-1"}
                                         << QByteArray("\"-1\" is not a time to wait");
        QTest::newRow("with --list-ports") << QStringList{"--list-ports", "--append-new"}
                                           << QByteArray("--append-new goes with --import only.");
    }

    void usage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, complaint);
        CliFixture f;
        const CliRun r = f.run(arguments);
        QVERIFY2(r.status == 1, said(r));
        QVERIFY2(r.err.contains(complaint), said(r));
        QCOMPARE(CliFixture::names(f.work.path()), QStringList());
    }

    // A second run for the same output waits for the first; one that waits
    // longer than its limit ends with status 6 and touches nothing.
    void lock_data()
    {
        QTest::addColumn<QString>("wait");
        QTest::addColumn<int>("status");
        QTest::newRow("waits, then runs after the first") << "60" << 0;
        QTest::newRow("gives up after its limit") << "1" << 6;
    }

    void lock()
    {
        QFETCH(QString, wait);
        QFETCH(int, status);
        CliFixture f;
        const sim::Config config = withRecords(sim::makeRecords(30));
        f.addIndicator(3, slowly(config));
        f.addIndicator(4, config); // the same records, on a second line
        const QString out = f.workFile(QStringLiteral("all.txt"));
        QProcess first;
        f.start(first, {"--import", "--port", "COM3", "--output", out, "--append-new"});
        QVERIFY(waitUntil([&] { return QFileInfo::exists(out + ".lock"); }));

        const qint64 firstId = first.processId();
        const CliRun second =
            f.run({"--import", "--port", "COM4", "--output", out, "--append-new", "--lock-wait", wait});
        QVERIFY(CliFixture::waitForEnd(first));
        const CliRun one = CliFixture::collect(first);
        QVERIFY2(one.status == 0, said(one));
        QVERIFY2(one.out.startsWith("30 new records"), said(one));
        QVERIFY2(second.status == status, said(second));
        if (status == 0) {
            // It downloaded once the first had written: nothing was new.
            QVERIFY2(second.out.startsWith("0 new records (of 30"), said(second));
        } else {
            QVERIFY2(second.err.contains("held its lock " + out.toLocal8Bit() + ".lock for the whole 1 s wait; "
                                                                             "nothing was done"),
                     said(second));
            QVERIFY2(second.err.contains("process " + QByteArray::number(firstId)), said(second));
        }
        QCOMPARE(readAll(out), dumpOf(config));
        QCOMPARE(CliFixture::names(f.work.path()), QStringList{"all.txt"});
    }

    // A run killed while it holds the lock does not hold up the next one.
    void killedHolder()
    {
        CliFixture f;
        const sim::Config config = withRecords(sim::makeRecords(30));
        sim::Indicator& indicator = f.addIndicator(3, slowly(config));
        const QString out = f.workFile(QStringLiteral("all.txt"));
        QProcess first;
        f.start(first, {"--import", "--port", "COM3", "--output", out, "--append-new"});
        QVERIFY(waitUntil([&] { return QFileInfo::exists(out + ".lock") && !indicator.received().isEmpty(); }));
        ::kill(pid_t(first.processId()), SIGKILL);
        QVERIFY(CliFixture::waitForEnd(first));
        QVERIFY(QFileInfo::exists(out + ".lock"));
        QVERIFY(!QFileInfo::exists(out));

        // The next run, on a line of its own: the first indicator may still be sending.
        f.addIndicator(4, config);
        const CliRun r = f.run({"--import", "--port", "COM4", "--output", out, "--append-new", "--lock-wait", "0"});
        QVERIFY2(r.status == 0, said(r));
        QCOMPARE(readAll(out), dumpOf(config));
        QCOMPARE(CliFixture::names(f.work.path()), QStringList{"all.txt"});
    }
};

QTEST_GUILESS_MAIN(CliCollectTest)
#include "tst_cli_collect.moc"
