// The collector as the Debian package installs it: the systemd units pass
// systemd's own check, the generator turns each station's SCHEDULE into its
// timer's, and a station's service runs as its unit says (the station file
// read, the output written), here without a running systemd, three stations
// at once against three simulated indicators.
#include "CliFixture.h"

#include <QDirIterator>
#include <QStandardPaths>
#include <QtTest>

namespace {

// The build installed into a folder of the test's own, as the package
// installs it under /usr.
struct Installed {
    // Everything the install writes lives under this temporary folder, which is removed with it.
    // As a member of the test object, it lasts for the whole test run.
    QTemporaryDir root;
    // The layout mirrors a real system: usr for the installed files, etc for station files,
    // var/lib for state.
    QString prefix() const { return root.filePath(QStringLiteral("usr")); }
    QString units() const { return prefix() + QStringLiteral("/lib/systemd/system"); }
    QString generator() const
    {
        return prefix() + QStringLiteral("/lib/systemd/system-generators/pesades-stations-generator");
    }
    QString stations() const { return root.filePath(QStringLiteral("etc/pesades/stations")); }
    QString state() const { return root.filePath(QStringLiteral("var/lib")); }
    // The simulated indicators' devices are opened here as COM3, COM4 and COM5, the names the
    // stations' PORT lines use.
    QString ports() const { return state() + QStringLiteral("/pesades/ports"); }

    // Installs the build with cmake into prefix(), waiting up to 120 seconds, and puts the merged
    // output in `*why` for the failure message. The station and ports folders are created too,
    // since the collector expects them.
    bool install(QString* why)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(CMAKE_COMMAND), {"--install", QStringLiteral(BUILD_DIR), "--prefix", prefix()});
        p.waitForFinished(120000);
        *why = QString::fromLocal8Bit(p.readAll());
        return QDir().mkpath(stations()) && QDir().mkpath(ports()) && p.exitCode() == 0;
    }

    void writeStation(const QString& name, const QByteArray& text) const
    {
        // A station's file is `<name>.conf` in the stations folder.
        writeFile(stations() + QLatin1Char('/') + name + QStringLiteral(".conf"), text);
    }
};

// What the service's ExecStart= runs for the instance `name`, with the
// environment its Environment= lines give: %i is the instance, %S the
// folder systemd keeps services' state in.
struct ServiceCommand {
    QString program;
    QStringList arguments;
    QProcessEnvironment environment;
};

// Each line's value is the text after its first '=', with %i and %S replaced. ExecStart= is split
// at every space, the first word becoming the program. For Environment=, the name runs to the next
// '=' and the value is everything after it: "Environment=A=B=C" sets A to "B=C".
ServiceCommand commandOf(const QString& unitFile, const QString& name, const QString& state, const QString& stations)
{
    ServiceCommand c;
    c.environment = CliFixture::environment();
    // Points the program at the test's station folder instead of the system one.
    c.environment.insert(QStringLiteral("PESADES_STATIONS_DIR"), stations);
    const QString unit = QString::fromUtf8(readAll(unitFile));
    for (const QString& line : unit.split(QLatin1Char('\n'))) {
        QString value = line.section(QLatin1Char('='), 1);
        value.replace(QStringLiteral("%i"), name).replace(QStringLiteral("%S"), state);
        if (line.startsWith(QLatin1String("ExecStart="))) {
            c.arguments = value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            c.program = c.arguments.takeFirst();
        } else if (line.startsWith(QLatin1String("Environment="))) {
            c.environment.insert(value.section(QLatin1Char('='), 0, 0), value.section(QLatin1Char('='), 1));
        }
    }
    return c;
}

} // namespace

class CollectorTest : public QObject {
    Q_OBJECT

    Installed m_installed;

    void startStation(QProcess& p, const QString& name) const
    {
        const ServiceCommand c = commandOf(m_installed.units() + QStringLiteral("/pesades-import@.service"), name,
                                           m_installed.state(), m_installed.stations());
        p.setProgram(c.program);
        p.setArguments(c.arguments);
        p.setProcessEnvironment(c.environment);
        // The root folder as the working directory, as systemd gives system services by default,
        // so relative paths cannot resolve to the test's folder.
        p.setWorkingDirectory(QStringLiteral("/"));
        p.start();
    }

    CliRun runStation(const QString& name) const
    {
        QProcess p;
        startStation(p, name);
        // Whether the process ended in time is not checked here. The caller's status check fails
        // instead.
        CliFixture::waitForEnd(p);
        return CliFixture::collect(p);
    }

    QString systemdAnalyze() const
    {
        return QStandardPaths::findExecutable(QStringLiteral("systemd-analyze"));
    }

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(m_installed.install(&why), qPrintable(why));
        // Checked once for the whole run, because unitsVerify needs it.
        QVERIFY2(!systemdAnalyze().isEmpty(), "systemd-analyze is missing: tools/setup-deps.sh installs systemd");
    }

    // systemd's own check of the units, an instance of each, with the
    // schedule drop-in the generator writes.
    void unitsVerify()
    {
        m_installed.writeStation(QStringLiteral("norte"), "PORT=COM3\nOUTPUT=/srv/norte.txt\nSCHEDULE=*:0/5\n");
        QTemporaryDir units;
        QProcess generator;
        generator.setProcessEnvironment([&] {
            QProcessEnvironment env = CliFixture::environment();
            env.insert(QStringLiteral("PESADES_STATIONS_DIR"), m_installed.stations());
            return env;
        }());
        // A systemd generator receives three output folders (normal, early, late). All three point
        // to one folder, so the drop-in is found wherever the generator writes it.
        generator.start(m_installed.generator(), {units.path(), units.path(), units.path()});
        QVERIFY(generator.waitForFinished());
        QVERIFY2(generator.exitCode() == 0, generator.readAllStandardError());
        // The empty OnCalendar= clears the timer's own schedule, so the station's SCHEDULE
        // replaces it rather than being added to it.
        QCOMPARE(readAll(units.filePath(QStringLiteral("pesades-import@norte.timer.d/schedule.conf"))),
                 QByteArray("[Timer]\nOnCalendar=\nOnCalendar=*:0/5\n"));

        for (const char* unit : {"pesades-import@.service", "pesades-import@.timer"}) {
            // The template units are copied under the instance name "norte", so verify checks
            // concrete units and finds the generated drop-in beside them.
            const QString instance = QString::fromLatin1(unit).replace(QStringLiteral("@."), QStringLiteral("@norte."));
            QVERIFY(QFile::copy(m_installed.units() + QLatin1Char('/') + QLatin1String(unit),
                                units.filePath(instance)));
        }
        QProcess verify;
        verify.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment env = CliFixture::environment();
        // The trailing colon makes systemd search its default unit folders after this one, so
        // units the templates depend on still resolve.
        env.insert(QStringLiteral("SYSTEMD_UNIT_PATH"), units.path() + QLatin1Char(':'));
        verify.setProcessEnvironment(env);
        verify.start(systemdAnalyze(), {"verify", "--man=no", units.filePath(QStringLiteral("pesades-import@norte.timer")),
                                        units.filePath(QStringLiteral("pesades-import@norte.service"))});
        QVERIFY(verify.waitForFinished(60000));
        const QByteArray said = verify.readAll();
        // Warnings about other units on the host are tolerated. Only output mentioning pesades
        // fails the test.
        QVERIFY2(verify.exitCode() == 0 && !said.contains("pesades"), said);
    }

    // Three stations downloading at the same moment, each from its own
    // indicator into its own file; then again once their memories changed.
    void threeStations()
    {
        const QStringList names{"bascula-norte", "bascula-sur", "puerto"};
        QTemporaryDir out;
        std::vector<std::unique_ptr<sim::Indicator>> indicators;
        QList<QList<QByteArray>> records;
        for (int i = 0; i < 3; ++i) {
            // Stations hold 20, 25 and 30 records: 20, 30 and 40 generated records, minus the
            // first 0, 5 and 10.
            records << sim::makeRecords(20 + 10 * i).mid(5 * i);
            indicators.push_back(std::make_unique<sim::Indicator>(withRecords(records[i])));
            QVERIFY(indicators.back()->open(m_installed.ports() + QStringLiteral("/COM%1").arg(3 + i)));
            // Station files as people write them: comments, blanks, quotes, CR LF.
            m_installed.writeStation(names[i], QStringLiteral("# %1\r\nPORT = COM%2\r\n\r\nBAUD=%3\r\n"
                                                              "OUTPUT=\"%4\"\r\nSCHEDULE=*:0/%5\r\n")
                                                   .arg(names[i])
                                                   .arg(3 + i)
                                                   .arg(i == 1 ? "19200" : "9600")
                                                   .arg(out.filePath(names[i] + QStringLiteral(" pesadas.txt")))
                                                   .arg(i + 2)
                                                   .toUtf8());
        }
        for (const int round : {1, 2}) {
            // All three processes start before any is waited for, so the three downloads overlap.
            QProcess runs[3];
            for (int i = 0; i < 3; ++i)
                startStation(runs[i], names[i]);
            for (int i = 0; i < 3; ++i) {
                QVERIFY(CliFixture::waitForEnd(runs[i]));
                const CliRun r = CliFixture::collect(runs[i]);
                const QString file = out.filePath(names[i] + QStringLiteral(" pesadas.txt"));
                QVERIFY2(r.status == 0, said(r));
                // The line the journal keeps.
                QVERIFY2(r.out.startsWith(QByteArray::number(round == 1 ? records[i].size() : 4) + " new records")
                             && r.out.contains(QStringLiteral(" from COM%1 at %2 baud added to %3\n")
                                                   .arg(3 + i)
                                                   .arg(i == 1 ? "19200" : "9600", file)
                                                   .toUtf8()),
                         said(r));
                // The file holds every record downloaded so far, each once, in the station's
                // order.
                QCOMPARE(readAll(file), dumpOf(records[i]));
            }
            // Four weighings more at each, the oldest two rolled out.
            for (int i = 0; i < 3; ++i) {
                const QList<QByteArray> more = sim::makeRecords(200).mid(100 + 10 * i, 4);
                // Each indicator drops its two oldest records and gains four. The service must
                // skip the ones it already wrote.
                QList<QByteArray> now = records[i].mid(2) + more;
                indicators[size_t(i)]->setConfig(withRecords(now));
                // The expected file grows by exactly the four new records.
                records[i] += more;
            }
        }
    }

    // A station file the service cannot use: status 1, and what to fix.
    void stationFile_data()
    {
        // A null array writes no file at all, as opposed to an empty file.
        QTest::addColumn<QByteArray>("text"); // null: no station file
        QTest::addColumn<QByteArray>("complaint");
        QTest::newRow("no station file") << QByteArray() << QByteArray("no station file ");
        QTest::newRow("no port") << QByteArray("OUTPUT=/tmp/x.txt\n") << QByteArray("names no PORT");
        QTest::newRow("no output") << QByteArray("PORT=COM3\n") << QByteArray("names no OUTPUT");
        QTest::newRow("a misspelt key") << QByteArray("PORT=COM3\nOUTPUT=/tmp/x.txt\nBAUDS=9600\n")
                                        << QByteArray(".conf, line 3: unknown key \"BAUDS\"");
        QTest::newRow("not KEY=value") << QByteArray("PORT COM3\n") << QByteArray(".conf, line 1: \"PORT COM3\"");
        QTest::newRow("a value the program refuses")
            << QByteArray("PORT=COM3\nOUTPUT=/tmp/x.txt\nBAUD=fast\n") << QByteArray("\"fast\" is not a baud rate");
    }

    void stationFile()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, complaint);
        // The data tag gives each row its own station, with spaces made hyphens: "no port" becomes
        // "station-no-port".
        const QString name = QStringLiteral("station-%1").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), '-');
        if (!text.isNull())
            m_installed.writeStation(name, text);
        const CliRun r = runStation(name);
        QVERIFY2(r.status == 1, said(r));
        QVERIFY2(r.err.contains(complaint), said(r));
    }
};

QTEST_GUILESS_MAIN(CollectorTest)
#include "tst_collector.moc"
