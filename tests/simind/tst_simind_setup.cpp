// Where the simulated indicator's settings come from: generated records,
// record files and the command line of simind.

#include "SimOptions.h"
#include "SimRecords.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>

class TestSetup : public QObject {
    Q_OBJECT
private slots:
    void generatedRecords();
    void loadRecords_data();
    void loadRecords();
    void options_data();
    void options();
    void badOptions_data();
    void badOptions();
    void escapes_data();
    void escapes();
};

void TestSetup::generatedRecords()
{
    // Five hundred records leave room for the variety check at the end, which needs more than 450
    // distinct weight parts.
    const QList<QByteArray> records = sim::makeRecords(500);
    QCOMPARE(records.size(), 500);
    QCOMPARE(sim::makeRecords(7), records.mid(0, 7)); // same index, same record
    // Asking for zero records gives an empty list rather than a failure.
    QVERIFY(sim::makeRecords(0).isEmpty());

    // Groups: 1 the six-digit sequence number, 2 the date, 3 the time, 4 the ticket number, 5
    // gross, 6 tare, 7 net; the " +" after GROSS and TARE lets the weight be padded with spaces.
    static const QRegularExpression form(QStringLiteral(
        "^(\\d{6});(\\d{4}-\\d\\d-\\d\\d);(\\d\\d:\\d\\d:\\d\\d);TICKET (\\d{6});"
        "GROSS +(\\d+) kg;TARE +(\\d+) kg;NET +(\\d+) kg$"));
    QSet<QByteArray> weights;
    for (int i = 0; i < records.size(); ++i) {
        // Records are bytes; Latin-1 maps each byte to one character, so the expression sees them
        // unchanged.
        const QRegularExpressionMatch m = form.match(QString::fromLatin1(records[i]));
        QVERIFY2(m.hasMatch(), records[i].constData());
        // Numbering starts at 1, so record index 0 carries 000001.
        QCOMPARE(m.captured(1).toInt(), i + 1);
        // The ticket number repeats the sequence number digit for digit, leading zeros included,
        // because the captured strings are compared.
        QCOMPARE(m.captured(4), m.captured(1));
        QVERIFY(QDate::fromString(m.captured(2), QStringLiteral("yyyy-MM-dd")).isValid());
        QVERIFY(QTime::fromString(m.captured(3), QStringLiteral("HH:mm:ss")).isValid());
        // Net is gross minus tare: GROSS 1500 with TARE 300 must give NET 1200.
        QCOMPARE(m.captured(7).toInt(), m.captured(5).toInt() - m.captured(6).toInt());
        QVERIFY(m.captured(7).toInt() > 0);
        // Only the part from GROSS on is kept, so the set counts distinct weight triples and not
        // records, whose sequence numbers always differ.
        weights.insert(records[i].mid(records[i].indexOf("GROSS")));
    }
    QVERIFY(weights.size() > 450); // weights vary from ticket to ticket
}

void TestSetup::loadRecords_data()
{
    // Each row gives the raw file bytes and the list of lines loadRecords must return for them.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArrayList>("records");

    // A final line end does not produce a trailing empty record.
    QTest::newRow("LF") << QByteArray("a;1\nb;2\n") << QByteArrayList { "a;1", "b;2" };
    // The CR before each LF is stripped, and a last line without a line end still counts.
    QTest::newRow("CR LF, no final line end") << QByteArray("a;1\r\nb;2") << QByteArrayList { "a;1", "b;2" };
    QTest::newRow("empty line inside kept") << QByteArray("a\n\nb\n") << QByteArrayList { "a", "", "b" };
    // An empty file gives no records, and it is still not an error.
    QTest::newRow("empty file") << QByteArray() << QByteArrayList {};
}

void TestSetup::loadRecords()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArrayList, records);

    // The directory and the file written into it are removed when dir goes out of scope.
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("records.txt")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    // The error starts out non-empty, so the check below proves that a successful load clears it
    // instead of leaving it alone.
    QString error = QStringLiteral("stale");
    QCOMPARE(sim::loadRecords(f.fileName(), &error), records);
    QCOMPARE(error, QString());

    // The same error pointer is reused: a file that does not exist gives an empty list and a
    // non-empty message.
    QVERIFY(sim::loadRecords(dir.filePath(QStringLiteral("missing.txt")), &error).isEmpty());
    QVERIFY(!error.isEmpty());
}

void TestSetup::options_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("delay");
    QTest::addColumn<QByteArray>("lineEnd");
    QTest::addColumn<QByteArray>("probeReply");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<qint64>("vanishAfter");
    QTest::addColumn<QList<qint64>>("pauses"); // after, ms, after, ms...
    QTest::addColumn<QString>("link");
    QTest::addColumn<double>("toggle");

    // Defaults: 200 generated records, baud 0, delay 0, CR LF line end, probe reply P CR LF, not
    // silent, vanish -1 when not given, no pauses, no link path and toggle 0.
    QTest::newRow("defaults") << QStringList {} << 200 << 0 << 0 << QByteArray("\r\n") << QByteArray("P\r\n")
                              << false << qint64(-1) << QList<qint64> {} << QString() << 0.0;
    // --lf switches line ends to a bare LF; --probe-reply takes escapes, so OK\\r\\n becomes the
    // bytes O, K, CR, LF; --pause may repeat and keeps the order given.
    QTest::newRow("everything") << QStringList { "--link", "/tmp/x", "--records", "3", "--baud", "9600", "--delay", "40",
                                                 "--pause", "100:250", "--pause", "7:1", "--silent", "--lf",
                                                 "--vanish-after", "5000", "--probe-reply", "OK\\r\\n", "--toggle-silent", "2.5" }
                                << 3 << 9600 << 40 << QByteArray("\n") << QByteArray("OK\r\n") << true << qint64(5000)
                                << QList<qint64> { 100, 250, 7, 1 } << QStringLiteral("/tmp/x") << 2.5;
    // Zero records is accepted, unlike the negative count in badOptions.
    QTest::newRow("no records") << QStringList { "--records", "0" } << 0 << 0 << 0 << QByteArray("\r\n")
                                << QByteArray("P\r\n") << false << qint64(-1) << QList<qint64> {} << QString() << 0.0;
}

void TestSetup::options()
{
    QFETCH(QStringList, args);
    QFETCH(int, records);
    QFETCH(int, baud);
    QFETCH(int, delay);
    QFETCH(QByteArray, lineEnd);
    QFETCH(QByteArray, probeReply);
    QFETCH(bool, silent);
    QFETCH(qint64, vanishAfter);
    QFETCH(QList<qint64>, pauses);
    QFETCH(QString, link);
    QFETCH(double, toggle);

    sim::Options o;
    QString message;
    // A program name goes in front, as in argv; Run is the outcome expected for valid arguments.
    QCOMPARE(sim::parseOptions(QStringList { "simind" } + args, &o, &message), sim::ParseOutcome::Run);
    // --records N leaves the generated records, so they must equal makeRecords(N).
    QCOMPARE(o.config.records, sim::makeRecords(records));
    QCOMPARE(o.config.baud, baud);
    QCOMPARE(o.config.replyDelayMs, delay);
    QCOMPARE(o.config.lineEnd, lineEnd);
    QCOMPARE(o.config.probeReply, probeReply);
    QCOMPARE(o.config.silent, silent);
    QCOMPARE(o.config.vanishAfterBytes, vanishAfter);
    // Pauses are flattened into after, ms pairs to match the layout of the pauses column.
    QList<qint64> gotPauses;
    for (const sim::Pause& p : o.config.pauses)
        gotPauses << p.afterBytes << p.ms;
    QCOMPARE(gotPauses, pauses);
    QCOMPARE(o.linkPath, link);
    QCOMPARE(o.toggleSilentSeconds, toggle);
}

void TestSetup::badOptions_data()
{
    QTest::addColumn<QStringList>("args");

    QTest::newRow("unknown option") << QStringList { "--bogus" };
    QTest::newRow("stray argument") << QStringList { "extra" };
    QTest::newRow("negative records") << QStringList { "--records", "-1" };
    // Giving both a record count and a record file is refused.
    QTest::newRow("records and file") << QStringList { "--records", "3", "--records-file", "x" };
    QTest::newRow("missing records file") << QStringList { "--records-file", "/nonexistent/records.txt" };
    QTest::newRow("baud not a number") << QStringList { "--baud", "fast" };
    QTest::newRow("pause without ms") << QStringList { "--pause", "100" };
    QTest::newRow("pause negative") << QStringList { "--pause", "100:-5" };
    QTest::newRow("vanish negative") << QStringList { "--vanish-after", "-1" };
    // An empty probe reply is refused rather than taken as a reply of no bytes.
    QTest::newRow("empty probe reply") << QStringList { "--probe-reply", "" };
    QTest::newRow("bad escape in probe reply") << QStringList { "--probe-reply", "\\q" };
    QTest::newRow("toggle zero") << QStringList { "--toggle-silent", "0" };
    // An option at the end of the arguments with its value missing.
    QTest::newRow("value missing") << QStringList { "--baud" };
}

void TestSetup::badOptions()
{
    QFETCH(QStringList, args);
    sim::Options o;
    QString message;
    // Every bad row must give Error together with an explanation in message.
    QCOMPARE(sim::parseOptions(QStringList { "simind" } + args, &o, &message), sim::ParseOutcome::Error);
    QVERIFY(!message.isEmpty());
}

void TestSetup::escapes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("plain") << QStringLiteral("OK") << true << QByteArray("OK");
    // The escapes \r, \n and \t become CR, LF and tab.
    QTest::newRow("line ends and tab") << QStringLiteral("a\\r\\n\\tb") << true << QByteArray("a\r\n\tb");
    QTest::newRow("backslash") << QStringLiteral("a\\\\b") << true << QByteArray("a\\b");
    // Hex digits may be in either case, and \x00 yields a NUL byte, which is why the expected
    // array is built with an explicit length of 3.
    QTest::newRow("hex bytes") << QStringLiteral("\\x00\\xFf\\x7e") << true << QByteArray("\x00\xff\x7e", 3);
    // A character up to U+00FF becomes its single Latin-1 byte.
    QTest::newRow("Latin-1") << QStringLiteral("\u00e9") << true << QByteArray("\xe9");
    // \x needs two hex digits; a single one fails the whole text.
    QTest::newRow("short hex") << QStringLiteral("\\x4") << false << QByteArray();
    QTest::newRow("not hex") << QStringLiteral("\\x+f") << false << QByteArray();
    QTest::newRow("lone backslash") << QStringLiteral("a\\") << false << QByteArray();
    // A character above U+00FF has no single byte, so the text is refused.
    QTest::newRow("beyond Latin-1") << QStringLiteral("\u20ac") << false << QByteArray();
}

void TestSetup::escapes()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QByteArray, bytes);
    QByteArray out;
    // out is compared only when the text is accepted; on failure its contents are not checked.
    QCOMPARE(sim::unescapeBytes(text, &out), ok);
    if (ok)
        QCOMPARE(out, bytes);
}

QTEST_GUILESS_MAIN(TestSetup)
#include "tst_simind_setup.moc"
