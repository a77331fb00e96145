#include "zvapplication/zvApplication.h"

#include "audio/AudioScene.h"
#include "core/Core.h"
#include "multiplayer/ClientRig.h"
#include "support/LogCapture.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/gl/GLTest.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "zvapplication/gl/WindowedApplication.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <array>

namespace
{
// The application on the audio library's null output, so that the listener exists.
// The library reads the variable when it first starts: each test runs in a process of
// its own.
class AudioFrame : public ZvTest::WindowedApplicationTest
{
protected:
    static std::array<float, 3> ListenerPosition()
    {
        std::array<float, 3> p{};
        alGetListener3f(AL_POSITION, &p[0], &p[1], &p[2]);
        return p;
    }

    static std::array<float, 6> ListenerOrientation()
    {
        std::array<float, 6> o{};
        alGetListenerfv(AL_ORIENTATION, o.data());
        return o;
    }

    ZvTest::ScopedEnvironmentVariable m_drivers{"ALSOFT_DRIVERS", "null"};
    std::shared_ptr<FakeTransport> m_udp = std::make_shared<FakeTransport>();
};
} // namespace

TEST_F(AudioFrame, TheNarratorAtFullGainAndTheListenerAtTheHeadInASession)
{
    AudioScene* audio = m_core->GetAudioScene();
    ASSERT_NE(audio, nullptr);
    ASSERT_NE(audio->GetDeviceSelector()->GetCurrentOutputContext(), nullptr);
    EXPECT_FLOAT_EQ(audio->GetUserGain(0), 1.0f);
    EXPECT_FLOAT_EQ(audio->GetUserGain(1), 10.0f);

    // Alone, the listener stays where it was.
    m_app.Update(0.016f);
    EXPECT_EQ(ListenerPosition(), (std::array<float, 3>{}));

    MultiplayerClient& client = *m_core->GetMultiplayerClient();
    MultiplayerClient::TransportFactory factory;
    factory.createUDP = [this](uint16_t) -> std::shared_ptr<PacketManager> { return m_udp; };
    factory.createTCP = [this](const Network::NetworkEndpoints&) -> std::shared_ptr<PacketManager> { return m_udp; };
    client.SetTransportFactory(factory);
    client.Init();
    ServerInfo server;
    server.address = 0x7F000001;
    client.Connect(server, "");
    m_app.Update(0.016f);

    const glm::vec3 head = m_core->GetVRWorldTransform()->GetHeadPosition();
    const glm::vec3 at = m_core->GetCamera()->GetDirection();
    EXPECT_EQ(ListenerPosition(), (std::array<float, 3>{head.x, head.y, head.z}));
    EXPECT_EQ(ListenerOrientation(), (std::array<float, 6>{at.x, at.y, at.z, 0.0f, 0.0f, 1.0f}));
    EXPECT_NE(head, glm::vec3(0.0f));
    client.Disconnect();
    client.Deinit();
}
