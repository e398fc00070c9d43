// Windows paths as Windows writes them, with backslashes, wherever the window
// shows one: the destination chosen in the file dialog (and so the result
// caption and the messages that name it), and the file messages.
#include "TestFolder.h"
#include "WindowFixture.h"
#include "settings/AtomicFile.h"
#include "ui/FileDialogComponent.h"

class WindowsPathsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt's own dialog, which the test can type into, hands the path over as
    // the system's dialog does: with forward slashes.
    void initTestCase() { QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs); }

    void chosenFileHasBackslashes()
    {
        TestFolder folder;
        QWidget parent;
        FileDialogComponent dialog;
        dialog.InitDir = folder.path();
        answerFileDialog(this, folder.file(QStringLiteral("elegido.txt")));
        QVERIFY(dialog.ShowOpen(&parent));
        QCOMPARE(dialog.FileName, QDir::toNativeSeparators(folder.file(QStringLiteral("elegido.txt"))));
        QVERIFY2(!dialog.FileName.contains(QLatin1Char('/')), qPrintable(dialog.FileName));
    }

    // Given with forward slashes, as Qt hands paths around; shown with backslashes.
    void fileMessagesHaveBackslashes()
    {
        TestFolder folder;
        QString why;
        QVERIFY(!AtomicFile::replace(folder.file(QStringLiteral("falta/registros.txt")), "x", {}, &why));
        QVERIFY2(why.contains(QDir::toNativeSeparators(folder.file(QStringLiteral("falta")))), qPrintable(why));
        QVERIFY2(!why.contains(QLatin1Char('/')), qPrintable(why));
    }
};

QTEST_MAIN(WindowsPathsTest)
#include "tst_windows_paths.moc"
