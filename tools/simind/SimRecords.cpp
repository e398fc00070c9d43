/*
 * Produces the weighing records a dump sends, either generated deterministically from their index
 * or read from a text file. makeRecord() hashes the index with mix(), then derives the date, time,
 * tare and gross from that hash.
 */
#include "SimRecords.h"

#include <QDate>
#include <QFile>
#include <QTime>

namespace sim {

namespace {

// A small integer hash, so that weights look random yet stay reproducible.
quint32 mix(quint32 x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

constexpr int ticketsPerDay = 40;

QByteArray makeRecord(int index)
{
    const int ticket = index + 1;
    // mix(0) is 0, so the offset keeps index 0 from having a zero hash.
    const quint32 h = mix(quint32(index) + 0x9e3779b9U);
    // Forty indices share a date: indices 0–39 fall on the first day and index 40 starts the next.
    const QDate date = QDate(2026, 1, 5).addDays(index / ticketsPerDay);
    // Tickets of a day are 13 minutes apart plus 0–59 seconds; index 3 gives 06:39 plus those
    // seconds. The last index of a day, 39, gives 14:27 plus those seconds, still within the same
    // day.
    const QTime time = QTime(6, 0).addSecs((index % ticketsPerDay) * 13 * 60 + int(h % 60));
    // Tare runs from 2000 to 10999. Gross is tare plus 500 to 30499, so net is always at least
    // 500.
    const int tare = 2000 + int((h >> 8) % 9000);
    const int gross = tare + 500 + int((h >> 16) % 30000);
    // The ticket number appears twice, zero-padded to six digits; the weights are right-aligned in
    // seven columns.
    const QString text = QStringLiteral("%1;%2;%3;TICKET %4;GROSS %5 kg;TARE  %6 kg;NET   %7 kg")
                             .arg(ticket, 6, 10, QLatin1Char('0'))
                             .arg(date.toString(QStringLiteral("yyyy-MM-dd")),
                                  time.toString(QStringLiteral("HH:mm:ss")))
                             .arg(ticket, 6, 10, QLatin1Char('0'))
                             .arg(gross, 7)
                             .arg(tare, 7)
                             .arg(gross - tare, 7);
    return text.toLatin1();
}

} // namespace

QList<QByteArray> makeRecords(int count)
{
    QList<QByteArray> records;
    // qMax keeps a negative count from reaching reserve(); the loop then adds nothing.
    records.reserve(qMax(count, 0));
    for (int i = 0; i < count; ++i)
        records.append(makeRecord(i));
    return records;
}

QList<QByteArray> loadRecords(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return {};
    }
    QList<QByteArray> records = file.readAll().split('\n');
    // Only one trailing empty element goes, so blank lines inside the file stay as empty records.
    // An empty file splits into one empty element and ends as zero records.
    if (!records.isEmpty() && records.constLast().isEmpty())
        records.removeLast();
    for (QByteArray& r : records) {
        if (r.endsWith('\r'))
            r.chop(1);
    }
    if (error)
        error->clear();
    return records;
}

} // namespace sim
