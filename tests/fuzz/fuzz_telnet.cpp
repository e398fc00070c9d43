// libFuzzer target: the input is what a Telnet COM-port server sends. It is
// decoded whole and again cut in two where its first byte says; both must
// give the same line bytes, answers and replies, and line bytes escaped for
// the wire must come back as they were.

#include "link/TelnetCodec.h"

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

TelnetCodec started()
{
    TelnetCodec codec(true);
    codec.start();
    return codec;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray wire(reinterpret_cast<const char*>(data), qsizetype(size));

    TelnetCodec whole = started();
    const TelnetCodec::Decoded once = whole.decode(wire);
    require(once.data.size() <= wire.size(), "more line bytes than came");
    require(once.reply.size() % 3 == 0, "a reply that is not whole commands");
    for (qsizetype i = 0; i < once.reply.size(); i += 3)
        require(static_cast<unsigned char>(once.reply[i]) == TelnetCodec::IAC, "a reply that is not a command");

    const qsizetype cut = size == 0 ? 0 : qsizetype(data[0]) % qsizetype(size + 1);
    TelnetCodec split = started();
    TelnetCodec::Decoded twice = split.decode(wire.left(cut));
    const TelnetCodec::Decoded rest = split.decode(wire.mid(cut));
    twice.data += rest.data;
    twice.reply += rest.reply;
    twice.comPortReplies += rest.comPortReplies;
    require(twice.data == once.data, "line bytes depend on the cut");
    require(twice.reply == once.reply, "replies depend on the cut");
    require(twice.comPortReplies == once.comPortReplies, "answers depend on the cut");
    require(split.comPortAnswer() == whole.comPortAnswer(), "the option's answer depends on the cut");

    TelnetCodec back = started();
    require(back.decode(TelnetCodec::escape(wire)).data == wire, "escaped bytes do not come back");
    return 0;
}
