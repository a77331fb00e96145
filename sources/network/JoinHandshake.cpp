#include "network/JoinHandshake.h"

#include "misc/SHA256.h"
#include "network/PacketBody.h"

#include <cstring>
#include <random>

namespace Network
{
namespace
{
Datagram BuildJoinDatagram(PacketType type, const JoinCookie& cookie, uint32_t clientSlots = 0)
{
    UDPPacketHeader header;
    header.type = type;
    header.clientSlots = clientSlots;
    Datagram datagram(kJoinDatagramSize);
    TQ::FileHandle file = ConstructPacketBody(datagram, header);
    file.Write(reinterpret_cast<const char*>(cookie.data()), cookie.size());
    return datagram;
}
} // namespace

Datagram BuildJoinRequest(const JoinCookie& cookie)
{
    return BuildJoinDatagram(JoinRequest, cookie);
}

Datagram BuildJoinChallenge(const JoinCookie& cookie, uint32_t takenSlots)
{
    return BuildJoinDatagram(JoinChallenge, cookie, takenSlots);
}

std::optional<JoinCookie> ReadJoinCookie(const char* data, size_t size)
{
    if (size < kJoinDatagramSize || !HasPacketTag(data, size))
        return std::nullopt;
    JoinCookie cookie;
    std::memcpy(cookie.data(), data + kPacketHeaderSize, cookie.size());
    return cookie;
}

JoinCookies::JoinCookies()
{
    std::random_device source;
    for (size_t i = 0; i < m_secret.size(); i += sizeof(uint32_t))
    {
        const uint32_t word = source();
        std::memcpy(m_secret.data() + i, &word, sizeof(word));
    }
}

JoinCookie JoinCookies::MakeForPeriod(uint32_t address, uint16_t port, int64_t period) const
{
    unsigned char input[32 + sizeof(address) + sizeof(port) + sizeof(period)];
    std::memcpy(input, m_secret.data(), m_secret.size());
    std::memcpy(input + 32, &address, sizeof(address));
    std::memcpy(input + 32 + sizeof(address), &port, sizeof(port));
    std::memcpy(input + 32 + sizeof(address) + sizeof(port), &period, sizeof(period));
    SHA256 digest;
    digest.init();
    digest.update(input, sizeof(input));
    unsigned char full[SHA256::DIGEST_SIZE];
    digest.final(full);
    JoinCookie cookie;
    std::memcpy(cookie.data(), full, cookie.size());
    // A zero cookie asks for a challenge, so no challenge carries one.
    cookie[0] |= 1;
    return cookie;
}

JoinCookie JoinCookies::Make(uint32_t address, uint16_t port, int64_t nowSeconds) const
{
    return MakeForPeriod(address, port, nowSeconds / kPeriodSeconds);
}

bool JoinCookies::Check(const JoinCookie& cookie, uint32_t address, uint16_t port, int64_t nowSeconds) const
{
    const int64_t period = nowSeconds / kPeriodSeconds;
    for (const int64_t candidate : {period, period - 1})
    {
        const JoinCookie expected = MakeForPeriod(address, port, candidate);
        // Every byte compared, so the time taken tells nothing of how much matched.
        uint8_t difference = 0;
        for (size_t i = 0; i < cookie.size(); ++i)
            difference = static_cast<uint8_t>(difference | (cookie[i] ^ expected[i]));
        if (difference == 0)
            return true;
    }
    return false;
}
} // namespace Network
