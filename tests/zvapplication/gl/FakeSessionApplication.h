#pragma once

#include "multiplayer/ClientRig.h"
#include "multiplayer/MultiplayerClient.h"
#include "zvapplication/gl/WindowedApplication.h"

#include <cstdint>
#include <memory>

namespace ZvTest
{
// The windowed application whose multiplayer client talks through fake transports:
// the test sees every datagram sent and makes the server's arrive.
class FakeSessionApplicationTest : public WindowedApplicationTest
{
protected:
    void SetUp() override
    {
        WindowedApplicationTest::SetUp();
        if (HasFatalFailure())
            return;
        m_client = m_core->GetMultiplayerClient();
        ASSERT_NE(m_client, nullptr);
        m_client->SetTransportFactory(FakeTransports());
        // The fake server is silent unless a test makes it speak: a clock that stands
        // still keeps a slow frame (sanitizers, a loaded machine) from ending the
        // session for silence in the middle of a test.
        m_client->SetClock([] { return int64_t{1'700'000'000}; });
    }

    // Runs what the session left queued before the application goes.
    void TearDown() override
    {
        if (m_app.GetCore())
            for (int i = 0; i < 2; ++i)
            {
                TaskManager::GetInstance().WaitUntilIdle();
                m_app.Update(0.016f);
            }
        WindowedApplicationTest::TearDown();
    }

    // Transports that hand out the fakes; TCP connections are not made unless a test
    // says how they go.
    MultiplayerClient::TransportFactory FakeTransports()
    {
        MultiplayerClient::TransportFactory factory;
        factory.createUDP = [this](uint16_t) -> std::shared_ptr<PacketManager> { return m_udp; };
        factory.createTCP = [this](const Network::NetworkEndpoints&) -> std::shared_ptr<PacketManager> {
            return m_tcp;
        };
        return factory;
    }

    MultiplayerClient* m_client = nullptr;
    std::shared_ptr<FakeTransport> m_udp = std::make_shared<FakeTransport>();
    std::shared_ptr<FakeTransport> m_tcp = std::make_shared<FakeTransport>();
};
} // namespace ZvTest
