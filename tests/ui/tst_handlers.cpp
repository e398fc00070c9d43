// The handlers of the user's choices outside the link: language, destination
// file, port and baud picks and their save.
#include "settings/AppPaths.h"
#include "settings/IniValues.h"
#include "ui/FileDialogComponent.h"
#include "settings/LoadLanguage.h"
#include "WindowFixture.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace {

QString setting(const char* section, const char* key)
{
    QString value;
    ReadIniValue(QStringLiteral("DB_ORVETA.ini"), QLatin1String(section), QLatin1String(key), value);
    return value;
}

} // namespace

class HandlersTest : public QObject {
    Q_OBJECT

private slots:
    void languageSwitch()
    {
        WindowFixture f;
        f.addIndicator(1);
        FrmInicio& w = f.start();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* destination = f.find<QLineEdit>("Origen_Datos");
        destination->setText(QStringLiteral("/somewhere/chosen.txt"));

        QTest::mouseClick(f.languageOption(1), Qt::LeftButton);
        QCOMPARE(setting("LANGUAGE", "Language"), QStringLiteral("ENG"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Weighing records import Version 1.000"));
        QCOMPARE(f.find<QPushButton>("cmdImportar")->text(), QStringLiteral("Import"));
        QVERIFY(!f.languageOption(0)->isChecked());
        // A switch puts the default destination back.
        QCOMPARE(destination->text(), AppPaths::inCurrentDir(QStringLiteral("Weighings.txt")));
        QVERIFY(f.languageOption(0)->isEnabled() && f.languageOption(1)->isEnabled());

        QTest::mouseClick(f.languageOption(0), Qt::LeftButton);
        QCOMPARE(setting("LANGUAGE", "Language"), QStringLiteral("ESP"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Importación de pesadas Version 1.000"));
        QCOMPARE(destination->text(), AppPaths::inCurrentDir(QStringLiteral("Pesadas.txt")));
    }

    void destinationFile_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmed") << true;
        QTest::newRow("cancelled") << false;
    }

    // Confirming puts the full path in the box; cancelling keeps what was there.
    void destinationFile()
    {
        QFETCH(bool, confirm);
        WindowFixture f;
        f.addIndicator(1);
        FrmInicio& w = f.start();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* destination = f.find<QLineEdit>("Origen_Datos");
        destination->setText(f.folder.file(QStringLiteral("before.txt")));
        const QString chosen = f.folder.file(QStringLiteral("chosen.txt"));

        answerFileDialog(this, confirm ? chosen : QString());
        QTest::mouseClick(f.find<QToolButton>("cmdSelect"), Qt::LeftButton);
        QCOMPARE(destination->text(), confirm ? chosen : f.folder.file(QStringLiteral("before.txt")));
    }

    // The bar-separated filter of the language files becomes the dialog's list.
    void dialogFilters()
    {
        QCOMPARE(FileDialogComponent::dialogFilters(QStringLiteral("Text files (*.txt)|*.txt|All files|*.*")),
                 QStringList({"Text files (*.txt)", "All files (*.*)"}));
        QCOMPARE(FileDialogComponent::dialogFilters(QStringLiteral("Data|*.dat;*.txt")),
                 QStringList({"Data (*.dat *.txt)"}));
        QCOMPARE(FileDialogComponent::dialogFilters(QString()), QStringList());
    }

    // Picks reconfigure the component at once; the save stores both lists.
    void portAndBaudPicks()
    {
        WindowFixture f;
        for (int n : {1, 2, 12})
            f.addIndicator(n);
        FrmInicio& w = f.start();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* port = f.find<QComboBox>("ComboComPort");
        auto* baud = f.find<QComboBox>("ComboBaud");
        auto* save = f.find<QPushButton>("cmdSavePortSettings");
        ComBascula& com = w.comBascula();
        QVERIFY(!save->isEnabled());

        port->setFocus();
        QTest::keyClick(port, Qt::Key_Down);
        QTest::keyClick(port, Qt::Key_Down);
        QCOMPARE(port->currentText(), QStringLiteral("COM12"));
        QCOMPARE(com.CommPort(), 12);
        QCOMPARE(com.Settings(), QStringLiteral("19200,n,8,1"));
        QVERIFY(save->isEnabled());

        baud->setFocus();
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(baud, Qt::Key_Down);
        QCOMPARE(baud->currentText(), QStringLiteral("115200"));
        QCOMPARE(com.Settings(), QStringLiteral("115200,n,8,1"));
        QCOMPARE(com.CommPort(), 12);

        QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY(!save->isEnabled());
        QCOMPARE(setting("SERIAL", "Port"), QStringLiteral("12"));
        QCOMPARE(setting("SERIAL", "Baud"), QStringLiteral("115200"));

        // Only the baud changed: the save still writes both, as they stand.
        baud->setFocus();
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(baud, Qt::Key_Up);
        QVERIFY(save->isEnabled());
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(setting("SERIAL", "Port"), QStringLiteral("12"));
        QCOMPARE(setting("SERIAL", "Baud"), QStringLiteral("4800"));
    }

    // A text the component refuses, confirmed with Enter, is explained, the box
    // goes back to the last accepted value and an import runs with it.
    void refusedTexts_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("port text without a number") << "ComboComPort" << "COMX" << "PortRefused";
        QTest::newRow("port number out of range") << "ComboComPort" << "COM0" << "PortRefused";
        QTest::newRow("baud text that is no number") << "ComboBaud" << "abc" << "BaudRefused";
    }

    void refusedTexts()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, message);
        WindowFixture f;
        sim::Config config;
        config.records = sim::makeRecords(3);
        f.addIndicator(1, config);
        FrmInicio& w = f.start();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* combo = w.findChild<QComboBox*>(box);
        const QString textBefore = combo->currentText();
        const QString baudBefore = f.find<QComboBox>("ComboBaud")->currentText();
        const int portBefore = w.comBascula().CommPort();
        const QString settingsBefore = w.comBascula().Settings();
        combo->setFocus();
        combo->lineEdit()->selectAll();
        // Typed where the keyboard goes, as a person types.
        QWidget* typing = QApplication::focusWidget();
        QTest::keyClicks(typing, text);
        MessageBoxAnswer answer;
        QTest::keyClick(typing, Qt::Key_Return);
        QVERIFY(answer.answered());
        QVERIFY2(answer.text.startsWith(MessageText(message.toLatin1().constData(), QString())), qPrintable(answer.text));
        QCOMPARE(w.comBascula().CommPort(), portBefore);
        QCOMPARE(w.comBascula().Settings(), settingsBefore);
        QCOMPARE(combo->currentText(), textBefore);
        QVERIFY(w.isVisible());

        QVERIFY(f.waitProbeAnswered());
        f.setDestination(f.folder.file(QStringLiteral("records.txt")));
        // Any box the import raises is answered, so that a failure shows here.
        MessageBoxAnswer importAnswer;
        f.pressImport();
        QVERIFY2(!importAnswer.answered(), qPrintable(importAnswer.text));
        QCOMPARE(f.folder.read(QStringLiteral("records.txt")),
                 config.records.join(config.lineEnd) + config.lineEnd + "\r\n");
        QCOMPARE(w.comBascula().Settings(), baudBefore + QStringLiteral(",n,8,1"));
    }

    // Saving into a settings file that may not be written says so, and keeps
    // the button for another try.
    void saveRefused()
    {
        WindowFixture f;
        f.addIndicator(1);
        FrmInicio& w = f.start();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        const QByteArray before = f.folder.read(QStringLiteral("DB_ORVETA.ini"));
        QFile::setPermissions(f.folder.file(QStringLiteral("DB_ORVETA.ini")), QFile::ReadOwner);
        auto* save = f.find<QPushButton>("cmdSavePortSettings");
        save->setEnabled(true);
        MessageBoxAnswer answer;
        QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY(answer.answered());
        QVERIFY(answer.text.contains(f.folder.file(QStringLiteral("DB_ORVETA.ini"))));
        // And why, in the language of the window.
        const QString why = MessageText("FileReadOnly", QString()).arg(f.folder.file(QStringLiteral("DB_ORVETA.ini")));
        QVERIFY2(!why.isEmpty() && !why.startsWith(QLatin1String("%1")) && answer.text.contains(why), qPrintable(answer.text));
        QVERIFY(save->isEnabled());
        QCOMPARE(f.folder.read(QStringLiteral("DB_ORVETA.ini")), before);
    }
};

QTEST_MAIN(HandlersTest)
#include "tst_handlers.moc"
