#include "toolchain/components/roitool/RoiToolLogic.h"
#include "toolchain/components/roitool/RoiToolMath.h"
#include "toolchain/components/roitool/RoiToolScene.h"

#include "configsettings/ConfigManager.h"
#include "foundation/pointtracemanager/IndexedColor.h"
#include "support/LogCapture.h"
#include "support/ScriptedVRDevice.h"
#include "toolchain/RadialMenuTexts.h"
#include "toolchain/RoiToolFakes.h"
#include "toolchain/Tool.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
using TQ::VR::IController;
using ZvTest::RecordingRoiHost;
using ZvTest::ScriptedController;

class RoiToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ConfigManager::SetIntVariable("ROIBrushType", 0);
        ConfigManager::SetBoolVariable("eraseCurrentMask", false);
        ConfigManager::SetBoolVariable("maskBlank", false);
        m_tool = std::make_shared<Tool>(nullptr, "RoiTool");
        m_logic = m_tool->AddComponent<RoiToolLogic>();
        m_scene = m_tool->AddComponent<RoiToolScene>();
        m_logic->SetHost(m_host);
        m_controller->SetIsRightHand(false);
        m_tool->SetController(m_controller);
        TipAt(glm::vec3(0.0f));
        pugi::xml_document document;
        document.load_string("<component/>");
        m_logic->Init(document.first_child());
        m_scene->Init(document.first_child());
    }

    // Places the controller (unrotated) so that its tip is at the point; project and
    // room coincide.
    void TipAt(const glm::vec3& tip)
    {
        m_controller->SetPose(tip + glm::vec3(0.0f, 0.0f, 0.07f), glm::mat4(1.0f));
    }

    void Lock(int mode)
    {
        m_host->roi.SetIsRoiDrawn(true);
        m_host->roi.SetLocked(true);
        m_host->roi.SetEnableResizingForMaskOctree(false);
        m_host->roi.SetMaskEditMode(mode);
    }

    bool Press(IController::Button button) { return m_logic->ButtonPressed(m_controller, nullptr, button); }
    bool Release(IController::Button button) { return m_logic->ButtonReleased(m_controller, nullptr, button); }
    // The trigger as the device reports it, and the toolchain's event.
    void PressTrigger()
    {
        m_controller->SetButton(IController::Trigger, IController::kPressed);
        Press(IController::Trigger);
    }
    void ReleaseTrigger()
    {
        m_controller->SetButton(IController::Trigger, 0);
        Release(IController::Trigger);
    }

    std::shared_ptr<RecordingRoiHost> m_host = std::make_shared<RecordingRoiHost>();
    std::shared_ptr<Tool> m_tool;
    RoiToolLogic* m_logic = nullptr;
    RoiToolScene* m_scene = nullptr;
    std::shared_ptr<ScriptedController> m_controller = std::make_shared<ScriptedController>("hand", 0);
};

TEST(RoiToolMathTest, NearestPointColourCycleAndStrokeFlags)
{
    EXPECT_EQ(RoiToolMath::FindNearestPoint(glm::vec3(0.0f), {}), -1);
    // Equal distances: the first wins.
    EXPECT_EQ(RoiToolMath::FindNearestPoint(glm::vec3(0.0f), {glm::vec3(2, 0, 0), glm::vec3(1, 0, 0), glm::vec3(0, -1, 0)}),
              1);
    struct Cycle
    {
        int id, cycle, index;
    };
    for (const Cycle& c : {Cycle{0, 24, 0}, Cycle{1, 24, 1}, Cycle{24, 24, 24}, Cycle{25, 24, 1}, Cycle{0, 16, 0},
                           Cycle{17, 16, 1}, Cycle{16, 16, 16}})
        EXPECT_EQ(RoiToolMath::CycleColourIndex(c.id, c.cycle), c.index) << c.id << " of " << c.cycle;
    EXPECT_EQ(RoiToolMath::StrokeFlags(7, false, false, false), 7u);
    EXPECT_EQ(RoiToolMath::StrokeFlags(7, true, true, true), 7u + 512u + 256u + 4096u);
}

TEST(RoiToolMathTest, BlockBoxAroundTheTipOrOnTheOrigin)
{
    struct Case
    {
        const char* name;
        glm::vec3 tip;
        int height;
        glm::vec3 min, max;
    };
    const Case cases[] = {
        {"inside, two levels", {0.3f, 0.3f, -0.6f}, 2, {0.0f, 0.0f, -1.0f}, {0.5f, 0.5f, -0.5f}},
        {"on a midpoint goes low", {0.0f, 0.0f, 0.0f}, 1, {-1.0f, -1.0f, -1.0f}, {0.0f, 0.0f, 0.0f}},
        {"height 0 inside: the whole box", {0.3f, 0.3f, 0.3f}, 0, {-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f}},
        {"outside: one block on the origin", {2.0f, 0.0f, 0.0f}, 2, {-0.25f, -0.25f, -0.25f}, {0.25f, 0.25f, 0.25f}},
        {"outside, height 0", {0.0f, -3.0f, 0.0f}, 0, {-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f}},
    };
    for (const Case& c : cases)
    {
        const auto [min, max] = RoiToolMath::BlockBoxAt(c.tip, glm::vec3(-1.0f), glm::vec3(1.0f), c.height);
        EXPECT_EQ(min, c.min) << c.name;
        EXPECT_EQ(max, c.max) << c.name;
    }
}

TEST_F(RoiToolTest, ProjectAndRoomCoincideInTheFixture)
{
    TipAt(glm::vec3(0.25f, -0.5f, 0.0f));
    EXPECT_EQ(m_host->transformation.TransformPointToLocal(m_logic->GetControllerTip(m_controller)),
              glm::vec3(0.25f, -0.5f, 0.0f));
}

TEST_F(RoiToolTest, HandlesAreGrabbedStrictlyInsideTheGrabDistanceAndShownInsideTheCandidateDistance)
{
    m_host->roi.SetDrawnBox({glm::vec3(0.0f)}, {{glm::vec3(1.0f, 0.0f, 0.0f), glm::vec3(1.0f, 1.0f, 0.0f)}});
    struct Case
    {
        float x;
        int corner;
        bool candidate;
        glm::ivec4 colour;
        int hint;
    };
    const Case cases[] = {
        {0.0299f, 0, true, glm::ivec4(25, 235, 15, 255), 2},
        {0.03f, -1, true, glm::ivec4(255, 15, 15, 235), 0},
        {0.1f, -1, true, RoiToolMath::CandidateColour(0.1f), 0},
        {0.2f, -1, false, glm::ivec4(0), 0},
    };
    // A resizable region (a block region just made) shows the resize hint; an
    // unlocked one always shows the new-region hint.
    m_host->roi.SetLocked(true);
    m_host->roi.SetEnableResizingForMaskOctree(true);
    for (const Case& c : cases)
    {
        TipAt(glm::vec3(c.x, 0.0f, 0.0f));
        m_logic->Update(0.016f);
        EXPECT_EQ(m_host->roi.GetHighlightedCornerIndex(false), c.corner) << c.x;
        EXPECT_EQ(m_logic->OwnsHighlight(), c.candidate) << c.x;
        EXPECT_EQ(m_logic->GetCandidateColour(), c.colour) << c.x;
        EXPECT_EQ(m_logic->GetHintIcon(), c.hint) << c.x;
    }
    m_host->roi.SetLocked(false);
    m_host->roi.SetEnableResizingForMaskOctree(false);
    m_logic->Update(0.016f);
    EXPECT_EQ(m_host->roi.GetHighlightedCornerIndex(false), -1);
    EXPECT_EQ(m_logic->GetHintIcon(), 1);
    // The fade runs from red at the grab distance towards blue.
    EXPECT_GT(RoiToolMath::CandidateColour(0.1f).b, RoiToolMath::CandidateColour(0.05f).b);
}

TEST_F(RoiToolTest, ACornerBeatsAnEdgeAtEqualDistance)
{
    m_host->roi.SetDrawnBox({glm::vec3(0.0f)}, {{glm::vec3(0.02f, 0.0f, 0.0f), glm::vec3(0.02f, 0.0f, 0.0f)}});
    TipAt(glm::vec3(0.01f, 0.0f, 0.0f));
    m_logic->Update(0.016f);
    EXPECT_EQ(m_host->roi.GetHighlightedCornerIndex(false), 0);
    EXPECT_EQ(m_host->roi.GetHighlightedEdgeIndex(false), -1);

    TipAt(glm::vec3(0.015f, 0.0f, 0.0f));
    m_logic->Update(0.016f);
    EXPECT_EQ(m_host->roi.GetHighlightedCornerIndex(false), -1);
    EXPECT_EQ(m_host->roi.GetHighlightedEdgeIndex(false), 0);
}

TEST_F(RoiToolTest, DraggingTheTriggerDrawsTheBoxAndTheNextReleaseLocksIt)
{
    // Boxes are drawn while the mask octree is previewed.
    m_host->maskPreview = true;
    m_host->previewEnabled = true;
    TipAt(glm::vec3(-0.25f, -0.25f, -0.25f));
    PressTrigger();
    EXPECT_TRUE(m_logic->IsDrawingBox());
    TipAt(glm::vec3(0.25f, 0.5f, 0.0f));
    m_logic->Update(0.016f);
    EXPECT_EQ(m_host->roi.GetMax(), glm::vec3(0.25f, 0.5f, 0.0f));
    TipAt(glm::vec3(0.5f, 0.5f, 0.5f));
    ReleaseTrigger();
    EXPECT_FALSE(m_logic->IsDrawingBox());
    EXPECT_TRUE(m_host->roi.GetIsRoiDrawn());
    EXPECT_EQ(m_host->roi.GetMin(), glm::vec3(-0.25f));
    EXPECT_EQ(m_host->roi.GetMax(), glm::vec3(0.5f));
    EXPECT_FALSE(m_host->roi.GetLocked());

    // Without the octree preview a release locks the drawn region.
    m_host->previewEnabled = false;
    m_host->roi.SetMaskID(4);
    PressTrigger();
    ReleaseTrigger();
    EXPECT_TRUE(m_host->roi.GetLocked());
    EXPECT_TRUE(m_host->Called("SetRendererMaskID 4"));
}

TEST_F(RoiToolTest, APressWithoutPreviewMakesOneBlockRegionAtTheTip)
{
    m_host->transformation.SetBoundingBox({glm::vec3(-1.0f), glm::vec3(1.0f)});
    m_host->pyramidHeight = 2;
    TipAt(glm::vec3(0.3f, 0.3f, -0.6f));
    PressTrigger();
    EXPECT_EQ(m_host->roi.GetMin(), glm::vec3(0.0f, 0.0f, -1.0f));
    EXPECT_EQ(m_host->roi.GetMax(), glm::vec3(0.5f, 0.5f, -0.5f));
    EXPECT_TRUE(m_host->roi.GetLocked());
    EXPECT_TRUE(m_host->roi.GetEnableResizingForMaskOctree());
    EXPECT_TRUE(m_host->roi.GetIsRoiDrawn());
    EXPECT_EQ(m_host->roi.GetMaskEditMode(), RoiToolLogic::Paint);
    for (const char* call : {"SetMaskPreviewMode 1", "SetResolutionMode 1", "UpdateFixedLevel 0 1", "SetMaskModified 1",
                             "action show_mask_octree 1 -999.900024"})
        EXPECT_TRUE(m_host->Called(call)) << call;

    // With the octree preview on, the press makes nothing.
    m_host->calls.clear();
    m_host->maskPreview = false;
    m_host->roi.SetLocked(false);
    m_host->roi.SetEnableResizingForMaskOctree(false);
    m_host->previewEnabled = true;
    PressTrigger();
    EXPECT_FALSE(m_host->Called("SetMaskPreviewMode 1"));
}

struct StrokeCase
{
    const char* name;
    int maskId;
    bool grip;
    bool eraseCurrent;
    bool blank;
    int brushType;
    uint32_t flags;
};

TEST_F(RoiToolTest, PaintStrokesCarryTheMaskIdTheFlagsAndTheBrushType)
{
    const StrokeCase cases[] = {
        {"paint", 5, false, false, false, 0, 5u},
        {"erase with the grip", 5, true, false, false, 0, 5u + 512u},
        {"erase the current mask", 5, false, true, false, 0, 5u + 256u},
        {"blank", 5, false, false, true, 0, 5u + 4096u},
        {"cube", 255, false, false, false, 1, 255u},
    };
    m_host->sharing = true;
    for (const StrokeCase& c : cases)
    {
        Lock(RoiToolLogic::Paint);
        m_host->roi.SetMaskID(uint16_t(c.maskId));
        m_host->strokes.clear();
        m_host->brushes.clear();
        ConfigManager::SetBoolVariable("eraseCurrentMask", c.eraseCurrent);
        ConfigManager::SetBoolVariable("maskBlank", c.blank);
        ConfigManager::SetIntVariable("ROIBrushType", c.brushType);
        TipAt(glm::vec3(0.125f, 0.25f, 0.0f));
        PressTrigger();
        if (c.grip)
            Press(IController::Grip);
        m_logic->Update(0.016f);
        ASSERT_EQ(m_host->brushes.size(), 1u) << c.name;
        EXPECT_EQ(m_host->brushes[0].erase, c.grip) << c.name;
        EXPECT_EQ(m_host->brushes[0].type, c.brushType) << c.name;
        EXPECT_FLOAT_EQ(m_host->brushes[0].radius, RoiToolLogic::kInitialBrushSize) << c.name;
        ASSERT_EQ(m_host->strokes.size(), 1u) << c.name;
        const StateSync::MaskStroke& stroke = m_host->strokes[0];
        EXPECT_EQ(stroke.flags, c.flags) << c.name;
        EXPECT_EQ(glm::vec4(stroke.values[0], stroke.values[1], stroke.values[2], stroke.values[3]),
                  glm::vec4(0.125f, 0.25f, 0.0f, RoiToolLogic::kInitialBrushSize))
            << c.name;
        EXPECT_EQ(stroke.transform[15], float(c.brushType)) << c.name;
        EXPECT_EQ(m_host->cubeRotations.empty(), c.brushType == 0) << c.name;
        if (c.grip)
            Release(IController::Grip);
        ReleaseTrigger();
    }
}

TEST_F(RoiToolTest, StrokesOfMasksPeersCannotReadAreNotSentButStillPainted)
{
    m_host->sharing = true;
    Lock(RoiToolLogic::Paint);
    m_host->roi.SetMaskID(300);
    ZvTest::LogCapture log;
    PressTrigger();
    m_logic->Update(0.016f);
    m_logic->Update(0.016f);
    EXPECT_EQ(m_host->brushes.size(), 2u);
    EXPECT_TRUE(m_host->strokes.empty());
    const std::string text = log.Text();
    EXPECT_NE(text.find("mask 300"), std::string::npos);
    EXPECT_EQ(text.find("mask 300"), text.rfind("mask 300")) << "logged once per mask";

    // Without a session nothing is sent for any id.
    m_host->sharing = false;
    m_host->roi.SetMaskID(3);
    m_logic->Update(0.016f);
    EXPECT_TRUE(m_host->strokes.empty());
}

TEST_F(RoiToolTest, MaskZeroPaintsInColourIndexZeroAndTheGripPaintsWhite)
{
    Lock(RoiToolLogic::Select);
    m_host->roi.SetMaskID(0);
    m_logic->Update(0.016f);
    EXPECT_EQ(m_logic->GetBrushColour(), glm::ivec4(glm::ivec3(GetIndexedColor(0)), 255));
    m_host->roi.SetMaskID(25);
    m_logic->Update(0.016f);
    EXPECT_EQ(m_logic->GetBrushColour(), glm::ivec4(glm::ivec3(GetIndexedColor(1)), 255));
    m_host->roi.SetMaskEditMode(RoiToolLogic::Paint);
    Press(IController::Grip);
    m_logic->Update(0.016f);
    EXPECT_EQ(m_logic->GetBrushColour(), glm::ivec4(255));
    EXPECT_EQ(m_logic->GetHintIcon(), 8);
}

TEST_F(RoiToolTest, SelectPicksWithoutARecountAndTakesThePickedMask)
{
    Lock(RoiToolLogic::Select);
    m_host->roi.SetMaskID(2);
    m_host->maskUnderTip = 7;
    PressTrigger();
    ASSERT_EQ(m_host->probes.size(), 1u);
    EXPECT_EQ(m_host->probes[0].kind, RoiToolLogic::PickProbe);
    EXPECT_FLOAT_EQ(m_host->probes[0].radius, 0.5f) << "0.004 in a room of scale 1 is below the smallest probe";
    EXPECT_FALSE(m_logic->IsTriggerHeld());
    ReleaseTrigger();
    EXPECT_TRUE(m_host->Called("SetCountVolume 0"));
    EXPECT_FALSE(m_host->Called("SetCountVolume 1"));
    EXPECT_TRUE(m_host->Called("SetMaskID 7 0"));
    EXPECT_EQ(m_host->roi.GetMaskID(), 7);
}

TEST_F(RoiToolTest, MergeWithNothingPickedPicksFirstThenMergesWithAnUndoPair)
{
    Lock(RoiToolLogic::Merge);
    m_host->maskUnderTip = 3;
    m_host->idPair = {4, 3};
    PressTrigger();
    ReleaseTrigger();
    ASSERT_EQ(m_host->probes.size(), 1u);
    EXPECT_EQ(m_host->probes[0].kind, RoiToolLogic::PickProbe);
    EXPECT_TRUE(m_host->Called("SetCountVolume 1"));

    PressTrigger();
    ASSERT_EQ(m_host->probes.size(), 2u);
    EXPECT_EQ(m_host->probes[1].kind, RoiToolLogic::MergeProbe);
    EXPECT_EQ(m_host->roi.PopUndoIdPair(), glm::uvec2(4, 3));
    // Held, the merge probe is issued every frame.
    m_logic->Update(0.016f);
    EXPECT_EQ(m_host->probes.size(), 3u);
    ReleaseTrigger();

    Lock(RoiToolLogic::Delete);
    PressTrigger();
    EXPECT_EQ(m_host->probes.back().kind, RoiToolLogic::DeleteProbe);
    EXPECT_EQ(m_host->roi.PopUndoIdPair(), glm::uvec2(4, 0));
}

TEST_F(RoiToolTest, DilateRunsWhileTheTriggerIsHeld)
{
    Lock(RoiToolLogic::Dilate);
    PressTrigger();
    EXPECT_TRUE(m_host->Called("DilateMasks 1"));
    EXPECT_FALSE(m_host->Called("DilateMasks 0"));
    ReleaseTrigger();
    EXPECT_TRUE(m_host->Called("DilateMasks 0"));
}

TEST_F(RoiToolTest, AGripReleaseInPaintModeEndsTheStroke)
{
    Lock(RoiToolLogic::Paint);
    PressTrigger();
    Press(IController::Grip);
    EXPECT_TRUE(m_logic->IsGripHeld());
    EXPECT_TRUE(Release(IController::Grip));
    EXPECT_FALSE(m_logic->IsGripHeld());
    EXPECT_FALSE(m_logic->IsTriggerHeld());
    EXPECT_EQ(m_host->Count("CreateHistogram"), 1);
    EXPECT_TRUE(m_host->Called("SetCountVolume 1"));
}

TEST_F(RoiToolTest, ALostTriggerReleaseIsSentOnce)
{
    m_host->maskPreview = true;
    m_host->previewEnabled = true;
    TipAt(glm::vec3(0.0f));
    PressTrigger();
    ASSERT_TRUE(m_logic->IsDrawingBox());
    // The device lets go; the toolchain never says so.
    m_controller->SetButton(IController::Trigger, 0);
    TipAt(glm::vec3(0.25f));
    m_logic->Update(0.016f);
    m_logic->Update(0.016f);
    EXPECT_FALSE(m_logic->IsTriggerHeld());
    EXPECT_EQ(m_host->Count("CreateHistogram"), 1);
    EXPECT_TRUE(m_host->roi.GetIsRoiDrawn());
    EXPECT_EQ(m_host->roi.GetMax(), glm::vec3(0.25f));
}

TEST_F(RoiToolTest, BadPosesAndAClosedProjectPaintAndSendNothing)
{
    m_host->sharing = true;
    Lock(RoiToolLogic::Paint);
    PressTrigger();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    m_controller->SetPose(glm::vec3(nan, 0.0f, 0.0f), glm::mat4(1.0f));
    EXPECT_NO_THROW(m_logic->Update(0.016f));
    m_controller->SetPose(glm::vec3(0.0f), glm::mat4(std::numeric_limits<float>::infinity()));
    EXPECT_NO_THROW(m_logic->Update(0.016f));
    EXPECT_TRUE(m_host->brushes.empty());
    EXPECT_TRUE(m_host->strokes.empty());

    // The project closes mid-stroke.
    TipAt(glm::vec3(0.0f));
    m_host->project = false;
    EXPECT_NO_THROW(m_logic->Update(0.016f));
    EXPECT_FALSE(m_logic->IsTriggerHeld());
    EXPECT_FALSE(Press(IController::Trigger));
    EXPECT_FALSE(Release(IController::Trigger));
    EXPECT_TRUE(m_host->brushes.empty());
    EXPECT_TRUE(m_host->strokes.empty());
}

TEST(RoiToolRadialTest, TheMenuForEveryState)
{
    using A = RoiToolLogic::RadialAction;
    namespace D = RadialDirection;
    struct Expected
    {
        int direction;
        std::string icon, text;
        A action;
    };
    struct Case
    {
        const char* name;
        bool drawn, segmentation, resizing, keep;
        std::vector<Expected> buttons;
    };
    const Case cases[] = {
        {"no region", false, false, false, false, {}},
        {"no region, resizing", false, true, true, false, {}},
        {"2-D segmentation", true, true, false, true, {}},
        {"resizable",
         true,
         false,
         true,
         false,
         {{D::kRight, "lock.pvr", "Lock ROI", A::Lock}, {D::kLeft, "x.pvr", "Deactivate ROI", A::Deactivate}}},
        {"locked",
         true,
         false,
         false,
         false,
         {{D::kRight, "new.pvr", "New Mask", A::NewMask},
          {D::kUpRight, "paint.pvr", "Paint Mode", A::PaintMode},
          {D::kLeft, "merge.pvr", "Merge Mode", A::MergeMode},
          {D::kDownLeft, "trash.pvr", "Delete Mode", A::DeleteMode},
          {D::kUpLeft, "color_picker.pvr", "Select Mode", A::SelectMode},
          {D::kDownRight, "unlock.pvr", "Unlock ROI", A::Unlock}}},
    };
    for (const Case& c : cases)
    {
        const RoiToolLogic::RadialLayout layout = RoiToolLogic::LayoutRadialMenu(c.drawn, c.segmentation, c.resizing);
        EXPECT_EQ(layout.keep, c.keep) << c.name;
        ASSERT_EQ(layout.buttons.size(), c.buttons.size()) << c.name;
        for (size_t i = 0; i < c.buttons.size(); ++i)
        {
            EXPECT_EQ(layout.buttons[i].direction, c.buttons[i].direction) << c.name << " " << i;
            EXPECT_EQ(layout.buttons[i].icon, c.buttons[i].icon) << c.name << " " << i;
            EXPECT_EQ(layout.buttons[i].text, c.buttons[i].text) << c.name << " " << i;
            EXPECT_EQ(layout.buttons[i].action, c.buttons[i].action) << c.name << " " << i;
        }
    }
}

TEST_F(RoiToolTest, RadialModesSetTheEditModeAndMergeResetsThePair)
{
    Lock(RoiToolLogic::Paint);
    using A = RoiToolLogic::RadialAction;
    const std::pair<A, int> modes[] = {{A::SelectMode, 1}, {A::MergeMode, 2}, {A::DeleteMode, 3}, {A::PaintMode, 0}};
    for (const auto& [action, mode] : modes)
    {
        m_logic->RunRadialAction(action, false);
        EXPECT_EQ(m_host->roi.GetMaskEditMode(), mode);
    }
    EXPECT_EQ(m_host->Count("ResetIdPair"), 1);
}

TEST_F(RoiToolTest, LockingWhileABlockIsSavedIsRefused)
{
    m_host->roi.SetIsRoiDrawn(true);
    m_host->roi.SetLocked(true);
    m_host->roi.SetEnableResizingForMaskOctree(true);
    m_host->savingBlock = true;
    m_logic->RunRadialAction(RoiToolLogic::RadialAction::Lock, true);
    EXPECT_EQ(m_host->messages, std::vector<std::string>{"Saving mask blocks, please wait and try again later. 3000"});
    EXPECT_TRUE(m_host->roi.GetEnableResizingForMaskOctree());
    EXPECT_FALSE(m_host->Called("UpdateMaxFixedLevelByRoi"));

    m_host->savingBlock = false;
    m_host->roi.CacheMaskResolutionSettings({3, true});
    m_host->roi.SetSelectedRoiID(5);
    m_logic->ApplyRoiLock(true);
    EXPECT_FALSE(m_host->roi.GetEnableResizingForMaskOctree());
    EXPECT_EQ(m_host->roi.GetSelectedRoiID(), 0);
    EXPECT_TRUE(m_host->Called("SetResolutionMode 1"));
    EXPECT_TRUE(m_host->Called("UpdateFixedLevel 3 1"));
}

TEST_F(RoiToolTest, UnlockingSavesEveryPendingBlockInTheBackgroundAndCachesTheResolution)
{
    Lock(RoiToolLogic::Paint);
    m_host->pendingBlocks = {3, 5};
    m_host->fixedLevel = 2;
    m_host->resolutionMode = 0;
    ZvTest::LogCapture log;
    m_logic->RunRadialAction(RoiToolLogic::RadialAction::Unlock, false);
    EXPECT_TRUE(log.Contains("saving mask block 3, Async"));
    EXPECT_TRUE(log.Contains("saving mask block 5, Async"));
    EXPECT_TRUE(m_host->pendingBlocks.empty());
    EXPECT_TRUE(m_host->roi.GetEnableResizingForMaskOctree());
    EXPECT_EQ(m_host->roi.GetCachedMaskResolutionSettings(), std::make_pair(2, false));
    for (const char* call : {"AppendMaskOctreeIndex 1", "ClearMaskNodes 1", "ClearCache", "SetResolutionMode 1",
                             "UpdateFixedLevel 0 1"})
        EXPECT_TRUE(m_host->Called(call)) << call;
}

TEST_F(RoiToolTest, NewMaskTakesTheNextFreeIdOrSaysThereIsNone)
{
    Lock(RoiToolLogic::Paint);
    m_host->roi.SetMaskID(4);
    m_host->nextId = 0;
    m_logic->NewMask();
    EXPECT_EQ(m_host->messages, std::vector<std::string>{"No unused masks found. 3000"});
    EXPECT_EQ(m_host->roi.GetMaskID(), 4);

    m_host->bound = true;
    m_host->nextId = 6;
    m_host->attachedNextId = 9;
    m_logic->NewMask();
    EXPECT_EQ(m_host->roi.GetMaskID(), 6);
    EXPECT_EQ(m_host->attachedRoi.GetMaskID(), 9);
}

TEST_F(RoiToolTest, DeactivateDeselectsAndClearsThePreviewBox)
{
    Lock(RoiToolLogic::Paint);
    m_host->roi.SetSelectedRoiID(2);
    m_logic->DeactivateRoi();
    EXPECT_EQ(m_host->roi.GetSelectedRoiID(), 0);
    for (const char* call :
         {"ClearRegionPlot", "AppendMaskOctreeIndex 1", "ClearMaskNodes 0", "action show_mask_octree 0 -999.900024"})
        EXPECT_TRUE(m_host->Called(call)) << call;
}

TEST_F(RoiToolTest, TheSurfacesQuestionComesOnceWhenCreationEndsAndEitherAnswerResetsTheTool)
{
    Lock(RoiToolLogic::Paint);
    for (const bool save : {true, false})
    {
        m_host->prompts.clear();
        m_host->calls.clear();
        RoiToolLogic::SetSurfaceCreationPending();
        m_host->meshTasksRunning = true;
        m_logic->Update(0.016f);
        EXPECT_TRUE(m_host->prompts.empty());
        EXPECT_TRUE(m_scene->IsIndicatorVisible());
        m_host->meshTasksRunning = false;
        m_logic->Update(0.016f);
        m_logic->Update(0.016f);
        ASSERT_EQ(m_host->prompts.size(), 1u);
        const RecordingRoiHost::Prompt prompt = m_host->prompts[0];
        EXPECT_EQ(prompt.title, "Save surfaces?");
        EXPECT_EQ(prompt.text, "Indicate whether you'd like to save or discard the created surfaces.");
        EXPECT_EQ(prompt.first, "Discard");
        EXPECT_EQ(prompt.second, "Save");
        EXPECT_TRUE(m_logic->IsSurfacePromptShown());
        EXPECT_FALSE(m_scene->IsIndicatorVisible());
        (save ? prompt.onSecond : prompt.onFirst)();
        EXPECT_TRUE(m_host->Called(save ? "SaveNewMeshes" : "DiscardNewMeshes"));
        EXPECT_FALSE(RoiToolLogic::IsSurfaceCreationPending());
        EXPECT_FALSE(m_logic->IsSurfacePromptShown());
        EXPECT_TRUE(m_scene->IsTabletDirty());
    }
}

TEST_F(RoiToolTest, WithoutAProjectTheSurfacesAnswerDoesNothing)
{
    Lock(RoiToolLogic::Paint);
    RoiToolLogic::SetSurfaceCreationPending();
    m_logic->Update(0.016f);
    ASSERT_EQ(m_host->prompts.size(), 1u);
    m_host->project = false;
    m_host->prompts[0].onSecond();
    EXPECT_FALSE(m_host->Called("SaveNewMeshes"));
    EXPECT_TRUE(RoiToolLogic::IsSurfaceCreationPending());
    // The next frame without a project hides the prompt's views.
    m_logic->Update(0.016f);
    EXPECT_TRUE(m_host->Called("HideView 11"));
    EXPECT_TRUE(m_host->Called("HideView 10"));
    EXPECT_FALSE(m_logic->IsSurfacePromptShown());
}

TEST(RoiToolTabletTest, TheScreenTexts)
{
    const RoiToolScene::TabletText zero = RoiToolScene::MakeTabletText(0, 12.34f, "??");
    EXPECT_EQ(zero.swatch, "<c#" + GetIndexedColorHex(0) + ">\u25A0</c>  Mask #<b>0</b>");
    EXPECT_EQ(zero.volume, "<c#888888ff>12.3</c>");
    EXPECT_EQ(zero.exponent, "<c#888888ff>3</c>");
    EXPECT_EQ(zero.unit, "<c#888888ff>units</c>");
    EXPECT_EQ(RoiToolScene::MakeTabletText(17, 0.0f, "").unit, "<c#888888ff>units</c>");
    const RoiToolScene::TabletText other = RoiToolScene::MakeTabletText(17, 0.0f, "um");
    EXPECT_EQ(other.swatch, "<c#" + GetIndexedColorHex(1) + ">\u25A0</c>  Mask #<b>17</b>");
    EXPECT_EQ(other.unit, "<c#888888ff>um</c>");
}

TEST_F(RoiToolTest, TheTabletShowsTheLockedRegionsMask)
{
    Lock(RoiToolLogic::Paint);
    m_host->roi.SetMaskID(0);
    m_host->unit = "??";
    m_host->maskedVolume = 2.5f;
    m_logic->RefreshMaskVolumes(true, false);
    EXPECT_TRUE(m_scene->IsTabletDirty());
    EXPECT_TRUE(m_scene->IsShowingMask());
    m_scene->Update(0.016f);
    EXPECT_FALSE(m_scene->IsTabletDirty());
    EXPECT_EQ(m_scene->GetLastTabletText().swatch, "<c#" + GetIndexedColorHex(0) + ">\u25A0</c>  Mask #<b>0</b>");
    EXPECT_EQ(m_scene->GetLastTabletText().unit, "<c#888888ff>units</c>");
    EXPECT_EQ(m_scene->GetLastTabletText().volume, "<c#888888ff>2.5</c>");
    // Locked and clean: no render until asked.
    const int renders = m_scene->GetTabletRenderCount();
    m_scene->Update(0.016f);
    EXPECT_EQ(m_scene->GetTabletRenderCount(), renders);
}

class RoiToolDialTest : public RoiToolTest
{
protected:
    // Circles the thumb by the angle (radians, clockwise negative) in small steps.
    void Turn(float radians)
    {
        const int steps = 40;
        for (int i = 1; i <= steps; ++i)
        {
            m_angle += radians / float(steps);
            m_controller->SetAxis(0, glm::vec2(std::cos(m_angle), std::sin(m_angle)));
            m_scene->Update(0.016f);
        }
    }
    void Touch()
    {
        m_controller->SetAxis(0, glm::vec2(std::cos(m_angle), std::sin(m_angle)));
        m_controller->SetButton(IController::Pad, IController::kTouched);
        EXPECT_TRUE(m_scene->ButtonTouched(m_controller, nullptr, IController::Pad));
    }
    float m_angle = 0.0f;
};

TEST_F(RoiToolDialTest, TheDialSetsTheBrushFromTheSmallestToTheLargest)
{
    Lock(RoiToolLogic::Paint);
    Touch();
    Turn(0.3f);
    EXPECT_FLOAT_EQ(m_logic->GetBrushSize(), 0.004f) << "slot 15 is the smallest brush";
    Turn(-20.0f);
    EXPECT_EQ(m_scene->GetDial().m_currentSlot[0], 0);
    EXPECT_FLOAT_EQ(m_logic->GetBrushSize(), 0.064f);
    EXPECT_TRUE(m_scene->ButtonUntouched(m_controller, nullptr, IController::Pad));
}

TEST_F(RoiToolDialTest, TheDialRestsWhileThePadIsClickedOutsidePaintModeOrUnlocked)
{
    Lock(RoiToolLogic::Paint);
    Touch();
    m_controller->SetButton(IController::Pad, IController::kPressed);
    Turn(-6.0f);
    EXPECT_FLOAT_EQ(m_logic->GetBrushSize(), RoiToolLogic::kInitialBrushSize);

    m_controller->SetButton(IController::Pad, IController::kTouched);
    m_host->roi.SetMaskEditMode(RoiToolLogic::Select);
    Turn(-6.0f);
    EXPECT_FLOAT_EQ(m_logic->GetBrushSize(), RoiToolLogic::kInitialBrushSize);

    m_host->roi.SetLocked(false);
    EXPECT_FALSE(m_scene->ButtonTouched(m_controller, nullptr, IController::Pad));
}
} // namespace
