#pragma once

#include <cstdint>

namespace Network
{
// Where session peers meet. Callers pass these to the codec's users; the defaults
// are the ones every peer expects.
struct NetworkEndpoints
{
    // The server's UDP port on every interface; clients send every datagram there.
    uint16_t serverUDPPort = 80;
    // Only root may bind port 80: a room that cannot takes this one, and clients
    // look for servers and ask to join on both.
    uint16_t fallbackServerUDPPort = 27080;
    // The server listens for TCP on this port plus each user slot.
    uint16_t serverTCPBasePort = 27028;
    // The local ports a client's TCP connection may take.
    uint16_t clientTCPFirstPort = 27017;
    uint16_t clientTCPLastPort = 27027;
    // Discovery requests go here (IPv4, first octet most significant).
    uint32_t discoveryAddress = 0xFFFFFFFF;

    uint16_t ServerTCPPort(uint32_t slot) const { return static_cast<uint16_t>(serverTCPBasePort + slot); }
};
} // namespace Network
