// The once-a-second probe over a real pseudo-terminal, with the receive
// handler wired as in the window: the verdict must not depend on which of
// the two takes the reply.
#include "LinkFixture.h"
#include "Exchanges.h"
#include "link/LinkMonitor.h"

#include <QtTest>

class ProbeTest : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the simulator's probe reply, how long it waits before its first byte, whether
    // it stays silent, and the expected verdict. The 400 ms row must count as an answer and the
    // 700 ms row must not, so the probe's cutoff falls between those two delays.
    void verdict_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<bool>("answered");
        QTest::newRow("short reply") << QByteArray("P\r\n") << 0 << false << true;
        // A single NUL byte still counts, so the verdict depends only on whether any byte arrived,
        // not on what it was.
        QTest::newRow("any single byte") << QByteArray(1, '\0') << 0 << false << true;
        QTest::newRow("first byte at 0.4 s") << QByteArray("OK") << 400 << false << true;
        QTest::newRow("first byte at 0.7 s") << QByteArray("OK") << 700 << false << false;
        QTest::newRow("silence") << QByteArray("OK") << 0 << true << false;
    }

    void verdict()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, delayMs);
        QFETCH(bool, silent);
        QFETCH(bool, answered);
        sim::Config config;
        config.probeReply = reply;
        config.replyDelayMs = delayMs;
        config.silent = silent;
        LinkFixture f(config, 3);
        // The buffer is filled with stale text first. The checks below then show that an answer
        // replaces it with exactly the reply, and that no answer leaves it empty.
        f.rx.buffer = "reply of an earlier import";

        const auto verdict = runProbe(f.com, f.rx, QStringLiteral("COM3"), QStringLiteral("19200"));
        QCOMPARE(verdict.answered(), answered);
        QCOMPARE(verdict.answer, answered ? LinkMonitor::Answer::Answering : LinkMonitor::Answer::Silent);
        // The indicator receives "P\r" in every row, silence included, so the probe command always
        // goes out.
        QCOMPARE(f.indicator.received(), QByteArray("P\r"));
        QCOMPARE(f.rx.buffer, answered ? reply : QByteArray());
        // The baud text given to the probe, plus no parity, 8 data bits and 1 stop bit.
        QCOMPARE(f.com.Settings(), QStringLiteral("19200,n,8,1"));
        QVERIFY(!f.com.PortOpen());
    }

    // From silence to an answer and back, on one component.
    void followsTheIndicator()
    {
        LinkFixture f;
        // Alternating silence and answers on one fixture shows that no probe's verdict is carried
        // into the next one.
        for (bool silent : {true, false, true, false}) {
            f.indicator.setSilent(silent);
            QCOMPARE(runProbe(f.com, f.rx, QStringLiteral("COM1"), QStringLiteral("9600")).answered(), !silent);
        }
    }

    // COM8 has no test port and "COMX" has no number, so both give NoPort. COM1 exists but is
    // opened by another component first, which gives InUse.
    void portProblems_data()
    {
        QTest::addColumn<QString>("portText");
        QTest::addColumn<QString>("baudText");
        QTest::addColumn<LinkMonitor::Answer>("answer");
        QTest::newRow("no such port") << "COM8" << "9600" << LinkMonitor::Answer::NoPort;
        QTest::newRow("port text not a number") << "COMX" << "9600" << LinkMonitor::Answer::NoPort;
        QTest::newRow("held by another program") << "COM1" << "9600" << LinkMonitor::Answer::InUse;
    }

    // A port that cannot be opened never counts as an answer, whatever the
    // buffer held before.
    void portProblems()
    {
        QFETCH(QString, portText);
        QFETCH(QString, baudText);
        QFETCH(LinkMonitor::Answer, answer);
        LinkFixture f;
        // A second component mapped to the same test ports holds COM1 open, so the fixture's probe
        // finds it busy.
        ComBascula holder;
        useTestPorts(holder.portMap(), f.folder);
        if (answer == LinkMonitor::Answer::InUse)
            holder.setPortOpen(true);
        f.rx.buffer = "reply of an earlier import";
        const auto verdict = runProbe(f.com, f.rx, portText, baudText);
        QCOMPARE(verdict.answer, answer);
        QVERIFY(!verdict.failure.isEmpty());
        QVERIFY(!f.com.PortOpen());
        // The indicator got nothing, so a port that fails to open never sends the probe.
        QCOMPARE(f.indicator.received(), QByteArray());
    }

    // The indicator disappears at 100 ms, while its reply is due at 300 ms. This must give NoPort
    // with the link Lost, not Silent.
    void vanishDuringProbe()
    {
        sim::Config config;
        config.replyDelayMs = 300;
        LinkFixture f(config);
        // The timer fires inside runProbe, so the probe's wait has to keep processing events for
        // the vanish to happen mid-probe.
        QTimer::singleShot(100, &f.indicator, [&] { f.indicator.vanish(); });
        const auto verdict = runProbe(f.com, f.rx, QStringLiteral("COM1"), QStringLiteral("9600"));
        QCOMPARE(verdict.answer, LinkMonitor::Answer::NoPort);
        QCOMPARE(f.com.state(), ComBascula::LinkState::Lost);
        QVERIFY(!f.com.PortOpen());
    }
};

QTEST_MAIN(ProbeTest)
#include "tst_probe.moc"
