#pragma once

#include "settings/Messages.h"

#include <QByteArray>
#include <QString>

namespace NewRecords {
struct Plan;
}

// The destination file of an import: the reply byte for byte, then CR LF.
namespace DumpFile {

// Replaces `path` atomically: the previous file stays intact when any step
// fails. On failure returns false and a reason a person understands, in
// the language of `texts`.
bool save(const QString& path, const QByteArray& reply, const Messages& texts, QString* error = nullptr);

// Adds the reply and CR LF to the end of `path` (created when missing) in one
// write after a sync, so that a crash never leaves half a record; a short
// write is undone and reported. On failure returns false and a reason.
bool append(const QString& path, const QByteArray& reply, const Messages& texts, QString* error = nullptr);

// Adds to `path` (created when missing) only the records of the reply that
// it does not end with yet, by NewRecords::plan(), with the guarantees of
// append(); nothing after the reply's last line end, and no CR LF of its
// own, so that the file ends as the indicator sent its last record and the
// next dump finds where it continues. *plan tells what was added.
bool appendNew(const QString& path, const QByteArray& reply, const Messages& texts, NewRecords::Plan* plan,
               QString* error = nullptr);

// Records in a reply: one for every line end, CR LF, LF or CR alike, since
// indicators end their records in any of the three. A last record without a
// line end is not counted: it may have been cut off.
qint64 countRecordsOfReply(const QByteArray& reply);

// "<prefix>  <count> <middle> <path>": the count keeps the leading space of
// a non-negative number.
QString resultCaption(const QString& prefix, qint64 count, const QString& middle, const QString& path);

} // namespace DumpFile
