#pragma once

// A multiplayer server on real loopback sockets with its own tick thread, and the
// transports with which real clients reach it there.

#include "multiplayer/MultiplayerClient.h"
#include "multiplayer/MultiplayerServer.h"
#include "multiplayer/ServerRig.h"
#include "network/NetworkEndpoints.h"
#include "network/ServerInfo.h"
#include "network/UDPPacketManager.h"
#include "platform/processes/ProcessControl.h"
#include "support/LoopbackTransports.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace ZvTest
{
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
        m_server->SetTransportFactory(LoopbackServerTransports([this](UDPPacketManager& udp) { m_serverUDP = &udp; }));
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
        client.SetTransportFactory(LoopbackClientTransports());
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
