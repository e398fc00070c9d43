#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Which part of a dump a collecting file does not hold yet. An indicator
// sends every record it keeps at every dump, so a file that collects the
// dumps would hold most records many times; this finds where the dump
// continues the file. Pure: the caller reads the file and writes the result.
//
// A record is a line with its own line end (CR LF, LF or CR, as the reply
// is counted); records compare byte for byte. The dump continues the file
// over the longest run of its first records that equals the file's last
// records; what follows is new. Bytes after the dump's last line end are
// not a record yet (the line may have been cut off) and are never new: the
// next dump that carries their line end brings them.
namespace NewRecords {

struct Plan {
    // Goes before the new records: CR LF when the file's last line has no
    // line end of its own (a file edited by hand), or when the first new
    // byte would join the file's last line end (CR, then LF); else empty.
    QByteArray separator;
    // The new records: dump[newFrom, newTo).
    qsizetype newFrom = 0;
    qsizetype newTo = 0;
    qint64 newRecords = 0;
    qint64 dumpRecords = 0;
    // The file held records, and the dump continued none of them: the
    // indicator's memory was cleared, or it is another indicator.
    bool sharedNothing = false;

    QByteArray bytes(QByteArrayView dump) const
    {
        return separator + dump.sliced(newFrom, newTo - newFrom).toByteArray();
    }
};

// How many bytes of the file's end plan() needs to see: the complete
// records of the dump and one byte before them.
qsizetype tailNeeded(QByteArrayView dump);

// `fileEnd` is the whole file when `wholeFile`, else its last bytes, at
// least tailNeeded(dump) of them.
Plan plan(QByteArrayView fileEnd, bool wholeFile, QByteArrayView dump);

inline Plan plan(QByteArrayView file, QByteArrayView dump) { return plan(file, true, dump); }

} // namespace NewRecords
