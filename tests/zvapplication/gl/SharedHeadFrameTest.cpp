#include "zvapplication/zvApplication.h"

#include "core/Core.h"
#include "multiplayer/ClientRig.h"
#include "startup/IStateProcessor.h"
#include "statesync/GlobalState.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "zvapplication/gl/FakeSessionApplication.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace
{
// The engine's own user somewhere in the room, turned away from the axes.
class SharedHeadFrame : public ZvTest::FakeSessionApplicationTest
{
protected:
    void SetUp() override
    {
        FakeSessionApplicationTest::SetUp();
        if (HasFatalFailure())
            return;
        m_app.SetScreenViewportSize(TQ::ScreenBufferSizes{kWindowSize, kWindowSize, kWindowSize, kWindowSize});
        TQ::VRWorldTransform& world = *m_core->GetVRWorldTransform();
        world.SetPosition(glm::vec3(1.5f, -0.5f, 0.25f));
        world.SetRotation(0.4f);
    }

    void Join()
    {
        m_client->Init();
        ServerInfo server;
        server.address = 0x7F000001;
        m_client->Connect(server, "");
        ASSERT_EQ(m_client->GetState(), MultiplayerClient::Connected);
        MultiplayerClientTestPeer::SetUserId(*m_client, 0);
        MultiplayerClientTestPeer::SetClientSlots(*m_client, 0b11u);
    }

    // What the frame should have shared: the head's place with the world matrix's turn.
    glm::mat4 ExpectedHead() const
    {
        const TQ::VRWorldTransform& world = *m_core->GetVRWorldTransform();
        return glm::translate(glm::mat4(1.0f), world.GetHeadPosition()) * world.GetWorldMatrix();
    }

    // The last head record of slot 0 among the datagrams the client sent or holds.
    std::optional<glm::mat4> SentHead()
    {
        std::vector<Network::Packet> datagrams = m_udp->sent;
        for (const Network::Packet& packet : MultiplayerClientTestPeer::TakeDatagrams(*m_client))
            datagrams.push_back(packet);
        const std::vector<char> stream = ClientTest::RecordStream(datagrams);
        const int32_t prefix[2] = {IStateProcessor::HeadTransform, 0};
        std::optional<glm::mat4> head;
        auto at = stream.begin();
        while ((at = std::search(at, stream.end(), reinterpret_cast<const char*>(prefix),
                                 reinterpret_cast<const char*>(prefix) + sizeof(prefix))) != stream.end())
        {
            if (stream.end() - at < static_cast<std::ptrdiff_t>(sizeof(prefix) + sizeof(glm::mat4)))
                break;
            glm::mat4 matrix;
            std::memcpy(glm::value_ptr(matrix), &*at + sizeof(prefix), sizeof(matrix));
            head = matrix;
            ++at;
        }
        return head;
    }

    glm::mat4 LiveHead(int slot) const
    {
        glm::mat4 head;
        std::memcpy(glm::value_ptr(head),
                    m_core->GetWorldState()->GetGlobalBytes() + offsetof(StateSync::GlobalState, headTransforms) +
                        sizeof(float) * 16 * static_cast<size_t>(slot),
                    sizeof(head));
        return head;
    }

    // The peer in slot 1 with the head, in white.
    void SetPeerHead(const glm::mat4& head)
    {
        char* global = m_core->GetWorldState()->GetGlobalBytes();
        std::memcpy(global + offsetof(StateSync::GlobalState, headTransforms) + sizeof(float) * 16,
                    glm::value_ptr(head), sizeof(head));
        const uint32_t colour = 0xFFFFFFFFu;
        std::memcpy(global + offsetof(StateSync::GlobalState, userColors) + sizeof(uint32_t), &colour,
                    sizeof(colour));
    }

    std::vector<uint8_t> DrawCentre()
    {
        m_app.Update(0.016f);
        m_app.DrawAll();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        return ReadPixels(kWindowSize / 2 - 8, kWindowSize / 2 - 8, 16, 16);
    }
};

void ExpectSameMatrix(const glm::mat4& actual, const glm::mat4& expected)
{
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            EXPECT_NEAR(actual[c][r], expected[c][r], 1e-5f) << "column " << c << ", row " << r;
}

// Outside a session the head goes into the live state's first slot, where a
// narration recorded here finds it.
TEST_F(SharedHeadFrame, AloneTheFrameWritesTheHeadIntoTheLiveStatesFirstSlot)
{
    ASSERT_EQ(m_client->GetState(), MultiplayerClient::Idle);
    m_app.Update(0.016f);
    m_app.DrawAll();
    const glm::mat4 expected = ExpectedHead();
    ExpectSameMatrix(LiveHead(0), expected);
    EXPECT_EQ(glm::vec3(expected[3]), m_core->GetVRWorldTransform()->GetHeadPosition());
    EXPECT_NEAR(glm::length(glm::vec3(expected[2])), 1.0f, 1e-5f) << "an orientation, not zeros";
    EXPECT_TRUE(m_udp->sent.empty());
}

// In a session every frame sends the head; the record, as a peer takes it into
// another user's slot, draws this user's face where the user stands.
TEST_F(SharedHeadFrame, InASessionTheFrameSendsTheHeadAndAPeerDrawsItWhereTheUserStands)
{
    ASSERT_NO_FATAL_FAILURE(Join());
    m_app.Update(0.016f);
    m_app.DrawAll();
    const glm::mat4 expected = ExpectedHead();
    const std::optional<glm::mat4> sent = SentHead();
    ASSERT_TRUE(sent.has_value()) << "no head record went out";
    ExpectSameMatrix(*sent, expected);

    // The next frame sends it again, from where the user stands now.
    TQ::VRWorldTransform& world = *m_core->GetVRWorldTransform();
    world.SetPosition(glm::vec3(-1.0f, 2.0f, 0.0f));
    m_app.Update(0.016f);
    m_app.DrawAll();
    const std::optional<glm::mat4> moved = SentHead();
    ASSERT_TRUE(moved.has_value());
    ExpectSameMatrix(*moved, ExpectedHead());

    // This engine now watches as the peer: the user's head is in slot 1, one metre
    // ahead of the face, which looks along minus the record's third column.
    const glm::vec3 face(expected[3]);
    const glm::vec3 forward = -glm::normalize(glm::vec3(expected[2]));
    const glm::vec3 level = glm::normalize(glm::vec3(forward.x, forward.y, 0.0f));
    const glm::vec3 viewer = face + level;
    world.SetRotation(0.0f);
    world.SetPosition(viewer);
    TQ::Camera& camera = *m_core->GetCamera();
    camera.SetPosition(viewer);
    camera.SetDirection(-level);
    // The same view with the head three metres behind the viewer: nothing of it there.
    SetPeerHead(glm::translate(glm::mat4(1.0f), 4.0f * level) * *sent);
    const std::vector<uint8_t> without = DrawCentre();
    SetPeerHead(*sent);
    const std::vector<uint8_t> with = DrawCentre();
    long difference = 0;
    for (size_t i = 0; i < with.size(); i += 4)
        for (size_t c = 0; c < 3; ++c)
            difference += std::abs(int(with[i + c]) - int(without[i + c]));
    // The face covers the middle of the window: on average more than 20 levels per channel.
    EXPECT_GT(difference / long(16 * 16 * 3), 20);
}
} // namespace
