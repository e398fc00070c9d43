/*
 * Reads and writes network port addresses. parse() trims the text and matches scheme, host
 * (bracketed IPv6 or plain) and port with one pattern. It then checks the scheme and the port
 * range, writing a reason into *why when one is given. text() builds the same form back, so
 * parse(text()) yields an equal address.
 */
#include "link/NetworkAddress.h"

#include "settings/Messages.h"

#include <QRegularExpression>

// Any "://" marks an address, so a bad one gets an address error rather than being taken as a
// device name.
bool NetworkAddress::looksLikeOne(const QString& text) { return text.contains(QLatin1String("://")); }

// This form uses a default Messages and asks for no reason text.
std::optional<NetworkAddress> NetworkAddress::parse(const QString& text) { return parse(text, Messages(), nullptr); }

std::optional<NetworkAddress> NetworkAddress::parse(const QString& text, const Messages& texts, QString* why)
{
    // Group 2 holds a bracketed IPv6 host and group 3 a plain host; the port has 1 to 5 digits.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^([A-Za-z0-9]+)://(?:\[([0-9A-Fa-f:.]+)\]|([A-Za-z0-9._-]+)):([0-9]{1,5})$)"));
    const auto fail = [&](const QString& reason) -> std::optional<NetworkAddress> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    const QString trimmed = text.trimmed();
    const auto match = pattern.match(trimmed);
    // The message quotes the text as it was given, not the trimmed text.
    if (!match.hasMatch())
        return fail(texts
                        .text("NetAddressInvalid",
                              QStringLiteral("\"%1\" is not a network address: write tcp://host:port or "
                                             "rfc2217://host:port, such as rfc2217://10.0.0.5:4001 (an IPv6 host in "
                                             "brackets: tcp://[::1]:4001)."))
                        .arg(text));
    NetworkAddress address;
    const QString scheme = match.captured(1).toLower();
    if (scheme == QLatin1String("tcp"))
        address.kind = Kind::RawTcp;
    else if (scheme == QLatin1String("rfc2217"))
        address.kind = Kind::Rfc2217;
    else
        return fail(texts
                        .text("NetAddressKindUnknown",
                              QStringLiteral("\"%1\": %2:// is not a kind of network port this program knows: use "
                                             "tcp:// for a raw socket or rfc2217:// for a Telnet COM-port server."))
                        .arg(text, match.captured(1)));
    address.host = match.captured(2).isEmpty() ? match.captured(3) : match.captured(2);
    const int port = match.captured(4).toInt();
    // Five digits still allow 0 or 70000, which are refused here.
    if (port < 1 || port > 65535)
        return fail(
            texts
                .text("NetAddressPortInvalid", QStringLiteral("\"%1\": the TCP port must be a number from 1 to 65535."))
                .arg(text));
    address.port = quint16(port);
    return address;
}

QString NetworkAddress::text() const
{
    const QString scheme = kind == Kind::Rfc2217 ? QStringLiteral("rfc2217") : QStringLiteral("tcp");
    const QString shownHost = host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    return QStringLiteral("%1://%2:%3").arg(scheme, shownHost).arg(port);
}
