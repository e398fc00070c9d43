#pragma once

#include "Dumps.h"
#include "SimIndicator.h"
#include "SimRecords.h"
#include "TestFolder.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <vector>

// What one run of the real executable left behind.
struct CliRun {
    int status = -1;
    bool crashed = false; // ended by a signal
    QByteArray out;
    QByteArray err;
};

// The real executable in a folder of the test's own (it reads its settings
// and port mappings beside itself), simulated indicators mapped as its ports
// on real pseudo-terminals, and a working folder for the runs. The runs get
// no display and no Qt platform: DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM
// are removed from their environment.
struct CliFixture {
    TestFolder folder;
    QTemporaryDir work;
    std::vector<std::unique_ptr<sim::Indicator>> indicators;

    CliFixture()
    {
        folder.addLanguageFiles();
        QVERIFY2(QFile::copy(QStringLiteral(PESADES_PATH), program()), "cannot copy the program");
        QVERIFY(work.isValid());
    }

    QString program() const { return folder.file(QStringLiteral("pesades")); }
    QString workFile(const QString& name) const { return work.filePath(name); }

    sim::Indicator& addIndicator(int port, const sim::Config& config = {})
    {
        indicators.push_back(std::make_unique<sim::Indicator>(config));
        if (!indicators.back()->open(folder.portLink(port)))
            qWarning("cannot open a simulated indicator: %s", qPrintable(indicators.back()->errorString()));
        return *indicators.back();
    }

    static QProcessEnvironment environment()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QLatin1String(name));
        return env;
    }

    // Starts the program in the working folder; the caller waits.
    void start(QProcess& p, const QStringList& arguments, const QProcessEnvironment& env = environment()) const
    {
        p.setProgram(program());
        p.setArguments(arguments);
        p.setWorkingDirectory(work.path());
        p.setProcessEnvironment(env);
        p.start();
    }

    // Waits for the end while the event loop runs, so that the simulated
    // indicators, which live on this thread, are served meanwhile.
    static bool waitForEnd(QProcess& p, int ms = 30000)
    {
        if (p.state() != QProcess::NotRunning) {
            QEventLoop loop;
            QTimer::singleShot(ms, &loop, &QEventLoop::quit);
            QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return p.state() == QProcess::NotRunning;
    }

    static CliRun collect(QProcess& p)
    {
        CliRun r;
        r.status = p.exitCode();
        r.crashed = p.exitStatus() == QProcess::CrashExit;
        r.out = p.readAllStandardOutput();
        r.err = p.readAllStandardError();
        return r;
    }

    CliRun run(const QStringList& arguments, const QProcessEnvironment& env = environment()) const
    {
        QProcess p;
        start(p, arguments, env);
        if (!waitForEnd(p)) {
            p.kill();
            p.waitForFinished();
            qWarning("the program did not end within 30 s");
        }
        return collect(p);
    }

    // The names in a folder, sorted.
    static QStringList names(const QString& path)
    {
        return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                    QDir::Name);
    }
};

inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Both streams, for a failure message.
inline QByteArray said(const CliRun& r)
{
    return "status " + QByteArray::number(r.status) + "\nstdout: " + r.out + "\nstderr: " + r.err;
}
