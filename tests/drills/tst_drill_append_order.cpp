// The order of the system calls behind --append, as strace sees them on the
// real executable: the old content reaches the disk before the first new
// byte is written, and the new bytes before the program says they are in.
// A crash can then cost at most the new bytes, never what the file held.
#include "CliFixture.h"

#include <QRegularExpression>
#include <QStandardPaths>

class AppendOrderDrill : public QObject {
    Q_OBJECT

    // The calls on the output file, in order: "sync" or "write".
    static QStringList callsOn(const QString& traceFile, const QString& path)
    {
        QFile trace(traceFile);
        if (!trace.open(QIODevice::ReadOnly))
            return {};
        static const QRegularExpression call(QStringLiteral("^(?:\\d+\\s+)?(\\w+)\\((\\d+)<([^>]*)>"));
        QStringList calls;
        for (const QByteArray& line : trace.readAll().split('\n')) {
            const auto m = call.match(QString::fromLocal8Bit(line));
            if (!m.hasMatch() || m.captured(3) != path)
                continue;
            const QString name = m.captured(1);
            if (name == QLatin1String("fsync") || name == QLatin1String("fdatasync"))
                calls << QStringLiteral("sync");
            else if (name.startsWith(QLatin1String("write")) || name.startsWith(QLatin1String("pwrite")))
                calls << QStringLiteral("write");
        }
        return calls;
    }

private slots:
    void syncBeforeAndAfterTheNewBytes_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::newRow("file with records") << QByteArray("A1;100\r\nA2;200\r\n\r\n");
        QTest::newRow("empty file") << QByteArray();
    }

    void syncBeforeAndAfterTheNewBytes()
    {
        QFETCH(QByteArray, before);
        const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
        QVERIFY2(!strace.isEmpty(), "strace is missing: tools/setup-deps.sh installs it");
        CliFixture f;
        const sim::Config config = withRecords({"B1;300", "B2;400"});
        f.addIndicator(3, config);
        const QString out = QFileInfo(f.workFile(QStringLiteral("all.txt"))).absoluteFilePath();
        writeFile(out, before);
        const QString canonical = QFileInfo(out).canonicalFilePath();
        const QString log = f.workFile(QStringLiteral("trace.txt"));

        QProcess p;
        p.setProgram(strace);
        p.setArguments({"-f", "-qq", "-y", "-e", "trace=fsync,fdatasync,write,pwrite64,writev,pwritev,pwritev2", "-o",
                        log, f.program(), "--import", "--port", "COM3", "--output", out, "--append", "--quiet"});
        p.setWorkingDirectory(f.work.path());
        QProcessEnvironment env = CliFixture::environment();
        // LeakSanitizer cannot work in a traced process; the other sanitizers can.
        env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
        p.setProcessEnvironment(env);
        p.start();
        QVERIFY(CliFixture::waitForEnd(p));
        const CliRun r = CliFixture::collect(p);
        QVERIFY2(r.status == 0, said(r));
        QCOMPARE(readAll(out), before + dumpOf(config) + "\r\n");

        const QStringList calls = callsOn(log, canonical);
        QVERIFY2(calls.contains(QStringLiteral("write")), qPrintable(calls.join(' ')));
        QVERIFY2(calls.first() == QLatin1String("sync"), qPrintable(calls.join(' ')));
        QVERIFY2(calls.last() == QLatin1String("sync"), qPrintable(calls.join(' ')));
    }
};

QTEST_GUILESS_MAIN(AppendOrderDrill)
#include "tst_drill_append_order.moc"
