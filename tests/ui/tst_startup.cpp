// Start-up as a whole: saved language, discovered ports, saved port and baud
// rate, the default destination, and the end when the saved port is gone.
#include "settings/AppPaths.h"
#include "settings/IniValues.h"
#include "WindowFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void startup_data()
    {
        QTest::addColumn<QByteArray>("settings"); // "none": no settings file at all
        QTest::addColumn<QList<int>>("ports");
        QTest::addColumn<bool>("starts");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("portText");
        QTest::addColumn<int>("commPort");
        QTest::addColumn<QString>("baudText");

        const QList<int> one = {1};
        QTest::newRow("ENG") << QByteArray("[LANGUAGE]\r\nLanguage=ENG\r\n") << one << true << 1 << "COM1" << 1 << "4800";
        QTest::newRow("eng in lower case") << QByteArray("[LANGUAGE]\r\nLanguage=eng\r\n") << one << true << 0 << "COM1" << 1 << "4800";
        QTest::newRow("ESP") << QByteArray("[LANGUAGE]\r\nLanguage=ESP\r\n") << one << true << 0 << "COM1" << 1 << "4800";
        QTest::newRow("other language") << QByteArray("[LANGUAGE]\r\nLanguage=FRA\r\n") << one << true << 0 << "COM1" << 1 << "4800";
        QTest::newRow("no settings file: first port") << QByteArray("none") << QList<int>{2, 7} << true << 0 << "COM2" << 2 << "4800";
        QTest::newRow("port 3 among 1 and 3") << QByteArray("[SERIAL]\r\nPort=3\r\n") << QList<int>{1, 3} << true << 0 << "COM3" << 3 << "4800";
        QTest::newRow("port 12 among 1, 2 and 12") << QByteArray("[SERIAL]\r\nPort=12\r\n") << QList<int>{1, 2, 12} << true << 0 << "COM12" << 12 << "4800";
        QTest::newRow("port 1 among 3 and 10") << QByteArray("[SERIAL]\r\nPort=1\r\n") << QList<int>{3, 10} << true << 0 << "COM10" << 1 << "4800";
        QTest::newRow("port text OM takes the entry's port") << QByteArray("[SERIAL]\r\nPort=OM\r\n") << QList<int>{4} << true << 0 << "COM4" << 4 << "4800";
        QTest::newRow("port 5 missing") << QByteArray("[SERIAL]\r\nPort=5\r\n") << QList<int>{1, 3} << false << 0 << "" << 0 << "";
        QTest::newRow("no ports at all") << QByteArray("[SERIAL]\r\nPort=1\r\n") << QList<int>{} << false << 0 << "" << 0 << "";
        QTest::newRow("no ports, no settings") << QByteArray("none") << QList<int>{} << false << 0 << "" << 0 << "";
        QTest::newRow("baud 9600") << QByteArray("[SERIAL]\r\nPort=1\r\nBaud=9600\r\n") << one << true << 0 << "COM1" << 1 << "9600";
        QTest::newRow("baud 2400 is in no entry") << QByteArray("[SERIAL]\r\nPort=1\r\nBaud=2400\r\n") << one << true << 0 << "COM1" << 1 << "115200";
        QTest::newRow("everything saved") << QByteArray("[SERIAL]\r\nPort=2\r\nBaud=57600\r\n[LANGUAGE]\r\nLanguage=ENG\r\n")
                                          << QList<int>{1, 2} << true << 1 << "COM2" << 2 << "57600";
    }

    void startup()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QList<int>, ports);
        QFETCH(bool, starts);
        QFETCH(int, language);
        QFETCH(QString, portText);
        QFETCH(int, commPort);
        QFETCH(QString, baudText);

        WindowFixture f;
        if (settings != "none")
            f.folder.write(QStringLiteral("DB_ORVETA.ini"), settings);
        for (int n : ports)
            f.addIndicator(n);
        FrmInicio& w = f.create();

        MessageBoxAnswer box;
        QCOMPARE(w.Form_Load(), starts);
        QVERIFY(!w.isVisible());

        // The language switch ran either way and stored what it chose.
        const bool english = language == 1;
        QString stored;
        ReadIniValue(QStringLiteral("DB_ORVETA.ini"), QStringLiteral("LANGUAGE"), QStringLiteral("Language"), stored);
        QCOMPARE(stored, english ? QStringLiteral("ENG") : QStringLiteral("ESP"));
        QCOMPARE(AppTexts.LanguageFile, english ? QStringLiteral("LANGUAGE_ENG.dat") : QStringLiteral("LANGUAGE_ESP.dat"));
        const auto options = w.findChildren<QRadioButton*>(QStringLiteral("optLenguage"));
        for (QRadioButton* option : options)
            QCOMPARE(option->isChecked(), option->property("index").toInt() == language);

        if (!starts) {
            QVERIFY(box.answered());
            QCOMPARE(box.text, AppTexts.ErrorMessage);
            QVERIFY(!box.text.isEmpty());
            QCOMPARE(box.title, AppTexts.ErrorTitle);
            QCOMPARE(box.icon, QMessageBox::Critical);
            return;
        }
        QVERIFY(!box.answered());
        auto* portBox = f.find<QComboBox>("ComboComPort");
        QStringList listed;
        for (int i = 0; i < portBox->count(); ++i)
            listed << portBox->itemText(i);
        QStringList expectedList;
        for (int n : ports)
            expectedList << QStringLiteral("COM%1").arg(n);
        QCOMPARE(listed, expectedList);
        QCOMPARE(portBox->currentText(), portText);
        QCOMPARE(w.comBascula().CommPort(), commPort);
        auto* baudBox = f.find<QComboBox>("ComboBaud");
        QCOMPARE(baudBox->count(), 6);
        QCOMPARE(baudBox->itemText(0), QStringLiteral("4800"));
        QCOMPARE(baudBox->itemText(5), QStringLiteral("115200"));
        QCOMPARE(baudBox->currentText(), baudText);
        QCOMPARE(f.find<QLineEdit>("Origen_Datos")->text(), AppPaths::inCurrentDir(AppTexts.DefaultFileName));
        QVERIFY(!f.find<QPushButton>("cmdSavePortSettings")->isEnabled());
        QVERIFY(!w.comBascula().PortOpen());
    }

    // When the saved port cannot be used, the error says what its number
    // stands for now: the device its link leads to that is gone, or nothing.
    void savedPortExplained_data()
    {
        QTest::addColumn<QByteArray>("port");
        QTest::addColumn<bool>("danglingLink");
        QTest::addColumn<QString>("named"); // in the folder, or the port's name
        QTest::newRow("link leads nowhere") << QByteArray("1") << true << "gone-adapter";
        QTest::newRow("nothing claims the number") << QByteArray("5") << false << "COM5";
    }

    void savedPortExplained()
    {
        QFETCH(QByteArray, port);
        QFETCH(bool, danglingLink);
        QFETCH(QString, named);
        WindowFixture f;
        f.folder.write(QStringLiteral("DB_ORVETA.ini"), "[SERIAL]\r\nPort=" + port + "\r\n");
        f.addIndicator(2);
        QString expected = named;
        if (danglingLink) {
            expected = f.folder.file(named);
            QVERIFY(QFile::link(expected, f.folder.portLink(port.toInt())));
        }
        FrmInicio& w = f.create();
        MessageBoxAnswer box;
        QVERIFY(!w.Form_Load());
        QVERIFY(box.answered());
        QCOMPARE(box.text, AppTexts.ErrorMessage);
        QVERIFY2(box.informativeText.contains(expected), qPrintable(box.informativeText));
    }

    // A hand-edited file whose values read as the program would write them
    // is left byte for byte as it is, by the start-up and by a save.
    void handEditedSettingsStay()
    {
        WindowFixture f;
        f.addIndicator(1);
        f.addIndicator(2);
        const QByteArray handWritten("; scale PC\r\n[serial]\r\n  port = \"1\"   \r\nBAUD= '9600'\t\r\n\r\n"
                                     "[Language]\r\nlanguage=\"ENG\"  \r\n");
        f.folder.write(QStringLiteral("DB_ORVETA.ini"), handWritten);
        FrmInicio& w = f.start();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(w.windowTitle(), QStringLiteral("Weighing records import Version 1.000"));
        auto* port = f.find<QComboBox>("ComboComPort");
        QCOMPARE(port->currentText(), QStringLiteral("COM1"));
        QCOMPARE(f.find<QComboBox>("ComboBaud")->currentText(), QStringLiteral("9600"));
        QCOMPARE(f.folder.read(QStringLiteral("DB_ORVETA.ini")), handWritten);

        // Away and back to the same port, then saved.
        port->setFocus();
        QTest::keyClick(port, Qt::Key_Down);
        QTest::keyClick(port, Qt::Key_Up);
        QCOMPARE(port->currentText(), QStringLiteral("COM1"));
        auto* save = f.find<QPushButton>("cmdSavePortSettings");
        QVERIFY(save->isEnabled());
        QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY(!save->isEnabled());
        QCOMPARE(f.folder.read(QStringLiteral("DB_ORVETA.ini")), handWritten);
    }

    // The close box and the exit button end the program, closing the port.
    void shutdown()
    {
        WindowFixture f;
        f.addIndicator(1);
        FrmInicio& w = f.start();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::mouseClick(f.find<QPushButton>("cmdEnd"), Qt::LeftButton);
        QCOMPARE(f.endRequests, 1);
        w.show();
        w.close();
        QCOMPARE(f.endRequests, 2);
        QVERIFY(!w.comBascula().PortOpen());
    }
    // What the user picks and saves comes back at the next start.
    void choicesSurviveARestart()
    {
        WindowFixture f;
        f.addIndicator(1);
        f.addIndicator(2);
        FrmInicio& first = f.start();
        QVERIFY(QTest::qWaitForWindowActive(&first));
        QCOMPARE(f.find<QComboBox>("ComboComPort")->currentText(), QStringLiteral("COM1"));
        QCOMPARE(f.find<QComboBox>("ComboBaud")->currentText(), QStringLiteral("4800"));
        QCOMPARE(f.folder.read(QStringLiteral("DB_ORVETA.ini")), QByteArray("[LANGUAGE]\r\nLanguage=ESP\r\n"));

        for (QRadioButton* option : first.findChildren<QRadioButton*>(QStringLiteral("optLenguage")))
            if (option->property("index").toInt() == 1)
                QTest::mouseClick(option, Qt::LeftButton);
        auto* port = f.find<QComboBox>("ComboComPort");
        port->setFocus();
        QTest::keyClick(port, Qt::Key_Down);
        auto* baud = f.find<QComboBox>("ComboBaud");
        baud->setFocus();
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(baud, Qt::Key_Down);
        QTest::mouseClick(f.find<QPushButton>("cmdSavePortSettings"), Qt::LeftButton);

        FrmInicio& second = f.start();
        QVERIFY(QTest::qWaitForWindowExposed(&second));
        QCOMPARE(second.windowTitle(), QStringLiteral("Weighing records import Version 1.000"));
        QCOMPARE(f.find<QComboBox>("ComboComPort")->currentText(), QStringLiteral("COM2"));
        QCOMPARE(second.comBascula().CommPort(), 2);
        QCOMPARE(f.find<QComboBox>("ComboBaud")->currentText(), QStringLiteral("57600"));
    }
};

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
