#include "DrawProjectFixture.h"

#include "core/Core.h"
#include "inworld/ConfettiManager.h"
#include "inworld/DroneCamera.h"
#include "inworld/Podium.h"
#include "inworld/Teleprompter.h"
#include "keyframes/KeyFrameManager.h"
#include "zvapplication/ToolchainNeighbours.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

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

// The hands reach Core's podium, and the studio camera tool drives Core's studio
// camera and teleprompter.
TEST_F(ToolchainNeighboursKeyFrameTest, ThePodiumFollowsTheHandsAndTheStudioIsCoresCameraAndTeleprompter)
{
    ASSERT_NO_FATAL_FAILURE(OpenProject());
    Core& core = *m_app.GetCore();
    ToolchainNeighbours neighbours(core);
    const ToolchainServices services = neighbours.Services();
    ASSERT_NE(services.podium, nullptr);
    ASSERT_NE(services.studio, nullptr);
    Podium& podium = *core.GetPodium();
    const glm::mat4 hand0 = glm::translate(glm::mat4(1.0f), glm::vec3(0.1f, 0.2f, 0.3f));
    const glm::mat4 hand1 = glm::translate(glm::mat4(1.0f), glm::vec3(-0.1f, 0.2f, 0.3f));
    services.podium->SetPrimaryControllerPosition(glm::vec3(1.0f, 2.0f, 3.0f));
    services.podium->SetPrimaryControllerTransform(hand0);
    services.podium->SetSecondaryControllerPosition(glm::vec3(-1.0f, 2.0f, 3.0f));
    services.podium->SetSecondaryControllerTransform(hand1);
    EXPECT_EQ(podium.GetHandPoint(), glm::vec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(podium.GetHandTransform(), hand0);
    EXPECT_EQ(podium.GetOtherHandPoint(), glm::vec3(-1.0f, 2.0f, 3.0f));
    EXPECT_EQ(podium.GetOtherHandTransform(), hand1);

    Teleprompter& teleprompter = *core.GetTeleprompter();
    services.studio->SetTeleprompterEnabled(true);
    EXPECT_TRUE(teleprompter.GetIsEnabled());
    services.studio->SetTeleprompterPosition(glm::vec3(0.5f, 1.0f, 1.5f));
    EXPECT_EQ(teleprompter.GetPosition(), glm::vec3(0.5f, 1.0f, 1.5f));
    DroneCamera& camera = *core.GetDroneCamera();
    services.studio->SetFocusMode(1);
    EXPECT_EQ(camera.GetFocusMode(), 1);
    services.studio->SetAreMenusDirty({false, true});
    EXPECT_EQ(camera.GetAreMenusDirty(), std::make_pair(false, true));
    services.studio->SetDronePosition(glm::vec3(0.0f, 2.0f, 1.0f));
    EXPECT_EQ(camera.GetDronePosition(), glm::vec3(0.0f, 2.0f, 1.0f));
    services.studio->SendDroneTransform();
}
