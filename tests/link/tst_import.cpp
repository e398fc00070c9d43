// One download of the records over a real pseudo-terminal: what ends up in
// the buffer, what the file holds, how the records are counted.
#include "Exchanges.h"
#include "link/DatabaseImport.h"
#include "link/DumpFile.h"
#include "LinkFixture.h"
#include "ReplyRows.h"

#include <QElapsedTimer>
#include <QtTest>

// Drives runImport over a LinkFixture and checks the port settings, the command sent, the received
// buffer, the saved file and the record count.
class ImportTest : public QObject {
    Q_OBJECT

private slots:
    void reply_data()
    {
        addReplyRows();
        // Besides the rows from addReplyRows, two records that each end in a bare CR must still
        // count as two records.
        QTest::newRow("CR-only lines") << QList<QByteArray>{"0001", "0002"} << QByteArray("\r") << qint64(2);
    }

    void reply()
    {
        QFETCH(QList<QByteArray>, records);
        QFETCH(QByteArray, lineEnd);
        QFETCH(qint64, count);
        // The fixture's device answers with the row's records on port 12, which matches the
        // "COM12" text passed below.
        LinkFixture f(withRecords(records, lineEnd), 12);
        // Stale bytes from a probe: the exact comparison further down shows that the import clears
        // the buffer instead of appending to it.
        f.rx.buffer = "left over from a probe";

        const auto outcome = runImport(f.com, f.rx, QStringLiteral("COM12"), QStringLiteral("9600"));
        QVERIFY(!outcome.error);
        QVERIFY(!outcome.linkLost);
        // The indicator must see exactly one command, "PR" closed by CR, and the port must end up
        // closed with the row's settings.
        QCOMPARE(f.indicator.received(), QByteArray("PR\r"));
        QCOMPARE(f.com.CommPort(), 12);
        QCOMPARE(f.com.Settings(), QStringLiteral("9600,n,8,1"));
        QVERIFY(!f.com.PortOpen());

        const QByteArray expected = dumpOf(records, lineEnd);
        QCOMPARE(f.rx.buffer, expected);

        const QString path = f.folder.file(QStringLiteral("out.txt"));
        // Saving with an empty third argument writes the buffer followed by one CRLF, so the file
        // holds the dump plus "\r\n".
        QVERIFY(DumpFile::save(path, f.rx.buffer, {}));
        QCOMPARE(f.folder.read(QStringLiteral("out.txt")), expected + "\r\n");
        QCOMPARE(DumpFile::countRecordsOfReply(f.rx.buffer), count);
    }

    // When the reply must start, when a pause ends it, and that a reply
    // paced as on a real line (about 2 s at 9600 baud) is not cut short.
    void timing_data()
    {
        // delayMs delays the start of the reply, pauseMs stops the sender partway through, and
        // complete says whether all records must arrive.
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<int>("pauseMs");
        QTest::addColumn<int>("baud"); // 0: as fast as the pseudo-terminal goes
        QTest::addColumn<bool>("complete");
        QTest::newRow("prompt reply") << 0 << 0 << 0 << true;
        QTest::newRow("starts at 0.3 s, in the first wait") << 300 << 0 << 0 << true;
        QTest::newRow("starts at 0.6 s, in the first quiet window") << 600 << 0 << 0 << true;
        QTest::newRow("starts at 1.2 s, too late") << 1200 << 0 << 0 << false;
        QTest::newRow("pause of 0.1 s inside") << 0 << 100 << 0 << true;
        QTest::newRow("pause of 0.15 s inside") << 0 << 150 << 0 << true;
        QTest::newRow("pause of 0.45 s inside") << 0 << 450 << 0 << false;
        QTest::newRow("pause of 1 s inside") << 0 << 1000 << 0 << false;
        QTest::newRow("paced at 9600 baud") << 0 << 0 << 9600 << true;
    }

    void timing()
    {
        QFETCH(int, delayMs);
        QFETCH(int, pauseMs);
        QFETCH(int, baud);
        QFETCH(bool, complete);
        sim::Config config = withRecords(sim::makeRecords(20));
        config.replyDelayMs = delayMs;
        config.baud = baud;
        // Byte offset of the pause: the reply is the records joined by CRLF plus a final CRLF, so
        // 198 joined bytes give a 200-byte reply with the pause after byte 100.
        const qint64 half = (config.records.join("\r\n").size() + 2) / 2;
        if (pauseMs)
            config.pauses = {sim::Pause{half, pauseMs}};
        LinkFixture f(config);

        // Unpaced rows still need a valid baud text, so 115200 is passed when baud is 0.
        runImport(f.com, f.rx, QStringLiteral("COM1"), QString::number(baud ? baud : 115200));
        const QByteArray all = config.records.join("\r\n") + "\r\n";
        // Three outcomes: all bytes; only the bytes before the pause, since a long pause ends the
        // import; or nothing when the reply starts too late.
        if (complete)
            QCOMPARE(f.rx.buffer, all);
        else if (pauseMs)
            QCOMPARE(f.rx.buffer, all.left(half));
        else
            QCOMPARE(f.rx.buffer, QByteArray());
    }

    // No reply: both waits run out and the file holds the line end alone.
    void noReply()
    {
        sim::Config config;
        config.silent = true;
        LinkFixture f(config);
        QElapsedTimer clock;
        clock.start();
        const auto outcome = runImport(f.com, f.rx, QStringLiteral("COM1"), QStringLiteral("4800"));
        // The elapsed time must cover FirstWaitMs plus QuietWindowMs, less 20 ms of slack.
        QVERIFY(clock.elapsed() >= DatabaseImport::FirstWaitMs + DatabaseImport::QuietWindowMs - 20);
        QVERIFY(!outcome.error);
        QCOMPARE(f.rx.buffer, QByteArray());
        QCOMPARE(DumpFile::countRecordsOfReply(f.rx.buffer), 0);
    }

    // The device goes away in the middle of the reply, or right after it:
    // the import ends at once, with every byte that came before.
    void vanish_data()
    {
        QTest::addColumn<qint64>("after");
        QTest::newRow("in the middle of the reply") << qint64(1000);
        QTest::newRow("after the whole reply") << qint64(-2);
    }

    void vanish()
    {
        QFETCH(qint64, after);
        sim::Config config = withRecords(sim::makeRecords(50));
        const QByteArray all = config.records.join("\r\n") + "\r\n";
        // A negative row value stands for the full reply length, so the device vanishes only after
        // its last byte.
        config.vanishAfterBytes = after < 0 ? all.size() : after;
        LinkFixture f(config);
        const auto outcome = runImport(f.com, f.rx, QStringLiteral("COM1"), QStringLiteral("115200"));
        QVERIFY(!outcome.error);
        QVERIFY(outcome.linkLost);
        QVERIFY(!outcome.lostReason.isEmpty());
        // The buffer must equal the start of the reply byte for byte, and the link must be left in
        // the Lost state.
        QCOMPARE(f.rx.buffer, all.left(config.vanishAfterBytes));
        QCOMPARE(f.com.state(), ComBascula::LinkState::Lost);
    }

    void portProblems_data()
    {
        QTest::addColumn<QString>("portText");
        QTest::addColumn<QString>("baudText");
        QTest::addColumn<int>("number");
        // Each row's port and baud texts must make runImport fail with the CommError number given.
        QTest::newRow("no such port") << "COM9" << "9600" << int(CommError::InvalidPortNumber);
        QTest::newRow("port text not a number") << "COMX" << "9600" << int(CommError::InvalidPortNumber);
        QTest::newRow("baud text not a number") << "COM1" << "abc" << int(CommError::InvalidPropertyValue);
    }

    void portProblems()
    {
        QFETCH(QString, portText);
        QFETCH(QString, baudText);
        QFETCH(int, number);
        LinkFixture f;
        // On failure nothing is sent, the port stays closed and the buffer keeps its earlier
        // contents.
        f.rx.buffer = "kept";
        const auto outcome = runImport(f.com, f.rx, portText, baudText);
        QVERIFY(outcome.error);
        QCOMPARE(int(outcome.error->number()), number);
        QVERIFY(!f.com.PortOpen());
        QCOMPARE(f.indicator.received(), QByteArray());
        QCOMPARE(f.rx.buffer, QByteArray("kept"));
    }
};

QTEST_MAIN(ImportTest)
#include "tst_import.moc"
