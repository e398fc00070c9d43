#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace sim {

// Weighing records as an indicator stores them, one ticket each; the same
// index always gives the same record, so tests can rebuild the expected dump.
QList<QByteArray> makeRecords(int count);

// One record per line of a text file; line ends (LF or CR LF) are dropped and
// a final line end does not make an extra empty record. On failure returns an
// empty list and fills *error.
QList<QByteArray> loadRecords(const QString& path, QString* error = nullptr);

} // namespace sim
