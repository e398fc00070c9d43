/*
 * Tests TelnetCodec, which turns bytes into Telnet form and back. escape() doubles each 0xFF in
 * outgoing data, and start() gives the opening negotiation. decode() splits incoming bytes into
 * data, a reply to send back, and RFC 2217 COM-port answers. comPortSettings() turns LineSettings
 * into subnegotiations. decode() keeps state between calls, so every decode row is fed whole, cut
 * at every position, and byte by byte, and must come out the same. Codecs are built with
 * started(), so they have already sent their own requests, which changes what decode() answers.
 */
#include "link/TelnetCodec.h"

#include <QtTest>

using Codec = TelnetCodec;
using Reply = TelnetCodec::ComPortReply;

namespace {

// Values are given as ints so bytes such as 0xFF can be written as numbers; each one is truncated
// to a char.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (const int v : values)
        out += char(v);
    return out;
}

// A codec that has sent its opening, as a client does before anything comes back.
Codec started()
{
    // true asks for the COM-port option, and start() records what the codec itself requested.
    Codec codec(true);
    codec.start();
    return codec;
}

// The cuts are ascending end offsets, and the wire's size is added as the last one. For a 5-byte
// wire with cuts {2}, the pieces are [0,2) and [2,5). A cut at 0 feeds an empty first piece. Data,
// reply and answers are all concatenated.
TelnetCodec::Decoded decodeInPieces(Codec& codec, const QByteArray& wire, const QList<qsizetype>& cuts)
{
    TelnetCodec::Decoded all;
    qsizetype from = 0;
    QList<qsizetype> ends = cuts;
    ends << wire.size();
    for (const qsizetype end : ends) {
        const TelnetCodec::Decoded part = codec.decode(wire.mid(from, end - from));
        all.data += part.data;
        all.reply += part.reply;
        all.comPortReplies += part.comPortReplies;
        from = end;
    }
    return all;
}

} // namespace

class TelnetCodecTest : public QObject {
    Q_OBJECT

private slots:
    void escapesEveryIac_data();
    void escapesEveryIac();
    void decodesWhateverTheSplit_data();
    void decodesWhateverTheSplit();
    void carriesTheLineSettings_data();
    void carriesTheLineSettings();
    void opensWithBinaryAndTheComPortOption();
    void tellsWhetherTheComPortOptionWasTaken_data();
    void tellsWhetherTheComPortOptionWasTaken();
};

void TelnetCodecTest::escapesEveryIac_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("wire");
    QTest::newRow("nothing") << QByteArray() << QByteArray();
    QTest::newRow("text") << QByteArray("PR\r") << QByteArray("PR\r");
    QTest::newRow("one 0xFF") << bytes({0xff}) << bytes({0xff, 0xff});
    QTest::newRow("0xFF pair amid text") << bytes({'a', 0xff, 0xff, 'b'}) << bytes({'a', 0xff, 0xff, 0xff, 0xff, 'b'});
    // Only 0xFF is escaped; other high bytes pass unchanged.
    QTest::newRow("other high bytes stay") << bytes({0xfe, 0xf0, 0xfa, 0x00}) << bytes({0xfe, 0xf0, 0xfa, 0x00});
}

void TelnetCodecTest::escapesEveryIac()
{
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, wire);
    QCOMPARE(Codec::escape(data), wire);
    // And back: what goes out escaped comes in as it was.
    Codec codec = started();
    // Decoding the escaped form must give back the original data.
    QCOMPARE(codec.decode(wire).data, data);
}

void TelnetCodecTest::decodesWhateverTheSplit_data()
{
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QList<Reply>>("comPort");

    const QList<Reply> none;
    QTest::newRow("text") << QByteArray("000001;7285 kg\r\n") << QByteArray("000001;7285 kg\r\n") << QByteArray()
                          << none;
    // Eight bytes come in: each doubled pair becomes one 0xFF, so four 0xFF become two and the
    // last pair becomes one.
    QTest::newRow("doubled IAC is one 0xFF")
        << bytes({'a', 0xff, 0xff, 0xff, 0xff, 'b', 0xff, 0xff}) << bytes({'a', 0xff, 0xff, 'b', 0xff}) << QByteArray()
        << none;
    QTest::newRow("NOP and go-ahead dropped") << bytes({'a', 0xff, 241, 'b', 0xff, 249, 'c'}) << QByteArray("abc")
                                              << QByteArray() << none;
    // A started codec already asked for these options, so the server's agreement needs no reply.
    QTest::newRow("answers to our own requests are not answered")
        << bytes({0xff, 253, 0, 0xff, 251, 0, 0xff, 253, 44, 'x'}) << QByteArray("x") << QByteArray() << none;
    // The same agreement seen three times is answered zero times.
    QTest::newRow("an option already agreed is not answered again")
        << bytes({0xff, 251, 0, 0xff, 251, 0, 0xff, 251, 0}) << QByteArray() << QByteArray() << none;
    QTest::newRow("echo refused") << bytes({0xff, 251, 1}) << QByteArray() << bytes({0xff, 254, 1}) << none;
    // Each unknown request is met with its matching refusal, in the order the requests came.
    QTest::newRow("unknown options refused both ways")
        << bytes({0xff, 253, 200, 0xff, 251, 24, 0xff, 253, 1}) << QByteArray()
        << bytes({0xff, 252, 200, 0xff, 254, 24, 0xff, 252, 1}) << none;
    QTest::newRow("suppress go-ahead taken both ways")
        << bytes({0xff, 251, 3, 0xff, 253, 3}) << QByteArray() << bytes({0xff, 253, 3, 0xff, 251, 3}) << none;
    // Refusing something that was never on triggers no reply, so the two sides cannot loop.
    QTest::newRow("an option never on is not refused again") << bytes({0xff, 252, 24, 0xff, 254, 200})
                                                             << QByteArray() << QByteArray() << none;
    // The answer keeps its command byte 101 and the four value bytes (9600 as 0x00002580); data
    // after the end resumes.
    QTest::newRow("baud rate answer") << bytes({0xff, 250, 44, 101, 0, 0, 0x25, 0x80, 0xff, 240, 'P'})
                                      << QByteArray("P") << QByteArray() << QList<Reply>{{101, bytes({0, 0, 0x25, 0x80})}};
    // A doubled 0xFF inside a subnegotiation is unescaped to one, so the value ends in 0xFF.
    QTest::newRow("answer holding 0xFF")
        << bytes({0xff, 250, 44, 101, 0, 0, 0, 0xff, 0xff, 0xff, 240}) << QByteArray() << QByteArray()
        << QList<Reply>{{101, bytes({0, 0, 0, 0xff})}};
    QTest::newRow("four answers amid data")
        << bytes({'a', 0xff, 250, 44, 102, 8, 0xff, 240, 'b', 0xff, 250, 44, 103, 1, 0xff, 240, 0xff, 250, 44, 104, 1,
                  0xff, 240, 'c'})
        << QByteArray("abc") << QByteArray() << QList<Reply>{{102, bytes({8})}, {103, bytes({1})}, {104, bytes({1})}};
    // Of three subnegotiations, only the COM-port one with command 107 comes out as an answer.
    QTest::newRow("notices and other options' subnegotiations are no answers")
        << bytes({0xff, 250, 44, 107, 0, 0xff, 240, 0xff, 250, 24, 1, 0xff, 240, 0xff, 250, 44, 0, 0xff, 240, 'z'})
        << QByteArray("z") << QByteArray() << QList<Reply>{{107, bytes({0})}};
    // A command inside a subnegotiation ends it: the partial answer is dropped, but the command is
    // still answered.
    QTest::newRow("a command inside a subnegotiation ends it and still counts")
        << bytes({0xff, 250, 44, 101, 1, 0xff, 251, 3, 'd'}) << QByteArray("d") << bytes({0xff, 253, 3}) << none;
    // 300 filler bytes make the subnegotiation overlong. It is discarded whole, while the data
    // after its end still passes.
    QByteArray longSub = bytes({0xff, 250, 44, 101});
    longSub += QByteArray(300, 'x');
    longSub += bytes({0xff, 240, 'e'});
    QTest::newRow("an overlong subnegotiation is dropped whole") << longSub << QByteArray("e") << QByteArray() << none;
}

void TelnetCodecTest::decodesWhateverTheSplit()
{
    QFETCH(QByteArray, wire);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, reply);
    QFETCH(QList<Reply>, comPort);

    const auto check = [&](const TelnetCodec::Decoded& got, const QString& how) {
        QVERIFY2(got.data == data, qPrintable(how + QStringLiteral(": data ") + QString::fromLatin1(got.data.toHex())));
        QVERIFY2(got.reply == reply,
                 qPrintable(how + QStringLiteral(": reply ") + QString::fromLatin1(got.reply.toHex())));
        QVERIFY2(got.comPortReplies == comPort, qPrintable(how + QStringLiteral(": COM-port answers")));
    };
    // Cuts run from 0 to the size inclusive, so both ends also test an empty piece.
    for (qsizetype cut = 0; cut <= wire.size(); ++cut) {
        Codec codec = started();
        check(decodeInPieces(codec, wire, {cut}), QStringLiteral("cut at %1").arg(cut));
    }
    // Cuts 1 to size-1 give one-byte pieces, the hardest split for the decoder's saved state.
    QList<qsizetype> everyByte;
    for (qsizetype i = 1; i < wire.size(); ++i)
        everyByte << i;
    Codec codec = started();
    check(decodeInPieces(codec, wire, everyByte), QStringLiteral("byte by byte"));
}

void TelnetCodecTest::carriesTheLineSettings_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QByteArray>("wire");
    const auto sub = [](int command, const QByteArray& value) {
        return bytes({0xff, 250, 44, command}) + value + bytes({0xff, 240});
    };
    // Command 1 carries the rate as four big-endian bytes (9600 is 0x2580), 2 the data bits, 3 the
    // parity and 4 the stop bits.
    QTest::newRow("9600,n,8,1") << "9600,n,8,1"
                                << sub(1, bytes({0, 0, 0x25, 0x80})) + sub(2, bytes({8})) + sub(3, bytes({1}))
                                       + sub(4, bytes({1}));
    // 115200 is 0x0001C200. The rows map parity n to 1, o to 2, e to 3, m to 4 and s to 5.
    QTest::newRow("115200,e,7,2") << "115200,e,7,2"
                                  << sub(1, bytes({0, 1, 0xc2, 0x00})) + sub(2, bytes({7})) + sub(3, bytes({3}))
                                         + sub(4, bytes({2}));
    // 300 is 0x012C; 1.5 stop bits are sent as 3, while 1 and 2 are sent as themselves.
    QTest::newRow("odd, mark, space, 1.5") << "300,o,5,1.5"
                                           << sub(1, bytes({0, 0, 1, 0x2c})) + sub(2, bytes({5})) + sub(3, bytes({2}))
                                                  + sub(4, bytes({3}));
    // 65535 is 0x0000FFFF, and both 0xFF bytes are doubled, so the rate takes six bytes.
    QTest::newRow("a rate holding 0xFF is escaped")
        << "65535,m,6,1" << sub(1, bytes({0, 0, 0xff, 0xff, 0xff, 0xff})) + sub(2, bytes({6})) + sub(3, bytes({4}))
                                + sub(4, bytes({1}));
    QTest::newRow("space parity") << "1200,s,8,1"
                                  << sub(1, bytes({0, 0, 0x04, 0xb0})) + sub(2, bytes({8})) + sub(3, bytes({5}))
                                         + sub(4, bytes({1}));
}

void TelnetCodecTest::carriesTheLineSettings()
{
    QFETCH(QString, settings);
    QFETCH(QByteArray, wire);
    // Every text must parse, since the test dereferences the result.
    const auto parsed = LineSettings::parse(settings);
    QVERIFY(parsed);
    QCOMPARE(Codec::comPortSettings(*parsed).toHex(' '), wire.toHex(' '));
}

void TelnetCodecTest::opensWithBinaryAndTheComPortOption()
{
    Codec withComPort(true);
    // Both codecs open with binary in both directions; only the one built with true also offers
    // option 44.
    QCOMPARE(withComPort.start(), bytes({0xff, 251, 0, 0xff, 253, 0, 0xff, 251, 44}));
    Codec without(false);
    QCOMPARE(without.start(), bytes({0xff, 251, 0, 0xff, 253, 0}));
    // Without the option wanted, a server's request for it is refused.
    QCOMPARE(without.decode(bytes({0xff, 253, 44})).reply, bytes({0xff, 252, 44}));
}

void TelnetCodecTest::tellsWhetherTheComPortOptionWasTaken_data()
{
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<int>("answer");
    // Binary alone says nothing about the COM-port option, so the answer stays None.
    QTest::newRow("no word yet") << bytes({0xff, 251, 0}) << int(Codec::ComPortAnswer::None);
    QTest::newRow("agreed") << bytes({0xff, 253, 44}) << int(Codec::ComPortAnswer::Agreed);
    QTest::newRow("refused") << bytes({0xff, 254, 44}) << int(Codec::ComPortAnswer::Refused);
    // The last word wins: an agreement later withdrawn reads as Refused.
    QTest::newRow("agreed, then withdrawn") << bytes({0xff, 253, 44, 0xff, 254, 44})
                                            << int(Codec::ComPortAnswer::Refused);
}

void TelnetCodecTest::tellsWhetherTheComPortOptionWasTaken()
{
    QFETCH(QByteArray, wire);
    QFETCH(int, answer);
    Codec codec = started();
    // decode()'s output is ignored here; only the state it leaves behind is checked.
    codec.decode(wire);
    QCOMPARE(int(codec.comPortAnswer()), answer);
}

QTEST_GUILESS_MAIN(TelnetCodecTest)
#include "tst_telnet_codec.moc"
