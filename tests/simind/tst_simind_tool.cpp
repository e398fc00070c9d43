// The simind program from the outside, as drills and benchmarks run it.

#include "RawClient.h"
#include "SimRecords.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

class TestTool : public QObject {
    Q_OBJECT
private slots:
    void answersAndCleansUp_data();
    void answersAndCleansUp();
    void refusesBadArguments();
};

void TestTool::answersAndCleansUp_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void TestTool::answersAndCleansUp()
{
    QFETCH(int, signal);

    QTemporaryDir dir;
    const QString linkPath = dir.filePath(QStringLiteral("ttyIND"));
    QProcess tool;
    // SIMIND_PATH is fixed at build time; the tool gets four records with LF line ends and a link
    // at a path the test chooses.
    tool.start(QStringLiteral(SIMIND_PATH), { "--link", linkPath, "--records", "4", "--lf" });
    QVERIFY(tool.waitForStarted());
    QTRY_VERIFY(tool.canReadLine());
    // The first line on standard output names the device the link points to.
    const QString device = QString::fromLocal8Bit(tool.readLine()).trimmed();
    QVERIFY(device.startsWith(QLatin1String("/dev/")));
    QCOMPARE(QFileInfo(linkPath).symLinkTarget(), device);

    RawClient client;
    QVERIFY(client.open(linkPath));
    // Probe, dump and an unknown X go in one write; the expected bytes are only the probe reply
    // and the four records.
    QVERIFY(client.send("P\rPR\rX\r"));
    QByteArray expected = "P\r\n";
    for (const QByteArray& r : sim::makeRecords(4))
        expected += r + "\n";
    QVERIFY(client.waitForBytes(expected.size()));
    QCOMPARE(client.data(), expected);
    client.close();

    ::kill(pid_t(tool.processId()), signal);
    QVERIFY(tool.waitForFinished(5000));
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool.exitCode(), 0);
    // On the way out the tool has removed its link.
    QVERIFY(!QFileInfo(linkPath).isSymLink());
    const QByteArray log = tool.readAllStandardError();
    // Each of the three commands is logged on standard error.
    QCOMPARE(log.count("command"), 3);
}

void TestTool::refusesBadArguments()
{
    QProcess tool;
    tool.start(QStringLiteral(SIMIND_PATH), { "--baud", "fast" });
    QVERIFY(tool.waitForFinished(5000));
    // Bad arguments end with exit code 2 and nothing on standard output.
    QCOMPARE(tool.exitCode(), 2);
    QVERIFY(tool.readAllStandardOutput().isEmpty());
    QVERIFY(!tool.readAllStandardError().isEmpty());
}

QTEST_GUILESS_MAIN(TestTool)
#include "tst_simind_tool.moc"
