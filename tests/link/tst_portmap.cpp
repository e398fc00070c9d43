// Which device stands behind a port number.
#include "link/ComBascula.h"
#include "link/PortMap.h"
#include "TestFolder.h"

#include <QFile>
#include <QtTest>

#include <algorithm>

Q_DECLARE_METATYPE(SystemPort)

class PortMapTest : public QObject {
    Q_OBJECT

private slots:
    // System devices in a stable order: ttyS, ttyUSB, ttyACM, the rest;
    // numbers compared as numbers.
    void systemOrder()
    {
        QStringList names = {"ttyUSB10", "rfcomm0", "ttyACM0", "ttyS10", "ttyUSB2", "ttyS2", "ttyAMA0", "ttyS0"};
        std::sort(names.begin(), names.end(), PortMap::systemNameLess);
        QCOMPARE(names, QStringList({"ttyS0", "ttyS2", "ttyS10", "ttyUSB2", "ttyUSB10", "ttyACM0", "rfcomm0",
                                     "ttyAMA0"}));
    }

    // Only entries named COMn with n in range claim a number, whatever they point to.
    void folderEntries()
    {
        TestFolder folder;
        for (const char* name : {"COM3", "COM12", "COM255", "COM0", "COM256", "com4", "COM5x", "COM07", "notes"})
            QVERIFY(QFile::link(QStringLiteral("/dev/null"), folder.file(QStringLiteral("ports/") + QLatin1String(name))));
        PortMap map(folder.portsFolder());
        map.setIncludeSystemPorts(false);
        QCOMPARE(map.mapping().keys(), QList<int>({3, 12, 255}));
        QCOMPARE(map.devicePath(12), folder.file(QStringLiteral("ports/COM12")));
        QCOMPARE(map.devicePath(4), QString());
        PortMap missing(folder.file(QStringLiteral("missing")));
        missing.setIncludeSystemPorts(false);
        QCOMPARE(missing.mapping().size(), 0);
    }

    // A number the folder has claimed never moves to a system device while
    // the map lives: with its entry gone it opens nothing and says what is
    // gone, and the system devices keep their numbers. Only a map that never
    // saw the entry (the next start) gives the number to them.
    void claimedNumberStaysPut()
    {
        TestFolder folder;
        const QString com2 = folder.portLink(2);
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), com2));
        const QStringList system = {"ttyUSB0", "ttyS0"};
        ComBascula com;
        PortMap& map = com.portMap();
        map.setPortsFolder(folder.portsFolder());
        map.setSystemDevices(system);
        const QMap<int, QString> all = {{1, "/dev/ttyS0"}, {2, com2}, {3, "/dev/ttyUSB0"}};
        QCOMPARE(map.mapping(), all);

        QVERIFY(QFile::remove(com2));
        QCOMPARE(map.devicePath(2), QString());
        QCOMPARE(map.mapping(), (QMap<int, QString>{{1, "/dev/ttyS0"}, {3, "/dev/ttyUSB0"}}));
        com.setCommPort(2);
        try {
            com.setPortOpen(true);
            QFAIL("COM2 opened with its entry gone");
        } catch (const CommError& e) {
            QCOMPARE(e.number(), CommError::InvalidPortNumber);
            QVERIFY2(e.message().contains(com2), qPrintable(e.message()));
        }

        QVERIFY(QFile::link(QStringLiteral("/dev/null"), com2));
        QCOMPARE(map.mapping(), all);

        QVERIFY(QFile::remove(com2));
        PortMap next(folder.portsFolder());
        next.setSystemDevices(system);
        QCOMPARE(next.devicePath(2), QStringLiteral("/dev/ttyUSB0"));
    }

    // What Save keeps of an adapter: its serial number, else its USB ids
    // while no other present adapter has them, else nothing.
    void identityKept_data()
    {
        QTest::addColumn<QList<SystemPort>>("present"); // the first one is saved
        QTest::addColumn<QString>("identity");
        const AdapterDetails ftdi = adapter("FT232R USB UART", "FTDI", "A1234567", 0x0403, 0x6001);
        const AdapterDetails ch340 = adapter("USB-SERIAL CH340", "wch.cn", "", 0x1a86, 0x7523);
        const AdapterDetails builtIn = adapter("16550A-compatible COM port", "", "", {}, {});
        QTest::newRow("serial number") << QList<SystemPort>{{"ttyUSB0", ftdi}, {"ttyUSB1", ftdi}} << "serial:A1234567";
        QTest::newRow("USB ids, alone") << QList<SystemPort>{{"ttyUSB0", ch340}, {"ttyUSB1", ftdi}} << "usb:1a86:7523";
        QTest::newRow("USB ids, twins") << QList<SystemPort>{{"ttyUSB0", ch340}, {"ttyUSB1", ch340}} << "";
        QTest::newRow("built-in port") << QList<SystemPort>{{"ttyS0", builtIn}} << "";
        QTest::newRow("nothing known") << QList<SystemPort>{{"ttyS0", {}}} << "";
    }

    void identityKept()
    {
        QFETCH(QList<SystemPort>, present);
        QFETCH(QString, identity);
        PortMap map;
        map.setSystemPorts(present);
        QCOMPARE(map.adapterIdentity(1), identity);
    }

    // Where a saved adapter is now, over the system's list of ports as it
    // would report them: one port per device, lowest number first.
    void adapterFound_data()
    {
        QTest::addColumn<QList<SystemPort>>("system");
        QTest::addColumn<QStringList>("links"); // "COMn=target" in the ports folder
        QTest::addColumn<QString>("identity");
        QTest::addColumn<QList<int>>("ports");
        const AdapterDetails ftdiA = adapter("FT232R USB UART", "FTDI", "A1", 0x0403, 0x6001);
        const AdapterDetails ftdiB = adapter("FT232R USB UART", "FTDI", "B2", 0x0403, 0x6001);
        const AdapterDetails ch340 = adapter("USB-SERIAL CH340", "wch.cn", "", 0x1a86, 0x7523);
        const SystemPort builtIn{"ttyS0", {}};
        QTest::newRow("serial number, under a new number")
            << QList<SystemPort>{builtIn, {"ttyUSB0", ftdiB}, {"ttyUSB1", ftdiA}} << QStringList() << "serial:A1"
            << QList<int>{3};
        QTest::newRow("serial number, gone") << QList<SystemPort>{builtIn, {"ttyUSB0", ftdiB}} << QStringList()
                                             << "serial:A1" << QList<int>{};
        QTest::newRow("USB ids, alone") << QList<SystemPort>{builtIn, {"ttyUSB0", ftdiB}, {"ttyUSB3", ch340}}
                                        << QStringList() << "USB:1A86:7523" << QList<int>{3};
        QTest::newRow("USB ids, twins: ambiguous")
            << QList<SystemPort>{{"ttyUSB0", ch340}, {"ttyUSB1", ch340}} << QStringList() << "usb:1a86:7523"
            << QList<int>{1, 2};
        QTest::newRow("USB ids of an adapter with a serial number are another adapter")
            << QList<SystemPort>{{"ttyUSB0", ftdiA}} << QStringList() << "usb:0403:6001" << QList<int>{};
        QTest::newRow("one device through a folder entry and a free number")
            << QList<SystemPort>{{"null", ftdiA}} << QStringList{"COM9=/dev/null"} << "serial:A1" << QList<int>{1};
        QTest::newRow("one device, its folder entry's number lowest")
            << QList<SystemPort>{{"ttyUSB0", ftdiB}, {"null", ftdiA}} << QStringList{"COM1=/dev/null"} << "serial:A1"
            << QList<int>{1};
        QTest::newRow("nothing saved") << QList<SystemPort>{{"ttyUSB0", ftdiA}} << QStringList() << "" << QList<int>{};
        QTest::newRow("an identity of another kind") << QList<SystemPort>{{"ttyUSB0", ftdiA}} << QStringList()
                                                     << "A1" << QList<int>{};
    }

    void adapterFound()
    {
        QFETCH(QList<SystemPort>, system);
        QFETCH(QStringList, links);
        QFETCH(QString, identity);
        QFETCH(QList<int>, ports);
        TestFolder folder;
        for (const QString& link : links)
            QVERIFY(QFile::link(link.section(QLatin1Char('='), 1),
                                folder.file(QStringLiteral("ports/") + link.section(QLatin1Char('='), 0, 0))));
        PortMap map(folder.portsFolder());
        map.setSystemPorts(system);
        QCOMPARE(map.portsOfAdapter(identity), ports);
    }

private:
    static AdapterDetails adapter(const QString& description, const QString& maker, const QString& serial,
                                  std::optional<quint16> vendor, std::optional<quint16> product)
    {
        return AdapterDetails{description, maker, serial, vendor, product};
    }
};

QTEST_MAIN(PortMapTest)
#include "tst_portmap.moc"
