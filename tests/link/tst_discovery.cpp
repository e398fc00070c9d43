// Which ports are offered, and why the others that are there cannot be
// used, over a ports folder of the test's own.
#include "link/ComBascula.h"
#include "link/Discovery.h"
#include "SimIndicator.h"
#include "TestPorts.h"

#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <algorithm>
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
        for (int n : {1, 3, 5, 11, 16, 17, 40, 255}) {
            devices.push_back(std::make_unique<sim::Indicator>());
            QVERIFY(devices.back()->open(folder.portLink(n)));
        }
        const QString unplugged = folder.file(QStringLiteral("unplugged"));
        QVERIFY(QFile::link(unplugged, folder.portLink(2)));
        folder.write(QStringLiteral("ports/COM4"), "a regular file");
        QVERIFY(QFile::link(unplugged, folder.portLink(30)));
        ComBascula com, holder;
        for (ComBascula* c : {&com, &holder})
            useTestPorts(c->portMap(), folder);
        holder.setCommPort(3);
        holder.setPortOpen(true);

        const PortSearch search = searchSerialPorts(com);
        // Numbers in numeric order, past 16 too: COM40 before COM255.
        QCOMPARE(search.listed, QStringList({"COM1", "COM3", "COM5", "COM11", "COM16", "COM17", "COM40", "COM255"}));
        QCOMPARE(search.inUse, QStringList{"COM3"});
        QCOMPARE(search.rejected.size(), 3);
        QCOMPARE(search.rejected.at(0).port, 2);
        QCOMPARE(search.rejected.at(0).number, CommError::InvalidPortNumber);
        QVERIFY2(search.rejected.at(0).reason.contains(unplugged), qPrintable(search.rejected.at(0).reason));
        QCOMPARE(search.rejected.at(1).port, 4);
        QVERIFY2(search.rejected.at(1).reason.contains(QStringLiteral("COM4")),
                 qPrintable(search.rejected.at(1).reason));
        QCOMPARE(search.rejected.at(2).port, 30);
        QVERIFY(!com.PortOpen());
        QCOMPARE(com.CommPort(), 255);
        QVERIFY(holder.PortOpen());
        QCOMPARE(FindSerialPorts(com), search.listed);

        // Nothing was left locked: every free port opens again at once.
        for (int n : {1, 5, 11, 16, 17, 40, 255}) {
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
        QTest::newRow("above 16, free") << 17 << int(PortTrial::Found::Usable);
        QTest::newRow("above 16, held") << 18 << int(PortTrial::Found::InUse);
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

    // The system's devices fill the numbers the folder leaves free, past 16
    // as well, in their order; the search offers each with what the system
    // knows of its adapter.
    void systemDevicesPast16()
    {
        TestFolder folder;
        std::vector<std::unique_ptr<sim::Indicator>> devices;
        QList<SystemPort> system;
        for (int i = 0; i < 20; ++i) {
            devices.push_back(std::make_unique<sim::Indicator>());
            QVERIFY(devices.back()->open());
            system << SystemPort{devices.back()->slavePath().mid(5), {}};
        }
        system[17].adapter.description = QStringLiteral("USB-SERIAL CH340");
        sim::Indicator own;
        QVERIFY(own.open(folder.portLink(2)));
        ComBascula com;
        com.portMap().setPortsFolder(folder.portsFolder());
        com.portMap().setSystemPorts(system);

        QList<SystemPort> ordered = system;
        std::sort(ordered.begin(), ordered.end(),
                  [](const SystemPort& a, const SystemPort& b) { return PortMap::systemNameLess(a.name, b.name); });
        QStringList expected;
        for (int n = 1; n <= 21; ++n)
            expected << QStringLiteral("COM%1").arg(n);
        const PortSearch search = searchSerialPorts(com);
        QCOMPARE(search.listed, expected);
        QCOMPARE(search.adapters.size(), 1);
        const int ch340 = search.adapters.firstKey();
        QCOMPARE(search.adapters.first().description, QStringLiteral("USB-SERIAL CH340"));
        QCOMPARE(com.portMap().devicePath(ch340), QStringLiteral("/dev/") + system[17].name);
        for (int n = 1, i = 0; n <= 21; ++n)
            if (n != 2)
                QCOMPARE(com.portMap().devicePath(n), QStringLiteral("/dev/") + ordered[i++].name);
    }

    // An adapter saved with COM5 and looked for when COM5 is missing: over
    // simulated indicators, each with the adapter the system would report.
    void movedAdapter_data()
    {
        QTest::addColumn<QList<int>>("ports");         // where adapters are plugged in
        QTest::addColumn<QStringList>("serials");      // each one's serial number, "" for none
        QTest::addColumn<QString>("identity");         // saved with COM5
        QTest::addColumn<int>("movedTo");              // 0: nothing moved
        QTest::newRow("kept: still COM5") << QList<int>{5, 7} << QStringList{"A1", "B2"} << "serial:A1" << 0;
        QTest::newRow("moved to COM7") << QList<int>{3, 7} << QStringList{"B2", "A1"} << "serial:A1" << 7;
        QTest::newRow("moved to COM40") << QList<int>{40} << QStringList{"A1"} << "serial:A1" << 40;
        QTest::newRow("moved, known by USB ids") << QList<int>{7, 9} << QStringList{"", "B2"} << "usb:1a86:7523" << 7;
        QTest::newRow("gone") << QList<int>{3, 7} << QStringList{"B2", "C3"} << "serial:A1" << 0;
        QTest::newRow("ambiguous: twins without serial") << QList<int>{7, 9} << QStringList{"", ""} << "usb:1a86:7523"
                                                         << 0;
        QTest::newRow("old settings: no identity") << QList<int>{7} << QStringList{"A1"} << "" << 0;
        QTest::newRow("moved to a port in use") << QList<int>{-7} << QStringList{"A1"} << "serial:A1" << 7;
    }

    void movedAdapter()
    {
        QFETCH(QList<int>, ports);
        QFETCH(QStringList, serials);
        QFETCH(QString, identity);
        QFETCH(int, movedTo);
        TestFolder folder;
        std::vector<std::unique_ptr<sim::Indicator>> devices;
        QList<SystemPort> system;
        ComBascula com, holder;
        for (ComBascula* c : {&com, &holder})
            useTestPorts(c->portMap(), folder);
        for (qsizetype i = 0; i < ports.size(); ++i) {
            devices.push_back(std::make_unique<sim::Indicator>());
            QVERIFY(devices.back()->open(folder.portLink(qAbs(ports[i]))));
            // A CH340 without serial number, or an FTDI with one.
            const bool serial = !serials[i].isEmpty();
            system << SystemPort{devices.back()->slavePath().mid(5),
                                 AdapterDetails{serial ? "FT232R USB UART" : "USB-SERIAL CH340", {}, serials[i],
                                                quint16(serial ? 0x0403 : 0x1a86), quint16(serial ? 0x6001 : 0x7523)}};
            if (ports[i] < 0) { // another program holds it
                holder.setCommPort(-ports[i]);
                holder.setPortOpen(true);
            }
        }
        for (ComBascula* c : {&com, &holder})
            c->portMap().setSystemPorts(system);

        const auto moved = findMovedAdapter(com, 5, identity);
        QCOMPARE(moved ? moved->to : 0, movedTo);
        if (moved) {
            QCOMPARE(moved->from, 5);
            QVERIFY(!moved->adapter.isEmpty());
        }
        QVERIFY(!com.PortOpen());
    }

    // The saved adapter is behind a port that cannot be used (here a file
    // that is no serial device): it is no better than the missing one.
    void movedToAPortThatCannotBeUsed()
    {
        TestFolder folder;
        folder.write(QStringLiteral("not-a-device"), "");
        const QString file = QFileInfo(folder.file(QStringLiteral("not-a-device"))).canonicalFilePath();
        QVERIFY(QFile::link(file, folder.portLink(7)));
        ComBascula com;
        useTestPorts(com.portMap(), folder);
        // The system names its devices under /dev; this one leads out of it.
        com.portMap().setSystemPorts(QList<SystemPort>{
            {QStringLiteral("..") + file, AdapterDetails{"FT232R USB UART", "FTDI", "A1", 0x0403, 0x6001}}});
        QCOMPARE(com.portMap().portsOfAdapter(QStringLiteral("serial:A1")), QList<int>{7});
        QVERIFY(!tryPort(com, 7).listed());
        QVERIFY(!findMovedAdapter(com, 5, QStringLiteral("serial:A1")));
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
