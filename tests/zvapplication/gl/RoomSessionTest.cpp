#include "zvapplication/zvApplication.h"

#include "avatarmanager/AvatarManager.h"
#include "avatarmanager/AvatarSeats.h"
#include "avatarmanager/AvatarTestModels.h"
#include "capture/CaptureManager.h"
#include "capture/CaptureReciever.h"
#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "hostcallback/HostCallback.h"
#include "datalibraries/NarrationLibrary.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "keyframes/KeyFrameManager.h"
#include "multiplayer/ClientRig.h"
#include "multiplayer/LoopbackRoom.h"
#include "narration/NarrationFile.h"
#include "narration/player/NarrationPlayer.h"
#include "room/RoomManager.h"
#include "startup/IStateProcessor.h"
#include "statesync/GlobalState.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"
#include "zvapplication/gl/WindowedApplication.h"
#include "support/http/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <string>
#include <vector>

namespace
{
// Takes the frames of an off-screen video capture that never ends.
class FrameTaker : public CaptureReciever
{
public:
    void Update(float) override {}
    void PushFrame(Raster frame) override { frames.push_back(std::move(frame)); }
    bool IsFrameNeeded() override { return true; }
    bool IsDone() override { return false; }
    bool IsOffscreen() override { return true; }
    glm::ivec2 GetSize() override { return {64, 48}; }
    bool IsAlphaNeeded() override { return false; }
    float GetNextFrameTime() override { return 0.0f; }

    std::vector<Raster> frames;
};

// The numbers the host's progress bar was given.
class ProgressValues : public IHostCallback
{
public:
    void PerformVoidCallback() override {}
    void PerformVoidCallbackStringArg(const char*) override {}
    void PerformVoidCallbackFloatArg(float value) override { values.push_back(value); }

    std::vector<float> values;
};

class RoomSession : public ZvTest::WindowedApplicationTest
{
protected:
    void TearDown() override
    {
        if (m_core)
        {
            m_core->GetRoom()->SetUpdateProgressBarCallback(nullptr);
            m_core->GetRoom()->SetProgressBarCallback(nullptr);
            m_core->GetCaptureManager()->SetReciever(nullptr);
            m_core->GetKeyFrameManager()->SetIsCapturing(false);
            if (m_joined)
            {
                m_core->GetMultiplayerClient()->Disconnect();
                m_core->GetMultiplayerClient()->Deinit();
            }
        }
        WindowedApplicationTest::TearDown();
    }

    // Joins a session on fake transports as the given slot, with the occupied slots.
    void Join(int ownSlot, uint32_t slots)
    {
        MultiplayerClient& client = *m_core->GetMultiplayerClient();
        MultiplayerClient::TransportFactory factory;
        factory.createUDP = [this](uint16_t) -> std::shared_ptr<PacketManager> { return m_udp; };
        factory.createTCP = [this](const Network::NetworkEndpoints&) -> std::shared_ptr<PacketManager> {
            return m_udp;
        };
        client.SetTransportFactory(factory);
        client.Init();
        ServerInfo server;
        server.address = 0x7F000001;
        client.Connect(server, "");
        MultiplayerClientTestPeer::SetUserId(client, ownSlot);
        MultiplayerClientTestPeer::SetClientSlots(client, slots);
        m_joined = true;
    }

    void PlaceUser(int slot, const glm::vec3& head)
    {
        float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, head.x, head.y, head.z, 1};
        std::memcpy(m_core->GetWorldState()->GetGlobalBytes() + offsetof(StateSync::GlobalState, headTransforms) +
                        static_cast<size_t>(slot) * sizeof(matrix),
                    matrix, sizeof(matrix));
    }

    std::shared_ptr<FakeTransport> m_udp = std::make_shared<FakeTransport>();
    bool m_joined = false;
};
} // namespace

TEST_F(RoomSession, OtherUsersFarEnoughAwayGetANameLabelOverTheirHead)
{
    Join(0, (1u << 0) | (1u << 1) | (1u << 3));
    std::vector<std::string> names(32);
    names[1] = "Ada";
    names[3] = "Grace";
    m_core->GetWorldState()->m_dynamicState.SetEntry(11, names);
    const glm::vec3 head = m_core->GetVRWorldTransform()->GetHeadPosition();
    PlaceUser(1, head + glm::vec3(2.0f, 0.0f, 0.0f));
    PlaceUser(3, head + glm::vec3(0.0f, 0.25f, 0.0f));

    GeometryRenderer& geometry = *m_core->GetGeometryRenderer();
    geometry.Clear(false);
    m_app.Update(0.016f);

    const glm::vec3 expected = head + glm::vec3(2.1f, 0.0f, -0.3f);
    int labels = 0;
    for (const TexturedItem& item : geometry.GetBillboards())
    {
        const GeometryVertex& vertex = geometry.GetVertices()[static_cast<size_t>(item.vertex)];
        const glm::vec3 at(vertex.x, vertex.y, vertex.z);
        // The near user gets none.
        EXPECT_GT(glm::distance(at, head + glm::vec3(0.1f, 0.25f, -0.3f)), 1e-3f);
        if (glm::distance(at, expected) < 1e-4f)
        {
            ++labels;
            EXPECT_NE(item.texture, nullptr);
            EXPECT_FLOAT_EQ(vertex.size, 0.00065f);
            // Half the label's size places the texture's centre on the point.
            EXPECT_EQ(item.textureTransform.z * 2.0f, item.textureTransform.x);
        }
    }
    EXPECT_EQ(labels, 1);
}

TEST_F(RoomSession, AVideoCaptureShowsItsLastFrameOnTheTVAndItsProgressOnTheHostsBar)
{
    RoomManager& room = *m_core->GetRoom();
    ProgressValues opened;
    ProgressValues progress;
    room.SetProgressBarCallback(&opened);
    room.SetUpdateProgressBarCallback(&progress);
    auto taker = std::make_shared<FrameTaker>();
    m_core->GetCaptureManager()->SetReciever(taker);
    m_core->GetKeyFrameManager()->SetIsCapturing(true);

    m_app.SetScreenViewportSize({ZvTest::GLTest::kWindowSize, ZvTest::GLTest::kWindowSize,
                                 ZvTest::GLTest::kWindowSize, ZvTest::GLTest::kWindowSize});
    m_app.DrawAll();
    ASSERT_EQ(taker->frames.size(), 1u);
    // The TV shows the captured frame at its own size; the key frames have no length
    // yet, so none of the video is made.
    EXPECT_EQ(room.GetTVFrameBuffer().GetSize(), glm::ivec2(64, 48));
    EXPECT_TRUE(room.HasProgressBar());
    ASSERT_FALSE(progress.values.empty());
    EXPECT_EQ(progress.values.back(), 0.0f);
}

TEST_F(RoomSession, ANarrationsVideoReportsHowMuchOfTheNarrationHasPlayed)
{
    // Two entries: the skybox at once, the end after 30 s.
    TQ::FileHandle stream(std::make_shared<TQ::MemoryFileAppenable>(), {});
    TQSerialisation::WriteDouble(stream, 0.0);
    TQSerialisation::WriteInt(stream, 8);
    TQSerialisation::WriteUInt(stream, IStateProcessor::SkyboxID);
    TQSerialisation::WriteInt(stream, 5);
    TQSerialisation::WriteDouble(stream, 30.0);
    TQSerialisation::WriteInt(stream, 0);
    m_core->GetNarrationLibrary()->CreateNarrationFile(1, "Tour", stream, 30, {}, {}, NarrationFile::NewStream());
    NarrationPlayer& player = *m_core->GetNarrationPlayer();
    ASSERT_TRUE(player.Play("Tour"));
    player.Update(0.25);
    const float played = player.GetPlaybackPercentage();
    ASSERT_GT(played, 0.0f);
    ASSERT_LT(played, 1.0f);

    ProgressValues progress;
    m_core->GetRoom()->SetUpdateProgressBarCallback(&progress);
    m_core->GetKeyFrameManager()->SetIsCapturing(true);
    m_app.SetScreenViewportSize({ZvTest::GLTest::kWindowSize, ZvTest::GLTest::kWindowSize,
                                 ZvTest::GLTest::kWindowSize, ZvTest::GLTest::kWindowSize});
    m_app.DrawAll();
    ASSERT_FALSE(progress.values.empty());
    EXPECT_FLOAT_EQ(progress.values.back(), played * 100.0f);
    player.StopPlaying();
}

TEST_F(RoomSession, AnotherUsersAvatarIsDownloadedOnceAndDrawnInTheFrame)
{
    ZvTest::LoopbackHttpServer service;
    const std::string model = AvatarTest::GlbBytes(AvatarTest::AvatarModel());
    service.Handle("/models/abc.glb", [&model](const ZvTest::HttpExchange&) {
        ZvTest::HttpReply reply;
        reply.body = model;
        reply.contentType = "model/gltf-binary";
        return reply;
    });
    Join(1, (1u << 1) | (1u << 2));
    std::vector<std::string> addresses(32);
    addresses[2] = service.Url("/models/abc.glb");
    m_core->GetWorldState()->m_dynamicState.SetEntry(26, addresses);
    m_core->GetWorldState()->GetGlobalBytes()[offsetof(StateSync::GlobalState, userAvatarVersions) + 2] = 3;
    PlaceUser(2, m_core->GetVRWorldTransform()->GetHeadPosition() + glm::vec3(0.0f, 2.0f, 0.0f));

    AvatarManager& avatars = *m_core->GetAvatarManager();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!avatars.HasUserAvatar(2) && std::chrono::steady_clock::now() < end)
    {
        // The shared state changes every frame of a session.
        m_core->GetWorldState()->m_hasChanged = true;
        m_app.Update(0.016f);
    }
    ASSERT_TRUE(avatars.HasUserAvatar(2));
    EXPECT_EQ(avatars.GetUserModelName(2), "abc.3.glb");
    EXPECT_EQ(service.Received().size(), 1u);

    // The frame's participants draw the model: its first draw arms the user's blinking.
    EXPECT_LT(avatars.GetBlinkTimer(2), 0.0f);
    m_app.DrawAll();
    EXPECT_GE(avatars.GetBlinkTimer(2), 5.0f);
}

// The engine and another user in a real room on the loopback: the other user's
// avatar address and head reach the engine through the server, the engine fetches
// the model once from the stand-in service and draws it; when the other user turns
// mirror mode on, the engine sits at the table's centre.
TEST_F(RoomSession, InARealRoomTheOtherUsersAvatarIsFetchedOnceDrawnAndMirrorModeSeatsTheEngine)
{
    ZvTest::LoopbackHttpServer service;
    const std::string model = AvatarTest::GlbBytes(AvatarTest::AvatarModel());
    service.Handle("/models/abc.glb", [&model](const ZvTest::HttpExchange&) {
        ZvTest::HttpReply reply;
        reply.body = model;
        reply.contentType = "model/gltf-binary";
        return reply;
    });
    ZvTest::LoopbackRoom room;
    ASSERT_TRUE(room.Start());
    MultiplayerClient& client = *m_core->GetMultiplayerClient();
    room.Join(client);
    m_joined = true;
    StateSync::WorldState otherLive;
    MultiplayerClient other(&otherLive);
    room.Join(other);
    const auto frame = [&] {
        m_app.Update(0.016f);
        other.Update(0.016f);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    ASSERT_TRUE(ZvTest::WaitFor(
        [&] {
            return client.GetUserId() > 0 && other.GetUserId() > 0 &&
                   (client.GetClientSlots() & (1u << other.GetUserId())) != 0;
        },
        frame));
    const int otherSlot = other.GetUserId();

    // A joined client shares the configured model with every frame; both members of
    // this process read the one configuration.
    ConfigManager::SetStringVariable("avatarGlbURL", service.Url("/models/abc.glb"));
    ConfigManager::SetIntVariable("avatarGlbVersion", 3);
    other.UpdateHeadTransform(glm::translate(glm::mat4(1.0f), m_core->GetVRWorldTransform()->GetHeadPosition() +
                                                                  glm::vec3(0.0f, 2.0f, 0.0f)));
    AvatarManager& avatars = *m_core->GetAvatarManager();
    ASSERT_TRUE(ZvTest::WaitFor([&] { return avatars.HasUserAvatar(otherSlot); }, frame));
    EXPECT_EQ(avatars.GetUserModelName(otherSlot), "abc.3.glb");
    EXPECT_LT(avatars.GetBlinkTimer(otherSlot), 0.0f);
    m_app.DrawAll();
    EXPECT_GE(avatars.GetBlinkTimer(otherSlot), 5.0f) << "drawn in the frame";

    other.UpdateIsMirrorModeEnabled(true);
    const auto seated = [&] {
        return glm::distance(m_core->GetVRWorldTransform()->GetHeadPosition(), GetSeatingCentre()) < 1e-3f;
    };
    EXPECT_TRUE(ZvTest::WaitFor(seated, frame));
    EXPECT_EQ(service.Received().size(), 1u) << "one download for all those frames";

    other.Deinit();
    client.Disconnect();
    client.Deinit();
    m_joined = false;
    room.Stop();
}
