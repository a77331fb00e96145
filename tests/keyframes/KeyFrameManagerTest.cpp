#include "keyframes/CameraTrack.h"
#include "keyframes/KeyFrameManager.h"
#include "keyframes/WorldStateSnapshot.h"
#include "keyframes/WorldStateTrack.h"
#include "configsettings/ConfigManager.h"
#include "projects/ITransformation.h"

#include "keyframes/FakeKeyFrameHost.h"
#include "support/GlmExpect.h"
#include "support/ScriptedMessageBoxes.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>

#include <limits>

using namespace KeyFrames;

namespace
{
void AddKeys(KeyFrameManager& manager, std::initializer_list<std::pair<int32_t, int32_t>> keys)
{
    for (const auto& [start, hold] : keys)
        manager.GetWorldStateTrack().AddKeyFrameWithState(start, hold, true);
}

// A placement that only moves: world = local + offset.
class ShiftedTransformation : public ITransformation
{
public:
    explicit ShiftedTransformation(const glm::vec3& offset) : m_offset(offset) {}
    TransformationBox GetBoundingBox() const override { return {}; }
    void SetBoundingBox(const TransformationBox&) override {}
    void SetTranslation(const glm::vec3&) override {}
    void SetRotation(const glm::mat4&) override {}
    void SetScale(float) override {}
    void SetDimensions(const glm::vec3&) override {}
    glm::vec3 GetDimensions() const override { return glm::vec3(1.0f); }
    glm::vec3 GetTranslation() const override { return m_offset; }
    glm::mat4 GetRotation() const override { return glm::mat4(1.0f); }
    float GetScale() const override { return 1.0f; }
    float ToLocalDistance(float distance) const override { return distance; }
    float GetInverseMaxExtent() const override { return 1.0f; }
    void UpdateRotation(const glm::mat4&) override {}
    bool SetUsePosition(bool) override { return false; }
    void DrawBoundingBox(GeometryRenderer&, const glm::ivec4&) override {}
    glm::mat4 GetTransform() const override { return glm::translate(glm::mat4(1.0f), m_offset); }
    glm::mat4 GetCorrectedTransform() const override { return GetTransform(); }
    void SetTransform(const glm::mat4&) override {}
    void SetVolumeTransform(const glm::mat4&) override {}
    glm::mat4 GetInverseTransform() const override { return glm::inverse(GetTransform()); }
    glm::mat4 GetCorrectedInverseTransform() const override { return GetInverseTransform(); }
    glm::mat4 GetVolumeTransform() const override { return glm::mat4(1.0f); }
    void Reset() override {}
    TransformationRay TransformRay(const TransformationRay& ray) const override { return ray; }
    glm::vec3 TransformPointToLocal(const glm::vec3& point) const override { return point - m_offset; }
    glm::vec3 TransformPointToWorld(const glm::vec3& point) const override { return point + m_offset; }

private:
    glm::vec3 m_offset;
};
} // namespace

// A closing project lets go of its store: the manager reads nothing from it and asks
// nothing of a closed database.
TEST(KeyFrameManager, LettingGoOfTheStoreReadsNothing)
{
    ZvTest::ScriptedMessageBoxes boxes;
    ZvTest::FakeKeyFrameHost host;
    KeyFrameManager manager(&host);
    AddKeys(manager, {{1000, 0}});
    manager.InjectDB(ProjectIO::DBAccessor());
    manager.ResetUserKeyFrames();
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_TRUE(manager.GetWorldStateTrack().GetKeyFrames().empty());
}

TEST(KeyFrameManager, TotalTimeGrowsWithTheTimeAndTheTrack)
{
    ZvTest::FakeKeyFrameHost host;
    KeyFrameManager manager(&host);
    EXPECT_EQ(manager.GetTotalTime(), 10000);
    manager.SetTime(12000, false);
    EXPECT_EQ(manager.GetTotalTime(), 12500);
    EXPECT_EQ(manager.GetLastTime(), 0);
    manager.SetTime(-5, true);
    EXPECT_EQ(manager.GetTime(), 12000);
    // The end of the range holds without wrapping.
    manager.SetTime(std::numeric_limits<int32_t>::max(), false);
    EXPECT_EQ(manager.GetTotalTime(), std::numeric_limits<int32_t>::max());
    manager.ResetUserKeyFrames();
    manager.SetTime(12000, false);

    AddKeys(manager, {{0, 0}, {20000, 0}});
    manager.SetTime(0, false);
    EXPECT_EQ(manager.GetTotalTime(), 20000 + 625);

    // The intro's keys do not count in the total; they count in the end only while it plays.
    manager.GetCameraTrack().AddKeyFrame(30000, 0, glm::mat4(1.0f));
    manager.SetTime(0, false);
    EXPECT_LT(manager.GetTotalTime(), 30000);
    EXPECT_EQ(manager.GetEndTime(), 20000);
    manager.SetPlayIntroSequence(true);
    EXPECT_EQ(manager.GetEndTime(), 30000);
}

TEST(KeyFrameManager, PlaybackAdvancesLoopsAndStopsOnATenthOfASecond)
{
    ZvTest::FakeKeyFrameHost host;
    KeyFrameManager manager(&host);
    AddKeys(manager, {{0, 0}, {5000, 0}});
    manager.Update(1.0f);
    EXPECT_EQ(manager.GetTime(), 0) << "inactive key frames do nothing";

    manager.SetPlayKeyFrameSequence(true);
    EXPECT_TRUE(manager.GetAreKeyFramesActive());
    manager.Update(0.0015f);
    manager.Update(0.0015f);
    EXPECT_EQ(manager.GetTime(), 3) << "fractions of a millisecond carry over";
    manager.SetTime(4990, false);
    manager.Update(0.005f);
    EXPECT_EQ(manager.GetTime(), 4995);
    manager.Update(0.01f);
    EXPECT_EQ(manager.GetTime(), 0) << "past the end the sequence starts again";

    manager.SetTime(1234, false);
    manager.SetPlayKeyFrameSequence(false);
    EXPECT_EQ(manager.GetTime(), 1200);
    manager.SetPlayIntroSequence(true);
    manager.SetPlayIntroSequence(false);
    EXPECT_EQ(manager.GetTime(), 0);
}

TEST(KeyFrameManager, JumpsWrapBothWays)
{
    ZvTest::FakeKeyFrameHost host;
    KeyFrameManager manager(&host);
    AddKeys(manager, {{1000, 0}, {3000, 0}, {6000, 0}});
    manager.SetTime(7000, false);
    manager.JumpTimeToKeyFrame(1, true);
    EXPECT_EQ(manager.GetTime(), 1000);
    manager.JumpTimeToKeyFrame(1, true);
    EXPECT_EQ(manager.GetTime(), 3000);
    manager.SetTime(500, false);
    manager.JumpTimeToKeyFrame(1, false);
    EXPECT_EQ(manager.GetTime(), 6000);
    manager.JumpTimeToKeyFrame(1, false);
    EXPECT_EQ(manager.GetTime(), 3000);
    // The intro track is untouched and empty: nothing moves.
    manager.JumpTimeToKeyFrame(0, true);
    EXPECT_EQ(manager.GetTime(), 3000);
    EXPECT_EQ(manager.GetKeyFrameTrack(2), nullptr);
    EXPECT_EQ(manager.GetKeyFrameTrack(-1), nullptr);
}

TEST(KeyFrameManager, DraggingAKeyMovesTheLaterOnes)
{
    ZvTest::FakeKeyFrameHost host;
    KeyFrameManager manager(&host);
    AddKeys(manager, {{0, 0}, {1000, 200}, {2000, 0}, {3000, 100}});
    manager.SetTime(1000, false);
    manager.SetTimeAndMoveKeyFrame(1, 1300);
    EXPECT_EQ(manager.GetTime(), 1300);
    EXPECT_EQ(manager.GetWorldStateTrack().GetKeyFrames(),
              (std::map<int32_t, int32_t>{{0, 0}, {1300, 200}, {2300, 0}, {3300, 100}}));
    EXPECT_EQ(manager.GetKeyFrameTime(1).start, 1300);

    manager.SetTimeAndMoveKeyFrame(1, 1100);
    EXPECT_EQ(manager.GetWorldStateTrack().GetKeyFrames(),
              (std::map<int32_t, int32_t>{{0, 0}, {1100, 200}, {2100, 0}, {3100, 100}}));

    // Refused: onto the first key; time and keys stay.
    const auto before = manager.GetWorldStateTrack().GetKeyFrames();
    manager.SetTimeAndMoveKeyFrame(1, 0);
    EXPECT_EQ(manager.GetTime(), 1100);
    EXPECT_EQ(manager.GetWorldStateTrack().GetKeyFrames(), before);
    // Far past the end of the time line: refused, nothing wraps.
    manager.SetTimeAndMoveKeyFrame(1, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(manager.GetWorldStateTrack().GetKeyFrames(), before);
    manager.SetTimeAndMoveKeyFrame(1, std::numeric_limits<int32_t>::min());
    EXPECT_EQ(manager.GetWorldStateTrack().GetKeyFrames(), before);
    manager.SetTime(500, false);
    EXPECT_EQ(manager.GetKeyFrameTime(1).start, -1);
    EXPECT_EQ(manager.GetKeyFrameTime(1).hold, -1);
}

TEST(KeyFrameManager, LoadsTheTimePointOfTheTime)
{
    ZvTest::FakeKeyFrameHost host;
    host.hasProject = true;
    host.hz = 2.0f;
    host.frames = 4;
    KeyFrameManager manager(&host);
    manager.SetTime(2500, false);
    ASSERT_EQ(host.loaded.size(), 1u);
    EXPECT_EQ(host.loaded[0], (std::pair<bool, int>{false, 1}));

    // With an attached project both count modulo the larger frame count.
    host.loaded.clear();
    host.hasAttached = true;
    host.attachedHz = 4.0f;
    host.attachedFrames = 6;
    manager.SetTime(2500, false);
    EXPECT_EQ(host.loaded, (std::vector<std::pair<bool, int>>{{false, 5}, {true, 4}}));

    // No time points: nothing is loaded and nothing fails.
    host.loaded.clear();
    host.frames = 0;
    host.attachedFrames = 0;
    manager.SetTime(3000, false);
    host.hasAttached = false;
    manager.SetTime(3500, false);
    EXPECT_TRUE(host.loaded.empty());
}

TEST(KeyFrameManager, HighQualityCaptureSavesAndRestoresEachProject)
{
    ConfigManager::SetBoolVariable("useHighDataQuality", true);
    ZvTest::FakeKeyFrameHost host;
    host.hasProject = true;
    host.hasAttached = true;
    host.performance[0] = 0.8f;
    host.performance[1] = 0.6f;
    host.distortion[1] = false;
    KeyFrameManager manager(&host);

    manager.SetTime(1234, false);
    manager.SetIsCapturing(true);
    EXPECT_TRUE(manager.GetIsCapturing());
    EXPECT_TRUE(host.menusClosed);
    EXPECT_TRUE(host.forceHighRes[0]);
    EXPECT_TRUE(host.forceHighRes[1]);
    EXPECT_FLOAT_EQ(host.performance[0], 0.25f);
    EXPECT_FLOAT_EQ(host.performance[1], 0.25f);
    EXPECT_FALSE(host.distortion[0]);
    EXPECT_EQ(host.vrState, 0);

    manager.SetIsCapturing(false);
    EXPECT_EQ(manager.GetTime(), 1200);
    EXPECT_FALSE(host.forceHighRes[0]);
    EXPECT_FLOAT_EQ(host.performance[0], 0.8f);
    EXPECT_FLOAT_EQ(host.performance[1], 0.6f);
    EXPECT_TRUE(host.distortion[0]);
    EXPECT_FALSE(host.distortion[1]);

    // Without the setting the quality stays as it is, and ending the capture keeps the
    // distortion the user has.
    ConfigManager::SetBoolVariable("useHighDataQuality", false);
    host.vrState = -1;
    host.distortion[1] = true;
    manager.SetIsCapturing(true);
    EXPECT_FALSE(host.forceHighRes[0]);
    EXPECT_EQ(host.vrState, -1);
    manager.SetIsCapturing(false);
    EXPECT_TRUE(host.distortion[0]);
    EXPECT_TRUE(host.distortion[1]);
}

TEST(KeyFrameManager, ReleasingThePivotRecordsTheSpinIntoTheKey)
{
    ZvTest::FakeKeyFrameHost host;
    host.hasProject = true;
    ShiftedTransformation transformation(glm::vec3(0, 1, 0));
    host.transformation = &transformation;
    KeyFrameManager manager(&host);
    manager.SetAreKeyFramesActive(true);
    manager.SetShowRotationHandle(true);
    EXPECT_TRUE(host.handleVisible);

    // Following the live state: the spin point (0, 0, 1) of the project lies at (0, 1, 1).
    WriteGlobal(host.worldState, kRotationPointOffset, glm::vec3(0, 0, 1));
    WriteGlobal(host.worldState, kRotationDirectionOffset, glm::vec3(0, 0, 1));
    manager.Update(0.0f);
    ZvTest::ExpectNear(glm::vec3(host.handle[3]), glm::vec3(0, 1, 1));
    EXPECT_FALSE(host.projectRenderer.GetCylinderIndices().empty());

    AddKeys(manager, {{0, 0}});
    host.handleHeld = true;
    host.handle = glm::translate(glm::mat4(1.0f), glm::vec3(2, 3, 4)) *
                  glm::rotate(glm::mat4(1.0f), 1.5707964f, glm::vec3(1, 0, 0));
    manager.Update(0.0f);
    host.handleHeld = false;
    // The release is what the session and the key take up.
    WriteGlobal(host.worldState, kRotationCountOffset, int32_t{1});
    manager.Update(0.0f);
    ZvTest::ExpectNear(host.rotationPoint, glm::vec3(2, 2, 4));
    ZvTest::ExpectNear(host.rotationDirection, glm::vec3(0, -1, 0), 1e-5f);
    EXPECT_TRUE(manager.GetWorldStateTrack().HasRotationAt(0));
    ZvTest::ExpectNear(manager.GetRotationDirection(), glm::vec3(0, -1, 0), 1e-5f);
}

// Before anyone set a spin axis the handle follows a zero direction; the handle is
// then drawn, and its axis read, along the project's -Z axis, never as no number.
TEST(KeyFrameManager, AHandleWithoutASpinAxisPointsAlongTheProjectsMinusZ)
{
    ZvTest::FakeKeyFrameHost host;
    host.hasProject = true;
    ShiftedTransformation transformation(glm::vec3(0, 1, 0));
    host.transformation = &transformation;
    KeyFrameManager manager(&host);
    manager.SetShowRotationHandle(true);
    manager.SetAreKeyFramesActive(true);
    manager.Update(0.0f);
    ASSERT_TRUE(std::isnan(host.handle[2].x));
    EXPECT_FALSE(host.projectRenderer.GetCylinderIndices().empty());
    ZvTest::ExpectNear(manager.GetRotationDirection(), glm::vec3(0, 0, -1), 1e-5f);
}

TEST(KeyFrameManager, ResetsAndDeletes)
{
    ZvTest::FakeKeyFrameHost host;
    host.hasProject = true;
    KeyFrameManager manager(&host);
    AddKeys(manager, {{0, 0}, {20000, 0}});
    manager.GetCameraTrack().AddKeyFrame(0, 0, glm::mat4(1.0f));
    manager.SetTime(20000, false);
    manager.DeleteAllKeyFrames();
    EXPECT_TRUE(manager.GetWorldStateTrack().GetKeyFrames().empty());
    EXPECT_EQ(manager.GetCameraTrack().GetKeyFrames().size(), 1u);
    EXPECT_EQ(host.roiResets, 1);
    EXPECT_EQ(manager.GetTime(), 0);
    EXPECT_EQ(manager.GetLastTime(), 20000);

    AddKeys(manager, {{0, 0}});
    manager.SetTime(30000, false);
    manager.SetPlayKeyFrameSequence(true);
    manager.ResetUserKeyFrames();
    EXPECT_EQ(manager.GetTotalTime(), 10000);
    EXPECT_FALSE(manager.GetPlayKeyFrameSequence());
    EXPECT_EQ(manager.GetAreMenusDirty(), (std::pair<bool, bool>{true, true}));
    EXPECT_TRUE(manager.GetWorldStateTrack().GetKeyFrames().empty());

    // Back to the start pose on the desktop.
    manager.SetPlayIntroSequence(true);
    manager.ResetCameraTransformation();
    EXPECT_FALSE(manager.GetPlayIntroSequence());
    ZvTest::ExpectNear(host.world.GetPosition(), glm::vec3(0, -1.5f, 1.5f));
    ZvTest::ExpectNear(host.camera.GetDirection(), glm::vec3(0, 1, 0));

    // In a room the viewer at the desk is the user's own: it goes back to the start too.
    host.clientState = 2;
    host.world.SetPosition(glm::vec3(3, 4, 5));
    host.camera.SetDirection(glm::vec3(1, 0, 0));
    manager.ResetCameraTransformation();
    ZvTest::ExpectNear(host.world.GetPosition(), glm::vec3(0, -1.5f, 1.5f));
    ZvTest::ExpectNear(host.camera.GetDirection(), glm::vec3(0, 1, 0));
}
