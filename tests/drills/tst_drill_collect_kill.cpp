// --append-new killed at every step it takes on the output file, as strace
// sees them on the real executable: the file is then the old one or the old
// one with every new record, never a part of them; and the next run, which
// finds the killed run's lock, completes it with each record once.
#include "CliFixture.h"

#include <QRegularExpression>
#include <QStandardPaths>

class CollectKillDrill : public QObject {
    Q_OBJECT

    QString m_strace;

    // The calls on `path` in the trace, each as (name, how many of that name so far).
    static QList<QPair<QString, int>> callsOn(const QString& traceFile)
    {
        static const QRegularExpression call(QStringLiteral("^(?:\\d+\\s+)?(\\w+)\\("));
        QList<QPair<QString, int>> calls;
        QHash<QString, int> seen;
        for (const QByteArray& line : readAll(traceFile).split('\n')) {
            const auto m = call.match(QString::fromLocal8Bit(line));
            if (m.hasMatch())
                calls.append({m.captured(1), ++seen[m.captured(1)]});
        }
        return calls;
    }

    CliRun traced(const CliFixture& f, const QString& out, const QStringList& straceOptions) const
    {
        QProcess p;
        p.setProgram(m_strace);
        p.setArguments(QStringList{"-f", "-qq", "-P", out} + straceOptions
                       + QStringList{f.program(), "--import", "--port", "COM3", "--output", out, "--append-new",
                                     "--quiet"});
        p.setWorkingDirectory(f.work.path());
        QProcessEnvironment env = CliFixture::environment();
        // LeakSanitizer cannot work in a traced process; the other sanitizers can.
        env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
        p.setProcessEnvironment(env);
        p.start();
        CliFixture::waitForEnd(p);
        return CliFixture::collect(p);
    }

private slots:
    void initTestCase()
    {
        m_strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
        QVERIFY2(!m_strace.isEmpty(), "strace is missing: tools/setup-deps.sh installs it");
    }

    void killedAtEveryStep()
    {
        CliFixture f;
        const QByteArray before = dumpOf({"A;1", "B;2", "C;3"});
        const QByteArray after = before + dumpOf({"D;4", "E;5"});
        f.addIndicator(3, withRecords({"B;2", "C;3", "D;4", "E;5"}));
        const QString out = QFileInfo(f.workFile(QStringLiteral("all.txt"))).absoluteFilePath();
        const QString log = f.workFile(QStringLiteral("trace.txt"));

        writeFile(out, before);
        CliRun r = traced(f, out, {"-o", log});
        QVERIFY2(r.status == 0, said(r));
        QCOMPARE(readAll(out), after);
        const QList<QPair<QString, int>> calls = callsOn(log);
        QVERIFY2(calls.size() > 4, readAll(log));

        for (const auto& [name, nth] : calls) {
            const QByteArray step = name.toLatin1() + " #" + QByteArray::number(nth);
            writeFile(out, before);
            r = traced(f, out, {"-o", "/dev/null", "-e", QStringLiteral("inject=%1:signal=KILL:when=%2").arg(name).arg(nth)});
            QVERIFY2(r.crashed || r.status != 0, "not killed at " + step + "\n" + said(r));
            const QByteArray left = readAll(out);
            QVERIFY2(left == before || left == after, "killed at " + step + ", the file holds:\n" + left);

            r = f.run({"--import", "--port", "COM3", "--output", out, "--append-new", "--lock-wait", "0"});
            QVERIFY2(r.status == 0, "after a kill at " + step + "\n" + said(r));
            QVERIFY2(readAll(out) == after, "after a kill at " + step + ", then a run:\n" + readAll(out));
        }
    }
};

QTEST_GUILESS_MAIN(CollectKillDrill)
#include "tst_drill_collect_kill.moc"
