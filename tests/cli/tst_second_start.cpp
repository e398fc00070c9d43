// A second start of the window program in the same folder: it hands over to
// the copy that runs and ends; a copy that crashed blocks nobody; the
// command line is never turned away.
#include "CliFixture.h"

#include <csignal>

namespace {

QProcessEnvironment offscreen()
{
    QProcessEnvironment env = CliFixture::environment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// Lets the event loop (and the simulated indicator) run for `ms`.
void serve(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

class SecondStartTest : public QObject {
    Q_OBJECT

    // Starts the window program and waits until it holds the folder.
    static bool startFirst(CliFixture& f, QProcess& first)
    {
        f.start(first, {}, offscreen());
        const QString lock = f.folder.file(QStringLiteral("pesades.lock"));
        for (int waited = 0; waited < 20000 && first.state() != QProcess::NotRunning; waited += 50) {
            if (QFileInfo::exists(lock))
                return true;
            serve(50);
        }
        return false;
    }

    static void stop(QProcess& p)
    {
        p.kill();
        p.waitForFinished();
    }

private slots:
    void secondStartHandsOverAndEnds()
    {
        CliFixture f;
        f.addIndicator(1);
        QProcess first;
        QVERIFY(startFirst(f, first));

        QProcess second;
        f.start(second, {}, offscreen());
        QVERIFY2(CliFixture::waitForEnd(second, 10000), "the second start did not end");
        const CliRun r = CliFixture::collect(second);
        QVERIFY2(r.status == 0 && !r.crashed, said(r));
        // The first copy heard the request for its window and runs on.
        serve(500);
        QCOMPARE(first.state(), QProcess::Running);
        stop(first);
    }

    void crashedCopyBlocksNobody()
    {
        CliFixture f;
        f.addIndicator(1);
        QProcess crashed;
        QVERIFY(startFirst(f, crashed));
        stop(crashed);
        QVERIFY(QFileInfo::exists(f.folder.file(QStringLiteral("pesades.lock"))));

        QProcess next;
        f.start(next, {}, offscreen());
        serve(3000);
        QVERIFY2(next.state() == QProcess::Running, said(CliFixture::collect(next)));
        stop(next);
    }

    void commandLineRunsBesideTheWindow()
    {
        CliFixture f;
        sim::Config config = withRecords({"1;2;3", "4;5;6"});
        f.addIndicator(1, config);
        QProcess window;
        QVERIFY(startFirst(f, window));

        // The window's probe may hold the port for a moment; the download waits for it.
        QProcess download;
        f.start(download, {QStringLiteral("--import"), QStringLiteral("--port"), QStringLiteral("1"),
                           QStringLiteral("--output"), f.workFile(QStringLiteral("out.txt"))});
        QVERIFY(CliFixture::waitForEnd(download));
        const CliRun r = CliFixture::collect(download);
        QVERIFY2(r.status == 0, said(r));
        QCOMPARE(readAll(f.workFile(QStringLiteral("out.txt"))), dumpOf(config) + "\r\n");
        QCOMPARE(window.state(), QProcess::Running);
        stop(window);
    }
};

QTEST_GUILESS_MAIN(SecondStartTest)
#include "tst_second_start.moc"
