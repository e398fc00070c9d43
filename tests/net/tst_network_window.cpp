/*
 * Drives the start window (FrmInicio) through WindowFixture to check how network ports show in the
 * ComboComPort box, and how a typed address is taken, refused or saved. Simulated indicators
 * answer on serial devices, and Ser2net serves one of them at an RFC 2217 address on loopback.
 * Probes and imports therefore travel the network path end to end. Each test writes DB_ORVETA.ini
 * before f.start() and later reads it back through setting() and networkEntries() to see what Save
 * wrote. Loopback QTcpServers, and free ports with no listener, show that no address but the
 * chosen one is ever connected to.
 */
#include "Dumps.h"
#include "LanguageText.h"
#include "Ser2net.h"
#include "SimIndicator.h"
#include "SimRecords.h"
#include "TestFolder.h"
#include "WindowFixture.h"

#include "link/NetworkPorts.h"
#include "settings/IniValues.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QtTest>

namespace {

QString setting(const WindowFixture& f, const char* section, const char* key)
{
    // Reads the file afresh on each call, so it reflects the last write made by Save.
    return iniValueOf(f.folder.read(QStringLiteral("DB_ORVETA.ini")), QLatin1String(section), QLatin1String(key));
}

// The [PORTS] entries as the program reads them: "COMn=text", in port order.
QStringList networkEntries()
{
    QStringList entries;
    // Reads through NetworkPorts::all, so ill-formed entries appear with their raw text and empty
    // ones do not appear at all.
    for (const NetworkPorts::Entry& entry : NetworkPorts::all(Messages()))
        entries << QStringLiteral("COM%1=%2").arg(entry.port).arg(entry.text);
    return entries;
}

// Typed where the keyboard goes, over whatever the box shows, as a person types.
void typeInto(QComboBox* box, const QString& text)
{
    // On an editable combo box the line edit takes the focus, so keys go to focusWidget().
    // selectAll makes the typed text replace whatever the box showed.
    box->setFocus();
    box->lineEdit()->selectAll();
    QTest::keyClicks(QApplication::focusWidget(), text);
}

// Where the open port list keeps the line it shows beside a port.
constexpr int PortLineRole = Qt::UserRole + 1;

} // namespace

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
        // This record holds raw 0xFF bytes, which the Telnet link must escape and unescape so that
        // the import still matches the dump byte for byte.
        config.records << QByteArray("\xff\xfa\x2c\x01\xff\xf0 binary \xff");
        sim::Indicator indicator(config);
        QVERIFY2(indicator.open(), qPrintable(indicator.errorString()));
        Ser2net server;
        QString why;
        QVERIFY2(server.start(indicator.slavePath(), f.folder.path(), &why), qPrintable(why));
        QTcpServer elsewhere;
        QVERIFY(elsewhere.listen(QHostAddress::LocalHost));
        // freePort gives a port nobody listens on, so COM30 is unreachable but must still be
        // listed.
        const quint16 closedPort = Ser2net::freePort();
        // Port=21 selects the Ser2net entry at start-up; COM3 points at the elsewhere server,
        // which must never be contacted.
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
        // Every entry is offered with its address, the unreachable one too.
        auto* port = f.find<QComboBox>("ComboComPort");
        const int com30 = port->findText(QStringLiteral("COM30"));
        // Entries are ordered by number, so COM30 follows COM21.
        QVERIFY(com30 > port->findText(QStringLiteral("COM21")));
        // Both the tooltip and the line role carry the entry's written address, even for a port
        // nobody answers.
        QCOMPARE(port->itemData(com30, Qt::ToolTipRole).toString(), QStringLiteral("rfc2217://127.0.0.1:%1").arg(closedPort));
        QCOMPARE(port->itemData(com30, PortLineRole).toString(), QStringLiteral("rfc2217://127.0.0.1:%1").arg(closedPort));
        QCOMPARE(port->toolTip(), server.rfc2217Address());
        // Start-up only names the port: the link is still Closed and the indicator has received
        // nothing.
        QCOMPARE(w.comBascula().state(), ComBascula::LinkState::Closed);
        QVERIFY(indicator.received().isEmpty());

        QVERIFY(f.waitProbeAnswered());
        QVERIFY(f.waitImportEnabled());
        // The indicator reports what the RFC 2217 settings set: only Baud is in the file, and the
        // rest come out as n,8,1.
        QCOMPARE(indicator.lineSettings(), QStringLiteral("9600,n,8,1"));
        const QString destination = f.folder.file(QStringLiteral("r.txt"));
        f.setDestination(destination);
        f.pressImport();
        // Comparing hex with spaces makes a failure show which byte differs; the file must hold
        // the dump followed by one CRLF.
        QCOMPARE(f.folder.read(QStringLiteral("r.txt")).toHex(' '), (dumpOf(config) + "\r\n").toHex(' '));
        // Nothing but the chosen port was ever reached.
        QVERIFY(!elsewhere.hasPendingConnections());
    }

    // An address typed in the port box is a pick: the probes and the import
    // go through it, Save gives it a number of its own, and the next start
    // shows that number selected, with the address, connecting to nothing.
    void typedAddressTakenSavedAndRestored()
    {
        // The local COM1 indicator answers the first probe, so the typed address is a change away
        // from a working port.
        WindowFixture f;
        sim::Config localConfig;
        localConfig.records = sim::makeRecords(2);
        sim::Indicator& local = f.addIndicator(1, localConfig);
        sim::Config config;
        config.records = sim::makeRecords(12);
        config.records << QByteArray("\xff\xfb\x01 held \xff\xff");
        sim::Indicator indicator(config);
        QVERIFY2(indicator.open(), qPrintable(indicator.errorString()));
        Ser2net server;
        QString why;
        QVERIFY2(server.start(indicator.slavePath(), f.folder.path(), &why), qPrintable(why));
        // The file has no [PORTS] section, so the typed address starts with no number of its own.
        f.folder.write(QStringLiteral("DB_ORVETA.ini"), "[SERIAL]\r\nPort=1\r\nBaud=9600\r\n");

        FrmInicio& w = f.start();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* port = f.find<QComboBox>("ComboComPort");
        QCOMPARE(port->currentText(), QStringLiteral("COM1"));
        QVERIFY(f.waitProbeAnswered());
        // Snapshot used below to prove that taking an address writes nothing before Save.
        const QByteArray iniBefore = f.folder.read(QStringLiteral("DB_ORVETA.ini"));

        const QString address = server.rfc2217Address();
        // MessageBoxAnswer catches any message box; Return in the box takes the typed text as the
        // pick.
        MessageBoxAnswer noBox;
        typeInto(port, address);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // This waits until either the indicator hears a probe or a box appears. The next check
        // then fails with the box's text if a refusal came.
        QTRY_VERIFY_WITH_TIMEOUT(!indicator.received().isEmpty() || noBox.answered(), 5000);
        QVERIFY2(!noBox.answered(), qPrintable(noBox.text));
        QVERIFY(f.waitProbeAnswered());
        QVERIFY(f.waitImportEnabled());
        QCOMPARE(indicator.lineSettings(), QStringLiteral("9600,n,8,1"));
        f.setDestination(f.folder.file(QStringLiteral("r.txt")));
        f.pressImport();
        QCOMPARE(f.folder.read(QStringLiteral("r.txt")).toHex(' '), (dumpOf(config) + "\r\n").toHex(' '));
        // The local indicator never got "PR\r", so the import went only through the address.
        QVERIFY(!local.received().contains("PR\r"));
        // Nothing is written before Save.
        QCOMPARE(f.folder.read(QStringLiteral("DB_ORVETA.ini")), iniBefore);

        QTest::mouseClick(f.find<QPushButton>("cmdSavePortSettings"), Qt::LeftButton);
        // With only COM1 local and no entries, the lowest free number from 17 up is 17.
        QTRY_COMPARE(setting(f, "SERIAL", "Port"), QStringLiteral("17"));
        QCOMPARE(networkEntries(), QStringList{QStringLiteral("COM17=") + address});
        QCOMPARE(port->currentText(), QStringLiteral("COM17"));
        QCOMPARE(port->toolTip(), address);
        // The saved number reaches the same indicator.
        QVERIFY(f.waitProbeAnswered());
        QCOMPARE(w.comBascula().CommPort(), 17);

        // The link is shut down before the second start, and the indicator's byte count is taken
        // to see whether start-up connects.
        w.link().shutDown();
        const qsizetype receivedBefore = indicator.received().size();
        FrmInicio& again = f.start();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        port = f.find<QComboBox>("ComboComPort");
        QCOMPARE(port->currentText(), QStringLiteral("COM17"));
        QCOMPARE(port->toolTip(), address);
        QCOMPARE(port->itemData(port->currentIndex(), Qt::ToolTipRole).toString(), address);
        QCOMPARE(port->itemData(port->currentIndex(), PortLineRole).toString(), address);
        QCOMPARE(again.comBascula().state(), ComBascula::LinkState::Closed);
        // An unchanged count shows start-up connected to nothing; the probe that follows then
        // raises it.
        QCOMPARE(indicator.received().size(), receivedBefore);
        QVERIFY(f.waitProbeAnswered());
        QVERIFY(indicator.received().size() > receivedBefore);
    }

    // The number Save gives a typed address: the one of the entry that holds
    // it already, else the lowest from COM17 up that no local port and no
    // entry has. The box then names that number, the address its tooltip.
    void savedAddressNumbers_data()
    {
        QTest::addColumn<QList<int>>("localPorts");
        // Row texts use %1 for the closed port, filled in by the test, so the expected entries
        // name the same address that was typed.
        QTest::addColumn<QString>("ports"); // [PORTS] before, %1 a closed loopback port
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("number");
        QTest::addColumn<QStringList>("entries"); // [PORTS] after
        const QString tcp = QStringLiteral("tcp://127.0.0.1:%1");
        const QString rfc = QStringLiteral("rfc2217://127.0.0.1:%1");
        QTest::newRow("the first address") << QList<int>{1} << QString() << tcp << 17
                                           << QStringList{QStringLiteral("COM17=") + tcp};
        // A local COM17 is taken, so the next number, 18, is used.
        QTest::newRow("a local COM17 is skipped") << QList<int>{1, 17} << QString() << tcp << 18
                                                  << QStringList{QStringLiteral("COM18=") + tcp};
        // COM17 and the ill-formed COM18 are taken, but the empty COM19 claims nothing, so the
        // address gets 19 and fills that key.
        QTest::newRow("entries are skipped, an ill-formed one too; an empty one claims nothing")
            << QList<int>{1} << QStringLiteral("COM17=tcp://127.0.0.1:1\r\nCOM18=not an address\r\nCOM19=\r\n") << rfc
            << 19
            << QStringList{QStringLiteral("COM17=tcp://127.0.0.1:1"), QStringLiteral("COM18=not an address"),
                           QStringLiteral("COM19=") + rfc};
        // Typed in capitals, the address still parses equal to COM23's entry, so it keeps 23. The
        // entry stays as written, with no duplicate.
        QTest::newRow("the same address keeps its number") << QList<int>{1} << QStringLiteral("COM23=") + rfc + "\r\n"
                                                           << QStringLiteral("RFC2217://127.0.0.1:%1") << 23
                                                           << QStringList{QStringLiteral("COM23=") + rfc};
        QTest::newRow("the same address below COM17 keeps its number")
            << QList<int>{1} << QStringLiteral("COM5=") + tcp + "\r\n" << tcp << 5
            << QStringList{QStringLiteral("COM5=") + tcp};
        // Kind is part of an address, so an RFC 2217 address beside a raw TCP one with the same
        // host and port gets a new number, 18.
        QTest::newRow("the same host and port of another kind is another address")
            << QList<int>{1} << QStringLiteral("COM17=") + tcp + "\r\n" << rfc << 18
            << QStringList{QStringLiteral("COM17=") + tcp, QStringLiteral("COM18=") + rfc};
        QTest::newRow("an IPv6 host") << QList<int>{1} << QString() << QStringLiteral("tcp://[::1]:%1") << 17
                                      << QStringList{QStringLiteral("COM17=tcp://[::1]:%1")};
    }

    void savedAddressNumbers()
    {
        QFETCH(QList<int>, localPorts);
        QFETCH(QString, ports);
        QFETCH(QString, typed);
        QFETCH(int, number);
        QFETCH(QStringList, entries);
        // One closed port serves the ini text, the typed address and the expected entries, so all
        // three name the same address.
        const quint16 closed = Ser2net::freePort();
        WindowFixture f;
        for (int n : localPorts)
            f.addIndicator(n);
        f.folder.write(QStringLiteral("DB_ORVETA.ini"),
                       (QStringLiteral("[SERIAL]\r\nPort=1\r\nBaud=9600\r\n")
                        + (ports.isEmpty() ? QString() : QStringLiteral("[PORTS]\r\n") + ports.arg(closed)))
                           .toLatin1());
        FrmInicio& w = f.start();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QVERIFY(f.waitProbeAnswered());
        auto* port = f.find<QComboBox>("ComboComPort");
        QCOMPARE(port->currentText(), QStringLiteral("COM1"));

        MessageBoxAnswer noBox;
        typeInto(port, typed.arg(closed));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Save is clicked right after Return, so it must act on the pick just taken.
        QTest::mouseClick(f.find<QPushButton>("cmdSavePortSettings"), Qt::LeftButton);
        // Save writes the file asynchronously, so the setting is polled for up to five seconds.
        QTRY_COMPARE_WITH_TIMEOUT(setting(f, "SERIAL", "Port"), QString::number(number), 5000);
        for (QString& entry : entries)
            entry = entry.arg(closed);
        QCOMPARE(networkEntries(), entries);
        QCOMPARE(port->currentText(), QStringLiteral("COM%1").arg(number));
        // Finds the expected line for the chosen number; the tooltip must equal the part after
        // '=', which is the address.
        const QString saved = entries.filter(QRegularExpression(QStringLiteral("^COM%1=").arg(number))).constFirst();
        QCOMPARE(port->toolTip(), saved.section(QLatin1Char('='), 1));
        QVERIFY2(!noBox.answered(), qPrintable(noBox.text));
    }

    // An ill-formed address is refused where it was typed, with the reason
    // from the language file: the box goes back to the port it had, and
    // Save, which took it, writes nothing.
    void illFormedAddressesRefused_data()
    {
        QTest::addColumn<QString>("typed");
        // The reason is a key in the language file; english selects LANGUAGE_ENG.dat, and
        // otherwise LANGUAGE_ESP.dat is checked.
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("english");
        QTest::newRow("no port") << "tcp://127.0.0.1" << "NetAddressInvalid" << false;
        QTest::newRow("no host") << "rfc2217://:4001" << "NetAddressInvalid" << false;
        QTest::newRow("an unclosed bracket") << "tcp://[::1:4001" << "NetAddressInvalid" << false;
        QTest::newRow("a blank in the host") << "tcp://a b:4001" << "NetAddressInvalid" << false;
        QTest::newRow("an unknown kind") << "ftp://127.0.0.1:4001" << "NetAddressKindUnknown" << false;
        QTest::newRow("port 0") << "tcp://127.0.0.1:0" << "NetAddressPortInvalid" << false;
        QTest::newRow("a port past 65535") << "rfc2217://127.0.0.1:65536" << "NetAddressPortInvalid" << false;
        QTest::newRow("English, no port") << "tcp://127.0.0.1" << "NetAddressInvalid" << true;
        QTest::newRow("English, an unknown kind") << "socket://127.0.0.1:4001" << "NetAddressKindUnknown" << true;
    }

    void illFormedAddressesRefused()
    {
        QFETCH(QString, typed);
        QFETCH(QString, reason);
        QFETCH(bool, english);
        WindowFixture f;
        f.addIndicator(1);
        f.folder.write(QStringLiteral("DB_ORVETA.ini"), "[SERIAL]\r\nPort=1\r\nBaud=9600\r\n");
        FrmInicio& w = f.start();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        if (english)
            QTest::mouseClick(f.languageOption(1), Qt::LeftButton);
        const QByteArray iniBefore = f.folder.read(QStringLiteral("DB_ORVETA.ini"));
        QVERIFY(f.waitProbeAnswered());
        auto* port = f.find<QComboBox>("ComboComPort");
        auto* save = f.find<QPushButton>("cmdSavePortSettings");
        // As an earlier pick leaves it.
        save->setEnabled(true);
        // The text is typed but not confirmed with Return, so Save is what takes and refuses it.
        typeInto(port, typed);
        MessageBoxAnswer answer;
        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(answer.answered(), 3000);
        // The box starts with the PortRefused text in the current language, then gives the reason
        // after a blank line.
        QVERIFY2(answer.text.startsWith(messageNow("PortRefused")), qPrintable(answer.text));
        const QString languageFile =
            english ? QStringLiteral("LANGUAGE_ENG.dat") : QStringLiteral("LANGUAGE_ESP.dat");
        // fillsIn compares the part after the first blank line with the reason's template in the
        // chosen language file.
        QVERIFY2(fillsIn(answer.text.section(QStringLiteral("\n\n"), 1),
                         messageIn(languageFile, reason.toLatin1().constData())),
                 qPrintable(answer.text));
        // After the refusal the box shows COM1 again, the link keeps port 1 and the ini file is
        // unchanged.
        QCOMPARE(port->currentText(), QStringLiteral("COM1"));
        QCOMPARE(w.comBascula().CommPort(), 1);
        QCOMPARE(f.folder.read(QStringLiteral("DB_ORVETA.ini")), iniBefore);
        // Probes still run on COM1 after the refusal.
        QVERIFY(f.waitProbeAnswered());
    }
};

QTEST_MAIN(NetworkWindowTest)
#include "tst_network_window.moc"
