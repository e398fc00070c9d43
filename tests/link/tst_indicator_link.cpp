// Who may use the port, and when: the link owner's rules over a real
// pseudo-terminal, without a window.
#include "Dumps.h"
#include "link/IndicatorLink.h"
#include "SimIndicator.h"
#include "SimRecords.h"
#include "TestPorts.h"

#include <QtTest>

#include <algorithm>
#include <utility>

namespace {

// A link on the test's own ports, with a simulated indicator on COM1, and
// everything it reports written down in order.
struct Owner {
    TestFolder folder;
    sim::Indicator indicator;
    IndicatorLink link;
    QStringList reports;
    IndicatorLink::ImportResult lastImport;
    LinkMonitor::Verdict lastVerdict;

    explicit Owner(const sim::Config& config = {}) : indicator(config)
    {
        useTestPorts(link.com().portMap(), folder);
        link.setLineChoice([] { return IndicatorLink::LineChoice{QStringLiteral("COM1"), QStringLiteral("115200")}; });
        QObject::connect(&link, &IndicatorLink::probed, &link, [this](const LinkMonitor::Verdict& v) {
            lastVerdict = v;
            reports << (v.answered() ? QStringLiteral("probe answered") : QStringLiteral("probe unanswered"));
        });
        QObject::connect(&link, &IndicatorLink::importStarted, &link, [this] { reports << QStringLiteral("import"); });
        QObject::connect(&link, &IndicatorLink::importFinished, &link, [this](const IndicatorLink::ImportResult& r) {
            lastImport = r;
            reports << QStringLiteral("%1 records").arg(r.records);
        });
        QObject::connect(&link, &IndicatorLink::importEnded, &link, [this] { reports << QStringLiteral("free"); });
        QVERIFY2(indicator.open(folder.portLink(1)), qPrintable(indicator.errorString()));
    }

    QString destination() const { return folder.file(QStringLiteral("records.txt")); }

    // Serves the event loop until `count` reports have come.
    void waitForReports(qsizetype count) { QTRY_COMPARE_WITH_TIMEOUT(reports.size(), count, 10000); }

    void probeAndWait()
    {
        const qsizetype before = reports.size();
        link.probe();
        waitForReports(before + 1);
    }

    // Runs `action` once, inside the probe, when the probe reaches the indicator.
    void duringTheProbe(std::function<void()> action)
    {
        QObject::connect(&indicator, &sim::Indicator::commandReceived, &link,
                         [this, action, done = false](const QByteArray& command) mutable {
                             if (command != "P" || done)
                                 return;
                             done = true;
                             QCOMPARE(link.activity(), IndicatorLink::Activity::Probing);
                             action();
                         });
    }
};

sim::Config records(int count, int replyDelayMs = 0)
{
    sim::Config c;
    c.records = sim::makeRecords(count);
    c.replyDelayMs = replyDelayMs;
    return c;
}

} // namespace

class IndicatorLinkTest : public QObject {
    Q_OBJECT

private slots:
    // Pressed twice while the probe holds the port: one import, right after it.
    void importAskedForDuringAProbeRunsOnceAfterIt()
    {
        const sim::Config config = records(5, 200);
        Owner o(config);
        o.duringTheProbe([&] {
            o.link.import(o.destination());
            o.link.import(o.destination());
            QCOMPARE(o.indicator.received(), QByteArray("P\r"));
        });
        o.link.probe();
        o.waitForReports(4);

        QCOMPARE(o.reports, QStringList({"probe answered", "import", "5 records", "free"}));
        QCOMPARE(o.indicator.received(), QByteArray("P\rPR\r"));
        QCOMPARE(o.folder.read(QStringLiteral("records.txt")), dumpOf(config) + "\r\n");
        QCOMPARE(o.lastImport.savedTo, o.destination());
        QCOMPARE(o.link.activity(), IndicatorLink::Activity::Idle);
    }

    // Choices made while the probe holds the port leave it alone and apply
    // afterwards in the order they were made, an import among them.
    void choicesDuringAProbeApplyInOrderAfterIt()
    {
        Owner o(records(3, 200));
        o.duringTheProbe([&] {
            o.link.selectPort(QStringLiteral("COM2"));
            o.link.selectBaud(QStringLiteral("9600"));
            o.link.import(o.destination());
            o.link.selectPort(QStringLiteral("COM3"));
            QCOMPARE(o.link.com().CommPort(), 1);
            QVERIFY(o.link.com().PortOpen());
        });
        o.link.probe();
        o.waitForReports(4);

        QCOMPARE(o.reports, QStringList({"probe answered", "import", "3 records", "free"}));
        // The import configured COM1 itself: the last pick came after it.
        QCOMPARE(o.link.com().CommPort(), 3);
        QCOMPARE(o.link.com().Settings(), QStringLiteral("115200,n,8,1"));
        QVERIFY(!o.link.com().PortOpen());
    }

    // While an import holds the port, neither a probe nor a second import
    // gets at the line; probing resumes once it is over.
    void nothingElseDuringAnImport()
    {
        const sim::Config config = records(200);
        Owner o(config);
        o.link.startProbing();
        bool tried = false;
        connect(&o.link, &IndicatorLink::importProgress, this, [&] {
            if (std::exchange(tried, true))
                return;
            o.link.probe();
            o.link.import(o.folder.file(QStringLiteral("second.txt")));
        });
        o.link.import(o.destination());
        o.waitForReports(3);

        QVERIFY(tried);
        QCOMPARE(o.indicator.received(), QByteArray("PR\r"));
        QCOMPARE(o.reports, QStringList({"import", "200 records", "free"}));
        QVERIFY(!QFile::exists(o.folder.file(QStringLiteral("second.txt"))));
        QTRY_VERIFY_WITH_TIMEOUT(o.indicator.received().startsWith("PR\rP\r"), 3000);
    }

    // A fast line brings far more receive events than anyone can read:
    // progress comes now and then, in order, and the final count last.
    void progressIsThrottled()
    {
        sim::Config config = records(150);
        config.baud = 115200;
        Owner o(config);
        int events = 0;
        connect(&o.link.com(), &ComBascula::OnComm, this, [&] { ++events; });
        QList<qint64> shown;
        connect(&o.link, &IndicatorLink::importProgress, this, [&](qint64 bytes) { shown << bytes; });
        o.link.import(o.destination());
        o.waitForReports(3);

        QCOMPARE(o.lastImport.bytes, dumpOf(config).size());
        QVERIFY(!shown.isEmpty());
        QCOMPARE(shown.last(), o.lastImport.bytes);
        QVERIFY(std::is_sorted(shown.cbegin(), shown.cend()));
        QVERIFY2(shown.size() < events, qPrintable(QStringLiteral("%1 reports for %2 events").arg(shown.size()).arg(events)));
    }

    // The indicator goes away in the middle of a probe or of an import: the
    // verdict or the result says so, and the port is free again afterwards.
    void vanish_data()
    {
        QTest::addColumn<bool>("duringImport");
        QTest::newRow("during a probe") << false;
        QTest::newRow("during an import") << true;
    }

    void vanish()
    {
        QFETCH(bool, duringImport);
        sim::Config config = records(50, duringImport ? 0 : 300);
        config.vanishAfterBytes = 700;
        Owner o(config);
        if (duringImport) {
            o.link.import(o.destination());
            o.waitForReports(3);
            QVERIFY(o.lastImport.linkLost);
            QCOMPARE(o.lastImport.bytes, 700);
            QCOMPARE(o.folder.read(QStringLiteral("records.txt")), dumpOf(config).left(700) + "\r\n");
        } else {
            o.duringTheProbe([&] {
                QTimer::singleShot(100, &o.indicator, [&] { o.indicator.vanish(); });
                o.link.selectBaud(QStringLiteral("9600"));
            });
            o.probeAndWait();
            QCOMPARE(o.lastVerdict.answer, LinkMonitor::Answer::NoPort);
            QCOMPARE(o.link.com().Settings(), QStringLiteral("9600,n,8,1"));
        }
        QCOMPARE(o.link.activity(), IndicatorLink::Activity::Idle);
        QVERIFY(!o.link.com().PortOpen());

        // The next probe finds no port; once the indicator is back, it answers.
        o.probeAndWait();
        QCOMPARE(o.lastVerdict.answer, LinkMonitor::Answer::NoPort);
        sim::Indicator back;
        QVERIFY(back.open(o.folder.portLink(1)));
        o.probeAndWait();
        QCOMPARE(o.lastVerdict.answer, LinkMonitor::Answer::Answering);
    }
};

QTEST_MAIN(IndicatorLinkTest)
#include "tst_indicator_link.moc"
