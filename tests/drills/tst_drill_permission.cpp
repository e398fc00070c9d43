// What an unprivileged user meets: a device that exists but that this user
// may not open (the message must say so and point to the dialout group), a
// folder that may not be written to (the message says so, not the system), and
// a settings file that may be written but not read (it must not be replaced
// by one that holds only the entry written). Tests run as root, who may open
// anything, so the attempts run as the unprivileged user "nobody".
#include "LanguageText.h"
#include "SimIndicator.h"
#include "TestFolder.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

#include <unistd.h>

namespace {

constexpr uid_t Nobody = 65534;

void inBothLanguages()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("Spanish") << "LANGUAGE_ESP.dat";
    QTest::newRow("English") << "LANGUAGE_ENG.dat";
}

} // namespace

class PermissionDrill : public QObject {
    Q_OBJECT

    // What a helper beside this test printed when run as "nobody".
    QString asNobody(const char* helper, const QStringList& arguments)
    {
        QProcess attempt;
        attempt.start(m_setpriv, QStringList{QStringLiteral("--reuid=%1").arg(Nobody),
                                             QStringLiteral("--regid=%1").arg(Nobody),
                                             QStringLiteral("--clear-groups"), QStringLiteral("--"),
                                             QCoreApplication::applicationDirPath() + QLatin1Char('/')
                                                 + QLatin1String(helper)}
                                     + arguments);
        if (!attempt.waitForFinished(10000))
            return QStringLiteral("(did not finish)");
        if (const QByteArray complaint = attempt.readAllStandardError(); !complaint.isEmpty())
            qInfo("%s: %s", helper, complaint.constData());
        return QString::fromLocal8Bit(attempt.readAllStandardOutput()).trimmed();
    }

    QString m_setpriv;

private slots:
    void initTestCase()
    {
        if (::getuid() != 0)
            QSKIP("needs root to act as another user");
        m_setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (m_setpriv.isEmpty())
            QSKIP("setpriv (util-linux) is missing");
    }

    void deviceNotPermitted_data() { inBothLanguages(); }

    void deviceNotPermitted()
    {
        QFETCH(QString, language);
        TestFolder folder;
        folder.addLanguageFiles();
        // The other user must reach the ports folder, not the device.
        QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                 | QFile::ReadOther | QFile::ExeOther);
        sim::Indicator indicator;
        QVERIFY(indicator.open(folder.portLink(1)));
        QFile::setPermissions(indicator.slavePath(), QFile::ReadOwner | QFile::WriteOwner);

        const QString said =
            asNobody("drill_open_port", {folder.portsFolder(), QStringLiteral("1"), folder.path(), language});
        QVERIFY2(said.startsWith(QStringLiteral("8010 ")), qPrintable(said));
        QVERIFY2(fillsIn(said.mid(5), messageIn(language, "PortNoPermission")), qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("dialout")), qPrintable(said));
    }

    // The window's start with nothing saved and the one mapped device
    // not permitted: the error names the device and the dialout group, not
    // only "no serial port".
    void windowStartNotPermitted_data() { inBothLanguages(); }

    void windowStartNotPermitted()
    {
        QFETCH(QString, language);
        TestFolder folder;
        folder.addLanguageFiles();
        QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                 | QFile::ReadOther | QFile::ExeOther);
        folder.write(QStringLiteral("DB_ORVETA.ini"),
                     "[LANGUAGE]\r\nLanguage=" + QByteArray(language.contains("ENG") ? "ENG" : "ESP") + "\r\n");
        sim::Indicator indicator;
        QVERIFY(indicator.open(folder.portLink(1)));
        QFile::setPermissions(indicator.slavePath(), QFile::ReadOwner | QFile::WriteOwner);

        const QStringList said = asNobody("drill_start_window", {folder.path()}).split(QLatin1Char('\n'));
        QCOMPARE(said.size(), 3);
        QCOMPARE(said.at(0), QStringLiteral("error"));
        QString headline;
        ReadIniValue(language, QStringLiteral("ERRORS"), QStringLiteral("Error2"), headline);
        QCOMPARE(said.at(1), headline);
        QVERIFY2(fillsIn(said.at(2), messageIn(language, "PortNoPermission")), qPrintable(said.at(2)));
        QVERIFY2(said.at(2).contains(QStringLiteral("COM1")) && said.at(2).contains(QStringLiteral("dialout")),
                 qPrintable(said.at(2)));
    }

    void folderNotPermitted_data() { inBothLanguages(); }

    // The folder is root's: the other user may look in, not write.
    void folderNotPermitted()
    {
        QFETCH(QString, language);
        TestFolder folder;
        folder.addLanguageFiles();
        QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                 | QFile::ReadOther | QFile::ExeOther);
        const QString target = folder.file(QStringLiteral("records.txt"));

        const QString said = asNobody("drill_save_file", {folder.path(), language, target});
        QCOMPARE(said, QStringLiteral("refused ") + messageIn(language, "FileNoPermission").arg(target));
        QVERIFY(!QFile::exists(target));
    }

    // The folder and the file are the user's, but the file may only be written.
    void settingsWriteOnly()
    {
        TestFolder folder;
        const QByteArray settings("[SERIAL]\r\nPort=3\r\nBaud=9600\r\n[LANGUAGE]\r\nLanguage=ENG\r\n");
        folder.write(QStringLiteral("DB_ORVETA.ini"), settings);
        const QByteArray file = QFile::encodeName(folder.file(QStringLiteral("DB_ORVETA.ini")));
        QCOMPARE(::chown(QFile::encodeName(folder.path()).constData(), Nobody, Nobody), 0);
        QCOMPARE(::chown(file.constData(), Nobody, Nobody), 0);
        QVERIFY(QFile::setPermissions(QString::fromLocal8Bit(file), QFile::WriteOwner));

        const QString said = asNobody("drill_write_setting",
                                      {folder.path(), QStringLiteral("LANGUAGE"), QStringLiteral("Language"),
                                       QStringLiteral("ESP")});
        QCOMPARE(said, QStringLiteral("refused"));
        QCOMPARE(folder.read(QStringLiteral("DB_ORVETA.ini")), settings);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"DB_ORVETA.ini"});
    }
};

QTEST_MAIN(PermissionDrill)
#include "tst_drill_permission.moc"
