// When the simulated indicator's bytes arrive: pacing by baud rate, the delay
// before a reply and pauses inside a dump. Only lower bounds are checked: a
// loaded machine may be late, never early.

#include "Dumps.h"
#include "RawClient.h"
#include "SimIndicator.h"
#include "SimRecords.h"

#include <QTest>

#include <algorithm>

// Lets a list of pauses travel through a QTest data column.
Q_DECLARE_METATYPE(QList<sim::Pause>)

namespace {

// RawClient reports arrival times in nanoseconds; dividing by this gives seconds.
constexpr double nsecsPerSec = 1e9;

} // namespace

class TestTiming : public QObject {
    Q_OBJECT
private slots:
    void pacing_data();
    void pacing();
    void replyDelay_data();
    void replyDelay();
    void pauses_data();
    void pauses();
};

void TestTiming::pacing_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<int>("replySize");
    QTest::addColumn<double>("atLeastSeconds");

    // N bytes take N * 10 / baud seconds.
    QTest::newRow("dump, 9600 baud") << 9600 << QByteArray("PR\r") << 1000 << 0.9;
    // 12000 bytes at 115200 baud take 12000 * 10 / 115200, about 1.04 s, so 0.9 s stays below it.
    QTest::newRow("dump, 115200 baud") << 115200 << QByteArray("PR\r") << 12000 << 0.9;
    // 100 bytes at 1200 baud take about 0.83 s, so the bound is 0.75 s.
    QTest::newRow("dump, 1200 baud") << 1200 << QByteArray("PR\r") << 100 << 0.75;
    // The 9-byte probe reply at 300 baud takes 0.3 s; the bound is 0.27 s.
    QTest::newRow("probe, 300 baud") << 300 << QByteArray("P\r") << 9 << 0.27;
}

void TestTiming::pacing()
{
    QFETCH(int, baud);
    QFETCH(QByteArray, command);
    QFETCH(int, replySize);
    QFETCH(double, atLeastSeconds);

    sim::Config cfg;
    cfg.baud = baud;
    // Both replies are replySize bytes long, so one byte count serves a probe and a dump alike.
    cfg.probeReply = QByteArray(replySize, 'p');
    // One record of replySize - 2 bytes plus the two-byte CR LF line end makes a dump of exactly
    // replySize bytes.
    cfg.records = { QByteArray(replySize - 2, 'r') };
    sim::Indicator indicator(cfg);
    QVERIFY(indicator.open());
    RawClient client;
    QVERIFY(client.open(indicator.slavePath()));

    QVERIFY(client.send(command));
    QVERIFY(client.waitForBytes(replySize));
    QCOMPARE(client.data().size(), replySize);
    // The time of the last batch, measured from the command.
    const double lastByte = double(client.arrivals().constLast().nsecs) / nsecsPerSec;
    QVERIFY2(lastByte >= atLeastSeconds, qPrintable(QString::number(lastByte)));
    // A trickle, not one burst at the end; a loaded machine may merge batches.
    const int atLeastBatches = qMin(replySize / 3, 10);
    // For the 9-byte probe this asks for 3 batches; every larger reply asks for 10.
    QVERIFY2(client.arrivals().size() >= atLeastBatches, qPrintable(QString::number(client.arrivals().size())));
}

void TestTiming::replyDelay_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<int>("baud");

    // At baud 0 nothing is paced, so the gap before the first byte is the reply delay alone.
    QTest::newRow("probe") << QByteArray("P\r") << 0;
    QTest::newRow("dump") << QByteArray("PR\r") << 0;
    QTest::newRow("paced dump") << QByteArray("PR\r") << 19200;
}

void TestTiming::replyDelay()
{
    QFETCH(QByteArray, command);
    QFETCH(int, baud);

    sim::Config cfg;
    cfg.records = sim::makeRecords(3);
    // 300 ms of delay; the check below accepts anything from 0.29 s on.
    cfg.replyDelayMs = 300;
    cfg.baud = baud;
    sim::Indicator indicator(cfg);
    QVERIFY(indicator.open());
    RawClient client;
    QVERIFY(client.open(indicator.slavePath()));

    QVERIFY(client.send(command));
    QVERIFY(client.waitForBytes(1));
    // arrivalOf(0) is when the byte at offset 0 arrived.
    const double firstByte = double(client.arrivalOf(0)) / nsecsPerSec;
    QVERIFY2(firstByte >= 0.29, qPrintable(QString::number(firstByte)));
}

void TestTiming::pauses_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<QList<sim::Pause>>("pauses");

    // Each pause is {afterBytes, ms}: here 400 ms once the first 50 bytes are out.
    QTest::newRow("unpaced, one pause") << 0 << QList<sim::Pause> { { 50, 400 } };
    // Listed out of order; the test sorts its own copy before it checks each offset.
    QTest::newRow("unpaced, two pauses, given out of order") << 0 << QList<sim::Pause> { { 700, 250 }, { 95, 300 } };
    QTest::newRow("paced, one pause") << 19200 << QList<sim::Pause> { { 300, 400 } };
    // A pause at offset 0 delays the first byte, so there is no earlier batch to check.
    QTest::newRow("pause before the first byte") << 0 << QList<sim::Pause> { { 0, 300 } };
}

void TestTiming::pauses()
{
    QFETCH(int, baud);
    QFETCH(QList<sim::Pause>, pauses);

    sim::Config cfg;
    cfg.records = sim::makeRecords(10);
    cfg.baud = baud;
    cfg.pauses = pauses;
    sim::Indicator indicator(cfg);
    QVERIFY(indicator.open());
    RawClient client;
    QVERIFY(client.open(indicator.slavePath()));

    // dumpOf gives the bytes the dump command must produce for these records.
    const QByteArray expected = dumpOf(cfg.records);
    QVERIFY(client.send("PR\r"));
    QVERIFY(client.waitForBytes(expected.size()));
    QCOMPARE(client.data(), expected);
    // Measured from the command, as a reader that is late can only make the
    // gap itself look shorter.
    QList<sim::Pause> inOrder = pauses;
    std::sort(inOrder.begin(), inOrder.end(), [](const sim::Pause& a, const sim::Pause& b) { return a.afterBytes < b.afterBytes; });
    double pausedSoFar = 0;
    for (const sim::Pause& p : std::as_const(inOrder)) {
        // Pauses add up: a later pause's byte cannot arrive before every earlier pause has passed
        // as well.
        pausedSoFar += p.ms / 1000.0;
        // At 19200 baud, 300 bytes take 300 * 10 / 19200, about 0.16 s; added to 0.4 s of pause,
        // the byte at offset 300 is due at 0.56 s at the earliest, and 0.95 of that, about 0.53 s,
        // is accepted.
        const double lineTime = baud > 0 ? p.afterBytes * 10.0 / baud : 0;
        const double arrival = double(client.arrivalOf(p.afterBytes)) / nsecsPerSec;
        QVERIFY2(arrival >= (pausedSoFar + lineTime) * 0.95,
                 qPrintable(QStringLiteral("byte %1 came after %2 s").arg(p.afterBytes).arg(arrival)));
        // What came before the pause was read before it ended.
        if (p.afterBytes > 0) {
            const bool batchEndsThere = std::any_of(client.arrivals().cbegin(), client.arrivals().cend(),
                                                    [&](const RawClient::Arrival& a) { return a.end == p.afterBytes; });
            QVERIFY2(batchEndsThere, qPrintable(QStringLiteral("no batch ends at %1").arg(p.afterBytes)));
        }
    }
}

QTEST_GUILESS_MAIN(TestTiming)
#include "tst_simind_timing.moc"
