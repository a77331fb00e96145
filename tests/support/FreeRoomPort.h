#pragma once

#include "platform/sockets/TCPSocket.h"
#include "platform/sockets/UDPSocket.h"

#include <chrono>
#include <cstdint>
#include <random>

namespace ZvTest
{
// A port whose UDP and TCP sides are both free now on every interface, below the
// system's ephemeral range: where a `zovista room` may listen for datagrams and for
// its lookup. 0 when none was found.
inline uint16_t FreeRoomPort()
{
    std::mt19937 random(static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
    for (int attempt = 0; attempt < 50; ++attempt)
    {
        const auto port = static_cast<uint16_t>(12000 + random() % 15000);
        const UDPSocket udp(port, kAnyAddress);
        TCPSocket tcp(TCPSocket::Role::Listening, port, 0, kAnyAddress);
        if (udp.IsBound() && tcp.IsBound() && tcp.Listen())
            return port;
    }
    return 0;
}
} // namespace ZvTest
