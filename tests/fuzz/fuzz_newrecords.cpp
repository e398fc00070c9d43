// libFuzzer target: the input is a collecting file and a dump, split at the
// point its first byte names. What --append-new would add is checked against
// what the collector relies on: seen whole or only through its end, the file
// gets the same bytes; afterwards it ends with every record of the dump, each
// once; no record of the file changes.

#include "RecordSplit.h"
#include "link/NewRecords.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray input(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    const qsizetype split = input.isEmpty() ? 0 : data[0] % (input.size() + 1);
    const QByteArray file = input.left(split);
    const QByteArray dump = input.mid(split);

    const NewRecords::Plan whole = NewRecords::plan(file, dump);
    const QList<QByteArray> dumpRecords = recordsOf(dump);
    require(whole.dumpRecords == dumpRecords.size(), "every record of the dump counted");
    require(whole.newRecords >= 0 && whole.newRecords <= whole.dumpRecords, "new records among the dump's");
    const QByteArray added = whole.bytes(dump);
    require(added.mid(whole.separator.size()) == dumpRecords.mid(dumpRecords.size() - whole.newRecords).join(),
            "the new records are the dump's last, as sent");

    const QByteArray after = file + added;
    QByteArray open;
    const QList<QByteArray> before = recordsOf(file, &open);
    const QList<QByteArray> now = recordsOf(after);
    if (whole.newRecords > 0) {
        require(now.mid(now.size() - dumpRecords.size()) == dumpRecords, "the file ends with the dump");
        require(now.mid(0, before.size()) == before, "the file's records unchanged");
        require(now.size() == before.size() + (whole.separator.isEmpty() ? 0 : 1) + whole.newRecords,
                "one record more for each new one, and the separator");
    } else {
        require(added.isEmpty(), "nothing new adds nothing");
    }
    const NewRecords::Plan again = NewRecords::plan(after, dump);
    require(whole.newRecords == 0 || again.newRecords == 0, "the same dump again adds nothing");

    const qsizetype needed = NewRecords::tailNeeded(dump);
    if (file.size() > needed) {
        const NewRecords::Plan tail = NewRecords::plan(file.right(needed), false, dump);
        require(tail.bytes(dump) == added && tail.newRecords == whole.newRecords
                    && tail.sharedNothing == whole.sharedNothing,
                "the file's end decides as the whole file");
    }
    return 0;
}
