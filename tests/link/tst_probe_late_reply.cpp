// A probe reply that reaches the driver while the program is busy with
// something else, and is still there unread when the probe's wait runs out.
// The indicator is a simulator in its own process, so that holding this
// thread does not hold the indicator too.
#include "link/IndicatorLink.h"
#include "TestPorts.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QtTest>

#include <csignal>

namespace {

// The reply leaves the indicator this long after the probe reached it: past
// the first hold below, well inside the second even on a loaded machine.
constexpr int ReplyDelayMs = 600;
// Until then the thread is held with nothing arrived yet: past the end of the
// probe's wait, so its timer and the second hold are both overdue together.
constexpr int FirstHoldUntilMs = 540;
// Due before the wait's own timer, so it runs first: the reply arrives
// meanwhile, and the wait's timer then fires with the reply unread.
constexpr int SecondHoldAtMs = 300;
constexpr int SecondHoldMs = 1200;

void holdUntil(const QElapsedTimer& clock, qint64 ms)
{
    while (clock.elapsed() < ms)
        QThread::msleep(1);
}

} // namespace

class ProbeLateReplyTest : public QObject {
    Q_OBJECT

private slots:
    void replyUnreadWhenTheWaitEnds()
    {
        TestFolder folder;
        QProcess simind;
        simind.start(QStringLiteral(SIMIND_PATH),
                     {"--link", folder.portLink(1), "--delay", QString::number(ReplyDelayMs)});
        QVERIFY(simind.waitForStarted());
        QTRY_VERIFY(simind.canReadLine());

        IndicatorLink link;
        useTestPorts(link.com().portMap(), folder);
        link.setLineChoice([] { return IndicatorLink::LineChoice{QStringLiteral("COM1"), QStringLiteral("115200")}; });
        QList<LinkMonitor::Verdict> verdicts;
        connect(&link, &IndicatorLink::probed, this, [&](const LinkMonitor::Verdict& v) { verdicts << v; });

        QElapsedTimer clock;
        QTimer::singleShot(50, Qt::PreciseTimer, &link, [&] { holdUntil(clock, FirstHoldUntilMs); });
        QTimer::singleShot(SecondHoldAtMs, Qt::PreciseTimer, &link, [] { QThread::msleep(SecondHoldMs); });
        clock.start();
        link.probe();
        QTRY_COMPARE_WITH_TIMEOUT(verdicts.size(), 1, 5000);
        QCOMPARE(verdicts.at(0).answer, LinkMonitor::Answer::Answering);
        QVERIFY(!link.com().PortOpen());

        ::kill(pid_t(simind.processId()), SIGTERM);
        QVERIFY(simind.waitForFinished(5000));
        QCOMPARE(simind.readAllStandardError().count("command"), 1);
    }
};

QTEST_MAIN(ProbeLateReplyTest)
#include "tst_probe_late_reply.moc"
