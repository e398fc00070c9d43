// The ports of the command line through the real executable: every port
// listed with its adapter, and a saved adapter found under a new number.
// The system's serial devices are the simulated indicators' pseudo-terminals,
// with the adapters a real system would report for them.
#include "CliFixture.h"
#include "link/PortMap.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <algorithm>

namespace {

struct Adapter {
    QString description;
    QString serial;
    QString vendor;
    QString product;
};

const Adapter Ftdi{"FT232R USB UART", "A1234567", "0403", "6001"};
const Adapter OtherFtdi{"FT232R USB UART", "B7654321", "0403", "6001"};
const Adapter Ch340{"USB-SERIAL CH340", "", "1a86", "7523"};

// The environment under which the program sees these devices, and only
// these, as the system's serial ports.
QProcessEnvironment systemPorts(const CliFixture& f, const QList<std::pair<const sim::Indicator*, Adapter>>& ports)
{
    QJsonArray list;
    for (const auto& [indicator, adapter] : ports)
        list.append(QJsonObject{{"name", indicator->slavePath().mid(5)},
                                {"description", adapter.description},
                                {"manufacturer", adapter.vendor == "0403" ? "FTDI" : "wch.cn"},
                                {"serialNumber", adapter.serial},
                                {"vendorId", adapter.vendor},
                                {"productId", adapter.product}});
    const QString file = f.workFile(QStringLiteral("system-ports.json"));
    writeFile(file, QJsonDocument(list).toJson());
    QProcessEnvironment env = CliFixture::environment();
    env.insert(QStringLiteral("PESADES_SYSTEM_PORTS"), file);
    return env;
}

} // namespace

Q_DECLARE_METATYPE(Adapter)

class CliPortsTest : public QObject {
    Q_OBJECT

private slots:
    // Past COM16, in order, each with its device and what the system knows
    // of its adapter.
    void listAll()
    {
        CliFixture f;
        sim::Indicator adapter;
        QVERIFY(adapter.open());
        std::vector<const sim::Indicator*> mapped;
        for (int n : {17, 40, 255})
            mapped.push_back(&f.addIndicator(n));

        const CliRun r = f.run({"--list-ports"}, systemPorts(f, {{&adapter, Ftdi}}));
        QVERIFY2(r.status == 0, said(r));
        const QString device = QFileInfo(adapter.slavePath()).canonicalFilePath();
        QStringList expected{QStringLiteral("COM1  %1  FT232R USB UART, FTDI, serial A1234567, USB 0403:6001").arg(device)};
        for (int i = 0; i < 3; ++i)
            expected << QStringLiteral("COM%1  %2").arg(QList<int>{17, 40, 255}.at(i)).arg(
                QFileInfo(mapped[i]->slavePath()).canonicalFilePath());
        QCOMPARE(QString::fromLocal8Bit(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts), expected);
    }

    // Port 5 saved with its adapter; the adapters plugged in now are the
    // system's devices, numbered from COM1.
    void movedAdapter_data()
    {
        QTest::addColumn<QByteArray>("saved");
        QTest::addColumn<QList<Adapter>>("plugged");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("usedPort"); // empty when the import did not run
        QTest::addColumn<QByteArray>("complaint"); // on standard error
        const QByteArray withSerial = "[SERIAL]\r\nPort=5\r\nAdapter=serial:A1234567\r\n";
        const QByteArray withIds = "[SERIAL]\r\nPort=5\r\nAdapter=usb:1a86:7523\r\n";
        const QByteArray moved = "pesades: The adapter of COM5 (FT232R USB UART, FTDI, serial A1234567, USB "
                                 "0403:6001) is now COM2: COM2 is used.";
        QTest::newRow("moved, known by its serial number")
            << withSerial << QList<Adapter>{OtherFtdi, Ftdi} << QStringList() << 0 << "COM2" << moved;
        QTest::newRow("moved, known by its USB ids")
            << withIds << QList<Adapter>{Ch340} << QStringList() << 0 << "COM1"
            << QByteArray("The adapter of COM5 (USB-SERIAL CH340, wch.cn, USB 1a86:7523) is now COM1");
        QTest::newRow("kept") << QByteArray("[SERIAL]\r\nPort=2\r\nAdapter=serial:A1234567\r\n")
                              << QList<Adapter>{OtherFtdi, Ftdi} << QStringList() << 0 << "COM2" << QByteArray();
        QTest::newRow("gone") << withSerial << QList<Adapter>{OtherFtdi} << QStringList() << 2 << ""
                              << QByteArray("There is no serial port COM5");
        QTest::newRow("ambiguous: twins without serial number")
            << withIds << QList<Adapter>{Ch340, Ch340} << QStringList() << 2 << ""
            << QByteArray("There is no serial port COM5");
        QTest::newRow("old settings without the adapter")
            << QByteArray("[SERIAL]\r\nPort=5\r\n") << QList<Adapter>{Ftdi} << QStringList() << 2 << ""
            << QByteArray("There is no serial port COM5");
        QTest::newRow("a port given is taken as given")
            << withSerial << QList<Adapter>{Ftdi} << QStringList{"--port", "5"} << 2 << ""
            << QByteArray("There is no serial port COM5");
    }

    void movedAdapter()
    {
        QFETCH(QByteArray, saved);
        QFETCH(QList<Adapter>, plugged);
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, usedPort);
        QFETCH(QByteArray, complaint);
        CliFixture f;
        f.folder.write(QStringLiteral("DB_ORVETA.ini"), saved);
        const sim::Config config = withRecords({"1 0001 12.5 kg"});
        std::vector<std::unique_ptr<sim::Indicator>> indicators;
        for (qsizetype i = 0; i < plugged.size(); ++i) {
            indicators.push_back(std::make_unique<sim::Indicator>(config));
            QVERIFY(indicators.back()->open());
        }
        // The system numbers its devices in the order of their names: the
        // adapters go to them in that order, so that plugged[i] is COM(i + 1).
        std::sort(indicators.begin(), indicators.end(), [](const auto& a, const auto& b) {
            return PortMap::systemNameLess(a->slavePath().mid(5), b->slavePath().mid(5));
        });
        QList<std::pair<const sim::Indicator*, Adapter>> system;
        for (qsizetype i = 0; i < plugged.size(); ++i)
            system.append({indicators[i].get(), plugged[i]});
        const QString out = f.workFile(QStringLiteral("out.txt"));

        const CliRun r = f.run(QStringList{"--import", "--output", out} + arguments, systemPorts(f, system));
        QVERIFY2(r.status == status, said(r));
        if (complaint.isEmpty())
            QCOMPARE(r.err, QByteArray());
        else
            QVERIFY2(r.err.contains(complaint), r.err);
        if (usedPort.isEmpty()) {
            QVERIFY(!QFileInfo::exists(out));
            QVERIFY2(!r.err.contains("is now"), r.err);
            return;
        }
        // One line, and the records from the adapter's new number.
        QCOMPARE(r.err.count(QByteArrayView("\n")), complaint.isEmpty() ? 0 : 1);
        QCOMPARE(readAll(out), dumpOf(config) + "\r\n");
        QVERIFY2(r.out.contains(" from " + usedPort.toLatin1() + " at "), r.out);
        const int used = usedPort.mid(3).toInt() - 1;
        for (int i = 0; i < int(system.size()); ++i)
            QCOMPARE(system[i].first->dumpsAnswered(), i == used ? 1 : 0);
        // The command line changes no setting.
        QCOMPARE(f.folder.read(QStringLiteral("DB_ORVETA.ini")), saved);
    }
};

QTEST_GUILESS_MAIN(CliPortsTest)
#include "tst_cli_ports.moc"
