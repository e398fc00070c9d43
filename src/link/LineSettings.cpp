/*
 * Converts between LineSettings and its text form "baud,parity,data,stop". parse() checks the four
 * comma-separated fields in turn and gives nothing at the first one out of range. text() writes
 * them back in the same order. isBaudText() tests a bare rate by completing it with ",n,8,1" and
 * parsing the result.
 */
#include "link/LineSettings.h"

#include <QStringList>

std::optional<LineSettings> LineSettings::parse(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    // Texts such as "9600,n,8" or "9600,n,8,1,x" fail here; each field is trimmed below, so "9600,
    // N, 8, 1" passes.
    if (parts.size() != 4)
        return std::nullopt;

    LineSettings s;
    bool ok = false;
    const qint64 baud = parts[0].trimmed().toLongLong(&ok);
    // The rate is read as 64 bits and checked against 1..MaxBaud before narrowing, so "5000000" is
    // refused rather than wrapped by the cast.
    if (!ok || baud <= 0 || baud > MaxBaud)
        return std::nullopt;
    s.baud = static_cast<qint32>(baud);

    // The letter is lower-cased, so "E" counts as even parity.
    const QString parity = parts[1].trimmed().toLower();
    if (parity == QLatin1String("n"))
        s.parity = QSerialPort::NoParity;
    else if (parity == QLatin1String("e"))
        s.parity = QSerialPort::EvenParity;
    else if (parity == QLatin1String("o"))
        s.parity = QSerialPort::OddParity;
    else if (parity == QLatin1String("m"))
        s.parity = QSerialPort::MarkParity;
    else if (parity == QLatin1String("s"))
        s.parity = QSerialPort::SpaceParity;
    else
        return std::nullopt;

    const int bits = parts[2].trimmed().toInt(&ok);
    // QSerialPort's Data5 to Data8 have the values 5 to 8, so the number itself becomes the enum
    // value.
    if (!ok || bits < QSerialPort::Data5 || bits > QSerialPort::Data8)
        return std::nullopt;
    s.dataBits = static_cast<QSerialPort::DataBits>(bits);

    const QString stop = parts[3].trimmed();
    // The stop bits are compared exactly, so "1.50" or "2.0" is refused.
    if (stop == QLatin1String("1"))
        s.stopBits = QSerialPort::OneStop;
    else if (stop == QLatin1String("1.5"))
        s.stopBits = QSerialPort::OneAndHalfStop;
    else if (stop == QLatin1String("2"))
        s.stopBits = QSerialPort::TwoStop;
    else
        return std::nullopt;
    return s;
}

bool LineSettings::isBaudText(const QString& text)
{
    const QString rate = text.trimmed();
    if (rate.isEmpty())
        return false;
    // A sign or a point is refused here, though toLongLong in parse() would take "+9600".
    for (const QChar c : rate)
        if (!c.isDigit())
            return false;
    return parse(rate + QStringLiteral(",n,8,1")).has_value();
}

QString LineSettings::text() const
{
    // The array is indexed by the Parity value: NoParity 0, EvenParity 2, OddParity 3, SpaceParity
    // 4, MarkParity 5. Index 1 is no parity that parse() gives.
    static const char parityLetters[] = {'n', '?', 'e', 'o', 's', 'm'}; // by QSerialPort::Parity
    // Any value other than one or two stop bits is written as "1.5".
    const QString stop = stopBits == QSerialPort::OneStop   ? QStringLiteral("1")
                         : stopBits == QSerialPort::TwoStop ? QStringLiteral("2")
                                                            : QStringLiteral("1.5");
    return QStringLiteral("%1,%2,%3,%4").arg(baud).arg(QLatin1Char(parityLetters[parity])).arg(int(dataBits)).arg(stop);
}
