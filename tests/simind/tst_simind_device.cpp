// The simulated indicator as a device: its link, pulling the cable, and
// clients that come and go.

#include "Dumps.h"
#include "RawClient.h"
#include "SimIndicator.h"
#include "SimRecords.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cerrno>
#include <unistd.h>

namespace {

bool isSymLink(const QString& path)
{
    return QFileInfo(path).isSymLink();
}

// readlink does not add a terminating NUL, so n gives the length; a path that is no link gives an
// empty string.
QString linkTarget(const QString& path)
{
    char buf[4096];
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), buf, sizeof buf);
    return n < 0 ? QString() : QFile::decodeName(QByteArray(buf, n));
}

} // namespace

class TestDevice : public QObject {
    Q_OBJECT
private slots:
    void link_data();
    void link();
    void linkTakenOverIsLeftAlone();
    void vanish_data();
    void vanish();
    void plugsInAgainAfterVanishing();
    void clientReopens();
    void bytesForNobodyAreLost_data();
    void bytesForNobodyAreLost();
    void worksOnAnotherThread();
};

void TestDevice::link_data()
{
    QTest::addColumn<QString>("existing"); // what is at the link path beforehand
    QTest::addColumn<bool>("opens");

    QTest::newRow("nothing there") << QString() << true;
    QTest::newRow("stale link to nowhere") << QStringLiteral("dangling") << true;
    // A link to a regular file is replaced like a stale one.
    QTest::newRow("link to a file") << QStringLiteral("link to file") << true;
    // A real file at the path is refused and keeps its content.
    QTest::newRow("regular file") << QStringLiteral("file") << false;
    QTest::newRow("missing folder") << QStringLiteral("no folder") << false;
}

void TestDevice::link()
{
    QFETCH(QString, existing);
    QFETCH(bool, opens);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Reassigned for the "no folder" row, whose parent folder does not exist.
    QString linkPath = dir.filePath(QStringLiteral("ttyIND"));
    if (existing == QLatin1String("dangling")) {
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone")), linkPath));
    } else if (existing == QLatin1String("link to file")) {
        QFile f(dir.filePath(QStringLiteral("other")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(QFile::link(f.fileName(), linkPath));
    } else if (existing == QLatin1String("file")) {
        QFile f(linkPath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    } else if (existing == QLatin1String("no folder")) {
        linkPath = dir.filePath(QStringLiteral("absent/ttyIND"));
    }

    {
        // The inner scope destroys the indicator before the checks on what it leaves behind.
        sim::Indicator indicator;
        QCOMPARE(indicator.open(linkPath), opens);
        if (!opens) {
            QVERIFY(!indicator.errorString().isEmpty());
            QVERIFY(!indicator.isOpen());
            if (existing == QLatin1String("file")) {
                QVERIFY(!isSymLink(linkPath));
                QFile f(linkPath);
                QVERIFY(f.open(QIODevice::ReadOnly));
                QCOMPARE(f.readAll(), QByteArray("keep me"));
            }
            return;
        }
        // The link must point at the indicator's pty slave.
        QCOMPARE(linkTarget(linkPath), indicator.slavePath());
        RawClient client;
        QVERIFY(client.open(linkPath));
        // The probe "P\r" is answered "P\r\n", 3 bytes.
        QVERIFY(client.send("P\r"));
        QVERIFY(client.waitForBytes(3));
        QCOMPARE(client.data(), QByteArray("P\r\n"));
    }
    QVERIFY(!isSymLink(linkPath));
    // QDir::System lists broken links too, so no leftover entry named ttyIND escapes.
    QCOMPARE(QDir(dir.path()).entryList(QDir::System | QDir::Files).filter(QStringLiteral("ttyIND")), QStringList());
}

void TestDevice::linkTakenOverIsLeftAlone()
{
    QTemporaryDir dir;
    const QString linkPath = dir.filePath(QStringLiteral("ttyIND"));
    // Held by unique_ptr so it can be destroyed while the second one lives.
    auto first = std::make_unique<sim::Indicator>();
    QVERIFY(first->open(linkPath));
    sim::Indicator second;
    QVERIFY(second.open(linkPath));
    QCOMPARE(linkTarget(linkPath), second.slavePath());
    // Destroying the first must not remove a link that now points at the second's pty.
    first.reset();
    QCOMPARE(linkTarget(linkPath), second.slavePath());
}

void TestDevice::vanish_data()
{
    QTest::addColumn<qint64>("vanishAfterBytes"); // -1: vanish() once the probe is answered

    QTest::newRow("pulled by hand") << qint64(-1);
    QTest::newRow("in the middle of a dump") << qint64(500);
    QTest::newRow("before the first byte of a dump") << qint64(0);
}

void TestDevice::vanish()
{
    QFETCH(qint64, vanishAfterBytes);

    QTemporaryDir dir;
    const QString linkPath = dir.filePath(QStringLiteral("ttyIND"));
    sim::Config cfg;
    cfg.records = sim::makeRecords(50);
    cfg.vanishAfterBytes = vanishAfterBytes;
    // Also traced: with vanishAfterBytes 0 the client sees nothing of the dump before the end.
    cfg.baud = 9600; // the client sees the dump begin before the cable goes
    sim::Indicator indicator(cfg);
    QVERIFY(indicator.open(linkPath));
    const QString device = indicator.slavePath();
    QSignalSpy vanishedSpy(&indicator, &sim::Indicator::vanished);
    RawClient client;
    QVERIFY(client.open(device));

    if (vanishAfterBytes < 0) {
        QVERIFY(client.send("P\r"));
        QVERIFY(client.waitForBytes(3));
        // -1 row: the cable is pulled by hand after the probe is answered.
        indicator.vanish();
    } else {
        // Other rows: the dump itself is cut after vanishAfterBytes bytes.
        QVERIFY(client.send("PR\r"));
    }
    QTRY_VERIFY(client.ended());
    // The client sees either end of file or EIO when the line goes away.
    QVERIFY2(client.endErrno() == 0 || client.endErrno() == EIO, strerror(client.endErrno()));
    QCOMPARE(vanishedSpy.size(), 1);
    QVERIFY(!indicator.isOpen());
    QVERIFY(!isSymLink(linkPath));
    // A cut dump is not counted as answered.
    QCOMPARE(indicator.dumpsAnswered(), 0);
    if (vanishAfterBytes >= 0) {
        // The client received at most the cut count, and what it got is the start of the full
        // dump.
        QVERIFY(client.data().size() <= vanishAfterBytes);
        QVERIFY(dumpOf(cfg.records).startsWith(client.data()));
    }
}

void TestDevice::plugsInAgainAfterVanishing()
{
    QTemporaryDir dir;
    const QString linkPath = dir.filePath(QStringLiteral("ttyIND"));
    sim::Indicator indicator;
    QVERIFY(indicator.open(linkPath));
    indicator.vanish();
    // Opening again after vanish() recreates the link to the new slave.
    QVERIFY(indicator.open(linkPath));
    QCOMPARE(linkTarget(linkPath), indicator.slavePath());
    RawClient client;
    QVERIFY(client.open(linkPath));
    QVERIFY(client.send("P\r"));
    QVERIFY(client.waitForBytes(3));
    QCOMPARE(client.data(), QByteArray("P\r\n"));
}

void TestDevice::clientReopens()
{
    sim::Indicator indicator;
    QVERIFY(indicator.open());
    // Three clients in turn on one slave, each closed at the end of its round; each probe must be
    // answered.
    for (int round = 0; round < 3; ++round) {
        RawClient client;
        QVERIFY(client.open(indicator.slavePath()));
        QVERIFY(client.send("P\r"));
        QVERIFY2(client.waitForBytes(3, 2000), qPrintable(QStringLiteral("round %1").arg(round)));
        QCOMPARE(client.data(), QByteArray("P\r\n"));
        QVERIFY(!client.ended());
    }
    QCOMPARE(indicator.probesAnswered(), 3);
}

void TestDevice::bytesForNobodyAreLost_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("readFirst"); // bytes the client takes before it closes
    QTest::addColumn<QList<int>>("pause"); // after bytes, ms

    // pause is {after bytes, ms}: a 300 ms pause after 100 bytes, and the client closes having
    // read those 100, during the pause.
    QTest::newRow("closed during a pause") << 20 << 100 << QList<int> { 100, 300 };
    QTest::newRow("closed without reading a long dump") << 5000 << 0 << QList<int> {};
    QTest::newRow("closed in the middle of a long dump") << 5000 << 20000 << QList<int> {};
}

void TestDevice::bytesForNobodyAreLost()
{
    QFETCH(int, records);
    QFETCH(int, readFirst);
    QFETCH(QList<int>, pause);

    sim::Config cfg;
    cfg.records = sim::makeRecords(records);
    if (!pause.isEmpty())
        cfg.pauses = { { pause[0], pause[1] } };
    sim::Indicator indicator(cfg);
    QVERIFY(indicator.open());
    QSignalSpy finishedSpy(&indicator, &sim::Indicator::replyFinished);

    {
        RawClient client;
        QVERIFY(client.open(indicator.slavePath()));
        QVERIFY(client.send("PR\r"));
        if (readFirst > 0)
            QVERIFY(client.waitForBytes(readFirst));
        else
            QTRY_COMPARE(indicator.received(), QByteArray("PR\r"));
    }
    // The rest of the dump goes nowhere and does not hold up the indicator.
    QTRY_COMPARE(finishedSpy.size(), 1);

    RawClient next;
    QVERIFY(next.open(indicator.slavePath()));
    QVERIFY(next.send("P\r"));
    QVERIFY(next.waitForBytes(3));
    // Leftover dump bytes would arrive now if any had been held for the next client.
    QTest::qWait(100);
    QCOMPARE(next.data(), QByteArray("P\r\n"));
}

void TestDevice::worksOnAnotherThread()
{
    QThread worker;
    worker.start();
    sim::Config cfg;
    cfg.records = sim::makeRecords(20);
    cfg.baud = 57600; // timers as well as notifiers
    cfg.replyDelayMs = 20;
    auto* indicator = new sim::Indicator(cfg);
    // Its notifiers and timers run on the worker; open() and delete run there too, with the test
    // thread blocked until each finishes.
    indicator->moveToThread(&worker);
    QString device;
    QMetaObject::invokeMethod(
        indicator, [&] { device = indicator->open() ? indicator->slavePath() : QString(); },
        Qt::BlockingQueuedConnection);
    QVERIFY(!device.isEmpty());

    RawClient client;
    QVERIFY(client.open(device));
    // Probe and dump in one write; expected is the probe reply followed by the whole dump.
    QVERIFY(client.send("P\rPR\r"));
    const QByteArray expected = "P\r\n" + dumpOf(cfg.records);
    QVERIFY(client.waitForBytes(expected.size()));
    QCOMPARE(client.data(), expected);

    // Deleted on its own thread before that thread is stopped.
    QMetaObject::invokeMethod(indicator, [&] { delete indicator; }, Qt::BlockingQueuedConnection);
    worker.quit();
    QVERIFY(worker.wait(5000));
}

QTEST_GUILESS_MAIN(TestDevice)
#include "tst_simind_device.moc"
