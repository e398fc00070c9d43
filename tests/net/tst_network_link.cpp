/*
 * Tests the link to an indicator reached over TCP, either raw or Telnet with the RFC 2217 COM-port
 * option. The device side is either a real ser2net in front of a simulated indicator on a
 * pseudo-terminal, or a loopback Listener that misbehaves on purpose. Each test maps the test
 * ports into a folder and drives runProbe or runImport through a ComBascula and a
 * ReceiveAccumulator. It checks the verdict or outcome, the received bytes against dumpOf, the
 * link state, and what reached the device. Records full of 0xFF and Telnet command bytes check
 * that escaping on the wire never shows in the received data. The last test runs the command-line
 * program for the same cases and checks its exit statuses.
 */
#include "../cli/CliFixture.h"
#include "Dumps.h"
#include "Exchanges.h"
#include "link/ComBascula.h"
#include "link/ReceiveAccumulator.h"
#include "link/TelnetCodec.h"
#include "Ser2net.h"
#include "SimIndicator.h"
#include "TestFolder.h"
#include "TestPorts.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Records that no text file would hold: every Telnet command byte, 0xFF
// alone, doubled and at the end, CR NUL and a lone CR.
QList<QByteArray> binaryRecords()
{
    QByteArray all;
    // All 256 byte values. mid(200) keeps 200 to 255, which includes every Telnet command byte.
    for (int b = 0; b < 256; ++b)
        all += char(b);
    // The explicit lengths keep the embedded NULs.
    return {QByteArray("\xff"), QByteArray("\xff\xff\xfa\x2c\x65\xff\xf0"), QByteArray("a\r\0b\rc", 6),
            all.mid(200), QByteArray("\xfd\x00\xff\xfb\x00", 5) + QByteArray("end\xff")};
}

QList<QByteArray> textRecords(int count)
{
    QList<QByteArray> records;
    // Numbered records, each carrying the same weighing line.
    for (int i = 1; i <= count; ++i)
        records << QByteArray("00000") + QByteArray::number(i) + ";2026-01-05;06:00:54;GROSS 7285 kg;NET 1008 kg";
    return records;
}

// A simulated indicator on a pseudo-terminal with ser2net in front of it.
struct ServedIndicator {
    // Members are destroyed in reverse order: the link first, then ser2net, then the
    // pseudo-terminal, and last the folder holding ser2net's configuration.
    TestFolder folder;
    sim::Indicator indicator;
    Ser2net server;
    ComBascula com;
    ReceiveAccumulator rx;

    // The indicator must be open before ser2net starts, because ser2net is given its slave path.
    explicit ServedIndicator(const sim::Config& config = {}) : indicator(config)
    {
        useTestPorts(com.portMap(), folder);
        folder.addLanguageFiles();
        QVERIFY2(indicator.open(), qPrintable(indicator.errorString()));
        QString why;
        QVERIFY2(server.start(indicator.slavePath(), folder.path(), &why), qPrintable(why));
    }

    QString address(const QString& kind) const
    {
        return kind == QLatin1String("raw") ? server.rawAddress() : server.rfc2217Address();
    }

    // COMn as a [PORTS] entry for the address.
    QString asPortEntry(int n, const QString& address) const
    {
        // Each call rewrites DB_ORVETA.ini with this one entry only.
        folder.write(QStringLiteral("DB_ORVETA.ini"), QStringLiteral("[PORTS]\r\nCOM%1=%2\r\n").arg(n).arg(address).toLatin1());
        return QStringLiteral("COM%1").arg(n);
    }
};

// A listener of the test's own on loopback, for servers that misbehave:
// `answer` is called with each connection's socket and what it received so far.
class Listener : public QTcpServer {
public:
    // Called on every readyRead with the whole of `received`, so it must check for itself whether
    // it has already acted.
    std::function<void(QTcpSocket*, const QByteArray&)> answer;
    // Cleared for each new connection, so it holds only what the latest connection sent.
    QByteArray received;
    int connections = 0;

    Listener()
    {
        // The system picks the port, and address() reads it back from serverPort().
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                ++connections;
                received.clear();
                // The socket is the connection's context, so the handler goes away with that
                // socket.
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    received += socket->readAll();
                    if (answer)
                        answer(socket, received);
                });
            }
        });
    }

    QString address(const QString& scheme) const { return QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(serverPort()); }
};

// Gone with a reset, as a peer that crashed or a firewall that cut in.
void resetConnection(QTcpSocket* socket)
{
    // A linger time of zero makes the close send a reset instead of a normal FIN.
    const linger hard{1, 0};
    setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    socket->abort();
}

} // namespace

class NetworkLinkTest : public QObject {
    Q_OBJECT

private slots:
    void importsByteForByte_data();
    void importsByteForByte();
    void lineSettingsReachTheDevice();
    void probeVerdicts_data();
    void probeVerdicts();
    void serverStoppedIsAMissingPort_data();
    void serverStoppedIsAMissingPort();
    void cablePulledBehindTheServer_data();
    void cablePulledBehindTheServer();
    void resetMidReplyKeepsWhatCame_data();
    void resetMidReplyKeepsWhatCame();
    void connectionThatNeverComes();
    void serverThatNeverAnswers_data();
    void serverThatNeverAnswers();
    void garbageNegotiation();
    void replyInSegmentsOfOneByte();
    void sendsEveryByteValue_data();
    void sendsEveryByteValue();
    void commandLine();
};

void NetworkLinkTest::importsByteForByte_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("viaEntry");
    QTest::addColumn<QList<QByteArray>>("records");
    for (const char* kind : {"raw", "rfc2217"}) {
        // 300 records make a reply long enough to span many TCP segments.
        QTest::addRow("%s text, --port address", kind) << kind << false << textRecords(300);
        QTest::addRow("%s text, [PORTS] entry", kind) << kind << true << textRecords(5);
        QTest::addRow("%s binary with 0xFF", kind) << kind << true << binaryRecords();
    }
}

void NetworkLinkTest::importsByteForByte()
{
    QFETCH(QString, kind);
    QFETCH(bool, viaEntry);
    QFETCH(QList<QByteArray>, records);
    ServedIndicator s(withRecords(records));
    // COM21 maps to the address through a [PORTS] entry.
    const QString port = viaEntry ? s.asPortEntry(21, s.address(kind)) : s.address(kind);

    const DatabaseImport::Outcome outcome = runImport(s.com, s.rx, port, QStringLiteral("19200"));
    QVERIFY2(!outcome.error, qPrintable(outcome.error ? outcome.error->message() : QString()));
    QVERIFY(!outcome.linkLost);
    QCOMPARE(s.rx.buffer.toHex(' '), dumpOf(records).toHex(' '));
    // The device got exactly "PR\r": no Telnet negotiation leaked through to the serial side.
    QCOMPARE(s.indicator.received(), QByteArray("PR\r"));
    QCOMPARE(s.com.state(), ComBascula::LinkState::Closed);
}

void NetworkLinkTest::lineSettingsReachTheDevice()
{
    ServedIndicator s;
    QStringList seen;
    // The settings are read when each command arrives, so they show what the RFC 2217 negotiation
    // set before that probe.
    connect(&s.indicator, &sim::Indicator::commandReceived, this, [&] { seen << s.indicator.lineSettings(); });
    for (const char* baud : {"9600", "38400", "1200"})
        QVERIFY(runProbe(s.com, s.rx, s.address(QStringLiteral("rfc2217")), QLatin1String(baud)).answered());
    QCOMPARE(seen, (QStringList{"9600,n,8,1", "38400,n,8,1", "1200,n,8,1"}));
}

void NetworkLinkTest::probeVerdicts_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<int>("answer");
    for (const char* kind : {"raw", "rfc2217"}) {
        QTest::addRow("%s answering", kind) << kind << false << int(LinkMonitor::Answer::Answering);
        QTest::addRow("%s silent", kind) << kind << true << int(LinkMonitor::Answer::Silent);
    }
}

void NetworkLinkTest::probeVerdicts()
{
    QFETCH(QString, kind);
    QFETCH(bool, silent);
    QFETCH(int, answer);
    ServedIndicator s;
    s.indicator.setSilent(silent);
    const LinkMonitor::Verdict verdict = runProbe(s.com, s.rx, s.asPortEntry(5, s.address(kind)), QStringLiteral("19200"));
    QCOMPARE(int(verdict.answer), answer);
    // The simulator's default answer to the probe.
    QCOMPARE(s.rx.buffer, silent ? QByteArray() : QByteArray("P\r\n"));
    QCOMPARE(s.indicator.received(), QByteArray("P\r"));
}

void NetworkLinkTest::serverStoppedIsAMissingPort_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("raw") << "raw";
    QTest::newRow("rfc2217") << "rfc2217";
}

void NetworkLinkTest::serverStoppedIsAMissingPort()
{
    QFETCH(QString, kind);
    ServedIndicator s;
    // With ser2net stopped, nothing listens on its ports, so the connection is refused.
    s.server.stop();
    const QString port = s.asPortEntry(7, s.address(kind));
    const LinkMonitor::Verdict verdict = runProbe(s.com, s.rx, port, QStringLiteral("19200"));
    QCOMPARE(verdict.answer, LinkMonitor::Answer::NoPort);
    QVERIFY2(verdict.failure.contains(QLatin1String("COM7")) && verdict.failure.contains(QLatin1String("device server")),
             qPrintable(verdict.failure));

    const DatabaseImport::Outcome outcome = runImport(s.com, s.rx, port, QStringLiteral("19200"));
    QVERIFY(outcome.error);
    // The import reports the refused connection as an invalid port number, with the address in the
    // message.
    QCOMPARE(outcome.error->number(), CommError::InvalidPortNumber);
    QVERIFY2(outcome.error->message().contains(s.address(kind)), qPrintable(outcome.error->message()));
    QCOMPARE(s.com.state(), ComBascula::LinkState::Closed);
}

void NetworkLinkTest::cablePulledBehindTheServer_data()
{
    // Same rows as the stopped-server test.
    serverStoppedIsAMissingPort_data();
}

void NetworkLinkTest::cablePulledBehindTheServer()
{
    QFETCH(QString, kind);
    sim::Config config = withRecords(textRecords(400));
    config.baud = 115200;
    // At 115200 baud the 400 records run well past 3000 bytes, so the device vanishes mid-reply.
    config.vanishAfterBytes = 3000;
    // The server closes the connection some milliseconds after the device
    // went; a server kept from running longer than the quiet window (a busy
    // machine) tells us too late, and the reply ends as if complete. That is
    // the server's timing, not ours: a few tries, of which one must see it.
    std::unique_ptr<ServedIndicator> s;
    DatabaseImport::Outcome outcome;
    for (int attempt = 0; attempt < 3 && !outcome.linkLost; ++attempt) {
        // The previous server and pseudo-terminal are torn down before a new pair is built.
        s.reset();
        s = std::make_unique<ServedIndicator>(config);
        outcome = runImport(s->com, s->rx, s->address(kind), QStringLiteral("19200"));
        QVERIFY(!outcome.error);
        // What came before the cable went is kept, and nothing else.
        QVERIFY(!s->rx.buffer.isEmpty());
        // Only bytes sent before the vanish may arrive, and they must be a prefix of the full
        // dump.
        QVERIFY(s->rx.buffer.size() <= 3000);
        QVERIFY(dumpOf(config).startsWith(s->rx.buffer));
    }
    QVERIFY(outcome.linkLost);
    QVERIFY2(outcome.lostReason.contains(s->address(kind)), qPrintable(outcome.lostReason));
    QCOMPARE(s->com.state(), ComBascula::LinkState::Lost);
}

void NetworkLinkTest::resetMidReplyKeepsWhatCame_data()
{
    serverStoppedIsAMissingPort_data();
}

void NetworkLinkTest::resetMidReplyKeepsWhatCame()
{
    QFETCH(QString, kind);
    Listener listener;
    // Ends part-way into a second record.
    const QByteArray half = "000001;GROSS 7285 kg\r\n0000";
    listener.answer = [&](QTcpSocket* socket, const QByteArray& received) {
        // Acts only once the import command has arrived, and writes the reply once.
        if (!received.endsWith("PR\r"))
            return;
        // Over RFC 2217 the reply goes out Telnet-escaped, so the decoded bytes must equal `half`.
        socket->write(kind == QLatin1String("raw") ? half : TelnetCodec::escape(half));
        socket->flush();
        // The reset comes 100 ms later, after the half reply has been flushed.
        QTimer::singleShot(100, socket, [socket] { resetConnection(socket); });
    };
    TestFolder folder;
    ComBascula com;
    ReceiveAccumulator rx;
    useTestPorts(com.portMap(), folder);
    const DatabaseImport::Outcome outcome =
        runImport(com, rx, listener.address(kind == QLatin1String("raw") ? "tcp" : "rfc2217"), QStringLiteral("9600"));
    QVERIFY(!outcome.error);
    QVERIFY(outcome.linkLost);
    // No error, the link counts as lost, and exactly what came before the reset is kept.
    QCOMPARE(rx.buffer, half);
}

void NetworkLinkTest::connectionThatNeverComes()
{
    // A listener whose queue of connections is full: the next one is neither
    // taken nor refused, as behind a host that is off.
    const int listening = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    QVERIFY(::bind(listening, reinterpret_cast<sockaddr*>(&address), length) == 0);
    // A backlog of 0 plus the three connections queued below leave no room, and nothing ever
    // accepts.
    QVERIFY(::listen(listening, 0) == 0);
    QVERIFY(::getsockname(listening, reinterpret_cast<sockaddr*>(&address), &length) == 0);
    const quint16 port = ntohs(address.sin_port);
    std::vector<std::unique_ptr<QTcpSocket>> queued;
    for (int i = 0; i < 3; ++i) {
        queued.push_back(std::make_unique<QTcpSocket>());
        queued.back()->connectToHost(QHostAddress::LocalHost, port);
    }
    // Gives the three connections time to fill the queue before the probe tries.
    QTest::qWait(200);

    TestFolder folder;
    folder.addLanguageFiles();
    ComBascula com;
    ReceiveAccumulator rx;
    useTestPorts(com.portMap(), folder);
    const LinkMonitor::Verdict verdict =
        runProbe(com, rx, QStringLiteral("tcp://127.0.0.1:%1").arg(port), QStringLiteral("9600"));
    ::close(listening);
    // A connection that never completes gives NoPort, and the failure names the wait that ran out.
    QCOMPARE(verdict.answer, LinkMonitor::Answer::NoPort);
    QVERIFY2(verdict.failure.contains(QLatin1String("no answer within")) && verdict.failure.contains(QLatin1String("device server")),
             qPrintable(verdict.failure));
    QCOMPARE(com.state(), ComBascula::LinkState::Closed);
}

void NetworkLinkTest::serverThatNeverAnswers_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::newRow("raw") << "tcp";
    QTest::newRow("rfc2217") << "rfc2217";
}

void NetworkLinkTest::serverThatNeverAnswers()
{
    QFETCH(QString, scheme);
    Listener listener;
    TestFolder folder;
    ComBascula com;
    ReceiveAccumulator rx;
    useTestPorts(com.portMap(), folder);
    // Neither the options nor the probe get a word: the probe still goes out
    // and finds nobody.
    const LinkMonitor::Verdict verdict = runProbe(com, rx, listener.address(scheme), QStringLiteral("9600"));
    // A listener that never writes gets Silent, yet its input must still end with the probe
    // command after whatever negotiation came before it.
    QCOMPARE(verdict.answer, LinkMonitor::Answer::Silent);
    QVERIFY2(listener.received.endsWith("P\r"), listener.received.toHex(' ').constData());
    const DatabaseImport::Outcome outcome = runImport(com, rx, listener.address(scheme), QStringLiteral("9600"));
    QVERIFY(!outcome.error);
    QVERIFY(!outcome.linkLost);
    // The import against the same silent listener ends without error and without data, and does
    // not count as a lost link.
    QVERIFY(rx.buffer.isEmpty());
    QVERIFY(listener.received.endsWith("PR\r"));
}

void NetworkLinkTest::garbageNegotiation()
{
    Listener listener;
    // Builds bytes from int values, to avoid character-literal escapes.
    const auto bytes = [](std::initializer_list<int> values) {
        QByteArray out;
        for (const int v : values)
            out += char(v);
        return out;
    };
    // The garbage goes out once, on the first data the client sends.
    bool negotiated = false;
    listener.answer = [&](QTcpSocket* socket, const QByteArray& received) {
        if (!negotiated) {
            negotiated = true;
            // Options nobody asked for, a command that is none, answers of the
            // wrong length, and a subnegotiation cut short by a command.
            socket->write(bytes({0xff, 253, 200, 0xff, 251, 201, 0xff, 7, 0xff, 250, 44, 101, 9, 0xff, 240, 0xff, 253,
                                 44, 0xff, 250, 44, 102, 0xff, 251, 3, 0xff, 250, 44, 199, 1, 2, 3, 0xff, 240}));
        }
        // Answers the probe with 0xFF doubled, which decodes to a single 0xFF.
        if (received.endsWith("P\r"))
            socket->write(bytes({'P', 0xff, 0xff, '\r', '\n'}));
    };
    TestFolder folder;
    ComBascula com;
    ReceiveAccumulator rx;
    useTestPorts(com.portMap(), folder);
    const LinkMonitor::Verdict verdict = runProbe(com, rx, listener.address(QStringLiteral("rfc2217")), QStringLiteral("9600"));
    QCOMPARE(verdict.answer, LinkMonitor::Answer::Answering);
    // QTRY waits until the decoded buffer holds exactly P, 0xFF, CR, LF.
    QTRY_COMPARE(rx.buffer, bytes({'P', 0xff, '\r', '\n'}));
    // The options it pushed were refused, the one it may have was taken.
    QVERIFY(listener.received.contains(bytes({0xff, 252, 200})));
    QVERIFY(listener.received.contains(bytes({0xff, 254, 201})));
    QVERIFY(listener.received.contains(bytes({0xff, 253, 3})));
}

void NetworkLinkTest::replyInSegmentsOfOneByte()
{
    // Every cut falls somewhere: inside doubled 0xFF, inside a command and
    // inside an answer to the settings.
    const QByteArray reply = QByteArray("P\xff\x00\xff\xff\r\n\xfa\xf0", 9);
    // The wire carries the reply's first three bytes escaped, then a NOP and a COM-PORT baud-rate
    // answer of 0x00002580, which is 9600, then the rest escaped.
    const QByteArray wire = TelnetCodec::escape(reply.left(3)) + QByteArray("\xff\xf1\xff\xfa\x2c\x65\x00\x00\x25\x80\xff\xf0", 12)
                            + TelnetCodec::escape(reply.mid(3));
    Listener listener;
    listener.answer = [&](QTcpSocket* socket, const QByteArray& received) {
        if (!received.endsWith("PR\r"))
            return;
        for (qsizetype i = 0; i < wire.size(); ++i)
            QTimer::singleShot(int(5 * i), socket, [socket, byte = wire.mid(i, 1)] {
                socket->write(byte);
                socket->flush();
            });
    };
    TestFolder folder;
    ComBascula com;
    ReceiveAccumulator rx;
    useTestPorts(com.portMap(), folder);
    const DatabaseImport::Outcome outcome =
        runImport(com, rx, listener.address(QStringLiteral("rfc2217")), QStringLiteral("9600"));
    QVERIFY(!outcome.error);
    // The commands are dropped, doubled 0xFF is undone, and the reply's own 0xFA and 0xF0 bytes
    // pass through as data.
    QCOMPARE(rx.buffer.toHex(' '), reply.toHex(' '));
}

void NetworkLinkTest::sendsEveryByteValue_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QByteArray>("onTheWire");
    // Raw TCP passes the bytes unchanged. RFC 2217 doubles each 0xFF, so the three of them become
    // six.
    QTest::newRow("raw") << "tcp" << QByteArray("\xff\x01\xff\xffP\r");
    QTest::newRow("rfc2217, 0xFF doubled") << "rfc2217" << QByteArray("\xff\xff\x01\xff\xff\xff\xffP\r");
}

void NetworkLinkTest::sendsEveryByteValue()
{
    QFETCH(QString, scheme);
    QFETCH(QByteArray, onTheWire);
    Listener listener;
    TestFolder folder;
    ComBascula com;
    useTestPorts(com.portMap(), folder);
    QSignalSpy opened(&com, &ComBascula::opened);
    // The network address is set directly instead of through a port entry.
    com.setNetworkAddress(*NetworkAddress::parse(listener.address(scheme)));
    com.setPortOpen(true);
    QTRY_COMPARE(opened.count(), 1);
    // Skips the negotiation bytes already received, so only setOutput's bytes are compared.
    const qsizetype before = listener.received.size();
    com.setOutput("\xff\x01\xff\xffP\r");
    QTRY_COMPARE(listener.received.mid(before).toHex(' '), onTheWire.toHex(' '));
    com.setPortOpen(false);
}

void NetworkLinkTest::commandLine()
{
    CliFixture cli;
    sim::Config config = withRecords(binaryRecords());
    sim::Indicator indicator(config);
    QVERIFY2(indicator.open(), qPrintable(indicator.errorString()));
    Ser2net server;
    QString why;
    QVERIFY2(server.start(indicator.slavePath(), cli.work.path(), &why), qPrintable(why));
    const QString out = cli.workFile(QStringLiteral("out.txt"));

    CliRun run = cli.run({"--import", "--port", server.rfc2217Address(), "--output", out});
    QVERIFY2(run.status == 0, said(run).constData());
    // The file holds the dump plus CR LF, binary records included.
    QCOMPARE(readAll(out).toHex(' '), (dumpOf(config) + "\r\n").toHex(' '));

    // A [PORTS] entry is listed without a connection.
    Listener listener;
    cli.folder.write(QStringLiteral("DB_ORVETA.ini"),
                     QStringLiteral("[PORTS]\r\nCOM21=%1\r\n").arg(listener.address(QStringLiteral("rfc2217"))).toLatin1());
    run = cli.run({"--list-ports"});
    QVERIFY2(run.status == 0 && run.out.contains("COM21  " + listener.address(QStringLiteral("rfc2217")).toLatin1()),
             said(run).constData());
    // Listing the ports never connected to the entry's address.
    QCOMPARE(listener.connections, 0);

    // The server switched off in the middle of a slow reply: what came is
    // kept, status 5.
    sim::Config slow = withRecords(textRecords(400));
    // At 9600 baud, 400 records take long enough that the kill 400 ms after the command lands
    // mid-reply.
    slow.baud = 9600;
    indicator.setConfig(slow);
    QFile::remove(out);
    const QMetaObject::Connection offMidReply = connect(&indicator, &sim::Indicator::commandReceived, this, [&] {
        QTimer::singleShot(400, this, [&] { server.kill(); });
    });
    run = cli.run({"--import", "--port", server.rawAddress(), "--output", out});
    // Disconnected so that later runs do not kill the server again.
    disconnect(offMidReply);
    QVERIFY2(run.status == 5 && run.err.contains("device server"), said(run).constData());
    const QByteArray partial = readAll(out);
    QVERIFY(partial.size() > 2 && partial.size() < dumpOf(slow).size());
    // chopped(2) removes the CR LF added after the data. What is left is a prefix of the full
    // dump.
    QVERIFY(dumpOf(slow).startsWith(partial.chopped(2)));

    // The server gone: as a missing port, status 2, with the fix.
    run = cli.run({"--import", "--port", server.rfc2217Address(), "--output", out});
    QVERIFY2(run.status == 2 && run.err.contains("device server"), said(run).constData());
}

QTEST_GUILESS_MAIN(NetworkLinkTest)
#include "tst_network_link.moc"
