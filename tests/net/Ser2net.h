#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QtTest>

// A real device server on loopback: ser2net in front of a serial device,
// raw TCP on one port and Telnet with the COM-port option on another, each
// port free when the server was started. Stopped with the object.
class Ser2net {
public:
    ~Ser2net() { stop(); }

    // Starts it for `device`, its configuration in `folder`; false with *why.
    bool start(const QString& device, const QString& folder, QString* why)
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("ser2net"),
                                                               {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
        if (program.isEmpty()) {
            *why = QStringLiteral("ser2net is not installed: run tools/setup-deps.sh");
            return false;
        }
        m_raw = freePort();
        m_rfc2217 = freePort();
        const QString config = QDir(folder).filePath(QStringLiteral("ser2net.yaml"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly)) {
            *why = file.errorString();
            return false;
        }
        const QString connector = QStringLiteral("serialdev,%1,19200n81,local").arg(device);
        file.write(QStringLiteral("connection: &raw\n"
                                  "  accepter: tcp,127.0.0.1,%1\n"
                                  "  connector: %3\n"
                                  "connection: &rfc2217\n"
                                  "  accepter: telnet(rfc2217),tcp,127.0.0.1,%2\n"
                                  "  connector: %3\n")
                       .arg(m_raw)
                       .arg(m_rfc2217)
                       .arg(connector)
                       .toUtf8());
        file.close();
        // In the foreground, without lock files in the system's folders.
        m_process.setProgram(program);
        m_process.setArguments({QStringLiteral("-n"), QStringLiteral("-u"), QStringLiteral("-c"), config});
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start();
        if (!m_process.waitForStarted()) {
            *why = m_process.errorString();
            return false;
        }
        // Listening once neither port can be taken any more.
        for (int i = 0; i < 100 && !(taken(m_raw) && taken(m_rfc2217)); ++i)
            QTest::qWait(50);
        if (!taken(m_raw) || !taken(m_rfc2217)) {
            *why = QStringLiteral("ser2net does not listen: ") + QString::fromLocal8Bit(m_process.readAll());
            return false;
        }
        return true;
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished();
    }

    // Gone at once, its connections with it, as a device server switched off.
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

    QString rawAddress() const { return QStringLiteral("tcp://127.0.0.1:%1").arg(m_raw); }
    QString rfc2217Address() const { return QStringLiteral("rfc2217://127.0.0.1:%1").arg(m_rfc2217); }

    static quint16 freePort()
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        return server.serverPort();
    }

private:
    static bool taken(quint16 port)
    {
        QTcpServer probe;
        return !probe.listen(QHostAddress::LocalHost, port);
    }

    QProcess m_process;
    quint16 m_raw = 0;
    quint16 m_rfc2217 = 0;
};
