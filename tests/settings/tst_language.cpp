// The delivered language files and the load that dresses the window with them.
#include "settings/AppPaths.h"
#include "settings/Cp1252.h"
#include "settings/Declarationes.h"
#include "settings/IniValues.h"
#include "settings/LoadLanguage.h"
#include "settings/Messages.h"
#include "TestFolder.h"

#include <QDirIterator>
#include <QMap>
#include <QRegularExpression>
#include <QtTest>

namespace {

// Takes what a load applies, as the window would show it.
struct RecordingView : LanguageView {
    // Starts as "untouched" so a setter that never ran is told apart from one called with an empty
    // text.
    QString windowCaption = QStringLiteral("untouched");
    // Keyed by control name, so a control captioned twice shows once; QMap keeps keys sorted, so
    // keys() compares directly with CaptionedControls.
    QMap<QString, QString> captions;
    QString destination = QStringLiteral("untouched");

    void setWindowCaption(const QString& caption) override { windowCaption = caption; }
    void setControlCaption(const char* control, const QString& caption) override
    {
        captions[QLatin1String(control)] = caption;
    }
    void setDestinationPath(const QString& path) override { destination = path; }
};

// Listed in the sorted order QMap::keys() returns, since it is compared to
// RecordingView::captions.keys() as a whole list.
const QStringList CaptionedControls = {"cmdEnd",        "cmdImportar", "cmdSavePortSettings", "cmdSelect",
                                       "fraConfig",     "fraFile",     "fraOrveta",           "lblBaud",
                                       "lblDesconect",  "lblSerialPort"};

// "[SECTION]/key" -> value, for every entry of a delivered language file.
QMap<QString, QString> entriesOf(const QString& name)
{
    // Reads the delivered assets folder, not the test folder; a missing file gives an empty map,
    // which makes every key check in everyMessageKeyInBothFiles fail instead of pass.
    QFile file(QStringLiteral(PESADES_ASSETS_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QMap<QString, QString> entries;
    QString section;
    // Decoded as Windows-1252 and split only on CR LF, the line end deliveredFiles requires of
    // these files.
    for (const QString& line : fromCp1252(file.readAll()).split(QStringLiteral("\r\n"))) {
        // The header is kept with its brackets, so keys read like "[MESSAGES]/LinkLost".
        if (line.startsWith(QLatin1Char('[')))
            section = line;
        else if (const qsizetype equals = line.indexOf(QLatin1Char('=')); equals > 0)
            entries.insert(section + QLatin1Char('/') + line.left(equals), line.mid(equals + 1));
    }
    return entries;
}

// Collects %1 to %9 sorted and deduplicated, so "%2 at %1, %1" gives ["%1", "%2"]: two languages
// match when they offer the same places, in any order or count.
QStringList placeholdersOf(const QString& text)
{
    QStringList found;
    for (const auto& m : QRegularExpression(QStringLiteral("%[1-9]")).globalMatch(text))
        found << m.captured();
    found.sort();
    found.removeDuplicates();
    return found;
}

// The AppTexts fields a load fills, gathered for checks that each is set or each is empty.
QStringList textFields()
{
    // AppTexts is global, so this reflects the last LoadLanguage run in the process.
    const AppTextsRecord& t = AppTexts;
    return {t.ResultPrefix,    t.ResultMiddle,     t.ProgressSuffix, t.DefaultFileName,
            t.FileDialogTitle, t.FileDialogFilter, t.ErrorTitle,     t.ErrorMessage};
}

} // namespace

class LanguageTest : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs a file with two texts expected verbatim; the accents and the ellipsis prove
    // the bytes decode as Windows-1252.
    void deliveredFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("browse");
        QTest::newRow("Spanish") << "LANGUAGE_ESP.dat" << "Importación de pesadas" << "&Examinar…";
        QTest::newRow("English") << "LANGUAGE_ENG.dat" << "Weighing records import" << "&Browse…";
    }

    // Every key is there and non-empty, and the bytes decode as written.
    void deliveredFiles()
    {
        QFETCH(QString, file);
        QFETCH(QString, title);
        QFETCH(QString, browse);
        TestFolder folder;
        folder.addLanguageFiles();
        const QByteArray bytes = folder.read(file);
        // Every LF must belong to a CR LF and no CR may be doubled, the line ends entriesOf splits
        // on.
        QVERIFY(!bytes.contains("\r\r") && bytes.count('\n') == bytes.count("\r\n"));

        const QMap<QString, QStringList> keys = {
            {"TEXT", {"text1", "text2", "text3", "text4", "text5", "text6", "text7", "text8", "text9", "text10"}},
            {"LABELS", {"lbl1", "lbl2", "lbl3"}},
            {"BUTTONS", {"cmd1", "cmd2", "cmd3", "cmd4"}},
            {"ERRORS", {"Error1", "Error2"}},
            {"MESSAGES", {"ImportNotStarted", "PortRefused", "BaudRefused", "SettingsNotSaved", "SaveFailed",
                          "SaveElsewhere", "RecordsDiscarded", "LinkLost", "PortInUse", "AlreadyRunning", "PartialImport", "NoAnswer",
                          "FileIsFolder", "FolderMissing", "FileReadOnly", "FileIsPipe", "FileIsSocket", "FileNoName",
                          "FileDiskFull", "FileNameTooLong", "FileNoPermission", "FileNotDevice", "FileNotWritten",
                          "PortMissing", "PortUnplugged", "PortLinkMissing", "PortGone", "PortNoPermission", "PortBusy",
                          "PortNotSerial", "ConnectionLost"}}};
        // Every listed key must read back non-empty through ReadIniValue, which takes the same
        // file name LoadLanguage is given.
        for (auto it = keys.begin(); it != keys.end(); ++it)
            for (const QString& key : it.value()) {
                QString value;
                ReadIniValue(file, it.key(), key, value);
                QVERIFY2(!value.isEmpty(), qPrintable(it.key() + '/' + key));
                // A longer value would be cut short when read.
                QVERIFY2(value.size() < 254, qPrintable(it.key() + '/' + key));
            }
        QString value;
        ReadIniValue(file, QStringLiteral("TEXT"), QStringLiteral("text1"), value);
        QCOMPARE(value, title);
        ReadIniValue(file, QStringLiteral("BUTTONS"), QStringLiteral("cmd2"), value);
        QCOMPARE(value, browse);
        // The file dialog filter comes in pairs of description and pattern.
        ReadIniValue(file, QStringLiteral("TEXT"), QStringLiteral("text10"), value);
        // Description and pattern alternate around '|', so "Text (*.txt)|*.txt" splits into 2
        // parts; an odd count means a part lacks its partner.
        QCOMPARE(value.split('|').size() % 2, 0);
        // Messages that name a file or a port have a place for it, and those
        // that name the device or the system's words a place for them too.
        for (const char* key : {"SettingsNotSaved", "SaveFailed", "FileIsFolder", "FolderMissing", "FileReadOnly",
                                "FileIsPipe", "FileIsSocket", "FileDiskFull", "FileNameTooLong", "FileNoPermission",
                                "FileNotDevice", "FileNotWritten", "PortMissing", "PortUnplugged", "PortBusy",
                                "PortNotSerial", "ConnectionLost"}) {
            ReadIniValue(file, QStringLiteral("MESSAGES"), QLatin1String(key), value);
            // These messages fill %1 with the file or port name.
            QVERIFY2(value.contains(QStringLiteral("%1")), key);
        }
        for (const char* key : {"PortLinkMissing", "PortGone", "PortNoPermission"}) {
            ReadIniValue(file, QStringLiteral("MESSAGES"), QLatin1String(key), value);
            // These also fill %2, the device or the system's wording.
            QVERIFY2(value.contains(QStringLiteral("%1")) && value.contains(QStringLiteral("%2")), key);
        }
        // The advice on the group stays a command the user can type.
        ReadIniValue(file, QStringLiteral("MESSAGES"), QStringLiteral("PortNoPermission"), value);
        QVERIFY(value.contains(QStringLiteral("sudo usermod -aG dialout $USER")));
    }

    // Every text the program shows a user is one the language files carry:
    // no text of the sources goes through Qt's translation, and every message
    // key they read is in both files, so none falls back to English.
    void everyMessageKeyInBothFiles()
    {
        // The source tree is reached relative to the assets folder.
        const QString sources = QStringLiteral(PESADES_ASSETS_DIR "/../src");
        const QRegularExpression qtTranslation(
            QStringLiteral("\\btr\\(\\s*\"|Application::translate\\(|QT_TR_NOOP|QT_TRANSLATE_NOOP"));
        // Captures the key of calls such as messages.text("LinkLost", ...) or
        // requireClosed("PortBusy", ...).
        const QRegularExpression messageKey(QStringLiteral("(?:\\.text|\\brequireClosed)\\(\\s*\"(\\w+)\""));
        QSet<QString> keys;
        int files = 0;
        for (QDirIterator it(sources, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString code = QString::fromUtf8(file.readAll());
            ++files;
            // Fails naming the offending source file.
            QVERIFY2(!qtTranslation.match(code).hasMatch(), qPrintable(it.filePath()));
            for (const auto& m : messageKey.globalMatch(code))
                keys << m.captured(1);
        }
        // Guards against a vacuous pass: a wrong source path would find no files and no keys.
        QVERIFY(files > 0 && !keys.isEmpty());
        const QMap<QString, QString> english = entriesOf(QStringLiteral("LANGUAGE_ENG.dat"));
        const QMap<QString, QString> spanish = entriesOf(QStringLiteral("LANGUAGE_ESP.dat"));
        // Keys are checked in English only; the key-set equality and the per-key Spanish checks
        // below carry them over to Spanish.
        for (const QString& key : keys)
            QVERIFY2(!english.value(QStringLiteral("[MESSAGES]/") + key).isEmpty(), qPrintable(key));
        // What one file says the other says too, with the same places to fill.
        QCOMPARE(spanish.keys(), english.keys());
        for (auto it = english.cbegin(); it != english.cend(); ++it)
            QVERIFY2(!spanish.value(it.key()).isEmpty()
                         && placeholdersOf(spanish.value(it.key())) == placeholdersOf(it.value()),
                     qPrintable(it.key()));
    }

    void loadSetsEverything_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("importCaption");
        QTest::newRow("Spanish") << "LANGUAGE_ESP.dat" << "&Importar";
        QTest::newRow("English") << "LANGUAGE_ENG.dat" << "&Import";
    }

    void loadSetsEverything()
    {
        QFETCH(QString, file);
        QFETCH(QString, importCaption);
        TestFolder folder;
        folder.addLanguageFiles();
        // Clears the global texts so values left by an earlier test cannot satisfy the non-empty
        // checks.
        AppTexts = AppTextsRecord{};
        RecordingView view;
        QVERIFY(LoadLanguage(file, view));

        QString title;
        ReadIniValue(file, QStringLiteral("TEXT"), QStringLiteral("text1"), title);
        // The caption is text1 plus " Version 1.000", e.g. "Importación de pesadas Version 1.000"
        // for the Spanish row.
        QCOMPARE(view.windowCaption, title + QStringLiteral(" Version 1.000"));
        QCOMPARE(view.captions.keys(), CaptionedControls);
        for (const QString& caption : view.captions)
            QVERIFY(!caption.isEmpty());
        QCOMPARE(view.captions.value("cmdImportar"), importCaption);
        for (const QString& text : textFields())
            QVERIFY(!text.isEmpty());
        // The destination is the current folder in native form, a separator, then DefaultFileName.
        QCOMPARE(view.destination, QDir::toNativeSeparators(QDir::currentPath()) + QDir::separator() + AppTexts.DefaultFileName);
    }

    // No language file at all: empty texts everywhere, nothing reported.
    void missingFile()
    {
        TestFolder folder;
        folder.addLanguageFiles();
        RecordingView view;
        // English is loaded first, so the empty values below prove the failed load cleared them
        // rather than left them.
        LoadLanguage(QStringLiteral("LANGUAGE_ENG.dat"), view);
        // A missing file still reports success.
        QVERIFY(LoadLanguage(QStringLiteral("LANGUAGE_XXX.dat"), view));
        // With an empty title only the suffix remains, leading space included.
        QCOMPARE(view.windowCaption, QStringLiteral(" Version 1.000"));
        QCOMPARE(view.captions.keys(), CaptionedControls);
        for (const QString& caption : view.captions)
            QCOMPARE(caption, QString());
        for (const QString& text : textFields())
            QCOMPARE(text, QString());
        // An empty DefaultFileName leaves the folder followed by a bare separator.
        QCOMPARE(view.destination, QDir::toNativeSeparators(QDir::currentPath()) + QDir::separator());
    }

    // A key the new language lacks leaves its text empty, not the old language's.
    void keyMissingInNewLanguage()
    {
        TestFolder folder;
        folder.addLanguageFiles();
        // The thin file carries only text1, text6 and an empty cmd1.
        folder.write(QStringLiteral("LANGUAGE_THIN.dat"),
                     "[TEXT]\r\ntext1=Thin\r\ntext6=middle\r\n[BUTTONS]\r\ncmd1=\r\n");
        RecordingView view;
        // Spanish first, so each empty value checked afterwards proves the thin load replaced it.
        LoadLanguage(QStringLiteral("LANGUAGE_ESP.dat"), view);
        LoadLanguage(QStringLiteral("LANGUAGE_THIN.dat"), view);
        QCOMPARE(view.windowCaption, QStringLiteral("Thin Version 1.000"));
        QCOMPARE(AppTexts.ResultPrefix, QString());
        // text6 fills ResultMiddle, the one text field the thin file provides besides the title.
        QCOMPARE(AppTexts.ResultMiddle, QStringLiteral("middle"));
        QCOMPARE(view.captions.value("cmdImportar"), QString());
        QCOMPARE(AppTexts.ErrorMessage, QString());
    }

    // Message texts fall back to built-in English where a file lacks them.
    void messageFallback()
    {
        TestFolder folder;
        folder.addLanguageFiles();
        // This file has no [MESSAGES] section at all.
        folder.write(QStringLiteral("LANGUAGE_OLD.dat"), "[TEXT]\r\ntext1=Old\r\n");
        const QString fallback = QStringLiteral("fallback");
        // The three fallback cases: a file without the key, a file that is absent, and a
        // default-constructed Messages.
        QCOMPARE(Messages::ofLanguageFile(QStringLiteral("LANGUAGE_OLD.dat")).text("LinkLost", fallback), fallback);
        QCOMPARE(Messages::ofLanguageFile(QStringLiteral("LANGUAGE_MISSING.dat")).text("LinkLost", fallback), fallback);
        QCOMPARE(Messages().text("LinkLost", fallback), fallback);
        // A file that has the key returns its own text instead of the fallback.
        QVERIFY(Messages::ofLanguageFile(QStringLiteral("LANGUAGE_ESP.dat"))
                    .text("LinkLost", fallback)
                    .startsWith(QStringLiteral("Se perdió")));
    }
};

QTEST_MAIN(LanguageTest)
#include "tst_language.moc"
