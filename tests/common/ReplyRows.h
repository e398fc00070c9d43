#pragma once

#include <QByteArray>
#include <QList>
#include <QTest>

// Replies as an indicator may send them, with the number of records each
// holds: the columns "records", "lineEnd" and "count", and the rows that the
// link's import and the command line must both get right.
inline void addReplyRows()
{
    QTest::addColumn<QList<QByteArray>>("records");
    QTest::addColumn<QByteArray>("lineEnd");
    QTest::addColumn<qint64>("count");
    QTest::newRow("three CR LF records") << QList<QByteArray>{"0001;12540", "0002;800", "0003;77"}
                                         << QByteArray("\r\n") << qint64(3);
    QTest::newRow("last record without line end")
        << QList<QByteArray>{"0001;12540\r\n", "0002;800\r\n", "0003;77"} << QByteArray() << qint64(2);
    QTest::newRow("LF-only lines") << QList<QByteArray>{"0001", "0002", "0003"} << QByteArray("\n") << qint64(3);
    QByteArray binary;
    for (int b = 0; b < 256; ++b)
        binary.append(char(b));
    // LF (10) and CR (13) stand apart: two line ends.
    QTest::newRow("every byte value") << QList<QByteArray>{binary} << QByteArray() << qint64(2);
}
