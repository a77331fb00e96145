#include "DrawProjectFixture.h"

#include "core/Core.h"
#include "inworld/ConfettiManager.h"
#include "keyframes/KeyFrameManager.h"
#include "zvapplication/ToolchainNeighbours.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>

namespace
{
using ToolchainNeighboursKeyFrameTest = ZvTest::DrawProjectFixture;
} // namespace

TEST_F(ToolchainNeighboursKeyFrameTest, APlacementIsRecordedOnlyIntoAKeyFrameCoveringThePresentTime)
{
    ASSERT_NO_FATAL_FAILURE(OpenProject());
    Core& core = *m_app.GetCore();
    ToolchainNeighbours neighbours(core);
    KeyFrameManager& keyFrames = *core.GetKeyFrameManager();
    const std::shared_ptr<ITrack> track = keyFrames.GetKeyFrameTrack(1);
    ASSERT_NE(track, nullptr);
    track->AddKeyFrameWithState(1000, 500, false);
    const std::map<int32_t, int32_t> keys = track->GetKeyFrames();

    for (const bool active : {false, true})
    {
        SCOPED_TRACE(active);
        keyFrames.SetAreKeyFramesActive(active);
        keyFrames.SetTime(0, false);
        neighbours.RecordWorldStateKeyFrame();
        EXPECT_EQ(track->GetKeyFrames(), keys) << "no key covers the time: none is added";
        keyFrames.SetTime(1200, false);
        neighbours.RecordWorldStateKeyFrame();
        EXPECT_EQ(track->GetKeyFrames(), keys) << "the covering key keeps its start and hold";
    }
    // An idle narration player is left as it is.
    neighbours.PauseNarration();
    EXPECT_EQ(neighbours.GetNarrationState(), 0);
}

// What the tools draw goes to Core's user geometry sync for the other users.
TEST_F(ToolchainNeighboursKeyFrameTest, TheToolsShareTheirGeometryThroughCore)
{
    ASSERT_NO_FATAL_FAILURE(OpenProject());
    ToolchainNeighbours neighbours(*m_app.GetCore());
    EXPECT_NE(dynamic_cast<CoreGeometrySharing*>(neighbours.Services().geometrySharing), nullptr);
}

TEST_F(ToolchainNeighboursKeyFrameTest, TheToolsConfettiIsCoresRing)
{
    ASSERT_NO_FATAL_FAILURE(OpenProject());
    Core& core = *m_app.GetCore();
    ToolchainNeighbours neighbours(core);
    const ToolchainServices services = neighbours.Services();
    ASSERT_NE(services.confetti, nullptr);
    const ConfettiManager& confetti = *core.GetConfettiManager();
    ASSERT_TRUE(confetti.GetEmitters().empty());

    services.confetti->ShootConfetti();
    EXPECT_EQ(confetti.GetEmitters().size(), 48u);
}
