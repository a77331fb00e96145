#pragma once

// A session server and clients that reach it over the loopback: the transports,
// free ports and a frame loop with a deadline.

#include "multiplayer/MultiplayerClient.h"
#include "multiplayer/MultiplayerServer.h"
#include "network/NetworkEndpoints.h"
#include "network/TCPPacketManager.h"
#include "network/UDPPacketManager.h"
#include "platform/sockets/TCPSocket.h"

#include <chrono>
#include <functional>
#include <memory>
#include <random>
#include <thread>

namespace LoopbackSession
{
constexpr uint32_t kLoopback = 0x7F000001;

// The first of 32 consecutive loopback TCP ports that are free now. They lie below
// the system's range of ephemeral ports (32768 and up here), from which every
// outgoing connection of the tests running beside this one takes a port: one taken
// there between this check and the server's bind failed the test under load.
inline uint16_t FreeTCPBasePort()
{
    std::mt19937 random(static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
    for (int attempt = 0; attempt < 50; ++attempt)
    {
        const uint16_t base = static_cast<uint16_t>(10000 + random() % 20000);
        bool free = true;
        for (uint16_t port = base; port < base + 32 && free; ++port)
        {
            TCPSocket probe(TCPSocket::Role::Listening, port, 0, kLoopback);
            free = probe.Listen();
        }
        if (free)
            return base;
    }
    return 0;
}

// Runs step until done holds, for at most 20 seconds.
inline bool WaitFor(const std::function<bool()>& done, const std::function<void()>& step = {})
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end)
    {
        if (step)
            step();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// The server's transports on the loopback; udp receives its datagram transport.
inline MultiplayerServer::TransportFactory ServerTransports(UDPPacketManager*& udp)
{
    MultiplayerServer::TransportFactory factory;
    factory.createUDP = [&udp](uint16_t) -> std::shared_ptr<PacketManager> {
        auto transport = std::make_shared<UDPPacketManager>(0, kLoopback);
        transport->Start();
        udp = transport.get();
        return transport;
    };
    factory.createTCP = [](uint16_t port, std::function<bool(uint32_t)> filter) -> std::shared_ptr<PacketManager> {
        TCPPacketManagerOptions options;
        options.bindAddress = kLoopback;
        options.acceptFilter = std::move(filter);
        auto tcp = std::make_shared<TCPPacketManager>(port, options);
        tcp->Reset();
        tcp->Listen();
        return tcp;
    };
    factory.clearSendQueue = [](PacketManager& manager) { static_cast<TCPPacketManager&>(manager).ClearSendQueue(); };
    return factory;
}

// A client's transports on the loopback.
inline MultiplayerClient::TransportFactory ClientTransports()
{
    MultiplayerClient::TransportFactory factory;
    factory.createUDP = [](uint16_t) -> std::shared_ptr<PacketManager> {
        auto udp = std::make_shared<UDPPacketManager>(0, kLoopback);
        udp->Start();
        return udp;
    };
    factory.createTCP = [](const Network::NetworkEndpoints&) -> std::shared_ptr<PacketManager> {
        TCPPacketManagerOptions options;
        options.bindAddress = kLoopback;
        auto tcp = std::make_shared<TCPPacketManager>(uint16_t{0}, uint16_t{0}, options);
        tcp->Reset();
        return tcp;
    };
    factory.connectTCP = [](PacketManager& tcp, uint32_t address, uint16_t port) {
        return static_cast<TCPPacketManager&>(tcp).Connect(address, port);
    };
    return factory;
}

// Starts a server named "Loop" on free loopback ports; the endpoints are then the
// ones its clients use.
inline std::unique_ptr<MultiplayerServer> StartServer(Network::NetworkEndpoints& endpoints, UDPPacketManager*& udp)
{
    endpoints.serverTCPBasePort = FreeTCPBasePort();
    if (endpoints.serverTCPBasePort == 0)
        return nullptr;
    auto server = std::make_unique<MultiplayerServer>();
    server->SetTransportFactory(ServerTransports(udp));
    server->SetEndpoints(endpoints);
    server->Run("Loop");
    endpoints.serverUDPPort = udp->GetLocalPort();
    endpoints.clientTCPFirstPort = 0;
    endpoints.clientTCPLastPort = 0;
    return server;
}

// Joins the client to the loopback server.
inline void Join(MultiplayerClient& client, const Network::NetworkEndpoints& endpoints, const std::string& voiceKey)
{
    client.SetTransportFactory(ClientTransports());
    client.SetEndpoints(endpoints);
    client.SetVoiceKey(voiceKey);
    client.Init();
    ServerInfo server;
    server.address = kLoopback;
    client.Connect(server, "");
}
} // namespace LoopbackSession
