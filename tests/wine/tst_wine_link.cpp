// The link on Windows, run under Wine: the program's own serial component
// against simulated indicators on pseudo-terminals that Wine maps as COM
// ports. run_link_tests.py starts the indicators; each port plays one part:
//   COM3 answers with the dump in dump3.bin     COM8 answers with 1 MB (dump8.bin)
//   COM4 is silent                              COM9 answers dump9.bin late and with
//   COM5 vanishes after 1000 bytes of dump5.bin      pauses shorter than the quiet window
// The other ports up to COM16 are mapped with nothing behind them (an adapter
// unplugged); COM250 is not mapped at all.
#include "link/CommError.h"
#include "link/ComBascula.h"
#include "Exchanges.h"
#include "link/DatabaseImport.h"
#include "link/Discovery.h"
#include "link/DumpFile.h"
#include "link/LinkMonitor.h"
#include "link/ReceiveAccumulator.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray scenarioFile(const QString& name)
{
    QFile file(qEnvironmentVariable("PESADES_WINE_DATA") + QLatin1Char('/') + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A component wired to a receive accumulator, as the window wires them.
struct Link {
    ComBascula com;
    ReceiveAccumulator rx;
    Link()
    {
    }
};

} // namespace

class WineLinkTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("PESADES_WINE_DATA"), "run through run_link_tests.py");
    }

    // Before anything vanishes: every port with an indicator behind it, and
    // none of those without one.
    void discovery()
    {
        Link link;
        const QStringList ports = FindSerialPorts(link.com);
        for (const char* present : {"COM3", "COM4", "COM5", "COM8", "COM9"})
            QVERIFY2(ports.contains(QLatin1String(present)), qPrintable(ports.join(u' ')));
        for (const char* absent : {"COM1", "COM2", "COM6", "COM7", "COM16"})
            QVERIFY2(!ports.contains(QLatin1String(absent)), qPrintable(ports.join(u' ')));
    }

    void import_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("dumpFile");
        QTest::newRow("records with bytes above 127") << "COM3" << "dump3.bin";
        QTest::newRow("1 MB unpaced") << "COM8" << "dump8.bin";
        QTest::newRow("late start and short pauses") << "COM9" << "dump9.bin";
    }

    void import()
    {
        QFETCH(QString, port);
        QFETCH(QString, dumpFile);
        const QByteArray dump = scenarioFile(dumpFile);
        QVERIFY(!dump.isEmpty());
        Link link;
        const auto outcome = runImport(link.com, link.rx, port, QStringLiteral("9600"));
        QVERIFY(!outcome.error);
        QVERIFY(!outcome.linkLost);
        QCOMPARE(link.rx.buffer.size(), dump.size());
        QVERIFY(link.rx.buffer == dump);
        QVERIFY(!link.com.PortOpen());

        // The file as a person on Windows names it: backslashes, letters beyond ASCII.
        QTemporaryDir dir;
        const QString path = QDir::toNativeSeparators(dir.filePath(QStringLiteral("pesadas de año.txt")));
        QString error;
        QVERIFY2(DumpFile::save(path, link.rx.buffer, {}, &error), qPrintable(error));
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.readAll() == dump + "\r\n");
        QCOMPARE(DumpFile::countRecordsOfReply(link.rx.buffer), qint64(dump.count('\n')));
    }

    void probe_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<bool>("failed");
        QTest::newRow("answering") << "COM3" << true << false;
        QTest::newRow("silent") << "COM4" << false << false;
        QTest::newRow("nothing behind the port") << "COM6" << false << true;
        QTest::newRow("no such port") << "COM250" << false << true;
    }

    void probe()
    {
        QFETCH(QString, port);
        QFETCH(bool, answered);
        QFETCH(bool, failed);
        Link link;
        const auto verdict = runProbe(link.com, link.rx, port, QStringLiteral("9600"));
        QCOMPARE(verdict.answered(), answered);
        QCOMPARE(!verdict.failure.isEmpty(), failed);
        QVERIFY(!link.com.PortOpen());
    }

    void portProblems_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<int>("number");
        QTest::newRow("no such port") << "COM250" << int(CommError::InvalidPortNumber);
        QTest::newRow("port text not a number") << "COMX" << int(CommError::InvalidPortNumber);
    }

    void portProblems()
    {
        QFETCH(QString, port);
        QFETCH(int, number);
        Link link;
        const auto outcome = runImport(link.com, link.rx, port, QStringLiteral("9600"));
        QVERIFY(outcome.error);
        QCOMPARE(int(outcome.error->number()), number);
        QVERIFY(!link.com.PortOpen());
    }

    // The cable pulled in the middle of the reply: what came before is kept,
    // the loss is reported once and the port is closed.
    void vanish()
    {
        const QByteArray dump = scenarioFile(QStringLiteral("dump5.bin"));
        QVERIFY(dump.size() > 1000);
        Link link;
        QSignalSpy lost(&link.com, &ComBascula::linkLost);
        const auto outcome = runImport(link.com, link.rx, QStringLiteral("COM5"), QStringLiteral("9600"));
        QVERIFY(!outcome.error);
        QVERIFY(outcome.linkLost);
        QVERIFY(link.rx.buffer == dump.left(1000));
        QCOMPARE(lost.count(), 1);
        QCOMPARE(link.com.state(), ComBascula::LinkState::Lost);
        QVERIFY(!link.com.PortOpen());
    }
};

QTEST_GUILESS_MAIN(WineLinkTest)
#include "tst_wine_link.moc"
