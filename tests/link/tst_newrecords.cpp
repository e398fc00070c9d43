// Which records of a dump a collecting file does not hold yet: the rule as a
// table, then random files and dumps against the rule written out the slow
// way, seeing the whole file and only its end.
#include "link/NewRecords.h"

#include <QRandomGenerator>
#include "RecordSplit.h"

#include <QtTest>

namespace {

// The rule word for word: the longest run of the dump's first records that
// the file ends with, tried from the longest down.
qsizetype continuedRecords(const QByteArray& file, const QByteArray& dump)
{
    // This is the reference form of the rule. When recordsOf reports a non-empty `open` part for
    // the file, its last line has no line end, nothing continues, and the answer is 0.
    QByteArray open;
    const QList<QByteArray> f = recordsOf(file, &open);
    const QList<QByteArray> d = recordsOf(dump);
    if (!open.isEmpty())
        return 0;
    // Lengths are tried from the longest down, so the first match is the longest. For file A,B,A,B
    // and dump A,B,A,C, k=4 and k=3 fail and k=2 matches, which leaves A,C new.
    for (qsizetype k = std::min(f.size(), d.size()); k > 0; --k)
        if (f.mid(f.size() - k) == d.mid(0, k))
            return k;
    return 0;
}

} // namespace

// Checks NewRecords::plan against a table of cases and against continuedRecords on random inputs,
// including when plan sees only the file's last bytes.
class NewRecordsTest : public QObject {
    Q_OBJECT

private slots:
    // added is what plan says to append, and newRecords and dumpRecords count records. In these
    // rows sharedNothing is set exactly where the whole dump goes onto a file that already holds
    // something.
    void rule_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("dump");
        QTest::addColumn<QByteArray>("added");
        QTest::addColumn<qint64>("newRecords");
        QTest::addColumn<qint64>("dumpRecords");
        QTest::addColumn<bool>("sharedNothing");
        QTest::newRow("empty file: the whole dump")
            << QByteArray() << QByteArray("A\r\nB\r\n") << QByteArray("A\r\nB\r\n") << 2ll << 2ll << false;
        QTest::newRow("the same dump again")
            << QByteArray("A\r\nB\r\n") << QByteArray("A\r\nB\r\n") << QByteArray() << 0ll << 2ll << false;
        QTest::newRow("the memory grew")
            << QByteArray("A\r\nB\r\n") << QByteArray("A\r\nB\r\nC\r\nD\r\n") << QByteArray("C\r\nD\r\n") << 2ll
            << 4ll << false;
        // File A,B,C ends with the dump's first two records B,C, so only D is new while the dump
        // still counts three.
        QTest::newRow("the oldest rolled out, new ones came")
            << QByteArray("A\r\nB\r\nC\r\n") << QByteArray("B\r\nC\r\nD\r\n") << QByteArray("D\r\n") << 1ll << 3ll
            << false;
        QTest::newRow("memory cleared: the whole dump, said")
            << QByteArray("A\r\nB\r\n") << QByteArray("X\r\n") << QByteArray("X\r\n") << 1ll << 1ll << true;
        QTest::newRow("the file's older records do not count, only its end")
            << QByteArray("A\r\nB\r\nZ\r\n") << QByteArray("A\r\nB\r\nC\r\n") << QByteArray("A\r\nB\r\nC\r\n") << 3ll
            << 3ll << true;
        QTest::newRow("a record twice in a row, then a third time")
            << QByteArray("A\r\nB\r\nB\r\n") << QByteArray("B\r\nB\r\nB\r\n") << QByteArray("B\r\n") << 1ll << 3ll
            << false;
        QTest::newRow("twice in a row: the longest run wins over the shorter")
            << QByteArray("B\r\nB\r\n") << QByteArray("B\r\nB\r\nC\r\n") << QByteArray("C\r\n") << 1ll << 3ll << false;
        QTest::newRow("a partly matching run falls back to a shorter one")
            << QByteArray("A\r\nB\r\nA\r\nB\r\n") << QByteArray("A\r\nB\r\nA\r\nC\r\n")
            << QByteArray("A\r\nC\r\n") << 2ll << 4ll << false;
        // The trailing C has no line end, so the dump holds two records and only B is added.
        QTest::newRow("the last line without its line end is not added")
            << QByteArray("A\r\n") << QByteArray("A\r\nB\r\nC") << QByteArray("B\r\n") << 1ll << 2ll << false;
        QTest::newRow("that line comes with its line end at the next dump")
            << QByteArray("A\r\nB\r\n") << QByteArray("A\r\nB\r\nC\r\nD") << QByteArray("C\r\n") << 1ll << 3ll
            << false;
        QTest::newRow("a dump without any line end adds nothing")
            << QByteArray("A\r\n") << QByteArray("A") << QByteArray() << 0ll << 0ll << false;
        QTest::newRow("records compare byte for byte: another line end is another record")
            << QByteArray("A\r\n") << QByteArray("A\nB\n") << QByteArray("A\nB\n") << 2ll << 2ll << true;
        QTest::newRow("LF and CR line ends")
            << QByteArray("A\nB\r") << QByteArray("A\nB\rC\n") << QByteArray("C\n") << 1ll << 3ll << false;
        QTest::newRow("empty records are records")
            << QByteArray("A\r\n\r\n") << QByteArray("A\r\n\r\nB\r\n") << QByteArray("B\r\n") << 1ll << 3ll << false;
        // The file's records are A, B and an empty one, and no tail of that matches the dump's
        // start, so the whole dump is added.
        QTest::newRow("a file ended as --append ends it: the whole dump once")
            << QByteArray("A\r\nB\r\n\r\n") << QByteArray("A\r\nB\r\n") << QByteArray("A\r\nB\r\n") << 2ll << 2ll
            << true;
        // The unterminated "note" gets a CRLF first so it stays its own line, and that separator
        // adds no dump record.
        QTest::newRow("a last line typed without a line end keeps its own line")
            << QByteArray("A\r\nnote") << QByteArray("A\r\nB\r\n") << QByteArray("\r\nA\r\nB\r\n") << 2ll << 2ll
            << true;
        // Without the inserted CRLF, the file's CR and the dump's LF would read back as one CRLF
        // line end.
        QTest::newRow("a file ending in CR and a dump starting with LF do not fuse")
            << QByteArray("A\r") << QByteArray("\nB\n") << QByteArray("\r\n\nB\n") << 2ll << 2ll << true;
    }

    void rule()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, dump);
        QFETCH(QByteArray, added);
        QFETCH(qint64, newRecords);
        QFETCH(qint64, dumpRecords);
        QFETCH(bool, sharedNothing);
        // bytes(dump) yields the exact bytes to append to the file.
        const NewRecords::Plan p = NewRecords::plan(file, dump);
        QCOMPARE(p.bytes(dump), added);
        QCOMPARE(p.newRecords, newRecords);
        QCOMPARE(p.dumpRecords, dumpRecords);
        QCOMPARE(p.sharedNothing, sharedNothing);
    }

    // Short records over a small alphabet, so that runs repeat and partly
    // match; files seen whole and through their last bytes only.
    void randomAgainstTheRule()
    {
        // A fixed seed keeps the 20000 rounds the same on every run.
        QRandomGenerator random(20261213);
        // Empty pieces and lone CR, LF and CRLF make split line ends, empty records and repeated
        // runs common.
        const QList<QByteArray> pieces{"A", "B", "", "AB", "\r", "\n", "\r\n"};
        const auto text = [&](int parts) {
            QByteArray t;
            for (int i = 0; i < parts; ++i)
                t += pieces[random.bounded(int(pieces.size()))];
            return t;
        };
        for (int round = 0; round < 20000; ++round) {
            const QByteArray dump = text(random.bounded(12));
            // Often a file that already holds part of what the dump holds.
            QByteArray file = text(random.bounded(8));
            // Half the time the file ends with a prefix of the dump, anywhere from empty up to all
            // of it.
            if (random.bounded(2))
                file += dump.left(random.bounded(int(dump.size()) + 1));
            // Percent-encoding keeps control bytes readable in a failure message.
            const QByteArray context = "file " + file.toPercentEncoding() + " dump " + dump.toPercentEncoding();

            const NewRecords::Plan whole = NewRecords::plan(file, dump);
            const qsizetype k = continuedRecords(file, dump);
            const QList<QByteArray> d = recordsOf(dump);
            QVERIFY2(whole.newRecords == d.size() - k, context);
            // What plan adds is its separator followed by the dump's records after the first k,
            // concatenated.
            QCOMPARE(whole.bytes(dump).mid(whole.separator.size()), d.mid(k).join());
            // The file then ends with the dump's records, each once, and
            // reads back as the records it had plus the new ones.
            const QByteArray after = file + whole.bytes(dump);
            QVERIFY2(continuedRecords(after, dump) == d.size(), context);
            // A separator, when present, closes the file's unterminated last line and so adds one
            // record to the earlier count.
            const qsizetype before = recordsOf(file).size() + (whole.separator.isEmpty() ? 0 : 1);
            QVERIFY2(recordsOf(after).size() == before + (d.size() - k), context);

            // Fed only the last tailNeeded(dump) bytes of a longer file, with false as the second
            // argument, plan must agree with the whole-file plan on bytes, count and
            // sharedNothing.
            const qsizetype needed = NewRecords::tailNeeded(dump);
            if (file.size() > needed) {
                const NewRecords::Plan tail = NewRecords::plan(file.right(needed), false, dump);
                QVERIFY2(tail.bytes(dump) == whole.bytes(dump) && tail.newRecords == whole.newRecords
                             && tail.sharedNothing == whole.sharedNothing,
                         context);
            }
        }
    }
};

QTEST_GUILESS_MAIN(NewRecordsTest)
#include "tst_newrecords.moc"
