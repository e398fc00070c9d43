// The destination file: byte for byte, replaced atomically, counted by the
// line rule.
#include "LanguageText.h"
#include "PipeWatchdog.h"
#include "link/DumpFile.h"
#include "TestFolder.h"

#include <QFile>
#include <QtTest>

#include <csignal>
#include <memory>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// A small file system of the test's own on a folder, gone again with this
// object. Only root may mount one.
class SmallDisk {
public:
    SmallDisk(const QString& folder, unsigned long flags) : m_folder(QFile::encodeName(folder))
    {
        QDir().mkpath(folder);
        m_mounted = ::mount("tmpfs", m_folder.constData(), "tmpfs", flags, "size=64k") == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }

    // Takes every byte left.
    void fill() const
    {
        const int fd = ::open((m_folder + "/filler").constData(), O_WRONLY | O_CREAT, 0644);
        const QByteArray block(4096, 'f');
        while (fd >= 0 && ::write(fd, block.constData(), size_t(block.size())) > 0) {
        }
        ::close(fd);
    }

private:
    QByteArray m_folder;
    bool m_mounted = false;
};

} // namespace

class DumpFileTest : public QObject {
    Q_OBJECT

    // A save or an append to a target that cannot take it (the row of
    // failures_data): refused with a reason, and nothing around it touched.
    static void refused(bool append)
    {
        QFETCH(QString, target);
        TestFolder folder;
        QDir(folder.path()).mkdir(QStringLiteral("folder"));
        folder.write(QStringLiteral("readonly.txt"), "previous import");
        QFile::setPermissions(folder.file(QStringLiteral("readonly.txt")), QFile::ReadOwner);
        const QString path = target.isEmpty() ? QString() : folder.file(target);
        QString why;
        QVERIFY(!(append ? DumpFile::append(path, "new reply", {}, &why) : DumpFile::save(path, "new reply", {}, &why)));
        QVERIFY(!why.isEmpty());
        QCOMPARE(folder.read(QStringLiteral("readonly.txt")), QByteArray("previous import"));
        if (append)
            QVERIFY(!QFileInfo::exists(folder.file(QStringLiteral("missing"))));
        else
            QVERIFY(QFileInfo(folder.file(QStringLiteral("folder"))).isDir());
    }

private slots:
    // A record for every line end, whichever an indicator uses; a reply of
    // CR LF records keeps the count it always had.
    void count_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<qint64>("records");
        QTest::newRow("nothing") << QByteArray() << qint64(0);
        QTest::newRow("CR LF") << QByteArray("a\r\nb\r\nc\r\n") << qint64(3);
        QTest::newRow("LF") << QByteArray("a\nb\nc\n") << qint64(3);
        QTest::newRow("CR") << QByteArray("a\rb\rc\r") << qint64(3);
        QTest::newRow("mixed") << QByteArray("a\r\nb\nc\rd\r\n") << qint64(4);
        QTest::newRow("no final end") << QByteArray("a\r\nb\r\nc") << qint64(2);
        QTest::newRow("one record without end") << QByteArray("a") << qint64(0);
        QTest::newRow("LF then CR is two ends") << QByteArray("a\n\rb\n") << qint64(3);
        QTest::newRow("CR before CR LF") << QByteArray("a\r\r\n") << qint64(2);
        QTest::newRow("empty lines") << QByteArray("\r\n\n\r") << qint64(3);
        QTest::newRow("NUL and high bytes are text") << QByteArray("\0\xff\r\n\x80\n", 6) << qint64(2);
    }

    void count()
    {
        QFETCH(QByteArray, reply);
        QFETCH(qint64, records);
        QCOMPARE(DumpFile::countRecordsOfReply(reply), records);
    }

    // 100 000 records do not overflow anything.
    void largeCount()
    {
        QByteArray reply;
        for (int i = 0; i < 100000; ++i)
            reply += "000123;2026-12-12;NET 9420 kg\r\n";
        QCOMPARE(DumpFile::countRecordsOfReply(reply), 100000);
        QCOMPARE(DumpFile::resultCaption(QStringLiteral("Imported"), 100000, QStringLiteral("records into"),
                                         QStringLiteral("/tmp/a.txt")),
                 QStringLiteral("Imported  100000 records into /tmp/a.txt"));
    }

    void caption_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("caption");
        QTest::newRow("zero keeps its leading space") << qint64(0) << "Got  0 in C:/x.txt";
        QTest::newRow("positive") << qint64(3) << "Got  3 in C:/x.txt";
        QTest::newRow("negative shows its sign") << qint64(-1) << "Got -1 in C:/x.txt";
    }

    void caption()
    {
        QFETCH(qint64, count);
        QFETCH(QString, caption);
        QCOMPARE(DumpFile::resultCaption(QStringLiteral("Got"), count, QStringLiteral("in"), QStringLiteral("C:/x.txt")),
                 caption);
    }

    void saveWritesReplyThenLineEnd()
    {
        TestFolder folder;
        folder.write(QStringLiteral("out.txt"), "an older, longer file that must not leave a tail");
        QByteArray reply("\0\x01\xfe\xff\r\nrecord\n", 11);
        QString why;
        QVERIFY2(DumpFile::save(folder.file(QStringLiteral("out.txt")), reply, {}, &why), qPrintable(why));
        QCOMPARE(folder.read(QStringLiteral("out.txt")), reply + "\r\n");
    }

    // Whatever goes wrong, the previous file stays as it was.
    void failures_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("a folder") << "folder";
        QTest::newRow("in a missing folder") << "missing/out.txt";
        QTest::newRow("read-only file") << "readonly.txt";
        QTest::newRow("no name") << "";
    }

    void failures() { refused(false); }

    // The system refuses the file: the reason is the program's own, in the
    // chosen language, whether the reply replaces the file or is added to it.
    void systemRefuses_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("cause");
        QTest::addColumn<bool>("appending");
        for (const char* language : {"LANGUAGE_ESP.dat", "LANGUAGE_ENG.dat"})
            for (const char* cause : {"FileNameTooLong", "FileDiskFull", "FileNoPermission"})
                for (bool appending : {false, true})
                    QTest::addRow("%s %s %s", language, cause, appending ? "append" : "save")
                        << QString::fromLatin1(language) << QString::fromLatin1(cause) << appending;
    }

    void systemRefuses()
    {
        QFETCH(QString, language);
        QFETCH(QString, cause);
        QFETCH(bool, appending);
        TestFolder folder;
        folder.addLanguageFiles();
        const Messages texts = Messages::ofLanguageFile(language);
        QString target = folder.file(QString(300, QLatin1Char('n')));
        std::unique_ptr<SmallDisk> disk;
        if (cause != QLatin1String("FileNameTooLong")) {
            // Root writes past any permission, but not to a read-only disk.
            const bool full = cause == QLatin1String("FileDiskFull");
            disk = std::make_unique<SmallDisk>(folder.file(QStringLiteral("disk")), full ? 0 : MS_RDONLY);
            if (!disk->mounted())
                QSKIP("cannot mount a small disk here (not root)");
            if (full)
                disk->fill();
            target = folder.file(QStringLiteral("disk/records.txt"));
        }

        QString why;
        const QByteArray reply(1000, 'r');
        QVERIFY(!(appending ? DumpFile::append(target, reply, texts, &why) : DumpFile::save(target, reply, texts, &why)));
        const QString expected = messageIn(language, cause.toLatin1().constData()).arg(target);
        QVERIFY(!expected.isEmpty());
        if (appending)
            QVERIFY2(why.contains(expected), qPrintable(why));
        else
            QCOMPARE(why, expected);
        // A save leaves nothing behind: no half-written or temporary file.
        if (disk && !appending)
            QCOMPARE(QDir(folder.file(QStringLiteral("disk"))).entryList(QDir::Files | QDir::Hidden),
                     cause == QLatin1String("FileDiskFull") ? QStringList{"filler"} : QStringList{});
    }

    // A pipe or a socket is refused at once with a reason naming it, and
    // stays what it was: nothing waits for a reader, nothing replaces it.
    void notAFile_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("throughLink");
        QTest::newRow("named pipe") << int(S_IFIFO) << false;
        QTest::newRow("link to a named pipe") << int(S_IFIFO) << true;
        QTest::newRow("socket") << int(S_IFSOCK) << false;
    }

    void notAFile()
    {
        QFETCH(int, type);
        QFETCH(bool, throughLink);
        TestFolder folder;
        const QString node = folder.file(QStringLiteral("node"));
        QCOMPARE(::mknod(QFile::encodeName(node).constData(), mode_t(type) | 0666, 0), 0);
        const QString target = throughLink ? folder.file(QStringLiteral("records.txt")) : node;
        if (throughLink)
            QVERIFY(QFile::link(node, target));

        QString why;
        bool saved = false;
        {
            PipeWatchdog watchdog(node);
            saved = DumpFile::save(target, "reply", {}, &why);
            QVERIFY2(!watchdog.fired(), "the save waited for a reader of the pipe");
        }
        QVERIFY(!saved);
        QVERIFY2(why.contains(target), qPrintable(why));
        struct stat status {};
        QCOMPARE(::lstat(QFile::encodeName(node).constData(), &status), 0);
        QCOMPARE(int(status.st_mode & S_IFMT), type);
        QCOMPARE(QFileInfo(target).isSymLink(), throughLink);
    }

    // A device is written to and stays a device: nothing is renamed over it.
    // One that takes nothing (like a full disk) fails the save and says so.
    // Nodes of the test's own stand for /dev/null and /dev/full, so a fault
    // cannot harm the real ones.
    void device_data()
    {
        QTest::addColumn<unsigned>("minor");
        QTest::addColumn<bool>("takes");
        QTest::newRow("like /dev/null") << 3u << true;
        QTest::newRow("like /dev/full") << 7u << false;
    }

    void device()
    {
        QFETCH(unsigned, minor);
        QFETCH(bool, takes);
        TestFolder folder;
        const QByteArray node = QFile::encodeName(folder.file(QStringLiteral("device")));
        if (::mknod(node.constData(), S_IFCHR | 0666, makedev(1, minor)) != 0)
            QSKIP("cannot make a device node here (not root)");
        QString why;
        QCOMPARE(DumpFile::save(folder.file(QStringLiteral("device")), QByteArray(64 * 1024, 'x'), {}, &why), takes);
        QCOMPARE(why.isEmpty(), takes);
        struct stat status {};
        QCOMPARE(::stat(node.constData(), &status), 0);
        QVERIFY(S_ISCHR(status.st_mode));
    }

    // --append: each reply and its CR LF after what the file held; a missing
    // file is created.
    void appendAddsReplyThenLineEnd()
    {
        TestFolder folder;
        const QString path = folder.file(QStringLiteral("all.txt"));
        QString why;
        QVERIFY2(DumpFile::append(path, "first\r\n", {}, &why), qPrintable(why));
        QVERIFY2(DumpFile::append(path, QByteArray("\0second", 7), {}, &why), qPrintable(why));
        QCOMPARE(folder.read(QStringLiteral("all.txt")), QByteArray("first\r\n\r\n\0second\r\n", 18));
        // A link is followed: the file it names grows, the link stays.
        QVERIFY(QFile::link(path, folder.file(QStringLiteral("link.txt"))));
        QVERIFY2(DumpFile::append(folder.file(QStringLiteral("link.txt")), "third", {}, &why), qPrintable(why));
        QVERIFY(QFileInfo(folder.file(QStringLiteral("link.txt"))).isSymLink());
        QVERIFY(folder.read(QStringLiteral("all.txt")).endsWith("third\r\n"));
    }

    void appendFailures_data() { failures_data(); }

    void appendFailures() { refused(true); }

    // A write that stops short (here at a file size limit, as at a full disk)
    // is undone: the file ends where it ended, and the reason is given.
    void appendShortWriteIsUndone()
    {
        TestFolder folder;
        const QString path = folder.file(QStringLiteral("all.txt"));
        folder.write(QStringLiteral("all.txt"), "old records\r\n");
        struct rlimit before {};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &before), 0);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = before;
        limit.rlim_cur = 100;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        QString why;
        const bool appended = DumpFile::append(path, QByteArray(1000, 'x'), {}, &why);
        ::setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, oldHandler);
        QVERIFY(!appended);
        QVERIFY2(why.contains(QStringLiteral("left as it was")), qPrintable(why));
        QCOMPARE(folder.read(QStringLiteral("all.txt")), QByteArray("old records\r\n"));
    }
};

QTEST_MAIN(DumpFileTest)
#include "tst_dumpfile.moc"
