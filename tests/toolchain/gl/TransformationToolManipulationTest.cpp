#include "TransformationToolHeadset.h"
#include "tqframework/camera/FiniteMatrix.h"

#include <glm/geometric.hpp>

#include <cmath>

namespace
{
using TQ::VR::IController;
using ZvTest::Apply;
using ZvTest::PlacedProject;
using Target = TransformationTool::GrabTarget;

float ScaleOf(const glm::mat4& m)
{
    return glm::length(glm::vec3(m[0]));
}

class TransformationToolManipulationTest : public ZvTest::TransformationToolHeadsetTest
{
public:
    glm::mat4 WorldPose(bool hand1) const { return ToolLogic(hand1).GetControllerWorldPose(Hand(hand1)); }
    // A point of the volume's own frame, in the world.
    glm::vec3 VolumePoint(const PlacedProject& project, const glm::vec3& local) const
    {
        return Apply(project.Volume(), local);
    }
};
} // namespace

TEST_F(TransformationToolManipulationTest, OneHandCarriesTheVolumeRigidlyAndAReGrabContinuesWithoutAJump)
{
    PutTip(m_right, kCurrentCentre + glm::vec3(0.1f, 0.0f, 0.0f));
    Frame();
    const glm::mat4 grabPose = WorldPose(true);
    const glm::mat4 volumeAtGrab = m_current->Volume();
    PressTrigger(m_right);

    const glm::mat4 turn = glm::rotate(glm::mat4(1.0f), 0.5f, glm::normalize(glm::vec3(0.3f, 1.0f, 0.2f)));
    m_right->SetPose(m_right->GetPosition() + glm::vec3(0.1f, -0.05f, 0.2f), turn);
    Frame();
    const glm::mat4 expected = WorldPose(true) * glm::inverse(grabPose) * volumeAtGrab;
    ZvTest::ExpectNear(m_current->Volume(), expected, 1e-4f);
    EXPECT_TRUE(m_current->GetIsTransformationDirty());

    ReleaseTrigger(m_right);
    const glm::mat4 left = m_current->Volume();
    m_right->SetPose(m_right->GetPosition() + glm::vec3(0.3f, 0.0f, 0.0f), glm::mat4(1.0f));
    Frame();
    ZvTest::ExpectNear(m_current->Volume(), left, 0.0f);
    PressTrigger(m_right);
    Frame();
    // A new grab starts where the volume was left.
    ZvTest::ExpectNear(m_current->Volume(), left, 1e-5f);
    const glm::vec3 step(0.0f, 0.1f, 0.0f);
    MoveTip(true, step);
    Frame();
    ZvTest::ExpectNear(glm::vec3(m_current->Volume()[3]), glm::vec3(left[3]) + step, 1e-4f);
    ReleaseTrigger(m_right);
}

TEST_F(TransformationToolManipulationTest, TheHandPulsesOncePerTravelOfFiveHundredths)
{
    PressTrigger(m_right);
    Frame();
    m_right->vibrations.clear();
    for (int i = 0; i < 10; ++i)
    {
        MoveTip(true, glm::vec3(0.02f, 0.0f, 0.0f));
        Frame();
    }
    // 0.2 of travel in steps of 0.02: a pulse after each third step.
    ASSERT_EQ(m_right->vibrations.size(), 3u);
    EXPECT_FLOAT_EQ(m_right->vibrations[0].strength, 0.5f);
    ReleaseTrigger(m_right);
    MoveTip(true, glm::vec3(0.2f, 0.0f, 0.0f));
    Frame();
    EXPECT_EQ(m_right->vibrations.size(), 3u) << "an open hand gets no pulse";
}

TEST_F(TransformationToolManipulationTest, TwoHandsScaleMoveAndReBaseWithoutAJump)
{
    const glm::vec3 rightTip = kCurrentCentre + glm::vec3(0.1f, 0.0f, 0.0f);
    const glm::vec3 leftTip = kCurrentCentre - glm::vec3(0.1f, 0.0f, 0.0f);
    PutTip(m_right, rightTip);
    PutTip(m_left, leftTip);
    Frame();
    PressTrigger(m_right);
    // The first hand moves alone; the second hand's press then re-bases it.
    MoveTip(true, glm::vec3(0.0f, 0.0f, 0.05f));
    Frame();
    const glm::mat4 beforeSecond = m_current->Volume();
    PressTrigger(m_left);
    Frame();
    ZvTest::ExpectNear(m_current->Volume(), beforeSecond, 1e-4f);
    const float startScale = ScaleOf(beforeSecond);

    // Twice the distance about the same midpoint.
    const glm::vec3 mid = 0.5f * (Tip(true) + Tip(false));
    const glm::vec3 half = 0.5f * (Tip(true) - Tip(false));
    PutTip(m_right, mid + 2.0f * half);
    PutTip(m_left, mid - 2.0f * half);
    Frame();
    EXPECT_NEAR(ScaleOf(m_current->Volume()), 2.0f * startScale, 1e-3f);
    Frame();
    EXPECT_NEAR(ScaleOf(m_current->Volume()), 2.0f * startScale, 1e-3f) << "the scale does not compound";

    // Both hands together move the volume.
    const glm::mat4 spread = m_current->Volume();
    const glm::vec3 step(0.05f, 0.1f, -0.02f);
    MoveTip(true, step);
    MoveTip(false, step);
    Frame();
    ZvTest::ExpectNear(glm::vec3(m_current->Volume()[3]), glm::vec3(spread[3]) + step, 2e-3f);
    EXPECT_NEAR(ScaleOf(m_current->Volume()), 2.0f * startScale, 1e-3f);

    // One hand lets go: the other carries on from where the volume is.
    ReleaseTrigger(m_left);
    const glm::mat4 held = m_current->Volume();
    Frame();
    ZvTest::ExpectNear(m_current->Volume(), held, 1e-4f);
    MoveTip(true, step);
    Frame();
    ZvTest::ExpectNear(glm::vec3(m_current->Volume()[3]), glm::vec3(held[3]) + step, 1e-4f);
    ReleaseTrigger(m_right);
}

TEST_F(TransformationToolManipulationTest, HandsOnDifferentProjectsEachMoveTheirOwn)
{
    PlacedProject& attached = Attach();
    PutTip(m_right, kCurrentCentre);
    PutTip(m_left, kAttachedCentre);
    Frame();
    PressTrigger(m_right);
    PressTrigger(m_left);
    ASSERT_EQ(ToolLogic(true).GetGrabTarget(), Target::Current);
    ASSERT_EQ(ToolLogic(false).GetGrabTarget(), Target::Attached);
    const glm::vec3 currentAt = VolumePoint(*m_current, glm::vec3(0.0f));
    const glm::vec3 attachedAt = VolumePoint(attached, glm::vec3(0.0f));
    MoveTip(true, glm::vec3(0.0f, 0.2f, 0.0f));
    MoveTip(false, glm::vec3(0.0f, 0.0f, 0.3f));
    Frame();
    ZvTest::ExpectNear(VolumePoint(*m_current, glm::vec3(0.0f)), currentAt + glm::vec3(0.0f, 0.2f, 0.0f), 1e-4f);
    ZvTest::ExpectNear(VolumePoint(attached, glm::vec3(0.0f)), attachedAt + glm::vec3(0.0f, 0.0f, 0.3f), 1e-4f);
    EXPECT_TRUE(attached.GetIsTransformationDirty());
    ReleaseTrigger(m_right);
    ReleaseTrigger(m_left);
}

TEST_F(TransformationToolManipulationTest, BothAgainstCurrentAgreesAfterOneFrame)
{
    Attach();
    PutTip(m_right, glm::vec3(0.5f, 1.0f, 2.0f));
    PutTip(m_left, kCurrentCentre);
    Frame();
    PressTrigger(m_right);
    PressTrigger(m_left);
    ASSERT_EQ(ToolLogic(true).GetGrabTarget(), Target::Both);
    ASSERT_EQ(ToolLogic(false).GetGrabTarget(), Target::Current);
    Frame();
    EXPECT_EQ(ToolLogic(true).GetGrabTarget(), Target::Current);
    EXPECT_EQ(ToolLogic(false).GetGrabTarget(), Target::Current);
    ReleaseTrigger(m_right);
    ReleaseTrigger(m_left);
}

TEST_F(TransformationToolManipulationTest, HandsThatStartAtOnePointLeaveTheVolumeFinite)
{
    PutTip(m_right, kCurrentCentre);
    PutTip(m_left, kCurrentCentre);
    Frame();
    PressTrigger(m_right);
    PressTrigger(m_left);
    const glm::mat4 before = m_current->Volume();
    MoveTip(true, glm::vec3(0.1f, 0.0f, 0.0f));
    Frame();
    EXPECT_TRUE(TQ::IsFiniteMatrix(m_current->Volume()));
    ZvTest::ExpectNear(m_current->Volume(), before, 0.0f);
    ReleaseTrigger(m_right);
    ReleaseTrigger(m_left);
    EXPECT_TRUE(TQ::IsFiniteMatrix(m_current->Volume()));
}

TEST_F(TransformationToolManipulationTest, ASelectedSurfaceIsSavedAndSentEveryFrame)
{
    m_current->SetMoveMeshOnly(true);
    auto cube = ZvTest::Cube("cube", glm::vec3(0.0f), 0.3f);
    m_current->Set().AddMesh(cube);
    m_current->Select(cube);
    m_current->RefreshSet();
    PressTrigger(m_right);
    for (int i = 0; i < 3; ++i)
    {
        MoveTip(true, glm::vec3(0.01f, 0.0f, 0.0f));
        Frame();
    }
    ASSERT_EQ(m_host.sharing.meshTransforms.size(), 3u);
    EXPECT_EQ(m_host.sharing.meshTransforms.back().first, "cube");
    ZvTest::ExpectNear(m_host.sharing.meshTransforms.back().second, cube->GetTransform(), 0.0f);
    EXPECT_TRUE(m_current->Set().GetTransformDirty());
    bool saved = false;
    for (const auto& [key, value] : m_current->Stored())
        saved = saved || key.find("cube") != std::string::npos;
    EXPECT_TRUE(saved) << "the surface's transform is in the project's database";
    ReleaseTrigger(m_right);
}

TEST_F(TransformationToolManipulationTest, DuringPlaybackProjectsMoveUnmarkedAndOnlyATriggerGrabPausesIt)
{
    m_playback.narration = IToolchainPlayback::kPlaying;
    m_current->SetIsTransformationDirty(false);
    const glm::mat4 before = m_current->Volume();
    PressGrip(m_right);
    EXPECT_EQ(m_playback.pauses, 0);
    MoveTip(true, glm::vec3(0.1f, 0.0f, 0.0f));
    // Held long enough not to count as the grip's quick press, which changes the tool.
    Frame(1.0f);
    EXPECT_NE(m_current->Volume(), before);
    EXPECT_FALSE(m_current->GetIsTransformationDirty());
    ReleaseGrip(m_right);

    PressTrigger(m_right);
    EXPECT_EQ(m_playback.pauses, 1);
    ReleaseTrigger(m_right);
    EXPECT_EQ(m_playback.keyFramesRecorded, 2) << "each release records the placement into the key frames";
}
