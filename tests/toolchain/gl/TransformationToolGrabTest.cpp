#include "TransformationToolHeadset.h"

#include <glm/geometric.hpp>

namespace
{
using TQ::VR::IController;
using ZvTest::Apply;
using ZvTest::PlacedProject;
using ZvTest::ScriptedVRDevice;
using Target = TransformationTool::GrabTarget;

class TransformationToolGrabTest : public ZvTest::TransformationToolHeadsetTest
{
};
} // namespace

TEST_F(TransformationToolGrabTest, WholeProjectsTheTipChoosesTheCurrentTheAttachedOrBothProjects)
{
    Attach();
    struct Row
    {
        const char* name;
        glm::vec3 tip;
        bool lock;
        int target;
        bool currentPicked;
        bool attachedPicked;
    };
    const Row rows[] = {
        {"inside the current box", kCurrentCentre + glm::vec3(0.1f, 0.0f, 0.0f), false, Target::Current, true, false},
        {"inside the attached box only", kAttachedCentre - glm::vec3(0.1f, 0.0f, 0.0f), false, Target::Attached, false,
         true},
        {"outside both", glm::vec3(0.5f, 1.0f, 2.0f), false, Target::Both, false, false},
        {"inside the current box with the lock", kCurrentCentre, true, Target::Both, false, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        TransformationTool::SetProjectLock(row.lock);
        PutTip(m_right, row.tip);
        PressTrigger(m_right);
        EXPECT_EQ(ToolLogic(true).GetGrabTarget(), row.target);
        EXPECT_EQ(TransformationTool::GetCurrentPicked(), row.currentPicked);
        EXPECT_EQ(TransformationTool::GetAttachedPicked(), row.attachedPicked);
        ReleaseTrigger(m_right);
        EXPECT_EQ(ToolLogic(true).GetGrabTarget(), Target::None);
        ZvTest::ExpectNear(ToolLogic(true).GetGrabRecord().startPoseCurrent, glm::mat4(1.0f), 0.0f);
        EXPECT_FALSE(TransformationTool::GetCurrentPicked()) << "a release with no other hand clears the pick";
        EXPECT_FALSE(TransformationTool::GetAttachedPicked());
    }
}

TEST_F(TransformationToolGrabTest, AReleaseKeepsThePickOnlyWhileTheOtherHandHoldsInThatBox)
{
    Attach();
    PutTip(m_right, kCurrentCentre);
    PutTip(m_left, kCurrentCentre + glm::vec3(0.05f, 0.0f, 0.0f));
    PressTrigger(m_right);
    PressTrigger(m_left);
    ReleaseTrigger(m_left);
    EXPECT_TRUE(TransformationTool::GetCurrentPicked()) << "the right hand still holds inside the current box";
    EXPECT_EQ(ToolLogic(true).GetGrabTarget(), Target::Current);

    // The other hand holds, but outside the box it picked.
    PressTrigger(m_left);
    PutTip(m_right, glm::vec3(0.5f, 1.0f, 2.0f));
    ReleaseTrigger(m_left);
    EXPECT_FALSE(TransformationTool::GetCurrentPicked());
    ReleaseTrigger(m_right);

    // Releasing outside both boxes while the other hand holds inside one keeps the picks.
    PutTip(m_left, kAttachedCentre);
    PressTrigger(m_left);
    ASSERT_TRUE(TransformationTool::GetAttachedPicked());
    PressTrigger(m_right);
    ReleaseTrigger(m_right);
    EXPECT_TRUE(TransformationTool::GetAttachedPicked());
    ReleaseTrigger(m_left);
    EXPECT_FALSE(TransformationTool::GetAttachedPicked());
}

TEST_F(TransformationToolGrabTest, SurfacesOnlyASelectedSurfaceIsGrabbedUnderAScaledMovedPlacement)
{
    m_current->Place(kCurrentCentre, 0.25f, 0.6f);
    m_current->SetMoveMeshOnly(true);
    auto cube = ZvTest::Cube("cube", glm::vec3(0.2f, 0.0f, 0.0f), 0.3f);
    m_current->Set().AddMesh(cube);
    m_current->Set().SetTransform(glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.3f, 0.0f)));
    cube->SetTransform(glm::rotate(glm::mat4(1.0f), 0.3f, glm::vec3(1.0f, 0.0f, 0.0f)));
    m_current->Select(cube);
    m_current->RefreshSet();

    const glm::vec3 corner(0.5f, 0.3f, 0.3f);
    const glm::vec3 before = Apply(m_current->Set().GetMeshWorldTransform(cube), corner);
    const glm::mat4 setBefore = m_current->Set().GetTransform();
    PutTip(m_right, glm::vec3(-0.8f, 0.4f, 1.9f));
    PressTrigger(m_right);
    EXPECT_EQ(ToolLogic(true).GetGrabTarget(), Target::Current);
    const glm::vec3 step(0.05f, -0.1f, 0.08f);
    MoveTip(true, step);
    Frame();
    m_current->RefreshSet();
    ZvTest::ExpectNear(Apply(m_current->Set().GetMeshWorldTransform(cube), corner), before + step, 1e-4f);
    ZvTest::ExpectNear(m_current->Set().GetTransform(), setBefore, 0.0f);
    ReleaseTrigger(m_right);
}

TEST_F(TransformationToolGrabTest, SurfacesOnlyWithoutAttachedProjectTheWholeSetIsGrabbedAnywhere)
{
    m_current->Place(kCurrentCentre, 0.25f, 0.6f);
    m_current->SetMoveMeshOnly(true);
    auto cube = ZvTest::Cube("cube", glm::vec3(0.0f), 0.3f);
    m_current->Set().AddMesh(cube);
    m_current->RefreshSet();
    const glm::vec3 before = Apply(m_current->Set().GetMeshWorldTransform(cube), glm::vec3(0.0f));

    PutTip(m_right, glm::vec3(3.0f, -2.0f, 0.5f));
    PressGrip(m_right);
    EXPECT_EQ(ToolLogic(true).GetGrabTarget(), Target::Current);
    const glm::vec3 step(0.1f, 0.0f, -0.05f);
    MoveTip(true, step);
    Frame();
    m_current->RefreshSet();
    ZvTest::ExpectNear(Apply(m_current->Set().GetMeshWorldTransform(cube), glm::vec3(0.0f)), before + step, 1e-4f);
    EXPECT_TRUE(m_current->Set().GetTransformDirty());
    EXPECT_TRUE(m_host.sharing.meshTransforms.empty()) << "a whole set is shared by the application";
    ReleaseGrip(m_right);
}

TEST_F(TransformationToolGrabTest, SurfacesOnlyWithAnAttachedProjectTheTipPicksTheProjectWhoseSurfaceItMeets)
{
    PlacedProject& attached = Attach();
    m_current->SetMoveMeshOnly(true);
    attached.SetMoveMeshOnly(true);
    m_current->Place(kCurrentCentre, 0.25f, 0.6f);
    attached.Place(kAttachedCentre, 0.5f, -0.3f);
    // A closed cube in each project, and an open sheet beside the attached one's.
    m_current->Set().AddMesh(ZvTest::Cube("inner", glm::vec3(0.0f), 0.4f));
    attached.Set().AddMesh(ZvTest::Cube("cube", glm::vec3(0.0f), 0.4f));
    attached.Set().AddMesh(ZvTest::Sheet("sheet", glm::vec3(0.0f, 0.0f, -0.8f), 0.3f));
    m_current->RefreshSet();
    attached.RefreshSet();
    const auto inAttached = [&](const glm::vec3& own) { return Apply(attached.Set().GetWorldTransform(), own); };
    const auto inCurrent = [&](const glm::vec3& own) { return Apply(m_current->Set().GetWorldTransform(), own); };

    struct Row
    {
        const char* name;
        glm::vec3 tip;
        int target;
    };
    const Row rows[] = {
        {"inside the attached cube", inAttached(glm::vec3(0.13f, -0.21f, 0.07f)), Target::Attached},
        {"just off the attached sheet", inAttached(glm::vec3(0.1f, 0.05f, -0.8f + 0.04f)), Target::Attached},
        {"inside the current cube", inCurrent(glm::vec3(-0.12f, 0.23f, 0.05f)), Target::Current},
        {"on no surface", inAttached(glm::vec3(0.9f, 0.9f, 0.9f)), Target::Both},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        PutTip(m_right, row.tip);
        PressTrigger(m_right);
        EXPECT_EQ(ToolLogic(true).GetGrabTarget(), row.target);
        ReleaseTrigger(m_right);
    }

    // The picked project's set follows the hand; the other stays.
    const glm::mat4 currentBefore = m_current->Set().GetTransform();
    PutTip(m_right, rows[0].tip);
    PressTrigger(m_right);
    MoveTip(true, glm::vec3(0.1f, 0.0f, 0.0f));
    Frame();
    attached.RefreshSet();
    ZvTest::ExpectNear(inAttached(glm::vec3(0.13f, -0.21f, 0.07f)), rows[0].tip + glm::vec3(0.1f, 0.0f, 0.0f), 1e-4f);
    ZvTest::ExpectNear(m_current->Set().GetTransform(), currentBefore, 0.0f);
    ReleaseTrigger(m_right);
}

TEST_F(TransformationToolGrabTest, TheTouchpadPassesToTheTeleportOnlyWhereTheHandMayTeleport)
{
    TransformationTool& hand0 = ToolLogic(false);
    struct Row
    {
        const char* name;
        bool teleport;
        bool exhibit;
        bool capturing;
        int narration;
        bool consumed;
    };
    const Row rows[] = {
        {"teleport off", false, false, false, 0, true},
        {"teleport on", true, false, false, 0, false},
        {"exhibit mode", true, true, false, 0, true},
        {"capturing during playback", true, false, true, 2, true},
        {"capturing without playback", true, false, true, 3, false},
        {"playback without capture", true, false, false, 2, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ConfigManager::SetBoolVariable("primaryTeleport", row.teleport);
        m_exhibit.on = row.exhibit;
        m_playback.capturing = row.capturing;
        m_playback.narration = row.narration;
        EXPECT_EQ(hand0.ButtonPressed(m_left, m_right, IController::Pad), row.consumed);
    }
    // Each hand asks its own setting.
    ConfigManager::SetBoolVariable("primaryTeleport", true);
    ConfigManager::SetBoolVariable("secondaryTeleport", false);
    m_exhibit.on = false;
    m_playback.capturing = false;
    EXPECT_FALSE(hand0.ButtonPressed(m_left, m_right, IController::Pad));
    EXPECT_TRUE(ToolLogic(true).ButtonPressed(m_right, m_left, IController::Pad));
    EXPECT_FALSE(ToolLogic(true).ButtonPressed(m_right, m_left, IController::Menu));
}

TEST_F(TransformationToolGrabTest, InAPointSetModeTheTriggerIsConsumedAndTheGripPassesWithoutAGrab)
{
    TransformationTool& hand1 = ToolLogic(true);
    hand1.SetPointSetMode(TransformationTool::Surfaces);
    EXPECT_FALSE(hand1.ButtonPressed(m_right, m_left, IController::Grip));
    EXPECT_TRUE(hand1.ButtonPressed(m_right, m_left, IController::Trigger));
    EXPECT_EQ(hand1.GetGrabTarget(), Target::None);
    EXPECT_TRUE(hand1.ButtonReleased(m_right, m_left, IController::Grip));
    hand1.SetPointSetMode(TransformationTool::NoPointSet);
    EXPECT_TRUE(hand1.ButtonPressed(m_right, m_left, IController::Grip));
    EXPECT_EQ(hand1.GetGrabTarget(), Target::Current);
    hand1.ButtonReleased(m_right, m_left, IController::Grip);

    // Without a current project nothing is consumed.
    m_core->CloseProjects();
    EXPECT_FALSE(hand1.ButtonPressed(m_right, m_left, IController::Trigger));
    EXPECT_FALSE(hand1.ButtonReleased(m_right, m_left, IController::Trigger));
    Frame();
}

TEST_F(TransformationToolGrabTest, AMissedReleaseEndsTheGrabOnTheNextFrameWithNothingHeld)
{
    PressTrigger(m_right);
    ASSERT_EQ(ToolLogic(true).GetGrabTarget(), Target::Current);
    Frame();
    EXPECT_EQ(ToolLogic(true).GetGrabTarget(), Target::Current);
    // The trigger comes up without its event.
    m_right->SetButton(IController::Trigger, 0);
    Frame();
    EXPECT_EQ(ToolLogic(true).GetGrabTarget(), Target::None);
    const glm::mat4 resting = m_current->Volume();
    MoveTip(true, glm::vec3(0.2f, 0.0f, 0.0f));
    Frame();
    ZvTest::ExpectNear(m_current->Volume(), resting, 0.0f);

    // A grip grab lasts while the grip is held.
    PressGrip(m_right);
    Frame();
    Frame();
    EXPECT_EQ(ToolLogic(true).GetGrabTarget(), Target::Current);
    m_right->SetButton(IController::Grip, 0);
    Frame();
    EXPECT_EQ(ToolLogic(true).GetGrabTarget(), Target::None);
}

TEST_F(TransformationToolGrabTest, TheBoxesTakeThePickedColoursOrTheHandGlowsWithoutThem)
{
    PlacedProject& attached = Attach();
    PutTip(m_right, kCurrentCentre);
    PressTrigger(m_right);
    Frame();
    EXPECT_TRUE(m_current->GetBoundingBoxShown());
    EXPECT_EQ(m_current->GetBoundingBoxColour(), glm::ivec4(222, 180, 87, 255));
    EXPECT_TRUE(attached.GetBoundingBoxShown());
    EXPECT_EQ(attached.GetBoundingBoxColour(), glm::ivec4(76, 157, 189, 100));
    ReleaseTrigger(m_right);
    EXPECT_EQ(m_current->GetBoundingBoxColour(), glm::ivec4(76, 157, 189, 100));

    ConfigManager::SetBoolVariable("showBoundingBox", false);
    PressTrigger(m_right);
    Frame();
    EXPECT_TRUE(ToolOf(true)->GetScene()->IsHighlighted());
    EXPECT_TRUE(MoverOf(true).m_isGrabbing);
    ReleaseTrigger(m_right);
    EXPECT_FALSE(ToolOf(true)->GetScene()->IsHighlighted());
    EXPECT_FALSE(MoverOf(true).m_isGrabbing);
    ConfigManager::SetBoolVariable("showBoundingBox", true);
}

TEST_F(TransformationToolGrabTest, WithTheAttachedProjectCurrentAGrabOfBothSetsMovesEachSetByItsOwnResult)
{
    PlacedProject& attached = Attach();
    attached.SetIsCurrent(true);
    m_current->SetMoveMeshOnly(true);
    attached.SetMoveMeshOnly(true);
    m_current->Place(kCurrentCentre, 0.25f, 0.6f);
    attached.Place(kAttachedCentre, 0.5f, -0.3f);
    m_current->Set().AddMesh(ZvTest::Cube("inner", glm::vec3(0.0f), 0.2f));
    attached.Set().AddMesh(ZvTest::Cube("cube", glm::vec3(0.0f), 0.2f));
    m_current->RefreshSet();
    attached.RefreshSet();
    const glm::vec3 origin(0.0f);
    const glm::vec3 currentAt = Apply(m_current->Set().GetWorldTransform(), origin);
    const glm::vec3 attachedAt = Apply(attached.Set().GetWorldTransform(), origin);

    PutTip(m_right, glm::vec3(0.5f, 3.0f, 3.0f));
    PressTrigger(m_right);
    ASSERT_EQ(ToolLogic(true).GetGrabTarget(), Target::Both);
    const glm::vec3 step(0.0f, 0.1f, 0.05f);
    MoveTip(true, step);
    Frame();
    m_current->RefreshSet();
    attached.RefreshSet();
    ZvTest::ExpectNear(Apply(m_current->Set().GetWorldTransform(), origin), currentAt + step, 1e-4f);
    ZvTest::ExpectNear(Apply(attached.Set().GetWorldTransform(), origin), attachedAt + step, 1e-4f);
    ReleaseTrigger(m_right);
}
