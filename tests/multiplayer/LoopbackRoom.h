#pragma once

// A multiplayer server on real loopback sockets with its own tick thread, and the
// transports with which real clients reach it there.

#include "multiplayer/MultiplayerClient.h"
#include "multiplayer/ServerRig.h"
#include "network/TCPPacketManager.h"
#include "network/UDPPacketManager.h"
#include "platform/processes/ProcessControl.h"
#include "platform/sockets/TCPSocket.h"

#include <chrono>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace ZvTest
{
constexpr uint32_t kLoopbackAddress = 0x7F000001;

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
            TCPSocket probe(TCPSocket::Role::Listening, port, 0, kLoopbackAddress);
            free = probe.Listen();
        }
        if (free)
            return base;
    }
    return 0;
}

// Runs step and asks done until done holds or a minute has passed: a room on a
// loaded machine (the suite runs tests side by side) can take many seconds to settle.
inline bool WaitFor(const std::function<bool()>& done, const std::function<void()>& step = {})
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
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

class LoopbackRoom
{
public:
    LoopbackRoom() = default;
    ~LoopbackRoom() { Stop(); }
    LoopbackRoom(const LoopbackRoom&) = delete;
    LoopbackRoom& operator=(const LoopbackRoom&) = delete;

    // Opens the room; false when no free ports were found.
    bool Start(const std::string& name = "Loop")
    {
        TQ::Platform::ProcessControl::Set(m_processes);
        m_endpoints.serverTCPBasePort = FreeTCPBasePort();
        if (m_endpoints.serverTCPBasePort == 0)
            return false;
        m_server = std::make_unique<MultiplayerServer>();
        MultiplayerServer::TransportFactory factory;
        factory.createUDP = [this](uint16_t) -> std::shared_ptr<PacketManager> {
            auto udp = std::make_shared<UDPPacketManager>(0, kLoopbackAddress);
            udp->Start();
            m_serverUDP = udp.get();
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
        m_server->SetTransportFactory(factory);
        m_server->SetEndpoints(m_endpoints);
        m_server->Run(name);
        m_endpoints.serverUDPPort = m_serverUDP->GetLocalPort();
        // The room is on its own port alone: its clients ask nothing of another.
        m_endpoints.fallbackServerUDPPort = 0;
        m_endpoints.clientTCPFirstPort = 0;
        m_endpoints.clientTCPLastPort = 0;
        return true;
    }

    // The server goes; its clients should have left first.
    void Stop()
    {
        if (!m_server)
            return;
        m_server.reset();
        TQ::Platform::ProcessControl::Set(nullptr);
    }

    // Gives the client loopback transports and the room's ports, and connects it.
    void Join(MultiplayerClient& client) const { JoinAt(client, m_endpoints); }

    // The same for a room on 127.0.0.1 with those ports, whoever runs it.
    static void JoinAt(MultiplayerClient& client, const Network::NetworkEndpoints& endpoints)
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
        client.SetTransportFactory(factory);
        client.SetEndpoints(endpoints);
        client.SetVoiceKey(ClientTest::kVoiceKey);
        client.Init();
        ServerInfo server;
        server.address = kLoopbackAddress;
        client.Connect(server, "");
    }

    MultiplayerServer& GetServer() { return *m_server; }
    const Network::NetworkEndpoints& GetEndpoints() const { return m_endpoints; }

private:
    std::shared_ptr<RecordingProcesses> m_processes = std::make_shared<RecordingProcesses>();
    Network::NetworkEndpoints m_endpoints;
    UDPPacketManager* m_serverUDP = nullptr;
    std::unique_ptr<MultiplayerServer> m_server;
};
} // namespace ZvTest
