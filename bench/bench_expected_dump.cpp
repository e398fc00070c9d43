// Writes the dump the simulated indicator sends for `simind --records N`, so
// the run can check every download byte for byte. With --bytes, picks the
// smallest N whose dump reaches that size and prints it.

#include "BenchCommon.h"
#include "SimConfig.h"
#include "SimRecords.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes the simulated indicator's dump."));
    parser.addHelpOption();
    const QCommandLineOption bytes(QStringLiteral("bytes"), QStringLiteral("Smallest dump size wanted."),
                                   QStringLiteral("BYTES"));
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("Where to write the dump."), QStringLiteral("FILE"));
    parser.addOptions({ bytes, out });
    parser.process(app);

    const qint64 wanted = bench::positive(parser, bytes);
    const QByteArray lineEnd = sim::Config().lineEnd;
    QByteArray dump;
    int records = 0;
    // Record i is the same whatever the count, so the dump for N records is a
    // prefix of a longer one: generate generously, then stop at the size.
    for (int batch = int(wanted / 48) + 16; dump.size() < wanted; batch *= 2) {
        const QList<QByteArray> all = sim::makeRecords(batch);
        dump.clear();
        for (records = 0; records < all.size() && dump.size() < wanted; ++records)
            dump.append(all[records]).append(lineEnd);
    }
    QFile file(bench::required(parser, out));
    if (!file.open(QIODevice::WriteOnly) || file.write(dump) != dump.size()) {
        std::fprintf(stderr, "bench_expected_dump: %s\n", qPrintable(file.errorString()));
        return 1;
    }
    std::printf("records=%d\nbytes=%lld\n", records, static_cast<long long>(dump.size()));
    return 0;
}
