#include "Dumps.h"
#include "Ser2net.h"
#include "SimIndicator.h"
#include "SimRecords.h"
#include "TestFolder.h"
#include "WindowFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QTcpServer>
#include <QtTest>

// The window on ports that stand for network addresses.
class NetworkWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Start-up names the saved network port without connecting to it or to
    // any other; the probes then find the indicator behind ser2net, and the
    // import saves its reply byte for byte.
    void importsThroughADeviceServer()
    {
        WindowFixture f;
        sim::Config config;
        config.records = sim::makeRecords(20);
        config.records << QByteArray("\xff\xfa\x2c\x01\xff\xf0 binary \xff");
        sim::Indicator indicator(config);
        QVERIFY2(indicator.open(), qPrintable(indicator.errorString()));
        Ser2net server;
        QString why;
        QVERIFY2(server.start(indicator.slavePath(), f.folder.path(), &why), qPrintable(why));
        QTcpServer elsewhere;
        QVERIFY(elsewhere.listen(QHostAddress::LocalHost));
        const quint16 closedPort = Ser2net::freePort();
        f.folder.write(QStringLiteral("DB_ORVETA.ini"),
                       QStringLiteral("[SERIAL]\r\nPort=21\r\nBaud=9600\r\n[PORTS]\r\nCOM21=%1\r\nCOM3=tcp://127.0.0.1:%2\r\n"
                                      "COM30=rfc2217://127.0.0.1:%3\r\n")
                           .arg(server.rfc2217Address())
                           .arg(elsewhere.serverPort())
                           .arg(closedPort)
                           .toLatin1());

        FrmInicio& w = f.start();
        QCOMPARE(f.endRequests, 0);
        QCOMPARE(f.find<QComboBox>("ComboComPort")->currentText(), QStringLiteral("COM21"));
        QVERIFY(f.find<QComboBox>("ComboComPort")->findText(QStringLiteral("COM3")) >= 0);
        QCOMPARE(w.comBascula().state(), ComBascula::LinkState::Closed);
        QVERIFY(indicator.received().isEmpty());

        QVERIFY(f.waitProbeAnswered());
        QVERIFY(f.waitImportEnabled());
        QCOMPARE(indicator.lineSettings(), QStringLiteral("9600,n,8,1"));
        const QString destination = f.folder.file(QStringLiteral("r.txt"));
        f.setDestination(destination);
        f.pressImport();
        QCOMPARE(f.folder.read(QStringLiteral("r.txt")).toHex(' '), (dumpOf(config) + "\r\n").toHex(' '));
        // Nothing but the chosen port was ever reached.
        QVERIFY(!elsewhere.hasPendingConnections());
    }
};

QTEST_MAIN(NetworkWindowTest)
#include "tst_network_window.moc"
