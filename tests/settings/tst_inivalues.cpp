/*
 * Exercises ReadIniValue, WriteIniValue and CleanIniText against a real file named by FileName,
 * placed beside an executable folder redirected through AppPaths. init gives each test a fresh
 * temporary directory and points AppPaths at it, so path() and the bare FileName passed to the
 * functions resolve inside it. cleanup restores the folder, makes the file writable again and
 * deletes the directory. putFile and fileBytes write and read raw bytes, with a null QByteArray
 * meaning no file. Data rows cover parsing rules, byte-exact edits of hand-written files and
 * refused entries, and the remaining slots check failure cases where the old file must survive
 * unchanged.
 */
#include "settings/AppPaths.h"
#include "settings/IniValues.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const QString FileName = QStringLiteral("DB_ORVETA.ini");
const QByteArray NoFile; // null: the file does not exist, "" is an empty file

// A byte string with embedded NULs, size taken from the literal.
template <qsizetype N>
QByteArray bytes(const char (&literal)[N])
{
    // N counts the terminating NUL of the literal, so N - 1 keeps every byte, embedded NULs
    // included, where the const char* constructor would stop at the first NUL.
    return QByteArray(literal, N - 1);
}

QByteArray longValue(qsizetype n, char c = 'x') { return QByteArray(n, c); }

} // namespace

class TestIniValues : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void reads_data();
    void reads();
    void cleanIniText_data();
    void cleanIniText();
    void writes_data();
    void writes();
    void writeThenRead_data();
    void writeThenRead();
    void refusesEntriesThatWouldNotReadBack_data();
    void refusesEntriesThatWouldNotReadBack();
    void readSeesEveryChangeToTheFile();
    void readOnlyFileIsLeftAlone();
    void missingFolderIsNotCreated();
    void failedWriteKeepsTheOldFile();
    void replaceNeverRewritesTheOldFileInPlace();

private:
    // Resolved from the folder set in init, so it names the file in the current test's temporary
    // directory only between init and cleanup.
    QString path() const { return AppPaths::besideExecutable(FileName); }
    void putFile(const QByteArray& content);
    QByteArray fileBytes() const;

    // Held by pointer so init can create a new directory for each test and cleanup can delete it
    // before the next one.
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestIniValues::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    // From here on the functions under test are expected to find FileName in this directory.
    AppPaths::setExecutableDir(dir_->path());
}

void TestIniValues::cleanup()
{
    AppPaths::setExecutableDir(QString());
    // readOnlyFileIsLeftAlone leaves the file read-only, and restoring owner write permission lets
    // the temporary directory be removed.
    QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner);
    dir_.reset();
}

void TestIniValues::putFile(const QByteArray& content)
{
    // A null array means the row wants no file, so nothing is created; an empty but non-null array
    // creates a zero-byte file.
    if (content.isNull())
        return;
    QFile f(path());
    QVERIFY(f.open(QIODevice::WriteOnly));
    // QVERIFY and QCOMPARE return from putFile only, not from the calling slot, so a failure here
    // is recorded but the test goes on.
    QCOMPARE(f.write(content), content.size());
}

QByteArray TestIniValues::fileBytes() const
{
    QFile f(path());
    // A missing or unreadable file gives a null array, matching the NoFile rows.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void TestIniValues::reads_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    // A CR LF file with two sections, reused by the first several rows.
    const QByteArray serial("[SERIAL]\r\nPort=3\r\nBaud=9600\r\n[LANGUAGE]\r\nLanguage=ENG\r\n");
    QTest::newRow("plain") << serial << "SERIAL" << "Baud" << "9600";
    QTest::newRow("second section") << serial << "LANGUAGE" << "Language" << "ENG";
    QTest::newRow("missing file") << NoFile << "SERIAL" << "Port" << "";
    QTest::newRow("empty file") << QByteArray("") << "SERIAL" << "Port" << "";
    QTest::newRow("missing section") << serial << "OTHER" << "Port" << "";
    QTest::newRow("missing key") << serial << "SERIAL" << "Parity" << "";
    QTest::newRow("key of another section") << serial << "LANGUAGE" << "Port" << "";
    // An entry before the first header belongs to no section, so it is not found under SERIAL even
    // though SERIAL follows it.
    QTest::newRow("entry before any section") << QByteArray("Port=1\r\n[SERIAL]\r\n") << "SERIAL" << "Port" << "";

    QTest::newRow("names in lower case") << QByteArray("[serial]\r\nport=3\r\n") << "SERIAL" << "Port" << "3";
    QTest::newRow("names in mixed case") << QByteArray("[SeRiAl]\r\npORT=3\r\n") << "serial" << "port" << "3";
    // Names match without regard to case beyond ASCII: the file's bytes are decoded as
    // Windows-1252 before the case-insensitive comparison.
    QTest::newRow("windows-1252 letters fold")
        << QByteArray("[A\xD1O]\r\n\xC9T\xC9=1\r\n") << QString("año") << QString("été") << "1";
    QTest::newRow("blanks around everything")
        << QByteArray("  [ SERIAL ]  \r\n\t Port \t=\t 3 \t\r\n") << "SERIAL" << "Port" << "3";
    QTest::newRow("blank inside a value") << QByteArray("[S]\r\nK= a \t b \r\n") << "S" << "K" << "a \t b";
    // After the closing bracket the rest of a header line is ignored, so a trailing comment does
    // not change the section name.
    QTest::newRow("text after the ] ignored") << QByteArray("[S] ; note\r\nK=1\r\n") << "S" << "K" << "1";

    QTest::newRow("double quotes") << QByteArray("[S]\r\nK=\"ENG\"\r\n") << "S" << "K" << "ENG";
    QTest::newRow("single quotes") << QByteArray("[S]\r\nK='ENG'\r\n") << "S" << "K" << "ENG";
    // Worked trimming order from these rows: with blanks outside, ' x ' first loses the outer
    // blanks, then one matching pair of quotes, then leading spaces only, giving "x ". So a quoted
    // trailing space stays and quoted leading spaces go.
    QTest::newRow("quoted trailing space stays") << QByteArray("[S]\r\nK=\"ENG \"\r\n") << "S" << "K" << "ENG ";
    QTest::newRow("quoted leading spaces go") << QByteArray("[S]\r\nK=\"  ENG\"\r\n") << "S" << "K" << "ENG";
    QTest::newRow("blanks outside quotes") << QByteArray("[S]\r\nK = ' x ' \r\n") << "S" << "K" << "x ";
    // Quotes come off only when the first and last characters are the same quote mark, and only
    // the outer pair. A single quote character alone is kept as it is.
    QTest::newRow("mismatched quotes") << QByteArray("[S]\r\nK=\"ENG'\r\n") << "S" << "K" << "\"ENG'";
    QTest::newRow("only the outer pair") << QByteArray("[S]\r\nK=\"\"a\"\"\r\n") << "S" << "K" << "\"a\"";
    QTest::newRow("quotes inside") << QByteArray("[S]\r\nK=a \"b\"\r\n") << "S" << "K" << "a \"b\"";
    QTest::newRow("lone quote") << QByteArray("[S]\r\nK=\"\r\n") << "S" << "K" << "\"";
    QTest::newRow("empty quotes") << QByteArray("[S]\r\nK=''\r\n") << "S" << "K" << "";

    // Only a line whose first non-blank character is ';' is a comment, even before a header.
    QTest::newRow("comment line") << QByteArray("[S]\r\n;K=1\r\nK=2\r\n") << "S" << "K" << "2";
    QTest::newRow("indented comment") << QByteArray("[S]\r\n  ; K=1\r\nK=2\r\n") << "S" << "K" << "2";
    QTest::newRow("commented section") << QByteArray(";[S]\r\nK=1\r\n") << "S" << "K" << "";
    // A ';' later in the line stays part of the value, as does any '=' after the first.
    QTest::newRow("; inside a value") << QByteArray("[S]\r\nK=3 ; COM3\r\n") << "S" << "K" << "3 ; COM3";
    QTest::newRow("= inside a value") << QByteArray("[S]\r\nK=a=b\r\n") << "S" << "K" << "a=b";
    // A line without '=' is skipped rather than read as a key with an empty value, so the search
    // continues to the next line.
    QTest::newRow("line without =") << QByteArray("[S]\r\nK\r\nK=2\r\n") << "S" << "K" << "2";
    QTest::newRow("line without = only") << QByteArray("[S]\r\nK\r\n") << "S" << "K" << "";
    QTest::newRow("empty value") << QByteArray("[S]\r\nK=\r\n") << "S" << "K" << "";
    // A line with '[' but no ']' does not start a section, so the entries after it still belong to
    // S.
    QTest::newRow("unclosed bracket is no section")
        << QByteArray("[S]\r\n[T\r\nK=1\r\n") << "S" << "K" << "1";
    // Lookup stops at the first match: the first key among case variants wins, and a later section
    // of the same name is never searched, even for a key only it holds.
    QTest::newRow("first of two keys") << QByteArray("[S]\r\nK=1\r\nk=2\r\n") << "S" << "K" << "1";
    QTest::newRow("first of two sections")
        << QByteArray("[S]\r\nK=1\r\n[s]\r\nK=2\r\n") << "S" << "K" << "1";
    QTest::newRow("second duplicate section ignored")
        << QByteArray("[S]\r\nK=1\r\n[S]\r\nL=2\r\n") << "S" << "L" << "";
    // This row and the next use the same file: the name is the text up to the first ']', so "S"
    // finds the key and "S]x" does not.
    QTest::newRow("section name ends at first ]") << QByteArray("[S]x]\r\nK=1\r\n") << "S" << "K" << "1";
    QTest::newRow("not the name up to the last ]") << QByteArray("[S]x]\r\nK=1\r\n") << "S]x" << "K" << "";
    // "[]" is a section with an empty name, which an empty section argument matches.
    QTest::newRow("empty section name") << QByteArray("[]\r\nK=1\r\n") << "" << "K" << "1";

    QTest::newRow("LF line ends") << QByteArray("[S]\nA=1\nK=2\n") << "S" << "K" << "2";
    QTest::newRow("CR line ends") << QByteArray("[S]\rA=1\rK=2\r") << "S" << "K" << "2";
    QTest::newRow("mixed line ends") << QByteArray("[S]\rA=1\nB=2\r\nK=3\n\r[T]") << "S" << "K" << "3";
    // A lone CR ends a line even with text after it, so A=1 and K=2 are separate entries.
    QTest::newRow("CR ends the line") << QByteArray("[S]\r\nA=1\rK=2") << "S" << "A" << "1";
    QTest::newRow("no final line end") << QByteArray("[S]\r\nK=2") << "S" << "K" << "2";
    // A leading UTF-8 byte order mark is skipped so the first header is still recognised.
    QTest::newRow("utf-8 byte order mark") << QByteArray("\xEF\xBB\xBF[S]\r\nK=1\r\n") << "S" << "K" << "1";

    // Only STX and NUL are removed from a value; other control characters such as 0x01 and 0x03
    // survive.
    QTest::newRow("STX dropped") << bytes("[S]\r\nK=a\x02" "b\x02\r\n") << "S" << "K" << "ab";
    QTest::newRow("NUL dropped") << bytes("[S]\r\nK=a\0b\r\n") << "S" << "K" << "ab";
    QTest::newRow("other controls kept") << bytes("[S]\r\nK=a\x01" "b\x03\r\n") << "S" << "K"
                                         << QString("a\x01" "b\x03");
    // Values hold at most 254 characters: 254 survive whole, and a longer value is cut there,
    // dropping the rest of the line.
    QTest::newRow("254 characters kept")
        << "[S]\r\nK=" + longValue(254) << "S" << "K" << QString::fromLatin1(longValue(254));
    // Worked for the next row: the quotes come off first, leaving 3 spaces and 300 x. The cut to
    // 254 keeps 3 spaces and 251 x, and only then do the spaces go, leaving 251.
    QTest::newRow("longer value cut to 254")
        << "[S]\r\nK=" + longValue(254) + "yz\r\n" << "S" << "K" << QString::fromLatin1(longValue(254));
    // The cut comes before the leading spaces go.
    QTest::newRow("cut counts leading spaces")
        << "[S]\r\nK=\"   " + longValue(300) + "\"\r\n" << "S" << "K" << QString::fromLatin1(longValue(251));

    // Values decode as Windows-1252, so the euro byte and the accented letter come back as their
    // Unicode characters.
    QTest::newRow("windows-1252 value") << QByteArray("[S]\r\nK=Espa\xF1ol \x80\r\n") << "S" << "K"
                                        << QStringLiteral("Español €");
    QTest::newRow("windows-1252 names") << QByteArray("[Configuraci\xF3n]\r\nA\xF1o=2024\r\n")
                                        << QStringLiteral("Configuración") << QStringLiteral("Año") << "2024";
}

void TestIniValues::reads()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);

    putFile(file);
    // Starting from a non-empty string shows that a miss clears the result rather than leaving it
    // unchanged.
    QString result = QStringLiteral("stale");
    ReadIniValue(FileName, section, key, result);
    QCOMPARE(result, value);
    // Reading must not create, change or delete the file: a missing file stays missing.
    QCOMPARE(fileBytes(), file.isNull() ? QByteArray() : file);
}

void TestIniValues::cleanIniText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("clean");

    QTest::newRow("empty") << QString() << QString();
    // CleanIniText removes CR, LF, NUL and STX wherever they occur and keeps everything else. The
    // explicit lengths are needed because without them fromUtf16 would stop at the embedded NUL.
    QTest::newRow("the four codes")
        << QString::fromUtf16(u"\r\n\0\x02", 4) << QString();
    QTest::newRow("between letters, order kept")
        << QString::fromUtf16(u"a\rb\nc\0d\x02" u"e", 9) << "abcde";
    QTest::newRow("spaces, tabs, other controls stay")
        << QString::fromUtf16(u" \ta\x01\x03\x1f\x7f ") << QString::fromUtf16(u" \ta\x01\x03\x1f\x7f ");
    // Characters Windows-1252 cannot hold are not touched here.
    QTest::newRow("beyond latin-1") << QStringLiteral("€ ñ ☺") << QStringLiteral("€ ñ ☺");
}

void TestIniValues::cleanIniText()
{
    QFETCH(QString, text);
    QFETCH(QString, clean);
    QCOMPARE(CleanIniText(text), clean);
}

void TestIniValues::writes_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    // A missing or empty file gets the header and the entry, each ending in CR LF.
    QTest::newRow("new file") << NoFile << "SERIAL" << "Port" << "3" << QByteArray("[SERIAL]\r\nPort=3\r\n");
    QTest::newRow("empty file") << QByteArray("") << "SERIAL" << "Port" << "3"
                                << QByteArray("[SERIAL]\r\nPort=3\r\n");
    // A byte order mark alone stays in front of the new section.
    QTest::newRow("byte order mark only") << QByteArray("\xEF\xBB\xBF") << "S" << "K" << "1"
                                          << QByteArray("\xEF\xBB\xBF[S]\r\nK=1\r\n");

    // A hand-written file with a comment, a lower-case header, an indented key, text after a
    // value, a blank line and a quoted value. The replace rows show the line kept up to the value
    // and the new value, unquoted, put in place of the rest before the line end.
    const QByteArray handWritten("; settings\r\n[serial]\r\n  port = 1 ; COM1 \r\nBaud=9600\r\n\r\n"
                                 "[LANGUAGE]\r\nLanguage = \"ENG\"\r\n");
    QTest::newRow("replace keeps spelling, blanks and other lines")
        << handWritten << "SERIAL" << "Port" << "12"
        << QByteArray("; settings\r\n[serial]\r\n  port = 12\r\nBaud=9600\r\n\r\n"
                      "[LANGUAGE]\r\nLanguage = \"ENG\"\r\n");
    QTest::newRow("replace a quoted value")
        << handWritten << "language" << "LANGUAGE" << "ESP"
        << QByteArray("; settings\r\n[serial]\r\n  port = 1 ; COM1 \r\nBaud=9600\r\n\r\n"
                      "[LANGUAGE]\r\nLanguage = ESP\r\n");
    QTest::newRow("replace an empty value") << QByteArray("[S]\r\nK=\r\nL=2\r\n") << "S" << "K" << "1"
                                            << QByteArray("[S]\r\nK=1\r\nL=2\r\n");
    // The edited line keeps its own line end, whatever kind it is, and a last line without one
    // stays without.
    QTest::newRow("replace keeps LF line ends") << QByteArray("[S]\nK=1\nL=2\n") << "S" << "K" << "9"
                                                << QByteArray("[S]\nK=9\nL=2\n");
    QTest::newRow("replace keeps CR line ends") << QByteArray("[S]\rK=1\rL=2") << "S" << "K" << "9"
                                                << QByteArray("[S]\rK=9\rL=2");
    QTest::newRow("replace in last line without line end") << QByteArray("[S]\r\nK=1") << "S" << "K" << "22"
                                                           << QByteArray("[S]\r\nK=22");
    QTest::newRow("replace with empty value") << QByteArray("[S]\r\nK=1\r\n") << "S" << "K" << ""
                                              << QByteArray("[S]\r\nK=\r\n");
    // Like the reader, the writer edits only the first matching section and the first matching key
    // in it.
    QTest::newRow("replace in first of two sections")
        << QByteArray("[S]\r\nK=1\r\n[S]\r\nK=2\r\n") << "S" << "K" << "9"
        << QByteArray("[S]\r\nK=9\r\n[S]\r\nK=2\r\n");
    QTest::newRow("replace the first of two keys") << QByteArray("[S]\r\nK=1\r\nK=2\r\n") << "S" << "K" << "9"
                                                   << QByteArray("[S]\r\nK=9\r\nK=2\r\n");
    QTest::newRow("replace after a byte order mark")
        << QByteArray("\xEF\xBB\xBF[S]\r\nK=1\r\n") << "S" << "K" << "2"
        << QByteArray("\xEF\xBB\xBF[S]\r\nK=2\r\n");
    // New values are encoded as Windows-1252.
    QTest::newRow("replace with windows-1252") << QByteArray("[S]\r\nK=ENG\r\n") << "S" << "K" << "Español €"
                                               << QByteArray("[S]\r\nK=Espa\xF1ol \x80\r\n");

    // A value that already reads as the one written: not a byte changes.
    QTest::newRow("same value, quoted and padded")
        << QByteArray("[LANGUAGE]\r\nLanguage = \"ENG\"  \r\n") << "LANGUAGE" << "Language" << "ENG"
        << QByteArray("[LANGUAGE]\r\nLanguage = \"ENG\"  \r\n");
    QTest::newRow("same value, other case, single quotes, tabs")
        << QByteArray("; mine\n[serial]\n\tport = '1' \t\nBaud=9600") << "SERIAL" << "Port" << "1"
        << QByteArray("; mine\n[serial]\n\tport = '1' \t\nBaud=9600");
    // Because the text after a value is part of it, "1 ; note" already matches and nothing
    // changes, while writing "1" rewrites the line without the note.
    QTest::newRow("text after a value is part of it")
        << QByteArray("[S]\r\nPort=1 ; note\r\n") << "S" << "Port" << "1 ; note"
        << QByteArray("[S]\r\nPort=1 ; note\r\n");
    QTest::newRow("so it changes without the text")
        << QByteArray("[S]\r\nPort=1 ; note\r\n") << "S" << "Port" << "1" << QByteArray("[S]\r\nPort=1\r\n");

    // A new key goes right after the last entry of its section, before the comments and blank
    // lines that follow.
    QTest::newRow("new key after the last entry")
        << QByteArray("[A]\r\nx=1\r\n; note\r\n\r\n[B]\r\ny=2\r\n") << "A" << "z" << "3"
        << QByteArray("[A]\r\nx=1\r\nz=3\r\n; note\r\n\r\n[B]\r\ny=2\r\n");
    QTest::newRow("new key in an empty section") << QByteArray("[A]\r\n\r\n[B]\r\n") << "a" << "k" << "v"
                                                 << QByteArray("[A]\r\nk=v\r\n\r\n[B]\r\n");
    // When the section ends the file without a line end, one is added before the new entry.
    QTest::newRow("new key, section at end without line end") << QByteArray("[A]\r\nx=1") << "A" << "k" << "v"
                                                               << QByteArray("[A]\r\nx=1\r\nk=v\r\n");
    QTest::newRow("new key, header without line end") << QByteArray("[A]") << "A" << "k" << "v"
                                                       << QByteArray("[A]\r\nk=v\r\n");
    // New lines end in CR LF even in an LF file; the existing line ends are left as they are.
    QTest::newRow("new key in an LF file ends in CR LF") << QByteArray("[A]\nx=1\n[B]\n") << "A" << "k" << "v"
                                                         << QByteArray("[A]\nx=1\nk=v\r\n[B]\n");
    QTest::newRow("new key into the first of two sections")
        << QByteArray("[A]\r\nx=1\r\n[A]\r\ny=2\r\n") << "A" << "k" << "v"
        << QByteArray("[A]\r\nx=1\r\nk=v\r\n[A]\r\ny=2\r\n");
    // Section and key names are trimmed before they are written.
    QTest::newRow("new key, trimmed names") << QByteArray("[A]\r\n") << " A " << " k\t" << "v"
                                            << QByteArray("[A]\r\nk=v\r\n");

    // A section not in the file is appended at the end, and a commented-out header does not count
    // as one.
    QTest::newRow("new section at the end") << QByteArray("[A]\r\nx=1\r\n") << "B" << "k" << "v"
                                            << QByteArray("[A]\r\nx=1\r\n[B]\r\nk=v\r\n");
    // A CR LF is added first when the last line has no line end.
    QTest::newRow("new section, no final line end") << QByteArray("[A]\r\nx=1") << "B" << "k" << "v"
                                                    << QByteArray("[A]\r\nx=1\r\n[B]\r\nk=v\r\n");
    // A file ending in a lone CR already ends its last line, so nothing is added before the new
    // header.
    QTest::newRow("new section after a CR") << QByteArray("[A]\rx=1\r") << "B" << "k" << "v"
                                            << QByteArray("[A]\rx=1\r[B]\r\nk=v\r\n");
    QTest::newRow("new section, old one only commented")
        << QByteArray(";[B]\r\n;k=1") << "B" << "k" << "v" << QByteArray(";[B]\r\n;k=1\r\n[B]\r\nk=v\r\n");
}

void TestIniValues::writes()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);

    putFile(before);
#ifdef Q_OS_UNIX
    // The inode is recorded before writing so an unchanged file can be proved to be the same file
    // afterwards.
    struct stat old {};
    ::stat(QFile::encodeName(path()).constData(), &old);
#endif
    // WriteIniValue takes the value by reference and sets it to what was stored. Every value here
    // fits the code page, so it must come back as passed.
    QString written = value;
    QVERIFY(WriteIniValue(FileName, section, key, written));
    QCOMPARE(written, value);
    QCOMPARE(fileBytes(), after);
    // Exactly one file may remain in the folder, hidden ones included, so no temporary or backup
    // file is left behind.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{FileName});
#ifdef Q_OS_UNIX
    // Unchanged means untouched: still the same file, not a copy put in its place.
    struct stat now {};
    QCOMPARE(::stat(QFile::encodeName(path()).constData(), &now), 0);
    // Only unchanged rows check the inode; a changed file may be a new one renamed into place.
    if (after == before)
        QCOMPARE(now.st_ino, old.st_ino);
#endif
}

void TestIniValues::writeThenRead_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("stored");

    QTest::newRow("port") << "12" << "12";
    QTest::newRow("spanish") << QStringLiteral("Español") << QStringLiteral("Español");
    QTest::newRow("euro and quotes") << QStringLiteral("€ “x”") << QStringLiteral("€ “x”");
    // Each character outside Windows-1252 becomes one '?', a surrogate pair included, and the
    // written argument reports that stored text.
    QTest::newRow("outside the code page") << QStringLiteral("日本 Ω") << "?? ?";
    QTest::newRow("astral character") << QStringLiteral("a😀") << "a?";
}

void TestIniValues::writeThenRead()
{
    QFETCH(QString, value);
    QFETCH(QString, stored);

    QString written = value;
    // The names are written in one case and read in another, so the test also shows accented names
    // folding after the round trip through the encoding.
    QVERIFY(WriteIniValue(FileName, "Sección", "Clave", written));
    QCOMPARE(written, stored);
    QString read;
    ReadIniValue(FileName, "SECCIÓN", "clave", read);
    QCOMPARE(read, stored);
}

void TestIniValues::refusesEntriesThatWouldNotReadBack_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    // Each row holds a line break, or a character that would give the entry another meaning when
    // read back. Examples are a ']' ending the header early, an '=' splitting the key, or a key
    // that trims to a comment or a header.
    QTest::newRow("CR in value") << "S" << "K" << "a\rb";
    QTest::newRow("LF in value") << "S" << "K" << "a\n";
    QTest::newRow("line end in key") << "S" << "K\r\nL" << "1";
    QTest::newRow("line end in section") << "S\n" << "K" << "1";
    QTest::newRow("] in section") << "S]T" << "K" << "1";
    QTest::newRow("= in key") << "S" << "K=L" << "1";
    QTest::newRow("key reads as a comment") << "S" << " ;K" << "1";
    QTest::newRow("key reads as a section") << "S" << "[K]" << "1";
}

void TestIniValues::refusesEntriesThatWouldNotReadBack()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);

    const QByteArray before("[S]\r\nK=0\r\n");
    putFile(before);
    // Refused while the file exists, the file keeps its bytes.
    QVERIFY(!WriteIniValue(FileName, section, key, value));
    QCOMPARE(fileBytes(), before);

    QVERIFY(QFile::remove(path()));
    // Refused with no file, none is created.
    QVERIFY(!WriteIniValue(FileName, section, key, value));
    QVERIFY(!QFile::exists(path()));
}

void TestIniValues::readSeesEveryChangeToTheFile()
{
    QString value;
    // Each read goes back to the file, so every change between calls shows, including a change
    // made right after this process wrote.
    ReadIniValue(FileName, "S", "K", value);
    QCOMPARE(value, QString());

    putFile("[S]\r\nK=1\r\n");
    ReadIniValue(FileName, "S", "K", value);
    QCOMPARE(value, "1");

    putFile("[S]\r\nK=2\r\n");
    ReadIniValue(FileName, "S", "K", value);
    QCOMPARE(value, "2");

    QString three = "3";
    QVERIFY(WriteIniValue(FileName, "S", "K", three));
    putFile("[S]\r\nK=4\r\n");
    ReadIniValue(FileName, "S", "K", value);
    QCOMPARE(value, "4");
}

void TestIniValues::readOnlyFileIsLeftAlone()
{
    const QByteArray before("[S]\r\nK=1\r\n");
    putFile(before);
    QVERIFY(QFile::setPermissions(path(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

    QString value = "2";
    // Both a replace and a new section must fail on a read-only file, leaving its bytes unchanged
    // and no extra file in the folder.
    QVERIFY(!WriteIniValue(FileName, "S", "K", value));
    QString other = "3";
    QVERIFY(!WriteIniValue(FileName, "T", "L", other));
    QCOMPARE(fileBytes(), before);
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{FileName});
}

void TestIniValues::missingFolderIsNotCreated()
{
    const QString missing = dir_->filePath("missing");
    // Points the executable folder at a directory that does not exist; the write must fail rather
    // than create it.
    AppPaths::setExecutableDir(missing);
    QString value = "1";
    QVERIFY(!WriteIniValue(FileName, "S", "K", value));
    QVERIFY(!QFileInfo::exists(missing));
}

void TestIniValues::failedWriteKeepsTheOldFile()
{
#ifdef Q_OS_UNIX
    // A file size limit makes the write fail part-way, as a full disk would.
    const QByteArray before("[S]\r\nK=1\r\n");
    putFile(before);
    // 4096 characters is far over the 64-byte limit set below, so the write breaks off part-way.
    QString value(4096, QLatin1Char('x'));

    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // With SIGXFSZ ignored, going past the limit makes the write call fail with an error instead
    // of ending the test process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 64;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = WriteIniValue(FileName, "S", "K", value);
    // The limit and the handler are restored before any check, because a failed QVERIFY returns
    // from the slot and would leave them set for later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY(!written);
    QCOMPARE(fileBytes(), before);
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{FileName});
#else
    QSKIP("needs a file size limit");
#endif
}

void TestIniValues::replaceNeverRewritesTheOldFileInPlace()
{
#ifdef Q_OS_UNIX
    // A second name for the old file: writing into the old file would show
    // through it, a new file renamed into place does not.
    const QByteArray before("[S]\r\nK=1\r\n");
    putFile(before);
    const QString witness = dir_->filePath("witness");
    QCOMPARE(::link(QFile::encodeName(path()).constData(), QFile::encodeName(witness).constData()), 0);

    QString value = "2";
    QVERIFY(WriteIniValue(FileName, "S", "K", value));
    QCOMPARE(fileBytes(), QByteArray("[S]\r\nK=2\r\n"));
    QFile old(witness);
    QVERIFY(old.open(QIODevice::ReadOnly));
    // The second name still holding the old bytes shows the new content went into a different
    // file.
    QCOMPARE(old.readAll(), before);
#else
    QSKIP("needs hard links");
#endif
}

QTEST_GUILESS_MAIN(TestIniValues)
#include "tst_inivalues.moc"
