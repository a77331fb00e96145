#pragma once

// The transports of a session server and its clients on 127.0.0.1 alone, and the
// server's TCP ports there: what every room run inside one machine is built on, the
// tests' rooms and the lossy room of the benchmarks alike.

#include "multiplayer/MultiplayerClient.h"
#include "multiplayer/MultiplayerServer.h"
#include "network/NetworkEndpoints.h"
#include "network/TCPPacketManager.h"
#include "network/UDPPacketManager.h"
#include "platform/sockets/TCPSocket.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>

namespace ZvTest
{
constexpr uint32_t kLoopbackAddress = 0x7F000001;

// The first of 32 consecutive loopback TCP ports that are free now. They lie below
// the system's range of ephemeral ports (32768 and up here), from which every
// outgoing connection of the tests running beside this one takes a port: one taken
// there between this check and the server's bind failed a test under load. A run
// that must be repeated names its seed.
inline uint16_t FreeTCPBasePort(
    uint32_t seed = static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()))
{
    std::mt19937 random(seed);
    for (int attempt = 0; attempt < 50; ++attempt)
    {
        const uint16_t base = static_cast<uint16_t>(10000 + random() % 20000);
        bool free = true;
        for (uint16_t port = base; port < base + 32 && free; ++port)
        {
            TCPSocket probe(TCPSocket::Role::Listening, port, 0, kLoopbackAddress);
            free = probe.Listen();
        }
        if (free)
            return base;
    }
    return 0;
}

// A server's transports bound to 127.0.0.1. The room sees the UDP transport before
// it starts (to keep it, or to slow down its sending).
inline MultiplayerServer::TransportFactory LoopbackServerTransports(std::function<void(UDPPacketManager&)> beforeStart)
{
    MultiplayerServer::TransportFactory factory;
    factory.createUDP = [beforeStart = std::move(beforeStart)](uint16_t) -> std::shared_ptr<PacketManager> {
        auto udp = std::make_shared<UDPPacketManager>(0, kLoopbackAddress);
        if (beforeStart)
            beforeStart(*udp);
        udp->Start();
        return udp;
    };
    factory.createTCP = [](uint16_t port, std::function<bool(uint32_t)> filter) -> std::shared_ptr<PacketManager> {
        TCPPacketManagerOptions options;
        options.bindAddress = kLoopbackAddress;
        options.acceptFilter = std::move(filter);
        options.maxConnections = MultiplayerServer::kMaxTCPConnectionsPerSlot;
        auto tcp = std::make_shared<TCPPacketManager>(port, options);
        tcp->Reset();
        tcp->Listen();
        return tcp;
    };
    factory.clearSendQueue = [](PacketManager& manager) { static_cast<TCPPacketManager&>(manager).ClearSendQueue(); };
    factory.closeConnection = [](PacketManager& manager, uint32_t address, uint16_t port) {
        static_cast<TCPPacketManager&>(manager).CloseConnectionFrom(address, port);
    };
    return factory;
}

// A client's transports bound to 127.0.0.1, on ports the system gives.
inline MultiplayerClient::TransportFactory LoopbackClientTransports()
{
    MultiplayerClient::TransportFactory factory;
    factory.createUDP = [](uint16_t) -> std::shared_ptr<PacketManager> {
        auto udp = std::make_shared<UDPPacketManager>(0, kLoopbackAddress);
        udp->Start();
        return udp;
    };
    factory.createTCP = [](const Network::NetworkEndpoints&) -> std::shared_ptr<PacketManager> {
        TCPPacketManagerOptions options;
        options.bindAddress = kLoopbackAddress;
        auto tcp = std::make_shared<TCPPacketManager>(uint16_t{0}, uint16_t{0}, options);
        tcp->Reset();
        return tcp;
    };
    factory.connectTCP = [](PacketManager& tcp, uint32_t address, uint16_t port) {
        return static_cast<TCPPacketManager&>(tcp).Connect(address, port);
    };
    return factory;
}
} // namespace ZvTest
