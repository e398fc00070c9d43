// `pesades --import` through the real executable, against the simulated
// indicator on real pseudo-terminals: the file byte for byte, the result
// line, the defaults from the settings file, and every exit status.
#include "CliFixture.h"
#include "ReplyRows.h"

#include <QFileInfo>
#include <QtTest>

// Each slot builds its own CliFixture, so indicators, settings files and output files never carry
// over from one test to the next. Slots with a `_data` twin run once per row.
class CliImportTest : public QObject {
    Q_OBJECT

private slots:
    // The very same file and count as the window's import.
    void reply_data()
    {
        // The shared rows from ReplyRows.h fill the columns that reply() fetches: records, lineEnd
        // and count, in that order. The extra row here must give the same three values.
        addReplyRows();
        // 250 records ending in CR LF, and a count of 250, so the result line must use the plural
        // "records".
        QTest::newRow("250 records") << sim::makeRecords(250) << QByteArray("\r\n") << qint64(250);
    }

    void reply()
    {
        QFETCH(QList<QByteArray>, records);
        QFETCH(QByteArray, lineEnd);
        QFETCH(qint64, count);
        CliFixture f;
        const sim::Config config = withRecords(records, lineEnd);
        sim::Indicator& indicator = f.addIndicator(4, config);
        const QString out = f.workFile(QStringLiteral("out.txt"));
        // This file is longer than the new dump. If the program only overwrote bytes instead of
        // replacing the whole file, its old tail would survive and the comparison of the file
        // below would fail.
        writeFile(out, "an older, longer file that must be replaced as a whole\r\n");

        // "COM4" names the port the indicator was added on. Any other number would find no
        // indicator.
        const CliRun r = f.run({"--import", "--port", "COM4", "--baud", "115200", "--output", out});
        QVERIFY2(r.status == 0 && !r.crashed, said(r));
        // The indicator must have received exactly one "PR\r" and nothing else. A second request
        // or any extra byte would fail here.
        QCOMPARE(indicator.received(), QByteArray("PR\r"));
        const QByteArray dump = dumpOf(config);
        // The file is the dump followed by one CR LF, whatever line end the row gives the records.
        QCOMPARE(readAll(out), dump + "\r\n");
        // The byte count is `dump.size()`, without the CR LF appended to the file. The word is
        // "record" only when the count is 1, so a row with one record checks the singular form.
        QCOMPARE(QString::fromLocal8Bit(r.out),
                 QStringLiteral("%1 %2 (%3 bytes) from COM4 at 115200 baud saved to %4\n")
                     .arg(count)
                     .arg(count == 1 ? "record" : "records")
                     .arg(dump.size())
                     .arg(out));
        // Not a terminal: no progress on standard error.
        QCOMPARE(r.err, QByteArray());
        // The atomic replace leaves no temporary file behind.
        QCOMPARE(CliFixture::names(f.work.path()), QStringList{"out.txt"});
    }

    // The port as a number, a relative output path, --quiet.
    void quietRelative()
    {
        CliFixture f;
        const sim::Config config = withRecords(sim::makeRecords(20));
        f.addIndicator(12, config);
        // A bare "12" must mean COM12, the port of the indicator added above. "sub.txt" is
        // relative, so it must land in the work folder, which is where it is read back.
        const CliRun r = f.run({"--import", "--port", "12", "--baud", "9600", "--output", "sub.txt", "--quiet"});
        QVERIFY2(r.status == 0, said(r));
        // With `--quiet` a successful run prints nothing at all, on either stream.
        QCOMPARE(r.out, QByteArray());
        QCOMPARE(r.err, QByteArray());
        QCOMPARE(readAll(f.workFile(QStringLiteral("sub.txt"))), dumpOf(config) + "\r\n");
    }

    void appendTwice()
    {
        CliFixture f;
        // Two sets with different counts (2, then 3), so the second result line can show that it
        // counts only its own download.
        const sim::Config first = withRecords({"A1;100", "A2;200"});
        const sim::Config second = withRecords({"B1;300", "B2;400", "B3;500"});
        sim::Indicator& indicator = f.addIndicator(3, first);
        const QString out = f.workFile(QStringLiteral("all.txt"));
        // The same arguments serve both runs. No `--baud` is given, so the rate comes from the
        // program's defaults.
        const QStringList args{"--import", "--port", "COM3", "--output", out, "--append"};

        // A missing file is created.
        CliRun r = f.run(args);
        QVERIFY2(r.status == 0, said(r));
        QCOMPARE(readAll(out), dumpOf(first) + "\r\n");
        // In append mode the result line says "added to", where a replace says "saved to".
        QVERIFY2(r.out.contains(" added to " + out.toLocal8Bit()), r.out);

        // The indicator's memory is swapped between the runs, as if new weighings had been made.
        indicator.setConfig(second);
        r = f.run(args);
        QVERIFY2(r.status == 0, said(r));
        // Each download keeps its own trailing CR LF, so the two dumps sit one after the other
        // without merging.
        QCOMPARE(readAll(out), dumpOf(first) + "\r\n" + dumpOf(second) + "\r\n");
        // The count is this download's, not the file's.
        QVERIFY2(r.out.startsWith("3 records (" + QByteArray::number(dumpOf(second).size()) + " bytes)"), r.out);
        // Appending, like replacing, leaves only the destination file in the work folder.
        QCOMPARE(CliFixture::names(f.work.path()), QStringList{"all.txt"});
    }

    void standardOutput()
    {
        CliFixture f;
        const sim::Config config = withRecords(sim::makeRecords(40));
        f.addIndicator(2, config);
        // "-" as the output sends the records to standard output instead of a file.
        const CliRun r = f.run({"--import", "--port", "COM2", "--baud", "38400", "--output", "-"});
        QVERIFY2(r.status == 0, said(r));
        // Standard output carries only the records. The result line moves to standard error (next
        // check) so it cannot mix with the data.
        QCOMPARE(r.out, dumpOf(config) + "\r\n");
        QCOMPARE(r.err, "40 records (" + QByteArray::number(dumpOf(config).size())
                            + " bytes) from COM2 at 38400 baud written to standard output\n");
        // Nothing at all is written to the work folder.
        QCOMPARE(CliFixture::names(f.work.path()), QStringList());
    }

    // Port, baud and language come from DB_ORVETA.ini as the window reads
    // them; the output is the language's default file in the current folder;
    // nothing is written beside the executable.
    void defaults_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("baud");
        QTest::addColumn<QString>("fileName");
        // A non-empty complaint is matched as a substring and must come with the "115200 is used"
        // note.
        QTest::addColumn<QByteArray>("complaint"); // on standard error; empty: nothing there
        QTest::newRow("saved port, baud and English")
            << QByteArray("[SERIAL]\r\nPort=6\r\nBaud=19200\r\n[LANGUAGE]\r\nLanguage=ENG\r\n") << 6 << "19200"
            << "Weighings.txt" << QByteArray();
        // The spaces around "=" in "Port = 7" must be accepted, and a saved "96" must be reported
        // as 9600 baud.
        QTest::newRow("baud as the window reads it, Spanish")
            << QByteArray("[SERIAL]\r\nPort = 7\r\nBaud=96\r\n[LANGUAGE]\r\nLanguage=ESP\r\n") << 7 << "9600"
            << "Pesadas.txt" << QByteArray();
        // No settings file at all: the indicator sits on port 1 and the result line must show 4800
        // baud.
        QTest::newRow("no settings file: first usable port, 4800, Spanish")
            << QByteArray() << 1 << "4800" << "Pesadas.txt" << QByteArray();
        // Port 20 and 2400 baud are taken as saved, with no complaint.
        QTest::newRow("a port above 16 and a rate the window does not list, as the window saves them")
            << QByteArray("[SERIAL]\r\nPort=20\r\nBaud=2400\r\n") << 20 << "2400" << "Pesadas.txt" << QByteArray();
        // "fast" is not a rate. The run still succeeds at 115200 and explains why on standard
        // error.
        QTest::newRow("a saved baud that is no rate: the window's rate, and a word")
            << QByteArray("[SERIAL]\r\nPort=3\r\nBaud=fast\r\n") << 3 << "115200" << "Pesadas.txt"
            << QByteArray("The saved baud rate \"fast\" (Baud in ");
    }

    void defaults()
    {
        QFETCH(QByteArray, ini);
        QFETCH(int, port);
        QFETCH(QString, baud);
        QFETCH(QString, fileName);
        QFETCH(QByteArray, complaint);
        CliFixture f;
        // The row with no settings file writes nothing, so the program sees no DB_ORVETA.ini.
        if (!ini.isEmpty())
            f.folder.write(QStringLiteral("DB_ORVETA.ini"), ini);
        const sim::Config config = withRecords(sim::makeRecords(5));
        // The indicator sits only on the expected port. If the program chose any other port, it
        // would find no indicator and the status check would fail.
        sim::Indicator& indicator = f.addIndicator(port, config);
        // The settings folder's contents before the run, compared after it to show that the run
        // added no file there.
        const QStringList before = CliFixture::names(f.folder.path());

        // Only `--import`, so port, baud and output name all come from the defaults.
        const CliRun r = f.run({"--import"});
        QVERIFY2(r.status == 0, said(r));
        // Exactly one dump request reached the indicator.
        QCOMPARE(indicator.dumpsAnswered(), 1);
        const QString out = f.workFile(fileName);
        QCOMPARE(readAll(out), dumpOf(config) + "\r\n");
        // `arg(baud, out)` fills %3 and %4 in one call.
        QCOMPARE(QString::fromLocal8Bit(r.out), QStringLiteral("5 records (%1 bytes) from COM%2 at %3 baud saved to %4\n")
                                                    .arg(dumpOf(config).size())
                                                    .arg(port)
                                                    .arg(baud, out));
        if (complaint.isEmpty())
            QCOMPARE(r.err, QByteArray());
        else
            QVERIFY2(r.err.contains(complaint) && r.err.contains("115200 is used"), r.err);
        QCOMPARE(CliFixture::names(f.folder.path()), before);
        // The settings file's contents are unchanged: the command line reads the saved values but
        // never writes them back.
        QCOMPARE(f.folder.read(QStringLiteral("DB_ORVETA.ini")), ini);
    }

    // Status 3: nothing came; the file is left exactly as it was, or absent.
    void noAnswer()
    {
        CliFixture f;
        sim::Config config;
        // A silent indicator answers nothing, which must give status 3.
        config.silent = true;
        f.addIndicator(1, config);
        const QString old = f.workFile(QStringLiteral("old.txt"));
        writeFile(old, "yesterday's records\r\n");
        // The modification time is recorded so the check below can show the file was not even
        // rewritten with the same bytes.
        const QDateTime stamp = QFileInfo(old).lastModified();

        CliRun r = f.run({"--import", "--port", "1", "--output", old});
        QVERIFY2(r.status == 3, said(r));
        QVERIFY2(r.err.contains("did not answer on COM1"), r.err);
        QCOMPARE(r.out, QByteArray());
        QCOMPARE(readAll(old), QByteArray("yesterday's records\r\n"));
        QCOMPARE(QFileInfo(old).lastModified(), stamp);

        // Unlike a successful `--append` (see appendTwice), a failed one must not create the
        // missing file.
        r = f.run({"--import", "--port", "1", "--output", f.workFile(QStringLiteral("new.txt")), "--append"});
        QVERIFY2(r.status == 3, said(r));
        QCOMPARE(CliFixture::names(f.work.path()), QStringList{"old.txt"});
    }

    // Status 2, with the window's messages that name the fix.
    void portProblems()
    {
        CliFixture f;
        // The indicator is on port 5 only, so COM9 has no device behind it.
        f.addIndicator(5, withRecords({"1"}));
        const QString out = f.workFile(QStringLiteral("out.txt"));

        CliRun r = f.run({"--import", "--port", "COM9", "--output", out});
        QVERIFY2(r.status == 2, said(r));
        QVERIFY2(r.err.contains("There is no serial port COM9") && r.err.contains("plugged in"), r.err);

        // The fixture's path for port 8 becomes a symbolic link to a file that is never created.
        // The port then exists by name but not as a device, and the message must say "does not
        // exist".
        QVERIFY(QFile::link(f.folder.file(QStringLiteral("gone")), f.folder.portLink(8)));
        r = f.run({"--import", "--port", "COM8", "--output", out});
        QVERIFY2(r.status == 2, said(r));
        QVERIFY2(r.err.contains("does not exist"), r.err);

        // Spanish saved: it names the default file, but the command line speaks English.
        f.folder.write(QStringLiteral("DB_ORVETA.ini"), "[SERIAL]\r\nPort=11\r\n[LANGUAGE]\r\nLanguage=ESP\r\n");
        // Port 11 comes from the settings file, and nothing is there, so status 2 follows.
        r = f.run({"--import"});
        QVERIFY2(r.status == 2, said(r));
        QVERIFY2(r.err.contains("There is no serial port COM11"), r.err);
        // None of the failed runs created an output file, not even the default one the Spanish
        // setting would name.
        QCOMPARE(CliFixture::names(f.work.path()), QStringList());
    }

    // Status 4: the reply goes to a new file beside the destination, named
    // with the time, and the destination stays as it was.
    void notWritten_data()
    {
        QTest::addColumn<bool>("append");
        QTest::newRow("replace") << false;
        QTest::newRow("append") << true;
    }

    void notWritten()
    {
        QFETCH(bool, append);
        CliFixture f;
        const sim::Config config = withRecords(sim::makeRecords(30));
        f.addIndicator(1, config);
        const QString dest = f.workFile(QStringLiteral("locked.txt"));
        writeFile(dest, "kept\r\n");
        // The destination is made read-only so writing to it fails after a full download.
        QVERIFY(QFile::setPermissions(dest, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

        // `--quiet` is given on purpose: the result line must still appear (checked at the end).
        QStringList args{"--import", "--port", "COM1", "--output", dest, "--quiet"};
        if (append)
            args << "--append";
        const CliRun r = f.run(args);
        QVERIFY2(r.status == 4, said(r));
        QCOMPARE(readAll(dest), QByteArray("kept\r\n"));
        const QStringList names = CliFixture::names(f.work.path());
        // The work folder holds exactly two files: the untouched destination and the file the
        // reply was saved to instead.
        QCOMPARE(names.size(), 2);
        // Whichever name is not the destination is the saved file, whatever order `names()` lists
        // them in.
        const QString rescued = names.at(0) == QLatin1String("locked.txt") ? names.at(1) : names.at(0);
        // The saved name is the destination's stem, a dot, eight digits, a hyphen, six digits,
        // then ".txt".
        QVERIFY2(QRegularExpression(QStringLiteral("^locked\\.\\d{8}-\\d{6}\\.txt$")).match(rescued).hasMatch(),
                 qPrintable(rescued));
        // The saved file holds only this download, even in append mode. The "kept" line never
        // enters it.
        QCOMPARE(readAll(f.workFile(rescued)), dumpOf(config) + "\r\n");
        QVERIFY2(r.err.contains("read-only"), r.err);
        // Even --quiet says where the records went.
        QVERIFY2(r.out.contains("30 records") && r.out.contains(f.workFile(rescued).toLocal8Bit()), r.out);
    }

    // A destination folder that does not exist: the records land in the
    // current folder instead.
    void notWrittenNoFolder()
    {
        CliFixture f;
        const sim::Config config = withRecords(sim::makeRecords(3));
        f.addIndicator(1, config);
        // The destination's folder "no/such" does not exist under the work folder.
        const CliRun r = f.run({"--import", "--port", "COM1", "--output", f.workFile(QStringLiteral("no/such/out.txt"))});
        QVERIFY2(r.status == 4, said(r));
        const QStringList names = CliFixture::names(f.work.path());
        QCOMPARE(names.size(), 1);
        // The saved file takes the destination's stem "out." and lands in the current folder, the
        // work folder.
        QVERIFY2(names.at(0).startsWith(QLatin1String("out.")), qPrintable(names.at(0)));
        QCOMPARE(readAll(f.workFile(names.at(0))), dumpOf(config) + "\r\n");
        QVERIFY2(r.err.contains("does not exist"), r.err);
    }

    // --output - and a standard output that takes nothing (a full disk).
    void notWrittenStandardOutput()
    {
        // The test relies on /dev/full, a device that rejects every write as a full disk. Without
        // it the test is skipped.
        if (!QFileInfo::exists(QStringLiteral("/dev/full")))
            QSKIP("no /dev/full");
        CliFixture f;
        const sim::Config config = withRecords(sim::makeRecords(10));
        f.addIndicator(1, config);
        // Its own QProcess instead of `f.run()`, so that standard output can be pointed at
        // /dev/full before the start.
        QProcess p;
        p.setStandardOutputFile(QStringLiteral("/dev/full"));
        f.start(p, {"--import", "--port", "COM1", "--output", "-"});
        QVERIFY(CliFixture::waitForEnd(p));
        const CliRun r = CliFixture::collect(p);
        QVERIFY2(r.status == 4, said(r));
        const QStringList names = CliFixture::names(f.work.path());
        QCOMPARE(names.size(), 1);
        // With no destination file name to borrow, the saved file's name starts with "pesades.".
        QVERIFY2(names.at(0).startsWith(QLatin1String("pesades.")), qPrintable(names.at(0)));
        QCOMPARE(readAll(f.workFile(names.at(0))), dumpOf(config) + "\r\n");
        // The message gives the system's reason and the name of the file the records went to.
        QVERIFY2(r.err.contains("No space left on device") && r.err.contains(names.at(0).toLocal8Bit()), r.err);
    }

    // Status 5: the cable is pulled during the reply; what came is saved.
    void linkLost_data()
    {
        QTest::addColumn<bool>("append");
        QTest::newRow("replace") << false;
        QTest::newRow("append") << true;
    }

    void linkLost()
    {
        QFETCH(bool, append);
        CliFixture f;
        sim::Config config = withRecords(sim::makeRecords(100));
        // The indicator disappears after sending 1000 bytes, partway through the 100 records.
        config.vanishAfterBytes = 1000;
        f.addIndicator(1, config);
        const QString out = f.workFile(QStringLiteral("out.txt"));
        writeFile(out, "before\r\n");
        QStringList args{"--import", "--port", "COM1", "--baud", "115200", "--output", out};
        if (append)
            args << "--append";
        const CliRun r = f.run(args);
        QVERIFY2(r.status == 5, said(r));
        // What was saved is exactly the first 1000 bytes of the dump plus one CR LF.
        const QByteArray partial = dumpOf(config).left(1000) + "\r\n";
        // Replacing drops "before\r\n". Appending keeps it ahead of the partial reply.
        QCOMPARE(readAll(out), append ? "before\r\n" + partial : partial);
        QVERIFY2(r.out.startsWith("Partial: "), r.out);
        QVERIFY2(r.err.contains("was lost"), r.err);
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(CliImportTest)
#include "tst_cli_import.moc"
