#include "WindowedApplication.h"

#include "keyframes/CameraMarker.h"
#include "keyframes/CameraTrack.h"
#include "keyframes/KeyFrameManager.h"

#include "support/GlmExpect.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
using IntroKeyFramesTest = ZvTest::WindowedApplicationTest;

// The started application holds the intro fly-through: nine camera keys at the room
// model's camera poses, with cuts where two keys lie 1 ms apart.
TEST_F(IntroKeyFramesTest, TheIntroHoldsTheRoomsNineCameraPoses)
{
    KeyFrameManager* keyFrames = m_core->GetKeyFrameManager();
    ASSERT_NE(keyFrames, nullptr);
    const std::map<int32_t, int32_t> expected = {{0, 0},    {3000, 0}, {6000, 0},  {6001, 0}, {9000, 0},
                                                 {9001, 0}, {15000, 0}, {15001, 0}, {19000, 0}};
    EXPECT_EQ(keyFrames->GetKeyFrameTrack(0)->GetKeyFrames(), expected);

    // The first pose stands before the project looking at it, slightly down; the
    // last is the viewer's starting place, looking level along +y.
    const CameraTrack& track = keyFrames->GetCameraTrack();
    const KeyPose first = track.Evaluate(0).first;
    ZvTest::ExpectNear(first.position, glm::vec3(0.0f, -4.0f, 1.6f), 1e-3f);
    const glm::vec3 look = KeyFrames::LookDirection(first.rotation);
    EXPECT_GT(look.y, 0.99f);
    EXPECT_LT(look.z, 0.0f);
    const KeyPose last = track.Evaluate(19000).first;
    ZvTest::ExpectNear(last.position, glm::vec3(0.0f, -1.5f, 1.5f), 1e-3f);
    ZvTest::ExpectNear(KeyFrames::LookDirection(last.rotation), glm::vec3(0.0f, 1.0f, 0.0f), 1e-3f);
    // A cut: the pose jumps between 6000 and 6001.
    ZvTest::ExpectNear(track.Evaluate(6001).first.position, glm::vec3(0.0f, 4.0f, 2.5f), 1e-3f);

    // Played, the intro counts toward the end of the time line.
    keyFrames->SetPlayIntroSequence(true);
    EXPECT_EQ(keyFrames->GetEndTime(), 19000);
    keyFrames->SetPlayIntroSequence(false);
}
} // namespace
