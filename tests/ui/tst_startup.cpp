// Start-up as a whole: saved language, discovered ports, saved port and baud
// rate, the default destination, and the end when the saved port is gone.
#include "settings/AppPaths.h"
#include "settings/IniValues.h"
#include "LanguageText.h"
#include "WindowFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>

#include <functional>

namespace {

// What else is on the ports when the window starts; it lives as long as the row.
struct Surroundings {
    // The row's fixture, shared by reference: the arrange functions add indicators and files
    // through it, and besideOthers builds this struct after the fixture, so it is destroyed first
    // and never outlives it.
    WindowFixture& f;
    // Set only by downloadingOnCom1; while null, besideOthers has no process to wait for.
    std::unique_ptr<QProcess> commandLine;
    // Set only by heldOnCom1; besideOthers closes this object's port to let the window's next
    // probe find COM1 free.
    std::unique_ptr<ComBascula> holder;
};

using Arrange = std::function<void(Surroundings&)>;

// The real command line, beside the window's folder so that it reads the
// same settings and port mappings, downloading from COM1 until the test
// lets the row go on: the indicator has had the request, the port is held.
void downloadingOnCom1(Surroundings& s)
{
    // A hundred records give the command line a long enough reply to still be downloading when the
    // window starts and probes COM1.
    sim::Config slow;
    slow.records = sim::makeRecords(100);
    slow.baud = 19200; // about five seconds of reply
    sim::Indicator& indicator = s.f.addIndicator(1, slow);
    const QString program = s.f.folder.file(QStringLiteral("pesades"));
    // The copy sits in the fixture's folder, so the process finds DB_ORVETA.ini and the same port
    // mappings the window uses.
    QVERIFY(QFile::copy(QStringLiteral(PESADES_PATH), program));
    s.commandLine = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child is started without the platform variable the test process runs under.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    s.commandLine->setProcessEnvironment(env);
    s.commandLine->start(program, {"--import", "--port", "1", "--output", s.f.folder.file(QStringLiteral("cli.txt"))});
    // QVERIFY here returns from this function only, not from the test; besideOthers checks
    // currentTestFailed right after arrange to stop the row. Waiting for exactly "PR\r" means the
    // request is out and the port is held.
    QVERIFY(QTest::qWaitFor([&indicator] { return indicator.received() == "PR\r"; }, 10000));
}

// Another copy of the program probing COM1 holds it for up to half a second
// a second; here it holds it from before the start until the test lets go.
void heldOnCom1(Surroundings& s)
{
    s.f.addIndicator(1);
    // A second ComBascula in this process stands in for the other copy; mapped onto the same test
    // folder, its COM1 is the same port the window will look for.
    s.holder = std::make_unique<ComBascula>();
    useTestPorts(s.holder->portMap(), s.f.folder);
    s.holder->setCommPort(1);
    // Opened before the window starts and kept open until besideOthers closes it.
    s.holder->setPortOpen(true);
}

void linkToNothingOnCom2(Surroundings& s)
{
    // The link is made at COM2's place but points at a file that is never created, so the port's
    // name exists and leads nowhere.
    QVERIFY(QFile::link(s.f.folder.file(QStringLiteral("gone-adapter")), s.f.folder.portLink(2)));
}

} // namespace

// Needed so a std::function can be a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(Arrange)

class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void startup_data()
    {
        QTest::addColumn<QByteArray>("settings"); // "none": no settings file at all
        QTest::addColumn<QList<int>>("ports");
        // The expected result of Form_Load; in rows where it is false the port and baud columns
        // are empty and never compared.
        QTest::addColumn<bool>("starts");
        // Index of the optLenguage button expected checked: 1 for English, 0 for Spanish, which
        // the rows expect for anything but an exact ENG.
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("portText");
        // The number ComBascula ends up using, compared separately from the combo's text.
        QTest::addColumn<int>("commPort");
        QTest::addColumn<QString>("baudText");

        const QList<int> one = {1};
        QTest::newRow("ENG") << QByteArray("[LANGUAGE]\r\nLanguage=ENG\r\n") << one << true << 1 << "COM1" << 1 << "4800";
        // Lower-case "eng" expects Spanish (index 0), so these rows hold the saved language to an
        // exact, case-sensitive ENG.
        QTest::newRow("eng in lower case") << QByteArray("[LANGUAGE]\r\nLanguage=eng\r\n") << one << true << 0 << "COM1" << 1 << "4800";
        QTest::newRow("ESP") << QByteArray("[LANGUAGE]\r\nLanguage=ESP\r\n") << one << true << 0 << "COM1" << 1 << "4800";
        QTest::newRow("other language") << QByteArray("[LANGUAGE]\r\nLanguage=FRA\r\n") << one << true << 0 << "COM1" << 1 << "4800";
        // Without a settings file the first discovered port, COM2 here, is chosen, and the baud
        // rate defaults to the list's first entry, 4800.
        QTest::newRow("no settings file: first port") << QByteArray("none") << QList<int>{2, 7} << true << 0 << "COM2" << 2 << "4800";
        QTest::newRow("port 3 among 1 and 3") << QByteArray("[SERIAL]\r\nPort=3\r\n") << QList<int>{1, 3} << true << 0 << "COM3" << 3 << "4800";
        QTest::newRow("port 12 among 1, 2 and 12") << QByteArray("[SERIAL]\r\nPort=12\r\n") << QList<int>{1, 2, 12} << true << 0 << "COM12" << 12 << "4800";
        QTest::newRow("port 1 among 3 and 10") << QByteArray("[SERIAL]\r\nPort=1\r\n") << QList<int>{3, 10} << true << 0 << "COM10" << 1 << "4800";
        QTest::newRow("port text OM takes the entry's port") << QByteArray("[SERIAL]\r\nPort=OM\r\n") << QList<int>{4} << true << 0 << "COM4" << 4 << "4800";
        // A saved port that is not among those discovered ends the start with the error box.
        QTest::newRow("port 5 missing") << QByteArray("[SERIAL]\r\nPort=5\r\n") << QList<int>{1, 3} << false << 0 << "" << 0 << "";
        QTest::newRow("no ports at all") << QByteArray("[SERIAL]\r\nPort=1\r\n") << QList<int>{} << false << 0 << "" << 0 << "";
        QTest::newRow("no ports, no settings") << QByteArray("none") << QList<int>{} << false << 0 << "" << 0 << "";
        QTest::newRow("baud 9600") << QByteArray("[SERIAL]\r\nPort=1\r\nBaud=9600\r\n") << one << true << 0 << "COM1" << 1 << "9600";
        // A rate outside the six listed is still shown as saved.
        QTest::newRow("baud 2400, a rate the list does not offer") << QByteArray("[SERIAL]\r\nPort=1\r\nBaud=2400\r\n") << one << true << 0 << "COM1" << 1 << "2400";
        // A saved 96 expects the listed 9600 to be chosen.
        QTest::newRow("baud 96 is in 9600") << QByteArray("[SERIAL]\r\nPort=1\r\nBaud=96\r\n") << one << true << 0 << "COM1" << 1 << "9600";
        QTest::newRow("port 20, above the listed ones") << QByteArray("[SERIAL]\r\nPort=20\r\n") << QList<int>{1, 20} << true << 0 << "COM20" << 20 << "4800";
        // The leading zero is read away: "01" expects COM1 and port number 1.
        QTest::newRow("port 01, as an old save wrote it") << QByteArray("[SERIAL]\r\nPort=01\r\n") << QList<int>{1, 3} << true << 0 << "COM1" << 1 << "4800";
        QTest::newRow("port 20 missing") << QByteArray("[SERIAL]\r\nPort=20\r\n") << one << false << 0 << "" << 0 << "";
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
        // The marker "none" skips writing the file, so Form_Load meets no settings file at all.
        if (settings != "none")
            f.folder.write(QStringLiteral("DB_ORVETA.ini"), settings);
        for (int n : ports)
            f.addIndicator(n);
        FrmInicio& w = f.create();

        // Created before Form_Load so it answers any box the start-up shows; answered() then tells
        // whether one came.
        MessageBoxAnswer box;
        QCOMPARE(w.Form_Load(), starts);
        // Form_Load prepares the window without showing it, whether or not the start succeeds.
        QVERIFY(!w.isVisible());

        // The language switch ran either way and stored what it chose.
        const bool english = language == 1;
        QString stored;
        ReadIniValue(QStringLiteral("DB_ORVETA.ini"), QStringLiteral("LANGUAGE"), QStringLiteral("Language"), stored);
        // What is stored is only ever ENG or ESP, so a file saying "eng" or "FRA" is rewritten as
        // ESP.
        QCOMPARE(stored, english ? QStringLiteral("ENG") : QStringLiteral("ESP"));
        QCOMPARE(AppTexts.LanguageFile, english ? QStringLiteral("LANGUAGE_ENG.dat") : QStringLiteral("LANGUAGE_ESP.dat"));
        const auto options = w.findChildren<QRadioButton*>(QStringLiteral("optLenguage"));
        // Exactly one option, the one whose index property equals the expected language, is
        // checked.
        for (QRadioButton* option : options)
            QCOMPARE(option->isChecked(), option->property("index").toInt() == language);

        if (!starts) {
            QVERIFY(box.answered());
            QCOMPARE(box.text, AppTexts.ErrorMessage);
            // Guards against the text and the expected message both being empty, which QCOMPARE
            // alone would accept.
            QVERIFY(!box.text.isEmpty());
            QCOMPARE(box.title, AppTexts.ErrorTitle);
            QCOMPARE(box.icon, QMessageBox::Critical);
            return;
        }
        QVERIFY(!box.answered());
        auto* portBox = f.find<QComboBox>("ComboComPort");
        QStringList listed;
        // The combo lists exactly the discovered ports, in the order the row added them.
        for (int i = 0; i < portBox->count(); ++i)
            listed << portBox->itemText(i);
        QStringList expectedList;
        for (int n : ports)
            expectedList << QStringLiteral("COM%1").arg(n);
        QCOMPARE(listed, expectedList);
        QCOMPARE(portBox->currentText(), portText);
        QCOMPARE(w.comBascula().CommPort(), commPort);
        auto* baudBox = f.find<QComboBox>("ComboBaud");
        // Six fixed rates, 4800 first and 115200 last, whatever was saved.
        QCOMPARE(baudBox->count(), 6);
        QCOMPARE(baudBox->itemText(0), QStringLiteral("4800"));
        QCOMPARE(baudBox->itemText(5), QStringLiteral("115200"));
        QCOMPARE(baudBox->currentText(), baudText);
        // The destination starts as the default file name in the current directory.
        QCOMPARE(f.find<QLineEdit>("Origen_Datos")->text(), AppPaths::inCurrentDir(AppTexts.DefaultFileName));
        // Nothing has changed yet, so Save is disabled, and start-up leaves the port closed.
        QVERIFY(!f.find<QPushButton>("cmdSavePortSettings")->isEnabled());
        QVERIFY(!w.comBascula().PortOpen());
    }

    // When the saved port cannot be used, the error says what its number
    // stands for now: the device its link leads to that is gone, or nothing.
    void savedPortExplained_data()
    {
        QTest::addColumn<QByteArray>("port");
        QTest::addColumn<bool>("danglingLink");
        // For a dangling link the expected text is the link's target in the folder; otherwise the
        // port's own name.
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
        // COM2 exists in both rows, so there are ports and the error concerns the saved one alone.
        f.addIndicator(2);
        QString expected = named;
        if (danglingLink) {
            expected = f.folder.file(named);
            // The link is made at the saved port's place and points at a file never created.
            QVERIFY(QFile::link(expected, f.folder.portLink(port.toInt())));
        }
        FrmInicio& w = f.create();
        MessageBoxAnswer box;
        QVERIFY(!w.Form_Load());
        QVERIFY(box.answered());
        QCOMPARE(box.text, AppTexts.ErrorMessage);
        // The main text is the general error; the informative text carries what the number now
        // stands for.
        QVERIFY2(box.informativeText.contains(expected), qPrintable(box.informativeText));
    }

    // Start-up beside whatever else uses the ports. A port another program
    // holds is there: the window opens on it and shows it in use until it
    // is free. Otherwise the error names what is wrong with each port that
    // is there, with its fix.
    void besideOthers_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<Arrange>("arrange");
        // An empty string means the start fails; otherwise the port the window must open on.
        QTest::addColumn<QString>("openedOn");    // empty: the start-up error
        QTest::addColumn<QStringList>("reasons"); // message keys, in the box's order

        const QByteArray com1("[SERIAL]\r\nPort=1\r\n");
        const QByteArray com5("[SERIAL]\r\nPort=5\r\n");
        QTest::newRow("in use by the command line") << com1 << Arrange(downloadingOnCom1) << "COM1" << QStringList();
        QTest::newRow("held by another copy's probe") << com1 << Arrange(heldOnCom1) << "COM1" << QStringList();
        // COM1 exists but COM5 is saved, so one reason is expected.
        QTest::newRow("port missing") << com5 << Arrange([](Surroundings& s) { s.f.addIndicator(1); }) << ""
                                      << QStringList{"PortMissing"};
        // An empty byte array writes no settings file, because besideOthers tests isEmpty rather
        // than the "none" marker startup uses.
        QTest::newRow("link to nothing, no port saved")
            << QByteArray() << Arrange(linkToNothingOnCom2) << "" << QStringList{"PortLinkMissing"};
        // Two reasons, expected in this order, each in its own paragraph of the informative text.
        QTest::newRow("port missing, another links to nothing") << com5 << Arrange([](Surroundings& s) {
            s.f.addIndicator(1);
            linkToNothingOnCom2(s);
        }) << "" << QStringList{"PortMissing", "PortLinkMissing"};
    }

    void besideOthers()
    {
        QFETCH(QByteArray, settings);
        QFETCH(Arrange, arrange);
        QFETCH(QString, openedOn);
        QFETCH(QStringList, reasons);
        WindowFixture f;
        // Both pointers start null; the arrange function fills at most one.
        Surroundings around{f, nullptr, nullptr};
        if (!settings.isEmpty())
            f.folder.write(QStringLiteral("DB_ORVETA.ini"), settings);
        arrange(around);
        // Stops the row when arrange failed, since its QVERIFY could only leave arrange itself.
        if (QTest::currentTestFailed())
            return;
        FrmInicio& w = f.create();

        MessageBoxAnswer box;
        // The start succeeds exactly when the row names a port to open on.
        QCOMPARE(w.Form_Load(), !openedOn.isEmpty());
        if (openedOn.isEmpty()) {
            QVERIFY(box.answered());
            QCOMPARE(box.text, AppTexts.ErrorMessage);
            // Reasons are separated by a blank line, so splitting on "\n\n" gives one entry per
            // reason, in the box's order.
            const QStringList shown = box.informativeText.split(QStringLiteral("\n\n"));
            QCOMPARE(shown.size(), reasons.size());
            for (int i = 0; i < reasons.size(); ++i)
                QVERIFY2(fillsIn(shown.at(i), messageNow(reasons.at(i).toLatin1().constData())),
                         qPrintable(box.informativeText));
            return;
        }
        QVERIFY(!box.answered());
        w.show();
        QCOMPARE(f.find<QComboBox>("ComboComPort")->currentText(), openedOn);

        // Starts at NoPort, a value the wait below never accepts, so only a real InUse verdict
        // ends it.
        LinkMonitor::Answer last = LinkMonitor::Answer::NoPort;
        // Records the answer of every probe the window's link reports.
        connect(&w.link(), &IndicatorLink::probed, &w,
                [&last](const LinkMonitor::Verdict& verdict) { last = verdict.answer; });
        QVERIFY(QTest::qWaitFor([&last] { return last == LinkMonitor::Answer::InUse; }, 5000));
        auto* label = f.find<QLabel>("lblDesconect");
        QVERIFY(label->isVisible());
        QCOMPARE(label->text(), messageNow("PortInUse"));
        // While the port is in use the label warns of it and Import stays disabled.
        QVERIFY(!f.find<QPushButton>("cmdImportar")->isEnabled());

        // Let go: the other program ends, or its probe is over.
        if (around.holder)
            around.holder->setPortOpen(false);
        if (around.commandLine) {
            // Up to 30 seconds for the 100-record download; an exit code of 0 shows the command
            // line finished it despite the window probing beside it.
            QVERIFY(around.commandLine->waitForFinished(30000));
            QCOMPARE(around.commandLine->exitCode(), 0);
        }
        // Once free, the next probe is answered, the warning hides and Import comes back.
        QVERIFY(f.waitProbeAnswered());
        QVERIFY(!label->isVisible());
        QVERIFY(f.waitImportEnabled());
    }

    // A saved baud value that is no rate at all is not quietly replaced:
    // the user is told which rate is shown instead, in the window's language.
    void savedBaudNotARate_data()
    {
        QTest::addColumn<QByteArray>("language");
        QTest::newRow("Spanish") << QByteArray("ESP");
        QTest::newRow("English") << QByteArray("ENG");
    }

    void savedBaudNotARate()
    {
        QFETCH(QByteArray, language);
        WindowFixture f;
        f.addIndicator(1);
        f.folder.write(QStringLiteral("DB_ORVETA.ini"),
                       "[SERIAL]\r\nPort=1\r\nBaud=fast\r\n[LANGUAGE]\r\nLanguage=" + language + "\r\n");
        FrmInicio& w = f.create();
        MessageBoxAnswer box;
        // A bad rate does not stop the start: a warning box is shown instead of the critical
        // error.
        QVERIFY(w.Form_Load());
        QVERIFY(box.answered());
        QCOMPARE(box.icon, QMessageBox::Warning);
        QVERIFY2(fillsIn(box.text, messageNow("SavedBaudNotRate")), qPrintable(box.text));
        // The box quotes the saved text and names 115200, the rate the combo then shows.
        QVERIFY2(box.text.contains(QStringLiteral("\"fast\"")) && box.text.contains(QStringLiteral("115200")),
                 qPrintable(box.text));
        QCOMPARE(f.find<QComboBox>("ComboBaud")->currentText(), QStringLiteral("115200"));
    }

    // A port or rate typed and confirmed with Enter, then saved, is what the
    // next start shows and uses.
    void typedChoicesComeBack_data()
    {
        QTest::addColumn<QString>("typedPort");
        QTest::addColumn<QString>("typedBaud");
        QTest::addColumn<QByteArray>("saved");
        QTest::addColumn<int>("port");
        // COM20 is typed into the editable combo, and 2400 is not in the rate list.
        QTest::newRow("above the listed ports, unlisted rate")
            << "COM20"
            << "2400" << QByteArray("[SERIAL]\r\nPort=20\r\nBaud=2400\r\n") << 20;
        // "COM01" expects Port=1 in the file, the leading zero dropped on save.
        QTest::newRow("leading zero, another unlisted rate")
            << "COM01"
            << "1200" << QByteArray("[SERIAL]\r\nPort=1\r\nBaud=1200\r\n") << 1;
    }

    void typedChoicesComeBack()
    {
        QFETCH(QString, typedPort);
        QFETCH(QString, typedBaud);
        QFETCH(QByteArray, saved);
        QFETCH(int, port);
        WindowFixture f;
        f.addIndicator(1);
        f.addIndicator(20);
        f.folder.write(QStringLiteral("DB_ORVETA.ini"), "[LANGUAGE]\r\nLanguage=ENG\r\n");
        // start() shows the window, unlike create() followed by Form_Load in the other tests.
        FrmInicio& first = f.start();
        QVERIFY(QTest::qWaitForWindowActive(&first));
        for (const char* name : {"ComboComPort", "ComboBaud"}) {
            auto* combo = f.find<QComboBox>(name);
            combo->setFocus();
            // Selecting all the text lets the typed value replace the current one instead of
            // joining it.
            combo->lineEdit()->selectAll();
            // Keys go to whatever holds focus after setFocus, which is the combo's line edit.
            QWidget* typing = QApplication::focusWidget();
            QTest::keyClicks(typing, qstrcmp(name, "ComboBaud") == 0 ? typedBaud : typedPort);
            // Created before Return so a box refusing the typed value would be caught and fail the
            // row.
            MessageBoxAnswer refusal;
            QTest::keyClick(typing, Qt::Key_Return);
            QVERIFY2(!refusal.answered(), qPrintable(refusal.text));
        }
        QTest::mouseClick(f.find<QPushButton>("cmdSavePortSettings"), Qt::LeftButton);
        // Save leaves the LANGUAGE section as it was and adds the SERIAL section after it, byte
        // for byte as the row's saved column reads.
        QCOMPARE(f.folder.read(QStringLiteral("DB_ORVETA.ini")), "[LANGUAGE]\r\nLanguage=ENG\r\n" + saved);

        MessageBoxAnswer box;
        // A second start in the same fixture reads the file the first one saved.
        FrmInicio& second = f.start();
        QVERIFY2(!box.answered(), qPrintable(box.text + QLatin1Char(' ') + box.informativeText));
        QVERIFY(QTest::qWaitForWindowExposed(&second));
        QCOMPARE(f.find<QComboBox>("ComboComPort")->currentText(), QStringLiteral("COM%1").arg(port));
        QCOMPARE(second.comBascula().CommPort(), port);
        QCOMPARE(f.find<QComboBox>("ComboBaud")->currentText(), typedBaud);
        // And used: the probe goes out at that rate and is answered.
        QVERIFY(f.waitProbeAnswered());
        // The port settings are the typed rate followed by ",n,8,1", for example "2400,n,8,1".
        QCOMPARE(second.comBascula().Settings(), typedBaud + QStringLiteral(",n,8,1"));
    }

    // A hand-edited file whose values read as the program would write them
    // is left byte for byte as it is, by the start-up and by a save.
    void handEditedSettingsStay()
    {
        WindowFixture f;
        f.addIndicator(1);
        f.addIndicator(2);
        // Comment line, lower-case and mixed-case section names, padded keys, quoted values and a
        // tab all still read as port 1, 9600 and ENG.
        const QByteArray handWritten("; scale PC\r\n[serial]\r\n  port = \"1\"   \r\nBAUD= '9600'\t\r\n\r\n"
                                     "[Language]\r\nlanguage=\"ENG\"  \r\n");
        f.folder.write(QStringLiteral("DB_ORVETA.ini"), handWritten);
        FrmInicio& w = f.start();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // The English title shows the quoted "ENG" was read as the language.
        QCOMPARE(w.windowTitle(), QStringLiteral("Weighing records import Version 1.000"));
        auto* port = f.find<QComboBox>("ComboComPort");
        QCOMPARE(port->currentText(), QStringLiteral("COM1"));
        QCOMPARE(f.find<QComboBox>("ComboBaud")->currentText(), QStringLiteral("9600"));
        // Start-up wrote nothing back to the file.
        QCOMPARE(f.folder.read(QStringLiteral("DB_ORVETA.ini")), handWritten);

        // Away and back to the same port, then saved.
        port->setFocus();
        QTest::keyClick(port, Qt::Key_Down);
        // Down then Up returns to COM1, yet Save is enabled; saving the same values leaves the
        // file untouched.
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
        // endRequests counts requests to end: one from the exit button, a second from closing the
        // window.
        QCOMPARE(f.endRequests, 1);
        // Shown again so close() acts on a visible window, as the close box would.
        w.show();
        w.close();
        QCOMPARE(f.endRequests, 2);
        // After both ways of ending, the port is closed.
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
        // With no settings file the first start writes only the language it chose, Spanish.
        QCOMPARE(f.folder.read(QStringLiteral("DB_ORVETA.ini")), QByteArray("[LANGUAGE]\r\nLanguage=ESP\r\n"));

        // Clicks the option with index 1, English.
        for (QRadioButton* option : first.findChildren<QRadioButton*>(QStringLiteral("optLenguage")))
            if (option->property("index").toInt() == 1)
                QTest::mouseClick(option, Qt::LeftButton);
        auto* port = f.find<QComboBox>("ComboComPort");
        port->setFocus();
        // One step down from COM1 selects COM2.
        QTest::keyClick(port, Qt::Key_Down);
        auto* baud = f.find<QComboBox>("ComboBaud");
        baud->setFocus();
        // Four steps from 4800 at index 0 reach index 4, which the restart expects as 57600.
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(baud, Qt::Key_Down);
        QTest::mouseClick(f.find<QPushButton>("cmdSavePortSettings"), Qt::LeftButton);

        FrmInicio& second = f.start();
        QVERIFY(QTest::qWaitForWindowExposed(&second));
        // The English title at the second start shows the language choice was saved too.
        QCOMPARE(second.windowTitle(), QStringLiteral("Weighing records import Version 1.000"));
        QCOMPARE(f.find<QComboBox>("ComboComPort")->currentText(), QStringLiteral("COM2"));
        QCOMPARE(second.comBascula().CommPort(), 2);
        QCOMPARE(f.find<QComboBox>("ComboBaud")->currentText(), QStringLiteral("57600"));
    }
};

// Creates the application and runs every private slot, each once per row of its data function.
QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
