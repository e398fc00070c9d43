/*
 * Checks toCp1252 and fromCp1252 with data-driven QtTest rows. Each _data slot builds a table of
 * text and byte pairs, and the matching slot runs once per row, fetching the columns by name and
 * comparing one conversion. everyByteRoundTrips then ties the two functions together across all
 * 256 byte values.
 */
#include "settings/Cp1252.h"

#include <QTest>

class TestCp1252 : public QObject {
    Q_OBJECT

private slots:
    void encodes_data();
    void encodes();
    void decodes_data();
    void decodes();
    void everyByteRoundTrips();
};

void TestCp1252::encodes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("ascii") << QStringLiteral("COM3 9600") << QByteArray("COM3 9600");
    QTest::newRow("latin-1 letters") << QStringLiteral("Español ÀÿÑ") << QByteArray("Espa\xF1ol \xC0\xFF\xD1");
    QTest::newRow("euro") << QStringLiteral("€") << QByteArray("\x80");
    QTest::newRow("table, first and last") << QStringLiteral("€Ÿ") << QByteArray("\x80\x9F");
    QTest::newRow("quotes and dashes") << QStringLiteral("‘’“”–—…")
                                       << QByteArray("\x91\x92\x93\x94\x96\x97\x85");
    QTest::newRow("letters of the table") << QStringLiteral("ŠšŒœŽžƒ") << QByteArray("\x8A\x9A\x8C\x9C\x8E\x9E\x83");
    // Bytes with no Windows-1252 character decode to the C1 code point of the same number.
    // Encoding those points must therefore give the same byte back, unlike the other C1 controls
    // in the next row.
    QTest::newRow("undefined bytes keep their C1 points")
        << QString::fromUtf16(u"\u0081\u008D\u008F\u0090\u009D") << QByteArray("\x81\x8D\x8F\x90\x9D");
    // U+0080 would come back as the euro sign, so it is not representable.
    QTest::newRow("other C1 controls") << QString::fromUtf16(u"\u0080\u0085\u009F") << QByteArray("???");
    QTest::newRow("outside the code page") << QStringLiteral("Ωж中") << QByteArray("???");
    // A character outside the Basic Multilingual Plane is a surrogate pair of two QChars, yet it
    // must yield a single question mark.
    QTest::newRow("one ? per astral character") << QStringLiteral("a😀b") << QByteArray("a?b");
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + u'x' << QByteArray("?x");
    QTest::newRow("nul kept") << QString(QChar(0)) << QByteArray(1, '\0');
}

void TestCp1252::encodes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(toCp1252(text), bytes);
}

void TestCp1252::decodes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("written on Windows") << QByteArray("Espa\xF1ol, \x80 5, Fran\xE7" "ais")
                                        << QStringLiteral("Español, € 5, Français");
    QTest::newRow("table") << QByteArray("\x80\x82\x8A\x99\x9F") << QStringLiteral("€‚Š™Ÿ");
    QTest::newRow("latin-1 half") << QByteArray("\xA0\xA9\xFF") << QString::fromUtf16(u"\u00A0©ÿ");
}

void TestCp1252::decodes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(fromCp1252(bytes), text);
}

void TestCp1252::everyByteRoundTrips()
{
    QByteArray all;
    // Each of the 256 values must decode to exactly one character and encode back to the same
    // byte. The undefined bytes pass only because their C1 code points map back to themselves.
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = fromCp1252(all);
    QCOMPARE(text.size(), 256);
    QCOMPARE(toCp1252(text), all);
}

QTEST_GUILESS_MAIN(TestCp1252)
#include "tst_cp1252.moc"
