#include "inworld/ConfettiManager.h"

#include "statesync/GlobalState.h"
#include "statesync/WorldState.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "tqframework/tqvr/FakeController.h"

#include "support/GlmExpect.h"

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace
{
// The shared state of a session this side has joined, with a scripted client.
struct FakeConfettiHost : IConfettiHost
{
    GeometryRenderer* GetGeometryRenderer() override { return nullptr; }
    const TQ::VRWorldTransform* GetVRWorldTransform() const override { return &world; }
    const StateSync::WorldState* GetWorldState() const override { return &state; }
    bool IsNarrationPlaying() const override { return narrationPlaying; }
    int GetClientState() const override { return clientState; }
    int GetUserId() const override { return userId; }

    TQ::VRWorldTransform world;
    StateSync::WorldState state;
    bool narrationPlaying = false;
    int clientState = 0;
    int userId = -1;
};

constexpr float kConfettiFrame = 1.0f / 90.0f;

class ConfettiManagerTest : public ::testing::Test
{
protected:
    StateSync::GlobalState& Shared() { return *reinterpret_cast<StateSync::GlobalState*>(m_host.state.GetGlobalBytes()); }

    // What a server's world state brings: the received flag set with it.
    void Receive(const std::function<void(StateSync::GlobalState&)>& change)
    {
        change(Shared());
        m_host.state.m_hasChanged = true;
    }

    // A user's hand at a point, pointing along its negative z axis.
    static void PutHand(float (&transform)[16], const glm::vec3& at, const glm::vec3& pointing)
    {
        const glm::mat4 m = glm::inverse(glm::lookAt(at, at + pointing, glm::vec3(0.0f, 0.0f, 1.0f)));
        std::memcpy(transform, &m[0][0], sizeof(transform));
    }

    FakeConfettiHost m_host;
    ConfettiManager m_confetti{m_host};
};

TEST_F(ConfettiManagerTest, TheRingHasTwoBurstsOnEachOfTheTwentyFourBorderCells)
{
    m_confetti.ShootConfetti();
    ASSERT_EQ(m_confetti.GetEmitters().size(), 48u);

    std::map<std::pair<int, int>, int> cells;
    for (const ConfettiEmitter& burst : m_confetti.GetEmitters())
    {
        const glm::vec3 start = burst.ParticlePosition(0, 0.0f);
        const int i = int(std::lround((start.x + 2.0f) / 0.6666667f));
        const int j = int(std::lround((start.y + 2.0f) / 0.67f));
        ZvTest::ExpectNear(start, glm::vec3(i * 0.6666667f - 2.0f, j * 0.67f - 2.0f, 0.0f));
        ++cells[{i, j}];
        // Straight up: the rising particle climbs first.
        EXPECT_GT(burst.ParticlePosition(19, 0.01f).z, 0.0f);
    }
    EXPECT_EQ(cells.size(), 24u);
    for (const auto& [cell, count] : cells)
    {
        EXPECT_EQ(count, 2) << cell.first << "," << cell.second;
        EXPECT_TRUE(cell.first == 0 || cell.first == 6 || cell.second == 0 || cell.second == 6);
    }
    for (const auto& corner : {std::pair{0, 0}, {0, 6}, {6, 0}, {6, 6}})
        EXPECT_EQ(cells.count(corner), 1u);
    EXPECT_EQ(cells.count({3, 3}), 0u);
    // The far border lies at 6 x 0.67 - 2, not at 2.
    EXPECT_EQ(cells.count({0, 6}), 1u);
}

TEST_F(ConfettiManagerTest, EachNewPartyTimeFiresOneRing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* name;
        double partyTime;
        size_t bursts;
    };
    const std::vector<Case> cases = {
        {"no party", 0.0, 0},      {"a party", 12.5, 48},      {"the same party", 12.5, 48},
        {"not a time", nan, 48},   {"for ever", inf, 48},      {"before time", -3.0, 48},
        {"a new party", 13.0, 96}, {"party over", 0.0, 96},    {"the first again", 12.5, 144},
    };
    for (const Case& c : cases)
    {
        Receive([&](StateSync::GlobalState& s) { s.partyMode = c.partyTime; });
        m_confetti.Update(0.0f);
        EXPECT_EQ(m_confetti.GetEmitters().size(), c.bursts) << c.name;
    }
}

TEST_F(ConfettiManagerTest, TheSharedStateCountsOnlyOnceReceivedOrWhileANarrationPlays)
{
    Shared().partyMode = 7.0;
    Shared().confetti[4] = {3.0, 0, {}};
    PutHand(Shared().firstHandTransforms[4], glm::vec3(1.0f), glm::vec3(1.0f, 0.0f, 0.0f));
    m_confetti.Update(kConfettiFrame);
    EXPECT_TRUE(m_confetti.GetEmitters().empty()) << "nothing received yet";

    // Direct calls work all the same.
    m_confetti.ShootConfetti();
    EXPECT_EQ(m_confetti.GetEmitters().size(), 48u);

    m_host.narrationPlaying = true;
    m_confetti.Update(kConfettiFrame);
    EXPECT_EQ(m_confetti.GetEmitters().size(), 48u + 48u + 1u) << "the played party and the played stream";
}

TEST_F(ConfettiManagerTest, APeersStreamRunsFromTheHandItNamesUntilItsTimeIsZero)
{
    const glm::vec3 first(1.0f, 2.0f, 3.0f);
    const glm::vec3 second(-1.0f, 0.5f, 1.5f);
    Receive([&](StateSync::GlobalState& s) {
        PutHand(s.firstHandTransforms[5], first, glm::vec3(0.0f, 1.0f, 0.0f));
        PutHand(s.secondHandTransforms[5], second, glm::vec3(1.0f, 0.0f, 0.0f));
        s.confetti[5] = {20.0, 1, {}};
    });
    m_confetti.Update(kConfettiFrame);
    m_confetti.Update(kConfettiFrame);
    ASSERT_EQ(m_confetti.GetEmitters().size(), 2u) << "one burst a frame";
    const ConfettiEmitter& burst = m_confetti.GetEmitters().back();
    ZvTest::ExpectNear(burst.ParticlePosition(0, 0.0f), second);
    // Along the hand's pointing direction (the second hand points along x).
    const glm::vec3 early = burst.ParticlePosition(19, 0.001f) - second;
    EXPECT_GT(early.x, std::abs(early.y));

    // A newer pair from the first hand: the second keeps streaming until it is told
    // otherwise, and the second hand wins while both are on.
    Receive([](StateSync::GlobalState& s) { s.confetti[5] = {21.0, 0, {}}; });
    m_confetti.Update(kConfettiFrame);
    ASSERT_EQ(m_confetti.GetEmitters().size(), 3u);
    ZvTest::ExpectNear(m_confetti.GetEmitters().back().ParticlePosition(0, 0.0f), second);

    Receive([](StateSync::GlobalState& s) { s.confetti[5] = {0.0, 1, {}}; });
    m_confetti.Update(kConfettiFrame);
    ASSERT_EQ(m_confetti.GetEmitters().size(), 4u);
    ZvTest::ExpectNear(m_confetti.GetEmitters().back().ParticlePosition(0, 0.0f), first);

    Receive([](StateSync::GlobalState& s) { s.confetti[5] = {22.0, 0, {}}; });
    m_confetti.Update(kConfettiFrame);
    Receive([](StateSync::GlobalState& s) { s.confetti[5] = {0.0, 0, {}}; });
    m_confetti.Update(kConfettiFrame);
    m_confetti.Update(kConfettiFrame);
    EXPECT_EQ(m_confetti.GetEmitters().size(), 5u) << "both hands stopped";
}

TEST_F(ConfettiManagerTest, BadPeerTimesAndPosesStartNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Receive([&](StateSync::GlobalState& s) {
        s.confetti[1] = {nan, 0, {}};
        s.confetti[2] = {-4.0, 0, {}};
        s.confetti[3] = {std::numeric_limits<double>::infinity(), 0, {}};
        // On, but with the all-zero pose of a slot nobody has filled.
        s.confetti[6] = {9.0, 0, {}};
        std::memset(s.firstHandTransforms[6], 0, sizeof(s.firstHandTransforms[6]));
        PutHand(s.firstHandTransforms[1], glm::vec3(1.0f), glm::vec3(1.0f, 0.0f, 0.0f));
        PutHand(s.firstHandTransforms[2], glm::vec3(1.0f), glm::vec3(1.0f, 0.0f, 0.0f));
        PutHand(s.firstHandTransforms[3], glm::vec3(1.0f), glm::vec3(1.0f, 0.0f, 0.0f));
        const float notANumber = std::numeric_limits<float>::quiet_NaN();
        s.firstHandTransforms[7][12] = notANumber;
        s.confetti[7] = {9.0, 0, {}};
    });
    m_confetti.Update(kConfettiFrame);
    EXPECT_TRUE(m_confetti.GetEmitters().empty());
}

TEST_F(ConfettiManagerTest, InASessionTheLocalUsersOwnSlotIsLeftToTheController)
{
    Receive([](StateSync::GlobalState& s) {
        PutHand(s.firstHandTransforms[2], glm::vec3(0.0f, 0.0f, 1.0f), glm::vec3(1.0f, 0.0f, 0.0f));
        s.confetti[2] = {5.0, 0, {}};
    });
    m_host.userId = 2;
    struct Case
    {
        int clientState;
        size_t bursts;
    };
    // Connected the own slot is skipped; recording (3) or paused (4) it is played like any other.
    for (const Case c : {Case{2, 0}, Case{3, 1}, Case{0, 1}})
    {
        ConfettiManager confetti(m_host);
        m_host.clientState = c.clientState;
        confetti.Update(kConfettiFrame);
        EXPECT_EQ(confetti.GetEmitters().size(), c.bursts) << "client state " << c.clientState;
    }
}

TEST_F(ConfettiManagerTest, AHeldControllerStreamsFromItsPoseInTheWorld)
{
    auto controller = std::make_shared<TQ::VR::FakeController>("hand", 0);
    controller->SetPosition(glm::vec3(0.2f, 0.3f, 1.0f));
    m_host.world.SetPosition(glm::vec3(10.0f, 0.0f, 0.0f));
    m_host.world.SetRotation(glm::half_pi<float>());

    m_confetti.Update(kConfettiFrame);
    EXPECT_TRUE(m_confetti.GetEmitters().empty());

    m_confetti.SetController(controller);
    m_confetti.Update(kConfettiFrame);
    m_confetti.Update(kConfettiFrame);
    m_confetti.Update(kConfettiFrame);
    ASSERT_EQ(m_confetti.GetEmitters().size(), 3u);
    ZvTest::ExpectNear(m_confetti.GetEmitters().back().ParticlePosition(0, 0.0f),
                       m_host.world.TransformPoint(controller->GetPosition()));
    // Its direction is the controller's negative z axis turned into the world.
    const glm::vec3 direction =
        -glm::vec3(m_host.world.TransformMatrix(controller->GetTransform())[2]);
    const ConfettiEmitter reference(m_host.world.TransformPoint(controller->GetPosition()), direction);
    const ConfettiEmitter& burst = m_confetti.GetEmitters().back();
    const glm::vec3 drift = (burst.ParticlePosition(0, 0.001f) - reference.ParticlePosition(0, 0.001f)) /
                            (0.001f * ConfettiEmitter::Speed(0.001f));
    ZvTest::ExpectNear(drift, burst.GetOffsets()[0] - reference.GetOffsets()[0], 1e-3f);

    m_confetti.SetController(nullptr);
    m_confetti.Update(kConfettiFrame);
    EXPECT_EQ(m_confetti.GetEmitters().size(), 3u);
}

TEST_F(ConfettiManagerTest, BurstsAdvanceInTheirFirstFrameAndFinishedOnesLeaveInOrder)
{
    auto controller = std::make_shared<TQ::VR::FakeController>("hand", 0);
    m_confetti.SetController(controller);
    // Three bursts, one a frame, each from its own place.
    for (int k = 0; k < 3; ++k)
    {
        controller->SetPosition(glm::vec3(float(k), 0.0f, 5.0f));
        m_confetti.Update(kConfettiFrame);
    }
    m_confetti.SetController(nullptr);
    ASSERT_EQ(m_confetti.GetEmitters().size(), 3u);
    // Created and advanced in the same frame.
    EXPECT_FLOAT_EQ(m_confetti.GetEmitters().back().GetTime(), kConfettiFrame * 0.1f);
    EXPECT_FLOAT_EQ(m_confetti.GetEmitters().front().GetTime(), 3.0f * kConfettiFrame * 0.1f);

    // Advance until the first has fallen: the other two stay, in their order.
    int frames = 0;
    while (m_confetti.GetEmitters().size() == 3u && frames++ < 10000)
        m_confetti.Update(kConfettiFrame);
    ASSERT_EQ(m_confetti.GetEmitters().size(), 2u);
    EXPECT_FLOAT_EQ(m_confetti.GetEmitters()[0].ParticlePosition(0, 0.0f).x, 1.0f);
    EXPECT_FLOAT_EQ(m_confetti.GetEmitters()[1].ParticlePosition(0, 0.0f).x, 2.0f);
    while (!m_confetti.GetEmitters().empty() && frames++ < 10000)
        m_confetti.Update(kConfettiFrame);
    EXPECT_TRUE(m_confetti.GetEmitters().empty());
}
} // namespace
