#include "zvapplication/zvApplication.h"

#include "core/Core.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "multiplayer/ClientRig.h"
#include "statesync/GlobalState.h"
#include "toolchain/components/DrawAxisCross.h"
#include "tqframework/camera/Camera.h"
#include "usergeometrysync/UserGeometrySync.h"
#include "zvapplication/gl/FakeSessionApplication.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr int kGeometryWindowSize = ZvTest::GLTest::kWindowSize;

// This user in slot 0 of a connected session whose slot 1 another user holds.
class UserGeometryFrame : public ZvTest::FakeSessionApplicationTest
{
protected:
    void SetUp() override
    {
        FakeSessionApplicationTest::SetUp();
        if (HasFatalFailure())
            return;
        m_client->Init();
        ServerInfo server;
        server.address = 0x7F000001;
        m_client->Connect(server, "");
        ASSERT_EQ(m_client->GetState(), MultiplayerClient::Connected);
        MultiplayerClientTestPeer::SetUserId(*m_client, 0);
        MultiplayerClientTestPeer::SetClientSlots(*m_client, 0b11u);
        m_app.SetScreenViewportSize(TQ::ScreenBufferSizes{kGeometryWindowSize, kGeometryWindowSize, kGeometryWindowSize, kGeometryWindowSize});
    }

    // Whether a packet the client sent, or built for sending, carries the text.
    bool Sent(const std::string& text) const
    {
        std::vector<Network::Packet> packets = m_udp->sent;
        packets.insert(packets.end(), m_tcp->sent.begin(), m_tcp->sent.end());
        for (const Network::Packet& packet : MultiplayerClientTestPeer::TakeDatagrams(*m_client))
            packets.push_back(packet);
        for (const Network::Packet& packet : packets)
        {
            const std::string bytes(packet.GetData(), packet.GetLength());
            if (bytes.find(text) != std::string::npos)
                return true;
        }
        return false;
    }

    void SetPeerGeometry(const std::string& text)
    {
        std::vector<std::string> texts(32);
        texts[1] = text;
        m_core->GetWorldState()->m_dynamicState.SetEntry(6, texts);
    }

    void SetPeerHead(const glm::mat4& head)
    {
        char* global = m_core->GetWorldState()->GetGlobalBytes();
        std::memcpy(global + offsetof(StateSync::GlobalState, headTransforms) + sizeof(float) * 16,
                    glm::value_ptr(head), sizeof(head));
        const uint32_t colour = 0xFFFFFFFFu;
        std::memcpy(global + offsetof(StateSync::GlobalState, userColors) + sizeof(uint32_t), &colour,
                    sizeof(colour));
    }

    // The peer's head at distance in front of the camera, facing it.
    glm::mat4 HeadInFront(float distance) const
    {
        const TQ::Camera& camera = *m_core->GetCamera();
        const glm::vec3 forward = glm::normalize(camera.GetDirection());
        const glm::vec3 up = glm::normalize(glm::vec3(0.0f, 0.0f, 1.0f) - forward * forward.z);
        glm::mat4 head(1.0f);
        head[0] = glm::vec4(glm::cross(up, forward), 0.0f);
        head[1] = glm::vec4(up, 0.0f);
        head[2] = glm::vec4(forward, 0.0f);
        head[3] = glm::vec4(camera.GetPosition() + forward * distance, 1.0f);
        return head;
    }

    std::vector<uint8_t> DrawCentre()
    {
        m_app.DrawAll();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        return ReadPixels(kGeometryWindowSize / 2 - 8, kGeometryWindowSize / 2 - 8, 16, 16);
    }
};

TEST_F(UserGeometryFrame, AToolsCrossGoesToThePeersAndThePeersCrossComesBack)
{
    UserGeometrySync* sync = m_core->GetUserGeometrySync();
    ASSERT_NE(sync, nullptr);
    DrawAxisCross(*m_core->GetGeometryRenderer(), sync, glm::vec3(0.5f, 0.25f, 1.0f), 0.125f, 0.01f,
                  glm::ivec4(10, 20, 30, 255));
    m_app.Update(0.016f);
    EXPECT_TRUE(Sent("0.625,0.250,1.000,0.010,10,20,30,255;0.375,0.250,1.000,0.010,10,20,30,255;l:"));
    EXPECT_TRUE(sync->GetOutgoingText().empty());
    m_app.DrawAll();

    // The peer's cross, as its client shares it, is drawn here in the next frame.
    SetPeerGeometry("2.000,0.000,0.000,0.010,200,0,0,255;2.500,0.000,0.000,0.010,200,0,0,255;l:");
    m_app.Update(0.016f);
    const std::vector<GeometryVertex>& vertices = m_core->GetGeometryRenderer()->GetVertices();
    int peerVertices = 0;
    for (const GeometryVertex& v : vertices)
        peerVertices += v.r == 200 && v.x >= 2.0f ? 1 : 0;
    EXPECT_EQ(peerVertices, 2);
    m_app.DrawAll();
    // The renderer's lists end with the frame; the next frame reads the text again.
    m_app.Update(0.016f);
    peerVertices = 0;
    for (const GeometryVertex& v : m_core->GetGeometryRenderer()->GetVertices())
        peerVertices += v.r == 200 && v.x >= 2.0f ? 1 : 0;
    EXPECT_EQ(peerVertices, 2);
}

TEST_F(UserGeometryFrame, ThePeersHeadIsDrawnWhereItStands)
{
    m_app.Update(0.016f);
    m_app.DrawAll();
    // Behind the viewer: nothing of it in the middle of the window.
    SetPeerHead(HeadInFront(-3.0f));
    m_app.Update(0.016f);
    const std::vector<uint8_t> without = DrawCentre();
    SetPeerHead(HeadInFront(1.0f));
    m_app.Update(0.016f);
    const std::vector<uint8_t> with = DrawCentre();
    long difference = 0;
    for (size_t i = 0; i < with.size(); i += 4)
        for (size_t c = 0; c < 3; ++c)
            difference += std::abs(int(with[i + c]) - int(without[i + c]));
    // The face's texture covers the middle: on average more than 20 levels per channel.
    EXPECT_GT(difference / long(16 * 16 * 3), 20);
}
} // namespace
