// What a user reads in the chosen language: the file dialog with Qt's own
// words and its columns, and the boxes that refuse a typed port or baud.
// English is the yardstick: a word that the Spanish window shows where the
// English one shows it too is an English word left behind.
#include "LanguageText.h"
#include "WindowFixture.h"
#include "link/LineSettings.h"
#include "link/PortMap.h"
#include "settings/LoadLanguage.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>

namespace {

constexpr int Spanish = 0;
constexpr int English = 1;

// The same word in both languages, or no word of either.
const QStringList SharedWords = {"Error", "bytes", "KiB", "MiB", "COM"};

QSet<QString> wordsOf(const QStringList& texts)
{
    static const QRegularExpression word(QStringLiteral("\\p{L}{2,}"));
    QSet<QString> words;
    for (const QString& text : texts)
        for (const auto& m : word.globalMatch(QString(text).remove(QLatin1Char('&'))))
            words << m.captured();
    return words;
}

struct DialogSeen {
    QStringList texts;
    QStringList folderTypes;
    // By column: the width the header gives it, and what its contents need.
    QMap<int, int> width;
    QMap<int, int> needed;
};

// All the dialog shows or says of itself: title, labels, buttons and their
// tips, menu entries, the list's header, cells and the places beside it.
DialogSeen lookAt(QFileDialog* dialog)
{
    DialogSeen seen;
    seen.texts << dialog->windowTitle();
    for (QLabel* l : dialog->findChildren<QLabel*>())
        seen.texts << l->text();
    for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
        seen.texts << b->text() << b->toolTip();
    for (QAction* a : dialog->findChildren<QAction*>())
        seen.texts << a->text();
    auto* tree = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    const QAbstractItemModel* model = tree->model();
    const QModelIndex folder = tree->rootIndex();
    for (int c = 0; c < model->columnCount(folder); ++c) {
        if (tree->header()->isSectionHidden(c))
            continue;
        seen.texts << model->headerData(c, Qt::Horizontal).toString();
        seen.width[c] = tree->header()->sectionSize(c);
        seen.needed[c] =
            std::max(static_cast<QAbstractItemView*>(tree)->sizeHintForColumn(c), tree->header()->sectionSizeHint(c));
        // The names are the user's, not ours.
        for (int r = 0; c > 0 && r < model->rowCount(folder); ++r)
            seen.texts << model->index(r, c, folder).data().toString();
    }
    for (int r = 0; r < model->rowCount(folder); ++r)
        if (model->index(r, 0, folder).data().toString() == QLatin1String("carpeta"))
            seen.folderTypes << model->index(r, 2, folder).data().toString();
    // The first place is the computer; the others are folders of the user's.
    if (auto* places = dialog->findChild<QListView*>(QStringLiteral("sidebar")))
        seen.texts << places->model()->index(0, 0).data().toString();
    return seen;
}

// True once the list shows every file of the folder with its size and type.
bool listed(QFileDialog* dialog, const QStringList& names)
{
    auto* tree = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    const QAbstractItemModel* model = tree->model();
    QStringList complete;
    for (int r = 0; r < model->rowCount(tree->rootIndex()); ++r) {
        const QModelIndex name = model->index(r, 0, tree->rootIndex());
        if (!model->index(r, 2, tree->rootIndex()).data().toString().isEmpty())
            complete << name.data().toString();
    }
    for (const QString& n : names)
        if (!complete.contains(n))
            return false;
    return true;
}

// A text typed into a box and confirmed with Enter, and the box that refuses
// it; null when the box could not be typed into.
MessageBoxAnswer* refuse(WindowFixture& f, const char* box, const QString& text, QObject* context)
{
    auto* combo = f.find<QComboBox>(box);
    // The box before this one may still be handing the focus back.
    f.window->activateWindow();
    if (!QTest::qWaitForWindowActive(f.window.get()))
        return nullptr;
    combo->setFocus();
    combo->lineEdit()->selectAll();
    QWidget* typing = QApplication::focusWidget();
    if (!typing)
        return nullptr;
    QTest::keyClicks(typing, text);
    auto* answer = new MessageBoxAnswer;
    QObject::connect(context, &QObject::destroyed, [answer] { delete answer; });
    QTest::keyClick(typing, Qt::Key_Return);
    return answer;
}

} // namespace

class WindowWordsTest : public QObject {
    Q_OBJECT

    // Qt's dialog keeps its column widths for the next one, in the user's
    // settings: each run starts from none.
    QTemporaryDir m_qtSettings;

    // What the file dialog shows in `language`, opened from Examinar… on a
    // folder with a subfolder and files of a few sizes.
    DialogSeen fileDialogIn(int language, QStringList* dataWords)
    {
        WindowFixture f;
        f.addIndicator(1);
        FrmInicio& w = f.start();
        if (!QTest::qWaitForWindowExposed(&w))
            return {};
        f.pickLanguage(language);
        QDir(f.folder.path()).mkdir(QStringLiteral("carpeta"));
        const QStringList files = {"pesadas-1.txt", "pesadas-2.txt", "pesadas-3.txt"};
        const QList<qsizetype> sizes = {962, 12345, 3456789};
        for (qsizetype i = 0; i < files.size(); ++i)
            f.folder.write(files[i], QByteArray(sizes[i], 'x'));
        f.setDestination(f.folder.file(files[0]));
        *dataWords += wordsOf(QStringList(files) << f.folder.path() << QStringLiteral("carpeta")).values();

        DialogSeen seen;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            poll.stop();
            // A file that arrives while the dialog is open, larger than the
            // others, must fit too.
            const QString arriving = QStringLiteral("pesadas-4.txt");
            if (QTest::qWaitFor([&] { return listed(dialog, files + QStringList{"carpeta"}); }, 5000)) {
                QFile big(f.folder.file(arriving));
                if (big.open(QIODevice::WriteOnly) && big.resize(987654321))
                    big.close();
                if (QTest::qWaitFor([&] { return listed(dialog, {arriving}); }, 5000)) {
                    // Whatever the view does once the folder is read is done by now.
                    QTest::qWait(200);
                    seen = lookAt(dialog);
                }
            }
            dialog->reject();
        });
        poll.start(20);
        QTest::mouseClick(f.find<QToolButton>("cmdSelect"), Qt::LeftButton);
        return seen;
    }

    // The boxes that refuse a typed port number and a typed baud, in `language`.
    QList<MessageBoxAnswer*> refusalsIn(int language, QObject* owner)
    {
        WindowFixture f;
        f.addIndicator(1);
        FrmInicio& w = f.start();
        if (!QTest::qWaitForWindowActive(&w))
            return {};
        f.pickLanguage(language);
        return {refuse(f, "ComboComPort", QStringLiteral("COM300"), owner),
                refuse(f, "ComboBaud", QStringLiteral("abc"), owner)};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_qtSettings.isValid());
        for (auto format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::UserScope, m_qtSettings.path());
    }

    // No English word of ours or Qt's in the Spanish file dialog, and every
    // column wide enough for what it holds.
    void fileDialog()
    {
        QStringList dataWords = SharedWords;
        const DialogSeen english = fileDialogIn(English, &dataWords);
        const DialogSeen spanish = fileDialogIn(Spanish, &dataWords);
        QVERIFY(!english.texts.isEmpty() && !spanish.texts.isEmpty());

        QSet<QString> leftOver = wordsOf(spanish.texts) & wordsOf(english.texts);
        leftOver.subtract(QSet<QString>(dataWords.cbegin(), dataWords.cend()));
        QVERIFY2(leftOver.isEmpty(), qPrintable(leftOver.values().join(QLatin1String(", "))));
        TestFolder delivered;
        delivered.addLanguageFiles();
        QCOMPARE(spanish.folderTypes, QStringList{messageIn(QStringLiteral("LANGUAGE_ESP.dat"), "QtFolder")});

        for (const DialogSeen* seen : {&english, &spanish})
            for (auto c = seen->width.cbegin(); c != seen->width.cend(); ++c)
                QVERIFY2(c.value() >= seen->needed.value(c.key()),
                         qPrintable(QStringLiteral("column %1: %2 of %3 pixels")
                                        .arg(c.key())
                                        .arg(c.value())
                                        .arg(seen->needed.value(c.key()))));
    }

    // The refusal of a typed port or baud speaks the window's language and
    // says what the window does take.
    void refusals()
    {
        QObject owner;
        const QList<MessageBoxAnswer*> english = refusalsIn(English, &owner);
        const QList<MessageBoxAnswer*> spanish = refusalsIn(Spanish, &owner);
        QCOMPARE(english.size(), 2);
        QCOMPARE(spanish.size(), 2);
        QStringList englishTexts, spanishTexts;
        for (const MessageBoxAnswer* a : english) {
            QVERIFY(a && a->answered());
            englishTexts << a->title << a->text << a->informativeText << a->buttons;
        }
        for (const MessageBoxAnswer* a : spanish) {
            QVERIFY(a && a->answered());
            spanishTexts << a->title << a->text << a->informativeText << a->buttons;
        }
        QSet<QString> leftOver = wordsOf(spanishTexts) & wordsOf(englishTexts);
        leftOver.subtract(QSet<QString>(SharedWords.cbegin(), SharedWords.cend()) | QSet<QString>{"abc"});
        QVERIFY2(leftOver.isEmpty(), qPrintable(leftOver.values().join(QLatin1String(", "))));

        // Our own words, with the refused text and the range the component
        // takes filled in.
        TestFolder delivered;
        delivered.addLanguageFiles();
        const auto spanishMessage = [](const char* key) { return messageIn(QStringLiteral("LANGUAGE_ESP.dat"), key); };
        const QString port = spanish[0]->text, baud = spanish[1]->text;
        QVERIFY2(fillsIn(port,
                         spanishMessage("PortRefused") + QStringLiteral("\n\n") + spanishMessage("PortNumberInvalid")),
                 qPrintable(port));
        QVERIFY2(port.contains(QStringLiteral("COM300"))
                     && port.contains(QStringLiteral("COM%1").arg(PortMap::LastPort)),
                 qPrintable(port));
        QVERIFY2(fillsIn(baud, spanishMessage("BaudRefused") + QStringLiteral("\n\n") + spanishMessage("BaudInvalid")),
                 qPrintable(baud));
        QVERIFY2(baud.contains(QStringLiteral("abc")) && baud.contains(QString::number(LineSettings::MaxBaud)),
                 qPrintable(baud));
    }
};

QTEST_MAIN(WindowWordsTest)
#include "tst_window_words.moc"
