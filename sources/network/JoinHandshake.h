#pragma once

#include "network/Fragments.h"
#include "network/PacketBody.h"

#include <array>
#include <cstdint>
#include <optional>

namespace Network
{
// How a client proves its address before the server gives it a slot. The server
// keeps no record of a client that has not proved it and sends it nothing but the
// challenge, which is never longer than the request that asked for it, so that
// nobody can make the server flood a third party's address.
//
// A client, after choosing a server and before anything else to its UDP port:
//  1. sends a JoinRequest: tag, header (type 'i', every other field 0 but the
//     time and groupSize 1) and 16 zero bytes: 50 bytes in all;
//  2. takes the server's JoinChallenge (the same 50-byte form, type 'j', carrying
//     a 16-byte cookie, with the header's clientSlots set to the user slots the
//     server would not give this client: all of 1 to 31 when it has no place for
//     it) and sends a JoinRequest carrying that cookie, from the same address and
//     port, while the cookie is young (it is valid for 10 to 20 seconds);
//  3. is admitted: it gets a slot, and from the next tick on the server sends it
//     world-state messages as before. Until then the server drops every other
//     datagram it sends without an answer, and it sends its requests again
//     (a lost request or challenge, a full room).
// A server answers discovery requests as before; everything after the admission
// is as before. A client the server has dropped (10 seconds of silence) joins
// again the same way.
constexpr size_t kJoinCookieSize = 16;
// The user slots a client can be given (slot 0 is the narrator's).
constexpr uint32_t kJoinableSlots = 0xFFFFFFFEu;
constexpr size_t kJoinDatagramSize = kPacketHeaderSize + kJoinCookieSize;
using JoinCookie = std::array<uint8_t, kJoinCookieSize>;

// The client's request: a zero cookie asks for a challenge; the server's cookie
// answers one.
Datagram BuildJoinRequest(const JoinCookie& cookie = {});
Datagram BuildJoinChallenge(const JoinCookie& cookie, uint32_t takenSlots = 0);
// The cookie of a join datagram; nothing when the datagram is shorter than the form.
std::optional<JoinCookie> ReadJoinCookie(const char* data, size_t size);

// The server's cookies: a keyed digest of the client's address and port and of the
// time, so that the server needs to remember nothing about whom it challenged.
class JoinCookies
{
public:
    // Seconds of one period; a cookie made in a period is taken in it and the next.
    static constexpr int64_t kPeriodSeconds = 10;

    // A fresh secret from the system's random source.
    JoinCookies();
    // A given secret (tests).
    explicit JoinCookies(const std::array<uint8_t, 32>& secret) : m_secret(secret) {}

    JoinCookie Make(uint32_t address, uint16_t port, int64_t nowSeconds) const;
    bool Check(const JoinCookie& cookie, uint32_t address, uint16_t port, int64_t nowSeconds) const;

private:
    JoinCookie MakeForPeriod(uint32_t address, uint16_t port, int64_t period) const;

    std::array<uint8_t, 32> m_secret{};
};
} // namespace Network
