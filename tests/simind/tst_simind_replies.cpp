// What the simulated indicator answers, byte for byte, and in what order.

#include "Dumps.h"
#include "RawClient.h"
#include "SimIndicator.h"
#include "SimRecords.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// A literal that may hold NUL bytes.
template <qsizetype N>
QByteArray bytes(const char (&literal)[N])
{
    // N - 1 drops only the terminating NUL, keeping embedded ones: bytes("a\x00b") is 3 bytes.
    return QByteArray(literal, N - 1);
}

// The first argument of each commandReceived emission, in order.
QList<QByteArray> commandsIn(const QSignalSpy& spy)
{
    QList<QByteArray> out;
    for (const QList<QVariant>& args : spy)
        out.append(args.at(0).toByteArray());
    return out;
}

} // namespace

class TestReplies : public QObject {
    Q_OBJECT
private slots:
    void replies_data();
    void replies();
    void silence();
    void settingsApplyToLaterCommands();
    void rawBytes();
};

void TestReplies::replies_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<QByteArray>("lineEnd");
    QTest::addColumn<QByteArray>("probeReply");
    QTest::addColumn<QByteArrayList>("writes");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QByteArrayList>("commands");
    QTest::addColumn<int>("probes");
    QTest::addColumn<int>("dumps");

    const QByteArray crlf("\r\n");
    const QByteArray probe("P\r\n");
    const QList<QByteArray> five = sim::makeRecords(5);
    const QList<QByteArray> many = sim::makeRecords(3000); // well beyond what the pty buffers

    QTest::newRow("probe") << 5 << crlf << probe << QByteArrayList { "P\r" } << probe
                           << QByteArrayList { "P" } << 1 << 0;
    QTest::newRow("probe, own reply") << 5 << crlf << QByteArray("OK\r\n") << QByteArrayList { "P\r" }
                                      << QByteArray("OK\r\n") << QByteArrayList { "P" } << 1 << 0;
    QTest::newRow("dump, CR LF") << 5 << crlf << probe << QByteArrayList { "PR\r" } << dumpOf(five, crlf)
                                 << QByteArrayList { "PR" } << 0 << 1;
    QTest::newRow("dump, LF only") << 5 << QByteArray("\n") << probe << QByteArrayList { "PR\r" }
                                   << dumpOf(five, "\n") << QByteArrayList { "PR" } << 0 << 1;
    // With no records the dump reply is empty yet still counted, so only the probe reply arrives.
    QTest::newRow("dump without records") << 0 << crlf << probe << QByteArrayList { "PR\rP\r" } << probe
                                          << QByteArrayList { "PR", "P" } << 1 << 1;
    // LF bytes are dropped wherever they fall: "\nP\n\r" gives "P" and "\nP\nR\r" gives "PR".
    QTest::newRow("LF bytes ignored") << 5 << crlf << probe << QByteArrayList { "\nP\n\r\nP\nR\r" }
                                      << probe + dumpOf(five, crlf) << QByteArrayList { "P", "PR" } << 1 << 1;
    QTest::newRow("unknown commands ignored")
        << 5 << crlf << probe << QByteArrayList { bytes("X\rp\rPRX\r P\rP \r\r\x00P\rP\r") } << probe
        << QByteArrayList { "X", "p", "PRX", " P", "P ", "", bytes("\x00P"), "P" } << 1 << 0;
    // The command is put together from three separate writes.
    QTest::newRow("command split across writes") << 5 << crlf << probe << QByteArrayList { "P", "R", "\r" }
                                                 << dumpOf(five, crlf) << QByteArrayList { "PR" } << 0 << 1;
    QTest::newRow("overlong line ignored") << 5 << crlf << probe << QByteArrayList { QByteArray(1000, 'P') + "\rP\r" }
                                           << probe << QByteArrayList { QByteArray(256, 'P'), "P" } << 1 << 0;
    QTest::newRow("commands queue behind a long dump")
        << 3000 << crlf << probe << QByteArrayList { "PR\rP\rPR\r" }
        << dumpOf(many, crlf) + probe + dumpOf(many, crlf) << QByteArrayList { "PR", "P", "PR" } << 1 << 2;
}

void TestReplies::replies()
{
    QFETCH(int, records);
    QFETCH(QByteArray, lineEnd);
    QFETCH(QByteArray, probeReply);
    QFETCH(QByteArrayList, writes);
    QFETCH(QByteArray, expected);
    QFETCH(QByteArrayList, commands);
    QFETCH(int, probes);
    QFETCH(int, dumps);

    sim::Config cfg;
    cfg.records = sim::makeRecords(records);
    cfg.lineEnd = lineEnd;
    cfg.probeReply = probeReply;
    sim::Indicator indicator(cfg);
    QVERIFY2(indicator.open(), qPrintable(indicator.errorString()));
    QSignalSpy commandSpy(&indicator, &sim::Indicator::commandReceived);
    QSignalSpy finishedSpy(&indicator, &sim::Indicator::replyFinished);

    RawClient client;
    QVERIFY(client.open(indicator.slavePath()));
    for (const QByteArray& w : writes) {
        QVERIFY(client.send(w));
        QTest::qWait(20); // lets each write arrive on its own
    }
    QVERIFY(client.waitForBytes(expected.size()));
    // Unknown commands produce no replyFinished, so the count is answered probes plus dumps.
    QTRY_COMPARE(finishedSpy.size(), probes + dumps);
    QTest::qWait(100); // anything extra would show up now
    QCOMPARE(client.data().size(), expected.size());
    QCOMPARE(client.data(), expected);
    QCOMPARE(commandsIn(commandSpy), commands);
    QCOMPARE(indicator.probesAnswered(), probes);
    QCOMPARE(indicator.dumpsAnswered(), dumps);
    // received() keeps every byte written, LF and unknown commands included.
    QCOMPARE(indicator.received(), writes.join());
}

void TestReplies::silence()
{
    sim::Config cfg;
    // Silent: commands are still reported but none is answered.
    cfg.silent = true;
    sim::Indicator indicator(cfg);
    QVERIFY(indicator.open());
    QSignalSpy commandSpy(&indicator, &sim::Indicator::commandReceived);
    RawClient client;
    QVERIFY(client.open(indicator.slavePath()));

    QVERIFY(client.send("P\rPR\r"));
    QTRY_COMPARE(commandSpy.size(), 2);
    QTest::qWait(300);
    QCOMPARE(client.data(), QByteArray());
    QCOMPARE(indicator.probesAnswered() + indicator.dumpsAnswered(), 0);

    // Going silent from a handler already holds back the command it reports.
    indicator.setSilent(false);
    // On "PR" the handler goes silent, so that PR and the P after it get no answer; only the first
    // P of this batch does.
    connect(&indicator, &sim::Indicator::commandReceived, &indicator, [&](const QByteArray& command) {
        if (command == "PR")
            indicator.setSilent(true);
    });
    QVERIFY(client.send("P\rPR\rP\r"));
    // 2 commands from the first batch plus 3 from this one.
    QTRY_COMPARE(commandSpy.size(), 5);
    QTest::qWait(300);
    QCOMPARE(client.data(), QByteArray("P\r\n"));
    QCOMPARE(indicator.probesAnswered(), 1);
    QCOMPARE(indicator.dumpsAnswered(), 0);
    // received() accumulates across both batches.
    QCOMPARE(indicator.received(), QByteArray("P\rPR\rP\rPR\rP\r"));
}

void TestReplies::settingsApplyToLaterCommands()
{
    sim::Config before;
    before.records = sim::makeRecords(20);
    before.baud = 19200; // slow enough that the change lands mid-reply
    sim::Indicator indicator(before);
    QVERIFY(indicator.open());
    RawClient client;
    QVERIFY(client.open(indicator.slavePath()));

    QVERIFY(client.send("PR\r"));
    // Waits for the first byte so the new config lands while the first dump is under way.
    QVERIFY(client.waitForBytes(1));
    sim::Config after = before;
    after.records = { "A", "B" };
    after.lineEnd = "\n";
    after.baud = 0;
    indicator.setConfig(after);
    QVERIFY(client.send("PR\r"));

    // The running dump finishes with the old records and CR LF; the next one uses the new records
    // and LF.
    const QByteArray expected = dumpOf(before.records, "\r\n") + "A\nB\n";
    QVERIFY(client.waitForBytes(expected.size()));
    QTRY_COMPARE(indicator.dumpsAnswered(), 2);
    QCOMPARE(client.data(), expected);
    QCOMPARE(indicator.config().records, after.records);
}

void TestReplies::rawBytes()
{
    sim::Config cfg;
    cfg.records = sim::makeRecords(2000);
    sim::Indicator indicator(cfg);
    QVERIFY(indicator.open());
    QSignalSpy finishedSpy(&indicator, &sim::Indicator::replyFinished);
    RawClient client;
    QVERIFY(client.open(indicator.slavePath()));

    // Pushed during a dump, the bytes wait for it instead of cutting into it.
    const QByteArray junk = bytes("\x00\xff\r\n\x1b[junk");
    QVERIFY(client.send("PR\r"));
    // Waits until the indicator has the command, so the push comes once the dump is due.
    QTRY_COMPARE(indicator.received(), QByteArray("PR\r"));
    indicator.sendRaw(junk);

    const QByteArray expected = dumpOf(cfg.records, "\r\n") + junk;
    QVERIFY(client.waitForBytes(expected.size()));
    QTest::qWait(100);
    QCOMPARE(client.data(), expected);
    QCOMPARE(finishedSpy.size(), 1); // the dump, not the push
    QCOMPARE(indicator.dumpsAnswered(), 1);
    // Bytes from sendRaw are not counted as received.
    QCOMPARE(indicator.received(), QByteArray("PR\r"));
}

QTEST_GUILESS_MAIN(TestReplies)
#include "tst_simind_replies.moc"
