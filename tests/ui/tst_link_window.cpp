// The import and the probe as the window runs them: what the user sees,
// what is locked when, what lands on disk, and what happens when things fail.
#include "Dumps.h"
#include "LanguageText.h"
#include "PipeWatchdog.h"
#include "WindowFixture.h"
#include "link/DumpFile.h"
#include "settings/LoadLanguage.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <sys/stat.h>

namespace {

const char* const LockedControls[] = {"cmdEnd",    "cmdSelect",   "cmdSavePortSettings", "ComboComPort",
                                      "ComboBaud", "optLenguage", "Origen_Datos"};

struct Seen {
    bool timerActive = true;
    bool anyEnabled = false;
    bool importEnabled = true;
    bool statusVisible = false;
    bool importing = false;
    QString caption;
};

bool importing(WindowFixture& f) { return f.window->link().activity() == IndicatorLink::Activity::Importing; }

} // namespace

class LinkWindowTest : public QObject {
    Q_OBJECT

    bool controlsEnabled(WindowFixture& f, bool anyOf)
    {
        bool any = false, all = true;
        for (const char* name : LockedControls)
            for (QWidget* w : f.window->findChildren<QWidget*>(QLatin1String(name))) {
                any = any || w->isEnabled();
                all = all && w->isEnabled();
            }
        return anyOf ? any : all;
    }

    // Records the window's state at every progress report of an import.
    void watchImport(WindowFixture& f)
    {
        auto seen = std::make_shared<Seen>();
        QObject::connect(&f.window->link(), &IndicatorLink::importProgress, f.window.get(), [this, &f, seen] {
            seen->importing = importing(f);
            seen->timerActive = f.find<QTimer>("TBas")->isActive();
            seen->anyEnabled = seen->anyEnabled || controlsEnabled(f, true);
            seen->importEnabled = f.find<QPushButton>("cmdImportar")->isEnabled();
            seen->statusVisible = f.find<QLabel>("Proceso")->isVisible();
            seen->caption = f.find<QLabel>("Proceso")->text();
        });
        m_seen = seen;
    }

    std::shared_ptr<Seen> m_seen;

private slots:
    void importThroughTheWindow()
    {
        WindowFixture f;
        sim::Config config;
        config.records = sim::makeRecords(3);
        const QString path = f.folder.file(QStringLiteral("records.txt"));
        QVERIFY(f.startForImport(config, path));
        watchImport(f);

        // Pressed as a user does, once a probe got its answer: the answer's
        // bytes must count neither in the progress nor in the file.
        QVERIFY(f.waitProbeAnswered());
        f.pressImport();

        QCOMPARE(f.folder.read(QStringLiteral("records.txt")), dumpOf(config) + "\r\n");
        auto* status = f.find<QLabel>("Proceso");
        QCOMPARE(status->text(), AppTexts.ResultPrefix + QStringLiteral("  3 ") + AppTexts.ResultMiddle
                                     + QLatin1Char(' ') + path + QLatin1Char('\n')
                                     + QString::number(dumpOf(config).size()) + QLatin1Char(' ')
                                     + AppTexts.ProgressSuffix);
        QVERIFY(status->isVisible());
        // While it ran: locked, timer stopped, progress shown.
        QVERIFY(m_seen->importing);
        QVERIFY(!m_seen->timerActive);
        QVERIFY(!m_seen->anyEnabled);
        QVERIFY(!m_seen->importEnabled);
        QVERIFY(m_seen->statusVisible);
        QCOMPARE(m_seen->caption,
                 QString::number(dumpOf(config).size()) + QLatin1Char(' ') + AppTexts.ProgressSuffix);
        // Afterwards: all unlocked but the import button, which waits for a probe.
        QVERIFY(controlsEnabled(f, false));
        QVERIFY(!f.find<QPushButton>("cmdImportar")->isEnabled());
        QVERIFY(f.find<QTimer>("TBas")->isActive());
        QVERIFY(!importing(f));
        QVERIFY(f.waitImportEnabled(3000));
    }

    // Once a second the window shows whether the indicator answers.
    void probeShowsTheLinkState()
    {
        WindowFixture f;
        sim::Indicator& indicator = f.addIndicator(1);
        FrmInicio& w = f.start();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* warning = f.find<QLabel>("BLA_Descon");
        auto* label = f.find<QLabel>("lblDesconect");
        auto* import = f.find<QPushButton>("cmdImportar");
        auto* status = f.find<QLabel>("Proceso");
        status->show();

        indicator.setSilent(true);
        QTRY_VERIFY_WITH_TIMEOUT(warning->isVisible() && label->isVisible() && !import->isEnabled(), 3000);
        QVERIFY(!status->isVisible());

        const QString disconnected = label->text();
        QCOMPARE(disconnected, QStringLiteral("Desconectado"));

        indicator.setSilent(false);
        QTRY_VERIFY_WITH_TIMEOUT(!warning->isVisible() && !label->isVisible() && import->isEnabled(), 3000);
        QVERIFY(!status->isVisible());

        // Another program holds the port: the label says so in its own words,
        // within its width, and the probe goes on.
        {
            ComBascula other;
            useTestPorts(other.portMap(), f.folder);
            other.setPortOpen(true);
            QTRY_VERIFY_WITH_TIMEOUT(label->isVisible() && !import->isEnabled(), 3000);
            QCOMPARE(label->text(), messageNow("PortInUse"));
            QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->width());
            QVERIFY(label->toolTip().contains(QStringLiteral("COM1")));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!label->isVisible() && import->isEnabled(), 3000);

        indicator.setSilent(true);
        QTRY_VERIFY_WITH_TIMEOUT(label->isVisible(), 3000);
        QCOMPARE(label->text(), disconnected);
    }

    // A long import: no probe reaches the indicator until it is over.
    void noProbeDuringAnImport()
    {
        WindowFixture f;
        sim::Config config;
        config.records = sim::makeRecords(400); // about 2.5 s at 115200 baud
        config.baud = 115200;
        f.folder.write(QStringLiteral("DB_ORVETA.ini"), "[SERIAL]\r\nBaud=115200\r\n");
        sim::Indicator* indicator = f.startForImport(config, f.folder.file(QStringLiteral("big.txt")));
        QVERIFY(indicator);
        int probesDuringImport = 0;
        connect(indicator, &sim::Indicator::commandReceived, this, [&](const QByteArray& c) {
            if (c == "P" && importing(f))
                ++probesDuringImport;
        });
        f.pressImport();
        QCOMPARE(probesDuringImport, 0);
        QCOMPARE(f.folder.read(QStringLiteral("big.txt")), dumpOf(config) + "\r\n");
    }

    // The import button pressed while a probe holds the port: the import
    // waits for the probe to let go, then runs on its own.
    void importPressedDuringAProbe()
    {
        WindowFixture f;
        sim::Config config;
        config.records = sim::makeRecords(5);
        config.replyDelayMs = 300;
        sim::Indicator* indicator = f.startForImport(config, f.folder.file(QStringLiteral("r.txt")));
        QVERIFY(indicator);
        auto* import = f.find<QPushButton>("cmdImportar");
        bool pressed = false;
        connect(indicator, &sim::Indicator::commandReceived, this, [&](const QByteArray& c) {
            if (c == "P" && !pressed) {
                pressed = true;
                // Pressed twice: still one import.
                QTimer::singleShot(100, import, [import] {
                    QTest::mouseClick(import, Qt::LeftButton);
                    QTest::mouseClick(import, Qt::LeftButton);
                });
            }
        });
        QTRY_VERIFY_WITH_TIMEOUT(f.folder.read(QStringLiteral("r.txt")).size() > 0, 5000);
        QCOMPARE(f.folder.read(QStringLiteral("r.txt")), dumpOf(config) + "\r\n");
        const QByteArray sent = indicator->received();
        QVERIFY(sent.startsWith("P\rPR\r"));
        QTRY_COMPARE_WITH_TIMEOUT(indicator->dumpsAnswered(), 1, 2000);
        // A second import would run before the next probe could.
        const qsizetype dump = indicator->received().indexOf("PR\r");
        QTRY_VERIFY_WITH_TIMEOUT(indicator->received().indexOf("P\r", dump + 3) > dump, 3000);
        QCOMPARE(indicator->received().count("PR\r"), 1);
        QVERIFY(f.find<QLabel>("Proceso")->text().contains(QStringLiteral("  5 ")));
    }

    // A port that cannot be used is explained to the user, and the window
    // goes on working. (Texts the component refuses never get this far: see
    // the refused texts of the handlers' tests.)
    void importErrors_data()
    {
        QTest::addColumn<QString>("portText");
        QTest::addColumn<QString>("baudText");
        QTest::addColumn<bool>("heldElsewhere");
        QTest::newRow("port missing") << "COM9"
                                      << "9600" << false;
        QTest::newRow("port held by another program") << "COM1"
                                                      << "9600" << true;
    }

    void importErrors()
    {
        QFETCH(QString, portText);
        QFETCH(QString, baudText);
        QFETCH(bool, heldElsewhere);
        WindowFixture f;
        f.addIndicator(1);
        FrmInicio& w = f.start();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        ComBascula other;
        useTestPorts(other.portMap(), f.folder);
        if (heldElsewhere)
            other.setPortOpen(true);
        f.find<QComboBox>("ComboComPort")->setEditText(portText);
        f.find<QComboBox>("ComboBaud")->setEditText(baudText);
        MessageBoxAnswer message;
        f.pressImport();
        QVERIFY(message.answered());
        QVERIFY2(message.text.contains(messageNow("ImportNotStarted")), qPrintable(message.text));
        QVERIFY(controlsEnabled(f, false));
        QVERIFY(f.find<QTimer>("TBas")->isActive());
        QVERIFY(!importing(f));
        QVERIFY(!w.comBascula().PortOpen());
    }

    // The destination cannot be written: the old file stays, and the reply
    // goes where the user says, or nowhere if the user says so.
    void unwritableDestination_data()
    {
        QTest::addColumn<bool>("saveElsewhere");
        QTest::newRow("saved elsewhere") << true;
        QTest::newRow("dropped by the user") << false;
    }

    void unwritableDestination()
    {
        QFETCH(bool, saveElsewhere);
        WindowFixture f;
        sim::Config config;
        config.records = sim::makeRecords(4);
        QVERIFY(f.startForImport(config, f.folder.file(QStringLiteral("old.txt"))));
        f.folder.write(QStringLiteral("old.txt"), "yesterday's records\r\n");
        QFile::setPermissions(f.folder.file(QStringLiteral("old.txt")), QFile::ReadOwner);
        const QString elsewhere = f.folder.file(QStringLiteral("elsewhere.txt"));

        MessageBoxAnswer message(saveElsewhere ? QMessageBox::Save : QMessageBox::Discard);
        if (saveElsewhere)
            answerFileDialog(this, elsewhere);
        f.pressImport();

        QVERIFY2(showsPath(message.text, f.folder.file(QStringLiteral("old.txt"))), qPrintable(message.text));
        QCOMPARE(f.folder.read(QStringLiteral("old.txt")), QByteArray("yesterday's records\r\n"));
        auto* status = f.find<QLabel>("Proceso");
        auto* destination = f.find<QLineEdit>("Origen_Datos");
        if (saveElsewhere) {
            QCOMPARE(f.folder.read(QStringLiteral("elsewhere.txt")), dumpOf(config) + "\r\n");
            QVERIFY(status->text().section(QLatin1Char('\n'), 0, 0).endsWith(elsewhere));
            QVERIFY(status->text().contains(QStringLiteral("  4 ")));
            // Where the records went is where the next import goes, without a word.
            QCOMPARE(destination->text(), elsewhere);
            QVERIFY(f.waitImportEnabled());
            QFile::remove(elsewhere);
            MessageBoxAnswer none;
            f.pressImport();
            QVERIFY2(!none.answered(), qPrintable(none.text));
            QCOMPARE(f.folder.read(QStringLiteral("elsewhere.txt")), dumpOf(config) + "\r\n");
        } else {
            QVERIFY(!QFile::exists(elsewhere));
            QCOMPARE(status->text(), messageNow("RecordsDiscarded"));
            QCOMPARE(destination->text(), f.folder.file(QStringLiteral("old.txt")));
        }
        QVERIFY(controlsEnabled(f, false));
    }

    void saveFailedBoxKeyboard_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("keys");
        QTest::newRow("Spanish, Discard's access key") << 0 << "access key";
        QTest::newRow("English, Discard's access key") << 1 << "access key";
        QTest::newRow("Spanish, Enter on Discard") << 0 << "Enter";
        QTest::newRow("English, keypad Enter on Discard") << 1 << "keypad Enter";
    }

    // The save-failed box answers the keyboard in both languages: its
    // buttons have access keys, and Enter presses the one with the focus.
    void saveFailedBoxKeyboard()
    {
        QFETCH(int, language);
        QFETCH(QString, keys);
        WindowFixture f;
        sim::Config config;
        config.records = sim::makeRecords(2);
        QVERIFY(f.startForImport(config, f.folder.file(QStringLiteral("old.txt"))));
        f.pickLanguage(language);
        f.setDestination(f.folder.file(QStringLiteral("old.txt")));
        f.folder.write(QStringLiteral("old.txt"), "old\r\n");
        QFile::setPermissions(f.folder.file(QStringLiteral("old.txt")), QFile::ReadOwner);
        QVERIFY(f.waitImportEnabled());

        QStringList captions;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            // An access key reaches a box only once it is the active window,
            // which a busy machine may take a while to make it: until the box
            // is gone, the keys are pressed again.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || !box->isActiveWindow())
                return;
            if (captions.isEmpty())
                for (auto button : {QMessageBox::Save, QMessageBox::Discard})
                    captions << box->button(button)->text();
            QAbstractButton* discard = box->button(QMessageBox::Discard);
            if (keys == QLatin1String("access key")) {
                QTest::keySequence(box, QKeySequence::mnemonic(discard->text()));
            } else {
                discard->setFocus();
                QTest::keyClick(discard, keys == QLatin1String("Enter") ? Qt::Key_Return : Qt::Key_Enter,
                                keys == QLatin1String("Enter") ? Qt::NoModifier : Qt::KeypadModifier);
            }
        });
        poll.start(20);
        f.pressImport();
        QTRY_COMPARE_WITH_TIMEOUT(f.find<QLabel>("Proceso")->text(), messageNow("RecordsDiscarded"), 5000);
        const QString file = language == 0 ? QStringLiteral("LANGUAGE_ESP.dat") : QStringLiteral("LANGUAGE_ENG.dat");
        QCOMPARE(captions, QStringList({messageIn(file, "ButtonSave"), messageIn(file, "ButtonDiscard")}));
        QVERIFY(!QKeySequence::mnemonic(captions.first()).isEmpty());
        QVERIFY(QKeySequence::mnemonic(captions.first()) != QKeySequence::mnemonic(captions.last()));
    }

    void focusAfterAnImport_data()
    {
        QTest::addColumn<QString>("press");
        QTest::newRow("Enter") << "Enter";
        QTest::newRow("mouse") << "mouse";
        QTest::newRow("access key") << "access key";
    }

    // However the import was started, the keyboard is back on Import once a
    // probe enables it; a Tab before then goes on from Import, not to the
    // top of the window.
    void focusAfterAnImport()
    {
        QFETCH(QString, press);
        WindowFixture f;
        sim::Config config;
        config.records = sim::makeRecords(2);
        QVERIFY(f.startForImport(config, f.folder.file(QStringLiteral("r.txt"))));
        FrmInicio& w = *f.window;
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* import = f.find<QPushButton>("cmdImportar");
        const auto importOnce = [&] {
            QVERIFY(f.waitImportEnabled());
            QVERIFY(QTest::qWaitFor([&] { return w.link().activity() == IndicatorLink::Activity::Idle; }, 5000));
            const int dumps = f.indicators.front()->dumpsAnswered();
            if (press == QLatin1String("Enter")) {
                import->setFocus();
                QTest::keyClick(import, Qt::Key_Return);
            } else if (press == QLatin1String("mouse")) {
                QTest::mouseClick(import, Qt::LeftButton);
            } else {
                f.find<QLineEdit>("Origen_Datos")->setFocus();
                QTest::keySequence(&w, QKeySequence::mnemonic(import->text()));
            }
            QTRY_COMPARE(f.indicators.front()->dumpsAnswered(), dumps + 1);
            QTRY_VERIFY(!import->isEnabled());
            QTRY_VERIFY(w.link().activity() != IndicatorLink::Activity::Importing);
        };

        importOnce();
        QVERIFY(f.waitImportEnabled());
        QCOMPARE(QApplication::focusWidget(), import);

        importOnce();
        QVERIFY(!import->isEnabled());
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.find<QWidget>("ComboComPort"));
        QVERIFY(!f.find<QLineEdit>("Origen_Datos")->hasSelectedText());
        // Having moved on, the user keeps the focus where it went.
        QVERIFY(f.waitImportEnabled());
        QCOMPARE(QApplication::focusWidget(), f.find<QWidget>("ComboComPort"));
    }

    // A box that asks the user waits with the port closed, and probing goes
    // on meanwhile: the port is free while a person reads, and the box stays
    // until it is answered.
    void boxesWaitWithThePortFree_data()
    {
        QTest::addColumn<bool>("partial");
        QTest::newRow("the file refuses the records") << false;
        QTest::newRow("the link was lost") << true;
    }

    void boxesWaitWithThePortFree()
    {
        QFETCH(bool, partial);
        WindowFixture f;
        sim::Config config;
        config.records = sim::makeRecords(40);
        if (partial)
            config.vanishAfterBytes = 700;
        const QString path = f.folder.file(QStringLiteral("records.txt"));
        QVERIFY(f.startForImport(config, path));
        if (!partial) {
            f.folder.write(QStringLiteral("records.txt"), "yesterday's records\r\n");
            QFile::setPermissions(path, QFile::ReadOwner);
        }
        int probes = 0;
        connect(&f.window->link(), &IndicatorLink::probed, this, [&probes] { ++probes; });
        struct {
            QString box;
            bool portOpen = true;
            bool importing = true;
            int probes = -1;
        } atShow;
        QElapsedTimer shown;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            if (atShow.probes < 0) {
                atShow = {box->objectName(), f.window->comBascula().PortOpen(), importing(f), probes};
                shown.start();
            }
            // Answered once a probe ran under it, or when none comes.
            if (probes > atShow.probes || shown.hasExpired(3 * IndicatorLink::ProbeIntervalMs))
                box->button(partial ? QMessageBox::Ok : QMessageBox::Discard)->click();
        });
        poll.start(20);
        f.pressImport();

        QCOMPARE(atShow.box, partial ? QStringLiteral("PartialImport") : QStringLiteral("SaveFailed"));
        QVERIFY(!atShow.portOpen);
        QVERIFY(!atShow.importing);
        QVERIFY2(probes > atShow.probes, "no probe while the box waited");
    }

    // The cable is pulled in the middle of the reply.
    void vanishDuringImport()
    {
        WindowFixture f;
        sim::Config config;
        config.records = sim::makeRecords(40);
        config.vanishAfterBytes = 700;
        const QString path = f.folder.file(QStringLiteral("part.txt"));
        QVERIFY(f.startForImport(config, path));
        MessageBoxAnswer notice;
        f.pressImport();

        QCOMPARE(f.folder.read(QStringLiteral("part.txt")), dumpOf(config).left(700) + "\r\n");
        const QString caption = f.find<QLabel>("Proceso")->text();
        QVERIFY(caption.contains(messageNow("LinkLost")));
        QVERIFY(caption.startsWith(AppTexts.ResultPrefix));
        QVERIFY(controlsEnabled(f, false));
        // The device is gone: the next probe says so and hides the caption.
        QTRY_VERIFY_WITH_TIMEOUT(f.find<QLabel>("lblDesconect")->isVisible(), 3000);
        QTest::qWait(IndicatorLink::ProbeIntervalMs);
        QVERIFY(!f.find<QPushButton>("cmdImportar")->isEnabled());
        // The partial file was not left to a caption that is gone by now.
        QVERIFY2(notice.answered(), "no notice of the partial import");
        const qint64 saved = DumpFile::countRecordsOfReply(dumpOf(config).left(700));
        // The path may give way in the middle to fit the box; the file name stays.
        const QStringList around = messageNow("PartialImport").arg(saved).split(QStringLiteral("%2"));
        QCOMPARE(around.size(), 2);
        QVERIFY2(notice.text.startsWith(around.first()) && notice.text.endsWith(around.last()),
                 qPrintable(notice.text));
        const QString shownPath =
            notice.text.mid(around.first().size(), notice.text.size() - around.first().size() - around.last().size());
        QVERIFY2(shownPath.endsWith(QFileInfo(path).fileName()) && shownPath.startsWith(path.left(5)),
                 qPrintable(shownPath));
        QCOMPARE(notice.icon, QMessageBox::Warning);
    }

    void quietReply_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::newRow("no answer") << true;
        QTest::newRow("bytes without a line end") << false;
    }

    // The indicator goes quiet between the last probe and the press, or
    // replies without ending a record: the file reflects the import either
    // way, but only a reply is counted.
    void quietReply()
    {
        QFETCH(bool, silent);
        WindowFixture f;
        sim::Config config;
        config.records = {"0001 12,5 kg"};
        config.lineEnd = "";
        const QString path = f.folder.file(QStringLiteral("old.txt"));
        sim::Indicator* indicator = f.startForImport(config, path);
        QVERIFY(indicator);
        f.folder.write(QStringLiteral("old.txt"), "0001 1\r\n0002 2\r\n");
        QVERIFY(f.waitImportEnabled());
        indicator->setSilent(silent);
        f.pressImport();

        const QString caption = f.find<QLabel>("Proceso")->text();
        if (silent) {
            QCOMPARE(f.folder.read(QStringLiteral("old.txt")), QByteArray("\r\n"));
            QCOMPARE(caption, messageNow("NoAnswer").arg(path));
            QVERIFY(!caption.startsWith(AppTexts.ResultPrefix));
        } else {
            QCOMPARE(f.folder.read(QStringLiteral("old.txt")), config.records.first() + "\r\n");
            QCOMPARE(caption, AppTexts.ResultPrefix + QStringLiteral("  0 ") + AppTexts.ResultMiddle
                                  + QLatin1Char(' ') + path + QLatin1Char('\n')
                                  + QString::number(config.records.first().size()) + QLatin1Char(' ')
                                  + AppTexts.ProgressSuffix);
        }
    }

    void qtTextsFollowLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("boxButtons");
        QTest::addColumn<QStringList>("dialogTexts");
        QTest::newRow("Spanish") << 0 << QStringList{"Guardar", "Descartar"}
                                 << QStringList{"Ver en:", "Nombre de fichero:", "Ficheros de tipo:", "Guardar",
                                                "Cancelar"};
        QTest::newRow("English") << 1 << QStringList{"Save", "Discard"}
                                 << QStringList{"Look in:", "File name:", "Files of type:", "Save", "Cancel"};
    }

    // Qt's own texts, the buttons of the save-failed box and the labels of the
    // file dialog, are in the language the user chose, switched without a
    // restart.
    void qtTextsFollowLanguage()
    {
        QFETCH(int, language);
        QFETCH(QStringList, boxButtons);
        QFETCH(QStringList, dialogTexts);
        WindowFixture f;
        sim::Config config;
        config.records = sim::makeRecords(2);
        f.addIndicator(1, config);
        FrmInicio& w = f.start();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        f.pickLanguage(language);
        f.folder.write(QStringLiteral("old.txt"), "old\r\n");
        QFile::setPermissions(f.folder.file(QStringLiteral("old.txt")), QFile::ReadOwner);
        f.setDestination(f.folder.file(QStringLiteral("old.txt")));
        QVERIFY(f.waitImportEnabled());

        // Save opens the dialog; cancelling it brings the box back, then Discard.
        MessageBoxAnswer save(QMessageBox::Save);
        std::unique_ptr<MessageBoxAnswer> discard;
        QStringList shown;
        int dialogWidth = 0;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            poll.stop();
            QTimer::singleShot(300, dialog, [&, dialog] {
                dialogWidth = dialog->width();
                for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
                    shown << dialog->findChild<QLabel*>(QLatin1String(name))->text().remove(QLatin1Char('&'));
                const auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
                for (auto role : {QDialogButtonBox::AcceptRole, QDialogButtonBox::RejectRole})
                    for (QAbstractButton* b : buttons->buttons())
                        if (buttons->buttonRole(b) == role)
                            shown << b->text().remove(QLatin1Char('&'));
                discard = std::make_unique<MessageBoxAnswer>(QMessageBox::Discard);
                dialog->reject();
            });
        });
        poll.start(20);
        f.pressImport();

        QVERIFY(save.answered());
        QVERIFY(discard && discard->answered());
        QCOMPARE(save.buttons, boxButtons);
        QCOMPARE(shown, dialogTexts);
        // Our own reason, in the same language; the path in it may give way
        // in the middle to fit the box.
        const QString why = messageNow("FileReadOnly");
        QVERIFY(why.contains(QStringLiteral("%1")));
        for (const QString& words : why.split(QStringLiteral("%1"), Qt::SkipEmptyParts))
            QVERIFY2(save.text.contains(words), qPrintable(save.text));
        // Wide enough for the Size and Type columns.
        QVERIFY2(dialogWidth >= 800, qPrintable(QString::number(dialogWidth)));
    }

    // The system refuses the file (a name too long for it): the box says so
    // in Spanish, with the program's own words, not the system's.
    void saveFailedSaysWhyInSpanish()
    {
        WindowFixture f;
        sim::Config config;
        config.records = sim::makeRecords(2);
        f.addIndicator(1, config);
        FrmInicio& w = f.start();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        f.pickLanguage(0);
        QCOMPARE(AppTexts.LanguageFile, QStringLiteral("LANGUAGE_ESP.dat"));
        f.find<QLineEdit>("Origen_Datos")->setText(f.folder.file(QString(300, QLatin1Char('n'))));
        QTRY_VERIFY(f.find<QPushButton>("cmdImportar")->isEnabled());

        MessageBoxAnswer box(QMessageBox::Discard);
        f.pressImport();

        QVERIFY(box.answered());
        // The long path gives way in the middle to fit the box; the words around it stay.
        const QStringList around =
            messageIn(QStringLiteral("LANGUAGE_ESP.dat"), "FileNameTooLong").split(QStringLiteral("%1"));
        QCOMPARE(around.size(), 2);
        QVERIFY2(box.text.contains(QLatin1Char('\n') + around.first())
                     && box.text.contains(around.last() + QLatin1Char('\n')),
                 qPrintable(box.text));
    }

    // A named pipe as destination: refused at once, not waited on, and the
    // records go where the user says instead.
    void pipeAsDestination()
    {
        WindowFixture f;
        sim::Config config;
        config.records = sim::makeRecords(4);
        const QString pipe = f.folder.file(QStringLiteral("pipe"));
        QVERIFY(f.startForImport(config, pipe));
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0666), 0);
        const QString elsewhere = f.folder.file(QStringLiteral("elsewhere.txt"));

        PipeWatchdog watchdog(pipe);
        MessageBoxAnswer message(QMessageBox::Save);
        answerFileDialog(this, elsewhere);
        f.pressImport();

        QVERIFY2(!watchdog.fired(), "the window waited for a reader of the pipe");
        QVERIFY(message.answered());
        QVERIFY2(showsPath(message.text, pipe), qPrintable(message.text));
        QCOMPARE(f.folder.read(QStringLiteral("elsewhere.txt")), dumpOf(config) + "\r\n");
        QVERIFY(f.find<QLabel>("Proceso")->text().section(QLatin1Char('\n'), 0, 0).endsWith(elsewhere));
        QCOMPARE(f.find<QLineEdit>("Origen_Datos")->text(), elsewhere);
        struct stat status {};
        QCOMPARE(::stat(QFile::encodeName(pipe).constData(), &status), 0);
        QVERIFY(S_ISFIFO(status.st_mode));
    }
};

QTEST_MAIN(LinkWindowTest)
#include "tst_link_window.moc"
