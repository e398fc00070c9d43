// Which of COM1 to COM16 count as usable, over a ports folder of the test's own.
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
    void listsExactlyTheUsablePorts()
    {
        TestFolder folder;
        std::vector<std::unique_ptr<sim::Indicator>> devices;
        for (int n : {1, 3, 5, 11, 16, 17}) {
            devices.push_back(std::make_unique<sim::Indicator>());
            QVERIFY(devices.back()->open(folder.portLink(n)));
        }
        QVERIFY(QFile::link(folder.file(QStringLiteral("unplugged")), folder.portLink(2)));
        folder.write(QStringLiteral("ports/COM4"), "a regular file");
        ComBascula com, holder;
        for (ComBascula* c : {&com, &holder})
            useTestPorts(c->portMap(), folder);
        holder.setCommPort(3);
        holder.setPortOpen(true);

        QCOMPARE(FindSerialPorts(com), QStringList({"COM1", "COM5", "COM11", "COM16"}));
        QVERIFY(!com.PortOpen());
        QCOMPARE(com.CommPort(), 16);
        QVERIFY(holder.PortOpen());

        // Nothing was left locked: every listed port opens again at once.
        for (int n : {1, 5, 11, 16}) {
            com.setCommPort(n);
            com.setPortOpen(true);
            com.setPortOpen(false);
        }
    }

    void nothingUsable()
    {
        TestFolder folder;
        ComBascula com;
        useTestPorts(com.portMap(), folder);
        QCOMPARE(FindSerialPorts(com), QStringList());
        QVERIFY(!com.PortOpen());
    }
};

QTEST_MAIN(DiscoveryTest)
#include "tst_discovery.moc"
