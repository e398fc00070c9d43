// Hostile input: what an indicator, a line or a hand-edited file may throw at
// the program. No crash, every received byte on disk, sensible start-up.
#include "Exchanges.h"
#include "link/DatabaseImport.h"
#include "link/DumpFile.h"
#include "settings/IniValues.h"
#include "link/ReceiveAccumulator.h"
#include "WindowFixture.h"

#include <QComboBox>
#include <QMessageBox>
#include <QRandomGenerator>
#include <QtTest>

namespace {

QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& b : bytes)
        b = char(random.bounded(256));
    return bytes;
}

struct Line {
    TestFolder folder;
    sim::Indicator indicator;
    ComBascula com;
    ReceiveAccumulator rx;

    explicit Line(const sim::Config& config) : indicator(config)
    {
        useTestPorts(com.portMap(), folder);
        QVERIFY(indicator.open(folder.portLink(1)));
    }

    // One import; the reply saved as the program saves it and read back.
    QByteArray import(const QString& baud = QStringLiteral("115200"))
    {
        const auto outcome = runImport(com, rx, QStringLiteral("COM1"), baud);
        if (outcome.error)
            qWarning("%s", qPrintable(outcome.error->message()));
        if (!DumpFile::save(folder.file(QStringLiteral("out.txt")), rx.buffer, {}))
            return {};
        return folder.read(QStringLiteral("out.txt"));
    }
};

sim::Config rawReply(const QByteArray& reply)
{
    sim::Config c;
    c.records = {reply};
    c.lineEnd = QByteArray();
    return c;
}

} // namespace

class HostileDrill : public QObject {
    Q_OBJECT

private slots:
    // Random bytes, NUL and 0xFF among them, reach the file unchanged.
    void randomBytesArriveIntact()
    {
        const QByteArray reply = randomBytes(1 << 20, 7);
        Line line(rawReply(reply));
        QCOMPARE(line.import(), reply + "\r\n");
        QCOMPARE(line.rx.ReceivedBytes, reply.size());
    }

    // 50 MB as fast as the line takes it.
    void flood()
    {
        const QByteArray reply = randomBytes(50 << 20, 11);
        Line line(rawReply(reply));
        const QByteArray written = line.import();
        QCOMPARE(written.size(), reply.size() + 2);
        QVERIFY(written == reply + "\r\n");
    }

    // A slow line that never pauses for a whole quiet window is followed to
    // its end: 300 baud is a byte every 33 ms, for 5 s or as many seconds as
    // PESADES_DRILL_TRICKLE_SECONDS says (60 for the long drill).
    void slowTrickle()
    {
        const int seconds = qEnvironmentVariableIntValue("PESADES_DRILL_TRICKLE_SECONDS");
        const QByteArray reply = QByteArray(30 * (seconds > 0 ? seconds : 5) - 2, 'x') + "\r\n";
        sim::Config config = rawReply(reply);
        config.baud = 300;
        Line line(config);
        QCOMPARE(line.import(QStringLiteral("300")), reply + "\r\n");
    }

    // Settings and language files that are not what they should be: the
    // program starts all the same, with what it can read of them.
    void strangeFiles_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("title");
        const QByteArray garbage = randomBytes(4096, 3).replace('\r', 'x').replace('\n', 'x');
        const QByteArray longLine = "[TEXT]\r\ntext1=" + QByteArray(100000, 'a') + "\r\n";
        QTest::newRow("binary garbage") << garbage << garbage << "COM1" << " Version 1.000";
        QTest::newRow("no line ends") << QByteArray("[SERIAL] Port=2") << QByteArray("[TEXT] text1=One line")
                                      << "COM1" << " Version 1.000";
        QTest::newRow("100000-character lines")
            << QByteArray("[SERIAL]\r\nPort=2" + QByteArray(100000, ' ') + "\r\n") << longLine << "COM2"
            << QString(254, 'a') + " Version 1.000";
        QTest::newRow("UTF-8 byte-order mark") << QByteArray("\xEF\xBB\xBF[SERIAL]\r\nPort=2\r\n")
                                               << QByteArray("\xEF\xBB\xBF[TEXT]\r\ntext1=Marked\r\n") << "COM2"
                                               << "Marked Version 1.000";
    }

    void strangeFiles()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QByteArray, language);
        QFETCH(QString, port);
        QFETCH(QString, title);
        WindowFixture f;
        f.folder.write(QStringLiteral("DB_ORVETA.ini"), settings);
        f.folder.write(QStringLiteral("LANGUAGE_ESP.dat"), language);
        f.addIndicator(1);
        f.addIndicator(2);

        FrmInicio& w = f.create();
        QVERIFY(w.Form_Load());
        QCOMPARE(w.findChild<QComboBox*>(QStringLiteral("ComboComPort"))->currentText(), port);
        QCOMPARE(w.windowTitle(), title);
        // The language written back reads back, whatever the file held before.
        QString stored;
        ReadIniValue(QStringLiteral("DB_ORVETA.ini"), QStringLiteral("LANGUAGE"), QStringLiteral("Language"), stored);
        QCOMPARE(stored, QStringLiteral("ESP"));
    }
};

QTEST_MAIN(HostileDrill)
#include "tst_drill_hostile.moc"
