/*
 * Checks how an address text is parsed and written back, and how the [PORTS] section of
 * DB_ORVETA.ini maps COM numbers to addresses. It also checks how ComBascula and the port search
 * treat the ports those entries claim. Each test writes the ini file into a TestFolder. After
 * useTestPorts ties ComBascula's port map to that folder, local devices come from links made at
 * folder.portLink(n). The parse rows pair a text with its expected kind, host, port and written
 * form. Any text that is refused must give a reason that shows the "://" form.
 */
#include "link/ComBascula.h"
#include "link/Discovery.h"
#include "link/NetworkAddress.h"
#include "link/NetworkPorts.h"
#include "TestFolder.h"
#include "TestPorts.h"

#include <QTcpServer>
#include <QtTest>

// Where a port number stands for a network address, and what an address is.
class NetworkPortsTest : public QObject {
    Q_OBJECT

private slots:
    void readsAddresses_data();
    void readsAddresses();
    void readsThePortsSection();
    void anEntryWinsOverTheLocalDevice();
    void anIllFormedEntryIsRefusedWithTheFix();
    void discoveryNeverConnects();
};

void NetworkPortsTest::readsAddresses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("written");
    // Kinds are kept as ints so the data columns compare as plain numbers; raw and rfc name the
    // only two kinds the valid rows expect.
    const int raw = int(NetworkAddress::Kind::RawTcp), rfc = int(NetworkAddress::Kind::Rfc2217);
    QTest::newRow("raw") << "tcp://host.example:4001" << true << raw << "host.example" << 4001
                         << "tcp://host.example:4001";
    // Blanks around the text are trimmed and the scheme is matched in any case, but text() always
    // writes it in lower case.
    QTest::newRow("rfc2217, scheme in capitals") << " RFC2217://10.0.0.5:4001 " << true << rfc << "10.0.0.5" << 4001
                                                 << "rfc2217://10.0.0.5:4001";
    // The host is stored without its brackets, and text() puts them back, so an IPv6 host
    // round-trips.
    QTest::newRow("IPv6 in brackets") << "tcp://[::1]:4001" << true << raw << "::1" << 4001 << "tcp://[::1]:4001";
    // 65535 is accepted, while the rows below refuse both 0 and 65536, so valid ports run from 1
    // to 65535.
    QTest::newRow("highest TCP port") << "tcp://h:65535" << true << raw << "h" << 65535 << "tcp://h:65535";
    // Refused rows fill the last four columns only to complete the row; readsAddresses returns
    // before fetching them.
    QTest::newRow("no port") << "tcp://host" << false << 0 << "" << 0 << "";
    QTest::newRow("port 0") << "tcp://host:0" << false << 0 << "" << 0 << "";
    QTest::newRow("port too high") << "tcp://host:65536" << false << 0 << "" << 0 << "";
    QTest::newRow("unknown scheme") << "telnet://host:23" << false << 0 << "" << 0 << "";
    QTest::newRow("no host") << "tcp://:4001" << false << 0 << "" << 0 << "";
    QTest::newRow("blank in host") << "tcp://a b:4001" << false << 0 << "" << 0 << "";
    QTest::newRow("IPv6 without brackets") << "tcp://::1:4001" << false << 0 << "" << 0 << "";
    QTest::newRow("a path after the port") << "tcp://host:4001/x" << false << 0 << "" << 0 << "";
}

void NetworkPortsTest::readsAddresses()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QString why;
    const auto address = NetworkAddress::parse(text, {}, &why);
    QCOMPARE(address.has_value(), valid);
    if (!valid) {
        // The refusal shows how an address is written.
        QVERIFY2(why.contains(QLatin1String("://")), qPrintable(why));
        return;
    }
    QFETCH(int, kind);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, written);
    QCOMPARE(int(address->kind), kind);
    QCOMPARE(address->host, host);
    QCOMPARE(int(address->port), port);
    QCOMPARE(address->text(), written);
    // The written form must parse back to an equal address, so parse() and text() agree in both
    // directions.
    QCOMPARE(NetworkAddress::parse(written), address);
}

void NetworkPortsTest::readsThePortsSection()
{
    TestFolder folder;
    folder.write(QStringLiteral("DB_ORVETA.ini"), "[SERIAL]\r\nPort=21\r\nCOM3=tcp://elsewhere:1\r\n"
                                                  "[PORTS]\r\ncom21 = rfc2217://10.0.0.5:4001\r\nCOM22=tcp://[::1]:4001\r\n"
                                                  "COM23=somewhere:4001\r\nCOM24=\r\nCOM300=tcp://h:1\r\n");
    // The key "com21", with blanks around '=', still counts as COM21: keys are matched in any case
    // and the value is trimmed.
    QCOMPARE(NetworkPorts::lookup(21, {})->address->text(), QStringLiteral("rfc2217://10.0.0.5:4001"));
    QCOMPARE(NetworkPorts::lookup(22, {})->address->host, QStringLiteral("::1"));
    // An entry whose value is no address is still returned, with address empty and the raw text
    // kept, so a caller can report what was written.
    const auto bad = NetworkPorts::lookup(23, {});
    QVERIFY(bad && !bad->address);
    QCOMPARE(bad->text, QStringLiteral("somewhere:4001"));
    // Only the [PORTS] section counts, and an empty value claims nothing.
    QVERIFY(!NetworkPorts::lookup(3, {}));
    // COM24= is empty and yields no entry at all, unlike the ill-formed COM23.
    QVERIFY(!NetworkPorts::lookup(24, {}));
    QList<int> ports;
    for (const NetworkPorts::Entry& entry : NetworkPorts::all({}))
        ports << entry.port;
    // all() lists the claimed ports in order: 21, 22 and the ill-formed 23. It leaves out the
    // empty 24, the [SERIAL] key COM3 and COM300.
    QCOMPARE(ports, (QList<int>{21, 22, 23}));
}

void NetworkPortsTest::anEntryWinsOverTheLocalDevice()
{
    TestFolder folder;
    ComBascula com;
    useTestPorts(com.portMap(), folder);
    // A local COM1 that would open at once...
    QVERIFY(QFile::link(QStringLiteral("/dev/null"), folder.portLink(1)));
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    // ...loses to the entry that makes COM1 a network port.
    folder.write(QStringLiteral("DB_ORVETA.ini"),
                 QStringLiteral("[PORTS]\r\nCOM1=tcp://127.0.0.1:%1\r\n").arg(server.serverPort()).toLatin1());
    QSignalSpy opened(&com, &ComBascula::opened);
    com.setCommPort(1);
    com.setPortOpen(true);
    // Opening a network port does not finish inside setPortOpen: the state is Opening and
    // PortOpen() is false until the opened signal arrives.
    QCOMPARE(com.state(), ComBascula::LinkState::Opening);
    QVERIFY(!com.PortOpen());
    QTRY_COMPARE(opened.count(), 1);
    QVERIFY(com.PortOpen());
    // This proves the link actually reached the listening server, not the local COM1.
    QVERIFY(server.hasPendingConnections() || server.waitForNewConnection(1000));
    com.setPortOpen(false);
    QCOMPARE(com.state(), ComBascula::LinkState::Closed);
}

void NetworkPortsTest::anIllFormedEntryIsRefusedWithTheFix()
{
    TestFolder folder;
    folder.addLanguageFiles();
    ComBascula com;
    useTestPorts(com.portMap(), folder);
    QVERIFY(QFile::link(QStringLiteral("/dev/null"), folder.portLink(2)));
    // The value has no scheme, so the entry claims COM2 but is no address.
    folder.write(QStringLiteral("DB_ORVETA.ini"), "[PORTS]\r\nCOM2=10.0.0.5:4001\r\n");
    com.setCommPort(2);
    try {
        // CommError must be thrown here; if it were not, the local COM2 link would be opened in
        // place of the entry.
        com.setPortOpen(true);
        QFAIL("an entry that is no address opened the local port");
    } catch (const CommError& e) {
        QCOMPARE(e.number(), CommError::InvalidPortNumber);
        QVERIFY2(e.message().contains(QLatin1String("10.0.0.5:4001"))
                     && e.message().contains(QLatin1String("rfc2217://")),
                 qPrintable(e.message()));
    }
    QVERIFY(!com.PortOpen());
    QCOMPARE(com.state(), ComBascula::LinkState::Closed);
}

void NetworkPortsTest::discoveryNeverConnects()
{
    TestFolder folder;
    ComBascula com;
    useTestPorts(com.portMap(), folder);
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    // COM6 has a port that is not a number, so the search must reject it rather than list it.
    folder.write(QStringLiteral("DB_ORVETA.ini"),
                 QStringLiteral("[PORTS]\r\nCOM4=rfc2217://127.0.0.1:%1\r\nCOM6=tcp://[::1]:nope\r\n")
                     .arg(server.serverPort())
                     .toLatin1());
    const PortSearch search = searchSerialPorts(com);
    // Only the well-formed COM4 entry is listed; local devices are absent because none were linked
    // in the folder.
    QCOMPARE(search.listed, QStringList{QStringLiteral("COM4")});
    QCOMPARE(search.rejected.size(), 1);
    QCOMPARE(search.rejected.first().port, 6);
    // tryPort judges a network entry Usable without opening the link, which stays Closed.
    QCOMPARE(tryPort(com, 4).found, PortTrial::Found::Usable);
    QCOMPARE(com.state(), ComBascula::LinkState::Closed);
    // The wait gives any late connection time to arrive; none does, so neither the search nor
    // tryPort connected.
    QTest::qWait(200);
    QVERIFY(!server.hasPendingConnections());
}

QTEST_GUILESS_MAIN(NetworkPortsTest)
#include "tst_network_ports.moc"
