// The saved language, port and baud, reached by name: where each lives in the
// settings file, and why a write failed.
#include "settings/SavedChoices.h"
#include "TestFolder.h"

#include <QDir>
#include <QtTest>

#include <functional>

namespace {

// The name SavedChoices reads and writes in the folder; the tests read it back through TestFolder.
const QString SettingsFile = QStringLiteral("DB_ORVETA.ini");

// What the folder holds besides the settings file, before the write.
using Setup = std::function<void(const TestFolder& folder)>;

} // namespace

// Lets a std::function serve as a QTest data column.
Q_DECLARE_METATYPE(Setup)

class SavedChoicesTest : public QObject {
    Q_OBJECT

private slots:
    void reads_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("baud");
        // A null QByteArray means no file is written at all, distinct from an empty one; the
        // defaults are Spanish and empty port and baud.
        QTest::newRow("no file") << QByteArray() << false << "" << "";
        QTest::newRow("all three") << QByteArray("[SERIAL]\r\nPort=12\r\nBaud=9600\r\n[LANGUAGE]\r\nLanguage=ENG\r\n")
                                   << true << "12" << "9600";
        // Section and key names match in any case, spaces around '=' are dropped and bare LF line
        // ends are accepted.
        QTest::newRow("names in any case, any spacing")
            << QByteArray("[serial]\nport = 3\n[Language]\nLANGUAGE=ENG\n") << true << "3" << "";
        // The value is compared exactly: only "ENG" selects English.
        QTest::newRow("eng in lower case is Spanish") << QByteArray("[LANGUAGE]\r\nLanguage=eng\r\n") << false << ""
                                                      << "";
        // The port comes back as written, without a check that it is a number.
        QTest::newRow("a port that is no number") << QByteArray("[SERIAL]\r\nPort=OM\r\n") << false << "OM" << "";
    }

    void reads()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, english);
        QFETCH(QString, port);
        QFETCH(QString, baud);
        TestFolder folder;
        // isNull, not isEmpty, tells the "no file" row apart.
        if (!file.isNull())
            folder.write(SettingsFile, file);
        QCOMPARE(SavedChoices::language(),
                 english ? SavedChoices::Language::English : SavedChoices::Language::Spanish);
        QCOMPARE(SavedChoices::port(), port);
        QCOMPARE(SavedChoices::baud(), baud);
    }

    // Each write changes its own entry only, under the names other programs
    // and people editing the file know.
    void writes()
    {
        TestFolder folder;
        // Each save returns std::nullopt on success and a reason otherwise.
        QCOMPARE(SavedChoices::saveLanguage(SavedChoices::Language::English, {}), std::nullopt);
        QCOMPARE(SavedChoices::savePort(QStringLiteral("12"), {}), std::nullopt);
        QCOMPARE(SavedChoices::saveBaud(QStringLiteral("9600"), {}), std::nullopt);
        // Sections appear in the order first written, LANGUAGE before SERIAL, with CR LF line
        // ends.
        QCOMPARE(folder.read(SettingsFile),
                 QByteArray("[LANGUAGE]\r\nLanguage=ENG\r\n[SERIAL]\r\nPort=12\r\nBaud=9600\r\n"));
        QCOMPARE(SavedChoices::saveLanguage(SavedChoices::Language::Spanish, {}), std::nullopt);
        QCOMPARE(SavedChoices::savePort(QStringLiteral("3"), {}), std::nullopt);
        // Rewrites replace values in place; order and the untouched Baud stay.
        QCOMPARE(folder.read(SettingsFile),
                 QByteArray("[LANGUAGE]\r\nLanguage=ESP\r\n[SERIAL]\r\nPort=3\r\nBaud=9600\r\n"));
    }

    // A port number goes in as the program names it, so that the next start
    // finds its entry; a text that is no number stays as it is.
    void portWrittenAsNamed_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("as named") << "20" << QByteArray("20");
        // Leading zeros and surrounding spaces go, so "01" is written as "1".
        QTest::newRow("leading zero") << "01" << QByteArray("1");
        QTest::newRow("zeros and spaces") << " 007 " << QByteArray("7");
        // Text that is no number is written unchanged.
        QTest::newRow("no number") << "X1" << QByteArray("X1");
    }

    void portWrittenAsNamed()
    {
        QFETCH(QString, typed);
        QFETCH(QByteArray, written);
        TestFolder folder;
        QCOMPARE(SavedChoices::savePort(typed, {}), std::nullopt);
        QCOMPARE(folder.read(SettingsFile), "[SERIAL]\r\nPort=" + written + "\r\n");
    }

    // A refused write says why, and leaves the file as it was.
    void refusals_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QString>("baud");
        QTest::addColumn<QString>("reason");
        const QString baud = QStringLiteral("9600");
        QTest::newRow("read-only file") << Setup([](const TestFolder& folder) {
            // Owner read only, no write bit, so the file cannot be written.
            QVERIFY(QFile::setPermissions(folder.file(SettingsFile), QFile::ReadOwner));
        }) << baud << "is read-only";
        QTest::newRow("folder gone") << Setup([](const TestFolder& folder) {
            // Points the executable folder at a path that does not exist, so the settings file has
            // no folder.
            AppPaths::setExecutableDir(folder.file(QStringLiteral("gone")));
        }) << baud << "does not exist";
        QTest::newRow("a folder where the file should be") << Setup([](const TestFolder& folder) {
            QVERIFY(QFile::remove(folder.file(SettingsFile)));
            // A folder of the same name takes the file's place.
            QVERIFY(QDir(folder.path()).mkdir(SettingsFile));
        }) << baud << "cannot be read";
        // A baud holding LF would not read back as written, so the write is refused.
        QTest::newRow("a line end in the value") << Setup([](const TestFolder&) {}) << "96\n00"
                                                 << "reads back the same";
    }

    void refusals()
    {
        QFETCH(Setup, setup);
        QFETCH(QString, baud);
        QFETCH(QString, reason);
        TestFolder folder;
        const QByteArray before("[SERIAL]\r\nBaud=4800\r\n");
        folder.write(SettingsFile, before);
        setup(folder);
        // Taken after setup, which may remove or move the file; comparing afterwards proves the
        // refused write changed nothing.
        const QByteArray held = folder.read(SettingsFile);

        const auto why = SavedChoices::saveBaud(baud, {});
        QVERIFY(why);
        // The reason is matched as a substring, and the full text is printed on failure.
        QVERIFY2(why->contains(reason), qPrintable(*why));
        QCOMPARE(folder.read(SettingsFile), held);
    }
};

QTEST_MAIN(SavedChoicesTest)
#include "tst_saved_choices.moc"
