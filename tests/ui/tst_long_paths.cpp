// Long destination names: the file name stays in view, the whole path is a
// tooltip away, and no message box grows wider than a small screen.
#include "WindowFixture.h"
#include "ui/PathText.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace {

// A path of about 320 characters: a long folder and a long name.
QString longPath(const TestFolder& folder, bool createFolder)
{
    const QString dir = folder.file(QString(200, QLatin1Char('f')));
    if (createFolder)
        QDir().mkpath(dir);
    return dir + QStringLiteral("/pesadas_") + QString(80, QLatin1Char('n')) + QStringLiteral(".txt");
}

} // namespace

class LongPathsTest : public QObject {
    Q_OBJECT

private slots:
    void elided_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("end");
        QTest::newRow("short: unchanged") << "C:\\Pesadas.txt"
                                          << "C:\\Pesadas.txt";
        QTest::newRow("long folders: the name stays whole")
            << QStringLiteral("C:\\") + QString(300, QLatin1Char('f')) + QStringLiteral("\\Pesadas.txt")
            << "\\Pesadas.txt";
        QTest::newRow("long name: its end stays") << QStringLiteral("/srv/") + QString(300, QLatin1Char('n')) + ".txt"
                                                  << "n.txt";
    }

    void elided()
    {
        QFETCH(QString, path);
        QFETCH(QString, end);
        const QFontMetrics metrics(QApplication::font());
        const int width = 300;
        const QString shown = PathText::elided(path, metrics, width);
        QVERIFY2(metrics.horizontalAdvance(shown) <= width, qPrintable(shown));
        QVERIFY2(shown.endsWith(end), qPrintable(shown));
        QVERIFY(shown.startsWith(path.left(2)));
    }

    void fitted_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("room");
        QTest::addColumn<QString>("shown");
        QTest::newRow("fits: unchanged") << "C:\\Pesadas\\enero.txt" << 40 << "C:\\Pesadas\\enero.txt";
        QTest::newRow("folders give way, in their middle")
            << "C:\\Usuarios\\pesador\\Documentos\\enero.txt" << 30 << "C:\\Usuario…ocumentos\\enero.txt";
        QTest::newRow("folders down to their start before the name gives way")
            << "/home/pesador/registros_de_diciembre.txt" << 31 << "/h…r/registros_de_diciembre.txt";
        QTest::newRow("then the middle of the name")
            << "/home/pesador/registros_de_diciembre.txt" << 20 << "/ho…/registr…bre.txt";
    }

    // The longest text that fits, shortened where a person misses it least.
    void fitted()
    {
        QFETCH(QString, path);
        QFETCH(int, room);
        QFETCH(QString, shown);
        QCOMPARE(PathText::fitted(path, [room](const QString& text) { return text.size() <= room; }), shown);
    }

    // A path longer than a line of the status, but not than its lines, is
    // shown whole, the file name in one piece.
    void resultCaptionOverLines()
    {
        WindowFixture f;
        sim::Config config;
        config.records = sim::makeRecords(3);
        const QString dir = f.folder.file(QStringLiteral("carpeta_de_registros_de_las_pesadas"));
        QDir().mkpath(dir);
        const QString path = dir + QStringLiteral("/registros_de_las_pesadas_del_primero_de_diciembre_2026.txt");
        QVERIFY(f.startForImport(config, path));
        QVERIFY(f.waitImportEnabled());
        f.pressImport();

        auto* status = f.find<QLabel>("Proceso");
        QVERIFY(status->fontMetrics().horizontalAdvance(QFileInfo(path).fileName()) > status->width());
        QCOMPARE(status->text(), AppTexts.ResultPrefix + QStringLiteral("  3 ") + AppTexts.ResultMiddle
                                     + QLatin1Char(' ') + path + QLatin1Char('\n')
                                     + QString::number(QFileInfo(path).size() - 2) /* less our CR LF */ + QLatin1Char(' ')
                                     + AppTexts.ProgressSuffix);
        // And it is all drawn: nothing runs past the label's last line.
        QVERIFY(PathText::wrap(status->text(), status->font(), status->contentsRect().width(), status->alignment())
                <= status->contentsRect().height());
    }

    // The result caption of an import into a 320-character path.
    void resultCaption()
    {
        WindowFixture f;
        sim::Config config;
        config.records = sim::makeRecords(3);
        const QString path = longPath(f.folder, true);
        QVERIFY(f.startForImport(config, path));
        QVERIFY(f.waitImportEnabled());
        f.pressImport();

        auto* status = f.find<QLabel>("Proceso");
        QTRY_VERIFY_WITH_TIMEOUT(status->text().contains(AppTexts.ResultMiddle), 5000);
        QVERIFY(QFileInfo(path).size() > 0);
        // The path is the last word of the caption's first line (the bytes
        // follow on the next): shortened to fit the label's lines, in its
        // folders, the file name whole.
        const QString shownPath = status->text().section(QLatin1Char('\n'), 0, 0).section(QLatin1Char(' '), -1);
        QVERIFY2(shownPath.size() < path.size(), qPrintable(shownPath));
        QVERIFY2(shownPath.endsWith(QLatin1Char('/') + QFileInfo(path).fileName()), qPrintable(shownPath));
        QVERIFY2(shownPath.startsWith(path.left(3)), qPrintable(shownPath));
        QVERIFY(PathText::wrap(status->text(), status->font(), status->contentsRect().width(), status->alignment())
                <= status->contentsRect().height());
        QVERIFY(status->toolTip().startsWith(path));
    }

    // The save-failed box for a 320-character path fits a 1024x768 screen
    // and cuts no word of its text: the label wraps between words, so each
    // word (the path is one) must fit its width.
    void saveFailedBox()
    {
        WindowFixture f;
        QVERIFY(f.startForImport({}, longPath(f.folder, false))); // its folder is missing
        QVERIFY(f.waitImportEnabled());

        QSize boxSize;
        QString widestWord;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            poll.stop();
            boxSize = box->frameGeometry().size();
            const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            for (const QString& word : label->text().split(QRegularExpression(QStringLiteral("\\s+"))))
                if (label->fontMetrics().horizontalAdvance(word) > label->width())
                    widestWord = word;
            box->button(QMessageBox::Discard)->click();
        });
        poll.start(20);
        f.pressImport();
        QTRY_VERIFY_WITH_TIMEOUT(boxSize.isValid(), 5000);
        QVERIFY2(boxSize.width() <= 1024 && boxSize.height() <= 768,
                 qPrintable(QStringLiteral("%1x%2").arg(boxSize.width()).arg(boxSize.height())));
        QVERIFY2(widestWord.isEmpty(), qPrintable(QStringLiteral("cut: ") + widestWord));
    }
};

QTEST_MAIN(LongPathsTest)
#include "tst_long_paths.moc"
