// The window as it is created: every control where it belongs, as it looks,
// in the state the rest of the program relies on.
#include "WindowFixture.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

// Converts twips to pixels at 15 twips per pixel, rounding to the nearest: 8160 → 544, 1845 → 123,
// 1700 → 113.33 → 113.
int px(int twips) { return qRound(twips / 15.0); }

// Finds a control by the name used in the data tags, or returns null when no such control exists;
// callers QVERIFY the result before using it.
QWidget* control(FrmInicio& w, const QString& name)
{
    // The two language options share one name; "optLenguage(1)" picks by index.
    if (name.startsWith(QLatin1String("optLenguage("))) {
        // "optLenguage(" is 12 characters long, so position 12 is the digit: "optLenguage(1)"
        // gives 1. Only one digit is read, so the form holds only for indexes 0 to 9.
        const int index = name.mid(12, 1).toInt();
        for (QRadioButton* b : w.findChildren<QRadioButton*>(QStringLiteral("optLenguage")))
            if (b->property("index").toInt() == index)
                return b;
        // A name of this form that matches no option's "index" property gives null rather than
        // falling through to the plain lookup.
        return nullptr;
    }
    // Searches recursively and returns the first child widget with that object name, so controls
    // inside group boxes are found too.
    return w.findChild<QWidget*>(name);
}

// As it shows on the screen.
QString textOf(QWidget* w)
{
    if (auto* b = qobject_cast<QGroupBox*>(w))
        return shownCaption(b->title());
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return shownCaption(b->text());
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->buddy() ? shownCaption(l->text()) : l->text();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    // Any other widget, such as a picture that is not a label, yields an empty string, which rows
    // with "" expect.
    return {};
}

} // namespace

// Each slot builds its own WindowFixture and window, so no window state carries from one slot to
// the next.
class WindowLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void control_data()
    {
        // "kind" is a class name checked with inherits(), so a subclass also passes.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("container");
        // Geometry is written in twips and converted with px() only at the comparison.
        QTest::addColumn<QRect>("twips");
        // A points value of -1 marks a control whose font is not checked.
        QTest::addColumn<qreal>("points");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("enabled");

        // Controls placed directly on the window report the window's object name as their
        // container.
        const QString window = QStringLiteral("FrmInicio");
        const auto row = [](const char* name, const char* kind, const QString& container, QRect twips, qreal points,
                            bool bold, const QString& text, bool shown, bool enabled) {
            QTest::newRow(name) << QString::fromLatin1(kind) << container << twips << points << bold << text << shown
                                << enabled;
        };
        // Traced through control(), {8160, 600, 1845, 720} twips must equal QRect(544, 40, 123,
        // 48) pixels.
        row("cmdEnd", "QPushButton", window, {8160, 600, 1845, 720}, 12, true, "cmd3", true, true);
        row("Frame1", "QGroupBox", window, {480, 240, 4455, 1095}, 12, false, "", true, true);
        row("optLenguage(1)", "QRadioButton", "Frame1", {3000, 500, 1095, 300}, 8.25, true, "English", true, true);
        row("Picture2", "QLabel", "Frame1", {2400, 400, 480, 480}, -1, false, "", true, true);
        row("Picture1", "QLabel", "Frame1", {240, 400, 480, 480}, -1, false, "", true, true);
        row("optLenguage(0)", "QRadioButton", "Frame1", {840, 500, 1695, 300}, 8.25, true, "Español", true, true);
        row("ComboBaud", "QComboBox", window, {4080, 6480, 1335, 420}, 12, false, "115200", true, true);
        row("fraConfig", "QGroupBox", window, {480, 5520, 9735, 1695}, 9.75, true, "text3", true, true);
        // The save button starts disabled; handlersWired shows that only a user pick enables it.
        row("cmdSavePortSettings", "QPushButton", "fraConfig", {7680, 480, 1845, 720}, 12, true, "cmd4", true, false);
        row("ComboComPort", "QComboBox", "fraConfig", {3600, 480, 1335, 420}, 12, false, "COM1", true, true);
        row("lblBaud", "QLabel", "fraConfig", {120, 1080, 3375, 375}, 9.75, true, "lbl2", true, true);
        row("lblSerialPort", "QLabel", "fraConfig", {120, 600, 3375, 375}, 9.75, true, "lbl1", true, true);
        row("fraOrveta", "QGroupBox", window, {480, 3240, 9735, 1935}, 9.75, true, "text2", true, true);
        row("cmdImportar", "QPushButton", "fraOrveta", {7680, 360, 1845, 720}, 12, true, "cmd1", true, true);
        // These three rows expect the control to be hidden when the window is created.
        row("Proceso", "QLabel", "fraOrveta", {2040, 240, 5475, 1380}, 9.75, true, "", false, true);
        row("lblDesconect", "QLabel", "fraOrveta", {2550, 840, 2385, 300}, 12, true, "lbl3", false, true);
        row("BLA_Descon", "QLabel", "fraOrveta", {3480, 360, 480, 480}, -1, false, "", false, true);
        row("Image1", "QLabel", "fraOrveta", {120, 240, 1700, 1380}, -1, false, "", true, true);
        row("fraFile", "QGroupBox", window, {480, 1680, 9735, 1215}, 9.75, true, "text4", true, true);
        // Only QAbstractButton is required here; window() looks cmdSelect up as a QToolButton.
        row("cmdSelect", "QAbstractButton", "fraFile", {7680, 360, 1845, 720}, 8.25, true, "cmd2", true, true);
        row("Origen_Datos", "QLineEdit", "fraFile", {240, 480, 6510, 405}, 8.25, true, "Pesades", true, true);
    }

    // Checks one row of control_data on a freshly created window that has not been shown.
    void control()
    {
        QFETCH(QString, kind);
        QFETCH(QString, container);
        QFETCH(QRect, twips);
        QFETCH(qreal, points);
        QFETCH(bool, bold);
        QFETCH(QString, text);
        QFETCH(bool, shown);
        QFETCH(bool, enabled);

        WindowFixture f;
        FrmInicio& w = f.create();
        // The row's data tag doubles as the lookup name, including the "optLenguage(n)" form.
        QWidget* c = ::control(w, QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(c);
        // On failure, the control's actual class name is printed.
        QVERIFY2(c->inherits(kind.toLatin1()), c->metaObject()->className());
        // For a control inside a frame, the parent is the group box, so its object name is
        // compared with the row's container.
        QCOMPARE(c->parentWidget()->objectName(), container);
        // Each twips value is rounded on its own: {480, 5520, 9735, 1695} becomes QRect(32, 368,
        // 649, 113).
        QCOMPARE(c->geometry(), QRect(px(twips.x()), px(twips.y()), px(twips.width()), px(twips.height())));
        // Pictures carry -1 and skip every font check.
        if (points > 0) {
            QCOMPARE(c->font().pointSizeF(), points);
            QCOMPARE(c->font().bold(), bold);
            QCOMPARE(c->font().italic(), false);
            QCOMPARE(c->font().underline(), false);
        }
        QCOMPARE(textOf(c), text);
        // isHidden() is true only after an explicit hide, so it gives the expected answer before
        // the window is ever shown, which isVisible() would not.
        QCOMPARE(!c->isHidden(), shown);
        QCOMPARE(c->isEnabled(), enabled);
    }

    // Checks the window itself, its timer, its serial object and the starting contents of its
    // controls.
    void window()
    {
        WindowFixture f;
        FrmInicio& w = f.create();
        QCOMPARE(w.windowTitle(), QStringLiteral("text1"));
        QCOMPARE(w.size(), QSize(721, 493));
        // Minimum equal to maximum means the user cannot resize the window.
        QCOMPARE(w.minimumSize(), w.maximumSize());
        QCOMPARE(w.font().pointSizeF(), 12.0);
        QCOMPARE(w.font().bold(), false);
        QVERIFY(!w.windowIcon().isNull());
        QCOMPARE(w.windowIcon().availableSizes().contains(QSize(16, 16)), true);
        QCOMPARE(w.windowIcon().availableSizes().contains(QSize(32, 32)), true);

        auto* timer = w.findChild<QTimer*>(QStringLiteral("TBas"));
        QVERIFY(timer);
        // TBas fires every 1000 ms and is already running straight after create(), before any
        // show.
        QCOMPARE(timer->interval(), 1000);
        QVERIFY(timer->isActive());

        // The serial object starts closed, on port 1, with the "19200,n,8,1" settings string and
        // RThreshold 0.
        auto& com = w.comBascula();
        QCOMPARE(com.objectName(), QStringLiteral("ComBascula"));
        QCOMPARE(com.PortOpen(), false);
        QCOMPARE(com.CommPort(), 1);
        QCOMPARE(com.Settings(), QStringLiteral("19200,n,8,1"));
        QCOMPARE(com.RThreshold(), 0);
        QVERIFY(w.findChild<QObject*>(QStringLiteral("ComDial")));

        // Both combos start editable and with no items.
        for (const char* name : {"ComboComPort", "ComboBaud"}) {
            auto* combo = w.findChild<QComboBox*>(QLatin1String(name));
            QVERIFY(combo->isEditable());
            QCOMPARE(combo->count(), 0);
        }
        // Neither language option is checked at creation.
        for (const char* name : {"optLenguage(0)", "optLenguage(1)"})
            QVERIFY(!static_cast<QRadioButton*>(::control(w, QLatin1String(name)))->isChecked());
        for (const char* name : {"Picture1", "Picture2", "BLA_Descon"})
            QCOMPARE(w.findChild<QLabel*>(QLatin1String(name))->pixmap().size(), QSize(32, 32));
        auto* image = w.findChild<QLabel*>(QStringLiteral("Image1"));
        // Image1's 931x603 pixmap is scaled into its 113x92-pixel geometry (1700x1380 twips).
        QCOMPARE(image->pixmap().size(), QSize(931, 603));
        QVERIFY(image->hasScaledContents());
        QVERIFY(!w.findChild<QToolButton*>(QStringLiteral("cmdSelect"))->icon().isNull());
    }

    // A later sibling is drawn above an earlier one.
    void stacking()
    {
        WindowFixture f;
        FrmInicio& w = f.create();
        const auto z = [&](const char* name) {
            QWidget* c = w.findChild<QWidget*>(QLatin1String(name));
            // A widget's index among its parent's children is its drawing order; a higher index is
            // drawn on top.
            return c->parentWidget()->children().indexOf(c);
        };
        // Proceso stacks above the disconnected picture and label and fills its background, so it
        // covers them whenever it is shown.
        QVERIFY(z("Proceso") > z("lblDesconect"));
        QVERIFY(z("Proceso") > z("BLA_Descon"));
        QVERIFY(z("ComboBaud") > z("fraConfig"));
        QVERIFY(w.findChild<QLabel*>(QStringLiteral("Proceso"))->autoFillBackground());

        // The disconnected picture stands on the label and both lie inside the status label.
        const QRect picture = w.findChild<QWidget*>(QStringLiteral("BLA_Descon"))->geometry();
        const QRect label = w.findChild<QWidget*>(QStringLiteral("lblDesconect"))->geometry();
        const QRect status = w.findChild<QWidget*>(QStringLiteral("Proceso"))->geometry();
        // QRect::bottom() is top + height - 1: the picture's bottom is 24 + 32 - 1 = 55, and the
        // label's top is 840 / 15 = 56.
        QCOMPARE(picture.bottom() + 1, label.top());
        QVERIFY(status.contains(picture) && status.contains(label));
        // The baud list shows inside the serial settings frame.
        QVERIFY(w.findChild<QWidget*>(QStringLiteral("fraConfig"))
                    ->geometry()
                    .contains(w.findChild<QWidget*>(QStringLiteral("ComboBaud"))->geometry()));
    }

    // Shows the window, then checks where the focus starts and the tab order.
    void focusAndTabOrder()
    {
        WindowFixture f;
        FrmInicio& w = f.create();
        w.show();
        // Until the window is active, there is no focus widget to compare.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QWidget* focus = QApplication::focusWidget();
        // The first control in the tab order receives the focus when the window is shown.
        QCOMPARE(focus, w.findChild<QWidget*>(QStringLiteral("Origen_Datos")));
        // Every control that can take the focus, in ascending tab index.
        const QStringList order = {"Origen_Datos",   "cmdSelect",           "cmdImportar",
                                   "ComboComPort",   "ComboBaud",           "optLenguage(0)",
                                   "optLenguage(1)", "cmdSavePortSettings", "cmdEnd"};
        QList<QWidget*> expected;
        for (const QString& name : order)
            expected << ::control(w, name);
        QList<QWidget*> chain = {focus};
        // Walks the focus chain once around, back to the starting widget, keeping only the listed
        // controls, so other widgets in the chain do not disturb the order.
        for (QWidget* next = focus->nextInFocusChain(); next != focus; next = next->nextInFocusChain())
            if (expected.contains(next))
                chain << next;
        // The kept controls must appear exactly in the listed order.
        QCOMPARE(chain, expected);
        // Frames, labels and pictures hold no focus.
        for (const char* name : {"Frame1", "fraFile", "fraOrveta", "fraConfig", "lblBaud", "lblSerialPort",
                                 "lblDesconect", "Proceso", "Picture1", "Picture2", "Image1", "BLA_Descon"})
            QCOMPARE(w.findChild<QWidget*>(QLatin1String(name))->focusPolicy(), Qt::NoFocus);
    }

    // Builds two rows per button, eight in all, tagged for example "cmdEnd, keypad Enter".
    void enterPressesButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("key");
        for (const char* button : {"cmdSelect", "cmdImportar", "cmdSavePortSettings", "cmdEnd"}) {
            // The key is stored as an int and cast back to Qt::Key in the test.
            QTest::addRow("%s, Enter", button) << button << int(Qt::Key_Return);
            QTest::addRow("%s, keypad Enter", button) << button << int(Qt::Key_Enter);
        }
    }

    // Enter and keypad Enter press the button that has the focus, as Space does.
    void enterPressesButtons()
    {
        QFETCH(QString, button);
        QFETCH(int, key);
        WindowFixture f;
        FrmInicio& w = f.create();
        // Picks language 0 before the window is shown.
        f.pickLanguage(0);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* pressed = w.findChild<QAbstractButton*>(button);
        // Enabled here because cmdSavePortSettings starts disabled and would emit no click.
        pressed->setEnabled(true);
        QSignalSpy clicks(pressed, &QAbstractButton::clicked);
        // Whatever the press opens is closed again.
        QObject answers;
        // Set up before the key press so that any message box or file dialog the click opens is
        // answered and does not block the test.
        MessageBoxAnswer box;
        answerFileDialog(&answers, QString());
        pressed->setFocus();
        // Keypad Enter is sent with KeypadModifier, as the keypad delivers it; Return is sent
        // without it.
        QTest::keyClick(pressed, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        // The click may arrive only after events are processed, so the test waits for it.
        QTRY_COMPARE(clicks.count(), 1);
        // For cmdEnd, the click must also reach the fixture as exactly one end request.
        if (button == QLatin1String("cmdEnd"))
            QCOMPARE(f.endRequests, 1);
    }

    void accessKeys_data()
    {
        QTest::addColumn<int>("language");
        // The row values are the indexes passed to pickLanguage.
        QTest::newRow("Spanish") << 0;
        QTest::newRow("English") << 1;
    }

    // Every button, the labels of the two lists, the destination frame and
    // the language options have an access key, none shared within a
    // language; each presses its button or puts the keyboard in its box.
    void accessKeys()
    {
        QFETCH(int, language);
        WindowFixture f;
        FrmInicio& w = f.create();
        f.pickLanguage(language);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // Returns the raw caption with its '&' marks, which QKeySequence::mnemonic needs, unlike
        // textOf.
        const auto caption = [&](const QString& name) {
            QWidget* c = ::control(w, name);
            if (auto* b = qobject_cast<QGroupBox*>(c))
                return b->title();
            if (auto* b = qobject_cast<QAbstractButton*>(c))
                return b->text();
            return qobject_cast<QLabel*>(c)->text();
        };
        const QStringList marked = {"cmdImportar", "cmdSelect", "cmdSavePortSettings", "cmdEnd",        "lblSerialPort",
                                    "lblBaud",     "fraFile",   "optLenguage(0)",      "optLenguage(1)"};
        // Maps each combined key code to the first control that used it, so a duplicate key
        // reports both names.
        QMap<int, QString> keys;
        for (const QString& name : marked) {
            // mnemonic() gives the Alt+letter after '&', or an empty sequence when the caption has
            // no mark.
            const QKeySequence key = QKeySequence::mnemonic(caption(name));
            QVERIFY2(!key.isEmpty(), qPrintable(name + QLatin1String(": ") + caption(name)));
            QVERIFY2(!keys.contains(key[0].toCombined()),
                     qPrintable(name + QLatin1String(" and ") + keys.value(key[0].toCombined())));
            keys.insert(key[0].toCombined(), name);
        }

        // Presses a caption's access key and reports where the focus lands: a label's buddy, or
        // Origen_Datos for the fraFile frame.
        const auto focusFrom = [&](const QString& label) {
            QTest::keySequence(&w, QKeySequence::mnemonic(caption(label)));
            return QApplication::focusWidget();
        };
        QCOMPARE(focusFrom("lblSerialPort"), ::control(w, "ComboComPort"));
        QCOMPARE(focusFrom("lblBaud"), ::control(w, "ComboBaud"));
        QCOMPARE(focusFrom("fraFile"), ::control(w, "Origen_Datos"));
        // The other language, and back.
        for (int index : {1 - language, language}) {
            const QString option = QStringLiteral("optLenguage(%1)").arg(index);
            QTest::keySequence(&w, QKeySequence::mnemonic(caption(option)));
            QTRY_VERIFY2(static_cast<QRadioButton*>(::control(w, option))->isChecked(), qPrintable(option));
        }

        QObject answers;
        MessageBoxAnswer box;
        answerFileDialog(&answers, QString());
        // No indicator here: a probe would disable Import before its key is
        // pressed on a slow machine (it does under Wine).
        w.link().stopProbing();
        ::control(w, "cmdSavePortSettings")->setEnabled(true);
        ::control(w, "cmdImportar")->setEnabled(true);
        // cmdEnd comes last, and the final check expects exactly one end request from it.
        for (const char* name : {"cmdSavePortSettings", "cmdSelect", "cmdImportar", "cmdEnd"}) {
            auto* button = static_cast<QAbstractButton*>(::control(w, QLatin1String(name)));
            QSignalSpy clicks(button, &QAbstractButton::clicked);
            // The offscreen platform does not give it back after a dialog.
            w.activateWindow();
            // A dialog opened by the previous button may still hold activation, and the access key
            // must reach this window.
            QVERIFY(QTest::qWaitForWindowActive(&w));
            // The key is taken from the caption shown now, in the language under test.
            QTest::keySequence(&w, QKeySequence::mnemonic(button->text()));
            QTRY_VERIFY2(clicks.count() == 1, name);
            // The import fails (no indicator here): its box must be gone
            // before the next key, or that key goes to the box.
            if (qstrcmp(name, "cmdImportar") == 0)
                QTRY_VERIFY(box.answered());
        }
        // Only the cmdEnd press counts as an end request.
        QCOMPARE(f.endRequests, 1);
    }

    // A language file from before access keys: the captions show as written,
    // and a letter pressed with Alt presses nothing.
    void languageFileWithoutAccessKeys()
    {
        WindowFixture f;
        // The file is edited before create(), so the window loads the stripped version.
        QByteArray english = f.folder.read(QStringLiteral("LANGUAGE_ENG.dat"));
        // Without a marked caption in the file, removing the marks would prove nothing.
        QVERIFY(english.contains("&Import"));
        // Removes every '&' in the file, literal ones included.
        english.replace("&", "");
        f.folder.write(QStringLiteral("LANGUAGE_ENG.dat"), english);
        FrmInicio& w = f.create();
        f.pickLanguage(1);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* import = w.findChild<QPushButton*>(QStringLiteral("cmdImportar"));
        QCOMPARE(import->text(), QStringLiteral("Import"));
        QCOMPARE(w.findChild<QLabel*>(QStringLiteral("lblSerialPort"))->text(), QStringLiteral("Serial port:"));
        QSignalSpy clicks(import, &QAbstractButton::clicked);
        QWidget* focus = QApplication::focusWidget();
        // Each press goes to the window with Alt held.
        for (Qt::Key key : {Qt::Key_I, Qt::Key_P, Qt::Key_D})
            QTest::keyClick(&w, key, Qt::AltModifier);
        // A fixed wait, because the check is that nothing happens and there is no condition for
        // QTRY to wait on.
        QTest::qWait(300);
        QCOMPARE(clicks.count(), 0);
        // No press may have moved the focus either.
        QCOMPARE(QApplication::focusWidget(), focus);
        // Enter still presses a button; its box shows Qt's own button.
        MessageBoxAnswer box;
        import->setFocus();
        QTest::keyClick(import, Qt::Key_Return);
        QTRY_VERIFY(box.answered());
        // The box offers only Qt's own "OK" button.
        QCOMPARE(box.buttons, QStringList{"OK"});
    }

    // A combo's handler runs for the user's pick, never for text the program sets;
    // a language option selected by the program runs the language switch.
    void handlersWired()
    {
        WindowFixture f;
        FrmInicio& w = f.create();
        auto* port = w.findChild<QComboBox*>(QStringLiteral("ComboComPort"));
        auto* save = w.findChild<QPushButton*>(QStringLiteral("cmdSavePortSettings"));
        // Items added by the program, with COM2 then selected by code.
        port->addItems({QStringLiteral("COM1"), QStringLiteral("COM2")});
        port->setCurrentIndex(1);
        // Program-set text; the save button must stay disabled through both changes.
        port->setEditText(QStringLiteral("COM1"));
        QVERIFY(!save->isEnabled());

        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        port->setFocus();
        // Up moves from COM2 (index 1) to COM1 (index 0) as a user pick, which enables saving
        // while the serial object still reports port 1.
        QTest::keyClick(port, Qt::Key_Up);
        QCOMPARE(port->currentText(), QStringLiteral("COM1"));
        QVERIFY(save->isEnabled());
        QCOMPARE(w.comBascula().CommPort(), 1);

        // Checked from code, not by the user; the language switch still runs, retitling the window
        // and writing the language file with CRLF line ends.
        static_cast<QRadioButton*>(::control(w, QStringLiteral("optLenguage(1)")))->setChecked(true);
        QCOMPARE(w.windowTitle(), QStringLiteral("Weighing records import Version 1.000"));
        QCOMPARE(f.folder.read(QStringLiteral("DB_ORVETA.ini")), QByteArray("[LANGUAGE]\r\nLanguage=ENG\r\n"));
    }
};

// Supplies main(), which runs every private slot in turn, each data slot feeding rows to its test.
QTEST_MAIN(WindowLayoutTest)
#include "tst_window_layout.moc"
