// Which of COM1 to COM16 are offered, and why the others that are there
// cannot be used, over a ports folder of the test's own.
#include "link/ComBascula.h"
#include "link/Discovery.h"
#include "SimIndicator.h"
#include "TestPorts.h"

#include <QFile>
#include <QtTest>

#include <memory>

class DiscoveryTest : public QObject {
    Q_OBJECT

private slots:
    // Free ports and ports another program holds are offered; ports that
    // are there but cannot be opened are named with why; numbers nothing
    // stands behind are neither.
    void listsFreeAndBusyPortsAndNamesTheRest()
    {
        TestFolder folder;
        std::vector<std::unique_ptr<sim::Indicator>> devices;
        for (int n : {1, 3, 5, 11, 16, 17}) {
            devices.push_back(std::make_unique<sim::Indicator>());
            QVERIFY(devices.back()->open(folder.portLink(n)));
        }
        const QString unplugged = folder.file(QStringLiteral("unplugged"));
        QVERIFY(QFile::link(unplugged, folder.portLink(2)));
        folder.write(QStringLiteral("ports/COM4"), "a regular file");
        ComBascula com, holder;
        for (ComBascula* c : {&com, &holder})
            useTestPorts(c->portMap(), folder);
        holder.setCommPort(3);
        holder.setPortOpen(true);

        const PortSearch search = searchSerialPorts(com);
        QCOMPARE(search.listed, QStringList({"COM1", "COM3", "COM5", "COM11", "COM16"}));
        QCOMPARE(search.inUse, QStringList{"COM3"});
        QCOMPARE(search.rejected.size(), 2);
        QCOMPARE(search.rejected.at(0).port, 2);
        QCOMPARE(search.rejected.at(0).number, CommError::InvalidPortNumber);
        QVERIFY2(search.rejected.at(0).reason.contains(unplugged), qPrintable(search.rejected.at(0).reason));
        QCOMPARE(search.rejected.at(1).port, 4);
        QVERIFY2(search.rejected.at(1).reason.contains(QStringLiteral("COM4")),
                 qPrintable(search.rejected.at(1).reason));
        QVERIFY(!com.PortOpen());
        QCOMPARE(com.CommPort(), 16);
        QVERIFY(holder.PortOpen());
        QCOMPARE(FindSerialPorts(com), search.listed);

        // Nothing was left locked: every free port opens again at once.
        for (int n : {1, 5, 11, 16}) {
            com.setCommPort(n);
            com.setPortOpen(true);
            com.setPortOpen(false);
        }
    }

    // One port tried on its own, whatever its number: as the search judges it.
    void triesOnePort_data()
    {
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("found");
        QTest::newRow("above the listed ones, free") << 17 << int(PortTrial::Found::Usable);
        QTest::newRow("above the listed ones, held") << 18 << int(PortTrial::Found::InUse);
        QTest::newRow("link to nothing") << 19 << int(PortTrial::Found::Rejected);
        QTest::newRow("nothing there") << 20 << int(PortTrial::Found::Missing);
        QTest::newRow("no port number at all") << 300 << int(PortTrial::Found::Missing);
    }

    void triesOnePort()
    {
        QFETCH(int, port);
        QFETCH(int, found);
        TestFolder folder;
        sim::Indicator free, held;
        QVERIFY(free.open(folder.portLink(17)));
        QVERIFY(held.open(folder.portLink(18)));
        QVERIFY(QFile::link(folder.file(QStringLiteral("nowhere")), folder.portLink(19)));
        ComBascula com, holder;
        for (ComBascula* c : {&com, &holder})
            useTestPorts(c->portMap(), folder);
        holder.setCommPort(18);
        holder.setPortOpen(true);

        const PortTrial trial = tryPort(com, port);
        QCOMPARE(int(trial.found), found);
        QCOMPARE(trial.listed(), found == int(PortTrial::Found::Usable) || found == int(PortTrial::Found::InUse));
        QCOMPARE(trial.reason.isEmpty(), found == int(PortTrial::Found::Usable));
        QVERIFY(!com.PortOpen());
    }

    void nothingThere()
    {
        TestFolder folder;
        ComBascula com;
        useTestPorts(com.portMap(), folder);
        const PortSearch search = searchSerialPorts(com);
        QCOMPARE(search.listed, QStringList());
        QCOMPARE(search.rejected.size(), 0);
        QVERIFY(!com.PortOpen());
    }
};

QTEST_MAIN(DiscoveryTest)
#include "tst_discovery.moc"
