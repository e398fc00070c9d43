// Which device stands behind a port number.
#include "link/ComBascula.h"
#include "link/PortMap.h"
#include "TestFolder.h"

#include <QFile>
#include <QtTest>

#include <algorithm>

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
};

QTEST_MAIN(PortMapTest)
#include "tst_portmap.moc"
