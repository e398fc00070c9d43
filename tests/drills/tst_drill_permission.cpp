// A device that exists but that this user may not open: the message must say
// so and point to the dialout group. Tests run as root, who may open
// anything, so the attempt runs as the unprivileged user "nobody".
#include "SimIndicator.h"
#include "TestFolder.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

#include <unistd.h>

class PermissionDrill : public QObject {
    Q_OBJECT

private slots:
    void deviceNotPermitted()
    {
        if (::getuid() != 0)
            QSKIP("needs root to act as another user");
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (setpriv.isEmpty())
            QSKIP("setpriv (util-linux) is missing");
        TestFolder folder;
        // The other user must reach the ports folder, not the device.
        QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                 | QFile::ReadOther | QFile::ExeOther);
        sim::Indicator indicator;
        QVERIFY(indicator.open(folder.portLink(1)));
        QFile::setPermissions(indicator.slavePath(), QFile::ReadOwner | QFile::WriteOwner);

        QProcess attempt;
        attempt.start(setpriv, {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                QStringLiteral("--clear-groups"), QStringLiteral("--"),
                                QCoreApplication::applicationDirPath() + QStringLiteral("/drill_open_port"),
                                folder.portsFolder(), QStringLiteral("1")});
        QVERIFY(attempt.waitForFinished(10000));
        const QString said = QString::fromLocal8Bit(attempt.readAllStandardOutput()).trimmed();
        QVERIFY2(said.startsWith(QStringLiteral("8010 ")), qPrintable(said + attempt.readAllStandardError()));
        QVERIFY2(said.contains(QStringLiteral("dialout")), qPrintable(said));
    }
};

QTEST_MAIN(PermissionDrill)
#include "tst_drill_permission.moc"
