// The serial component against the simulated indicator on a real pseudo-terminal.
#include "ComBascula.h"
#include "SimIndicator.h"
#include "TestFolder.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

namespace {

// A component that sees only the test's own ports folder.
void isolate(ComBascula& com, const TestFolder& folder)
{
    com.portMap().setPortsFolder(folder.portsFolder());
    com.portMap().setIncludeSystemPorts(false);
}

void openAt(ComBascula& com, int port, const QString& settings = QStringLiteral("9600,n,8,1"))
{
    com.setCommPort(port);
    com.setInBufferSize(1024);
    com.setRThreshold(1);
    com.setSettings(settings);
    com.setPortOpen(true);
}

} // namespace

class ComBasculaTest : public QObject {
    Q_OBJECT

private slots:
    void sendAndReceive()
    {
        TestFolder folder;
        sim::Indicator indicator;
        QVERIFY2(indicator.open(folder.portLink(3)), qPrintable(indicator.errorString()));
        ComBascula com;
        isolate(com, folder);
        QSignalSpy events(&com, &ComBascula::OnComm);

        openAt(com, 3, QStringLiteral("115200,n,8,1"));
        QVERIFY(com.PortOpen());
        QCOMPARE(com.state(), ComBascula::LinkState::Open);
        QCOMPARE(com.Settings(), QStringLiteral("115200,n,8,1"));
        QCOMPARE(com.CommEvent(), ComBascula::comEvNone);

        // Sent at once: the simulator sees the bytes without our event loop running first.
        com.setOutput("P\r");
        QTRY_COMPARE(indicator.received(), QByteArray("P\r"));

        QTRY_VERIFY(events.count() > 0);
        QCOMPARE(com.CommEvent(), ComBascula::comEvReceive);
        QTRY_COMPARE(com.InBufferCount(), qint64(indicator.config().probeReply.size()));
        QCOMPARE(com.Input(), indicator.config().probeReply);
        QCOMPARE(com.InBufferCount(), 0);
        QCOMPARE(com.Input(), QByteArray());

        // Every byte value passes unchanged, NUL and 0xFF included.
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        indicator.sendRaw(all);
        QByteArray got;
        QTRY_VERIFY((got += com.Input()).size() >= all.size());
        QCOMPARE(got, all);

        com.setPortOpen(false);
        QVERIFY(!com.PortOpen());
        QCOMPARE(com.state(), ComBascula::LinkState::Closed);
    }

    // Without a receive threshold no receive event comes; the bytes still wait.
    void thresholdZeroRaisesNoEvent()
    {
        TestFolder folder;
        sim::Indicator indicator;
        QVERIFY(indicator.open(folder.portLink(1)));
        ComBascula com;
        isolate(com, folder);
        com.setPortOpen(true);
        QSignalSpy events(&com, &ComBascula::OnComm);
        com.setOutput("P\r");
        QTRY_COMPARE(com.InBufferCount(), qint64(indicator.config().probeReply.size()));
        QCOMPARE(events.count(), 0);
    }

    // Bytes the driver has already handed over are not dropped by a close.
    void closeHandsOverPendingBytes()
    {
        TestFolder folder;
        sim::Indicator indicator;
        QVERIFY(indicator.open(folder.portLink(2)));
        ComBascula com;
        isolate(com, folder);
        com.setCommPort(2);
        com.setPortOpen(true);
        com.setOutput("P\r");
        QTRY_VERIFY(com.InBufferCount() > 0);
        QByteArray taken;
        connect(&com, &ComBascula::OnComm, this, [&] {
            if (com.PortOpen())
                taken += com.Input();
        });
        com.setPortOpen(false);
        QCOMPARE(taken, indicator.config().probeReply);
    }

    void errors_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("number");
        QTest::newRow("nothing mapped") << "none" << int(CommError::InvalidPortNumber);
        QTest::newRow("link to nothing") << "dangling" << int(CommError::InvalidPortNumber);
        QTest::newRow("port number 0") << "port0" << int(CommError::InvalidPortNumber);
        QTest::newRow("open in this program") << "twice" << int(CommError::PortAlreadyOpen);
        QTest::newRow("held by another component") << "busy" << int(CommError::PortAlreadyOpen);
        QTest::newRow("regular file refuses line settings") << "file" << int(CommError::LineSettingsRefused);
        QTest::newRow("settings text not understood") << "badsettings" << int(CommError::InvalidPropertyValue);
        QTest::newRow("port changed while open") << "portwhileopen" << int(CommError::NotWhileOpen);
        QTest::newRow("input while closed") << "inputclosed" << int(CommError::OnlyWhileOpen);
        QTest::newRow("output while closed") << "outputclosed" << int(CommError::OnlyWhileOpen);
    }

    void errors()
    {
        QFETCH(QString, setup);
        QFETCH(int, number);
        TestFolder folder;
        sim::Indicator indicator;
        QVERIFY(indicator.open(folder.portLink(5)));
        ComBascula com, other;
        isolate(com, folder);
        isolate(other, folder);
        if (setup == QLatin1String("dangling"))
            QVERIFY(QFile::link(folder.file(QStringLiteral("gone")), folder.portLink(7)));
        if (setup == QLatin1String("file"))
            folder.write(QStringLiteral("ports/COM7"), "not a serial device");
        if (setup == QLatin1String("busy"))
            openAt(other, 5);

        int caught = 0;
        QString message;
        try {
            if (setup == QLatin1String("none") || setup == QLatin1String("dangling") || setup == QLatin1String("file"))
                openAt(com, 7);
            else if (setup == QLatin1String("port0"))
                com.setCommPort(0);
            else if (setup == QLatin1String("twice")) {
                openAt(com, 5);
                com.setPortOpen(true);
            } else if (setup == QLatin1String("busy"))
                openAt(com, 5);
            else if (setup == QLatin1String("badsettings"))
                com.setSettings(QStringLiteral("abc,n,8,1"));
            else if (setup == QLatin1String("portwhileopen")) {
                openAt(com, 5);
                com.setCommPort(6);
            } else if (setup == QLatin1String("inputclosed"))
                com.Input();
            else if (setup == QLatin1String("outputclosed"))
                com.setOutput("P\r");
        } catch (const CommError& e) {
            caught = e.number();
            message = e.message();
        }
        QCOMPARE(caught, number);
        QVERIFY(!message.isEmpty());
        // A failed open leaves nothing open behind.
        if (setup != QLatin1String("twice") && setup != QLatin1String("portwhileopen"))
            QVERIFY(!com.PortOpen());
    }

    // The far end vanishes while the port is open: the component closes the
    // port and reports the loss once, instead of a flood of read errors.
    void vanishReportedOnce()
    {
        TestFolder folder;
        sim::Indicator indicator;
        QVERIFY(indicator.open(folder.portLink(4)));
        ComBascula com;
        isolate(com, folder);
        QSignalSpy lost(&com, &ComBascula::linkLost);
        QSignalSpy states(&com, &ComBascula::stateChanged);
        QSignalSpy events(&com, &ComBascula::OnComm);
        openAt(com, 4);
        indicator.vanish();
        QTRY_COMPARE(lost.count(), 1);
        QVERIFY(!com.PortOpen());
        QCOMPARE(com.state(), ComBascula::LinkState::Lost);
        QCOMPARE(com.CommEvent(), ComBascula::comEvLinkLost);
        QVERIFY(!lost.first().first().toString().isEmpty());
        const int eventsAtLoss = events.count();
        QTest::qWait(300);
        QCOMPARE(lost.count(), 1);
        QCOMPARE(events.count(), eventsAtLoss);

        // The device gone, the next open says so; once back, it opens again.
        try {
            com.setPortOpen(true);
            QFAIL("opened a vanished device");
        } catch (const CommError& e) {
            QCOMPARE(e.number(), CommError::InvalidPortNumber);
        }
        sim::Indicator back;
        QVERIFY(back.open(folder.portLink(4)));
        com.setPortOpen(true);
        QCOMPARE(com.state(), ComBascula::LinkState::Open);
    }
};

QTEST_MAIN(ComBasculaTest)
#include "tst_combascula.moc"
