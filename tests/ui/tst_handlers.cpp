// The handlers of the user's choices outside the link: language, destination
// file, port and baud picks and their save.
#include "Dumps.h"
#include "WindowFixture.h"
#include "settings/AppPaths.h"
#include "settings/IniValues.h"
#include "LanguageText.h"
#include "settings/LoadLanguage.h"
#include "ui/FileDialogComponent.h"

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
        QCOMPARE(shownCaption(f.find<QPushButton>("cmdImportar")->text()), QStringLiteral("Import"));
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

    // A text the component refuses is refused where it was typed, however
    // the user is done with it: explained once, the box goes back to the last
    // accepted value, nothing is imported or saved with it, and an import
    // afterwards runs with the accepted value.
    void refusedTexts_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("leave");
        const struct {
            const char* name;
            const char* box;
            const char* text;
            const char* message;
        } texts[] = {{"port text without a number", "ComboComPort", "COMX", "PortRefused"},
                     {"port number out of range", "ComboComPort", "COM0", "PortRefused"},
                     {"baud text that is no number", "ComboBaud", "abc", "BaudRefused"}};
        for (const auto& t : texts)
            for (const char* leave : {"Enter", "Tab", "Import clicked", "Save clicked", "Import access key"})
                QTest::addRow("%s, %s", t.name, leave) << t.box << t.text << t.message << leave;
    }

    void refusedTexts()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(QString, leave);
        WindowFixture f;
        sim::Config config;
        config.records = sim::makeRecords(3);
        sim::Indicator& indicator = f.addIndicator(1, config);
        FrmInicio& w = f.start();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* combo = w.findChild<QComboBox*>(box);
        auto* save = f.find<QPushButton>("cmdSavePortSettings");
        // As an earlier pick leaves it.
        save->setEnabled(true);
        const QString textBefore = combo->currentText();
        const QString baudBefore = f.find<QComboBox>("ComboBaud")->currentText();
        const QByteArray iniBefore = f.folder.read(QStringLiteral("DB_ORVETA.ini"));
        // The probe configures the component from the boxes.
        QVERIFY(f.waitProbeAnswered());
        const int portBefore = w.comBascula().CommPort();
        const QString settingsBefore = w.comBascula().Settings();
        combo->setFocus();
        combo->lineEdit()->selectAll();
        // Typed where the keyboard goes, as a person types.
        QWidget* typing = QApplication::focusWidget();
        QTest::keyClicks(typing, text);
        MessageBoxAnswer answer;
        if (leave == QLatin1String("Enter"))
            QTest::keyClick(typing, Qt::Key_Return);
        else if (leave == QLatin1String("Tab"))
            QTest::keyClick(typing, Qt::Key_Tab);
        else if (leave == QLatin1String("Import clicked"))
            f.pressImport();
        else if (leave == QLatin1String("Save clicked"))
            QTest::mouseClick(save, Qt::LeftButton);
        else
            QTest::keySequence(&w, QKeySequence::mnemonic(f.find<QPushButton>("cmdImportar")->text()));
        QTRY_VERIFY_WITH_TIMEOUT(answer.answered(), 3000);
        QVERIFY2(answer.text.startsWith(messageNow(message.toLatin1().constData())),
                 qPrintable(answer.text));
        QCOMPARE(w.comBascula().CommPort(), portBefore);
        QCOMPARE(w.comBascula().Settings(), settingsBefore);
        QCOMPARE(combo->currentText(), textBefore);
        QVERIFY(w.isVisible());
        // Said once: leaving the box again, or the refusal box having taken
        // the focus, is no new pick.
        MessageBoxAnswer again;
        // The offscreen platform gives the window back no activation of its own.
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QVERIFY(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::qWait(300);
        QVERIFY2(!again.answered(), qPrintable(again.text));
        QVERIFY(!indicator.received().contains("PR\r"));
        QCOMPARE(f.folder.read(QStringLiteral("DB_ORVETA.ini")), iniBefore);

        QVERIFY(f.waitProbeAnswered());
        f.setDestination(f.folder.file(QStringLiteral("records.txt")));
        // Any box the import raises is answered, so that a failure shows here.
        MessageBoxAnswer importAnswer;
        f.pressImport();
        QVERIFY2(!importAnswer.answered(), qPrintable(importAnswer.text));
        QCOMPARE(f.folder.read(QStringLiteral("records.txt")),
                 dumpOf(config) + "\r\n");
        QCOMPARE(w.comBascula().Settings(), baudBefore + QStringLiteral(",n,8,1"));
    }

    // Why a pick was refused is worded below the window, by the link: it
    // speaks the language the window switched to, not the one it started in.
    void refusalsInTheWindowsLanguage_data()
    {
        QTest::addColumn<QList<int>>("languageClicks");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reason");
        const struct {
            const char* name;
            const char* box;
            const char* text;
            const char* reason;
        } texts[] = {{"port text without a number", "ComboComPort", "COMX", "PortNameInvalid"},
                     {"port number out of range", "ComboComPort", "COM0", "PortNumberInvalid"},
                     {"baud text that is no number", "ComboBaud", "abc", "BaudInvalid"}};
        for (const auto& t : texts) {
            QTest::addRow("English, %s", t.name) << QList<int>{1} << t.box << t.text << t.reason;
            QTest::addRow("Spanish again, %s", t.name) << QList<int>{1, 0} << t.box << t.text << t.reason;
        }
    }

    void refusalsInTheWindowsLanguage()
    {
        QFETCH(QList<int>, languageClicks);
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, reason);
        WindowFixture f;
        f.addIndicator(1);
        FrmInicio& w = f.start();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        for (int option : languageClicks)
            QTest::mouseClick(f.languageOption(option), Qt::LeftButton);
        const QString languageFile = languageClicks.last() == 1 ? QStringLiteral("LANGUAGE_ENG.dat")
                                                                : QStringLiteral("LANGUAGE_ESP.dat");
        QVERIFY(f.waitProbeAnswered());
        auto* combo = w.findChild<QComboBox*>(box);
        combo->setFocus();
        combo->lineEdit()->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), text);
        MessageBoxAnswer answer;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(answer.answered(), 3000);
        const QString why = answer.text.section(QStringLiteral("\n\n"), 1);
        QVERIFY2(fillsIn(why, messageIn(languageFile, reason.toLatin1().constData())), qPrintable(answer.text));
    }

    // A text the component takes, typed without Enter, is a pick when the
    // user leaves the box or presses Import or Save: the component, the
    // import and the settings file all get it.
    void typedTextsTaken()
    {
        WindowFixture f;
        sim::Config config;
        config.records = sim::makeRecords(2);
        f.addIndicator(1);
        sim::Indicator& second = f.addIndicator(2, config);
        sim::Indicator& third = f.addIndicator(3, config);
        FrmInicio& w = f.start();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* port = f.find<QComboBox>("ComboComPort");
        auto* baud = f.find<QComboBox>("ComboBaud");
        auto* save = f.find<QPushButton>("cmdSavePortSettings");
        const auto typeInto = [](QComboBox* box, const QString& text) {
            box->setFocus();
            box->lineEdit()->selectAll();
            QTest::keyClicks(QApplication::focusWidget(), text);
        };

        typeInto(port, QStringLiteral("COM2"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_COMPARE(w.comBascula().CommPort(), 2);
        QVERIFY(save->isEnabled());

        // Straight from the box to Save with the mouse.
        typeInto(baud, QStringLiteral("9600"));
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(setting("SERIAL", "Port"), QStringLiteral("2"));
        QCOMPARE(setting("SERIAL", "Baud"), QStringLiteral("9600"));
        QCOMPARE(w.comBascula().Settings(), QStringLiteral("9600,n,8,1"));
        QVERIFY(!save->isEnabled());

        // Straight from the box to Import.
        QVERIFY(f.waitProbeAnswered());
        typeInto(port, QStringLiteral("COM3"));
        f.setDestination(f.folder.file(QStringLiteral("third.txt")));
        f.pressImport();
        QCOMPARE(f.folder.read(QStringLiteral("third.txt")),
                 dumpOf(config) + "\r\n");
        QVERIFY(!second.received().contains("PR\r"));
        QCOMPARE(third.received().count("PR\r"), 1);
    }

    void savePressedDuringAProbe_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("taken");
        QTest::newRow("a rate the component takes") << "9600" << true;
        QTest::newRow("a text it refuses") << "abc" << false;
    }

    // Save pressed while a probe holds the port waits for the typed text's
    // pick, and saves only what the component took.
    void savePressedDuringAProbe()
    {
        QFETCH(QString, typed);
        QFETCH(bool, taken);
        WindowFixture f;
        sim::Config config;
        config.replyDelayMs = 300;
        sim::Indicator& indicator = f.addIndicator(1, config);
        FrmInicio& w = f.start();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* baud = f.find<QComboBox>("ComboBaud");
        auto* save = f.find<QPushButton>("cmdSavePortSettings");
        save->setEnabled(true);
        baud->setEditText(typed);
        bool pressedWhileProbing = false;
        connect(&indicator, &sim::Indicator::commandReceived, this, [&](const QByteArray& c) {
            if (c == "P" && !pressedWhileProbing)
                QTimer::singleShot(100, save, [&] {
                    pressedWhileProbing = w.link().activity() == IndicatorLink::Activity::Probing;
                    QTest::mouseClick(save, Qt::LeftButton);
                });
        });
        MessageBoxAnswer answer;
        QTRY_VERIFY_WITH_TIMEOUT(pressedWhileProbing, 5000);
        if (taken) {
            QTRY_COMPARE_WITH_TIMEOUT(setting("SERIAL", "Baud"), typed, 3000);
            QCOMPARE(w.comBascula().Settings(), typed + QStringLiteral(",n,8,1"));
            QVERIFY(!answer.answered());
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(answer.answered(), 3000);
            QVERIFY(answer.text.startsWith(messageNow("BaudRefused")));
            QCOMPARE(setting("SERIAL", "Baud"), QString());
            QVERIFY(save->isEnabled());
        }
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
        const QString why = messageNow("FileReadOnly").arg(f.folder.file(QStringLiteral("DB_ORVETA.ini")));
        QVERIFY2(!why.isEmpty() && !why.startsWith(QLatin1String("%1")) && answer.text.contains(why),
                 qPrintable(answer.text));
        QVERIFY(save->isEnabled());
        QCOMPARE(f.folder.read(QStringLiteral("DB_ORVETA.ini")), before);
    }
};

QTEST_MAIN(HandlersTest)
#include "tst_handlers.moc"
