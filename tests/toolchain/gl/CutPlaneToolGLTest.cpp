#include "toolchain/components/cutplane/CutPlane.h"
#include "toolchain/components/cutplane/CutPlaneToolMenuHandler.h"
#include "toolchain/components/cutplane/CutPlaneToolScene.h"

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "foundation/voxels/octree/OctreeDriver.h"
#include "foundation/voxels/raster/Raster.h"
#include "foundation/voxels/raster/RasterTypes.h"
#include "projectfileio/ProjectCreation.h"
#include "projects/CutPlaneManager.h"
#include "projects/IProjectHost.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/DataSliceRenderer.h"
#include "projects/voxelproject/VoxelProject.h"
#include "support/LogCapture.h"
#include "support/RecordingGeometrySharing.h"
#include "support/ScriptedVRDevice.h"
#include "support/gl/FullCoreGLTest.h"
#include "toolchain/RadialMenuTexts.h"
#include "toolchain/Toolchain.h"
#include "toolchain/components/radialmenu/RadialMenuComponent.h"
#include "toolchain/ToolchainFixture.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/events/BasicEvents.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqgui/GUISlider.h"
#include "tqframework/tqshader/Shader.h"
#include "tqframework/tqshader/ShaderCache.h"
#include "tqframework/tqtextengine/TextEngine.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "vrselector/VRSelector.h"

#include "HeadsetToolchainGLTest.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace
{
using TQ::BasicEvents::GUIAction;
using TQ::VR::IController;
using ZvTest::ScriptedController;
using ZvTest::ScriptedVRDevice;

constexpr int kEdge = 16;

// Both hands hold the shipped cut-plane tool of a toolchain of Core, whose controllers
// a scripted headset reports, over a converted 16-voxel cube.
class CutPlaneToolGLTest : public ZvTest::HeadsetToolchainGLTest
{
protected:
    void SetUp() override
    {
        HeadsetToolchainGLTest::SetUp();
        ZvTest::LogCapture quiet;
        ConfigManager::SetBoolVariable("useSlabClippingR", false);
        ConfigManager::SetBoolVariable("useSlabClippingL", false);
        ConfigManager::SetBoolVariable("showPatchR", false);
        ConfigManager::SetBoolVariable("showAllPlanes", false);
        ConfigManager::SetBoolVariable("snapToAxis", false);
        ConfigManager::SetFloatVariable("cutplaneAngleOffset", 0.0f);
        ConfigManager::SetFloatVariable("slabWidthR", 2.0f);
        StartCore();
        UseTextShader();
        StartToolchain(FakeServices());
        StartHeadset();
        m_rightTool = m_toolchain->SetSecondaryTool("CutplaneTool");
        m_leftTool = m_toolchain->SetPrimaryTool("CutplaneTool");
        m_right->SetPose(glm::vec3(0.0f, 0.0f, 0.5f), glm::mat4(1.0f));
        m_left->SetPose(glm::vec3(0.5f, 0.0f, 0.5f), glm::mat4(1.0f));
    }

    void TearDown() override
    {
        m_rightTool.reset();
        m_leftTool.reset();
        HeadsetToolchainGLTest::TearDown();
    }

    VoxelProject* OpenProject() { return OpenCube(glm::vec3(0.0f, 0.0f, 0.4f), 1.0f, kEdge); }

    CutPlaneToolMenuHandler* Menu(const std::shared_ptr<Tool>& tool) const
    {
        return tool ? dynamic_cast<CutPlaneToolMenuHandler*>(tool->GetMenuHandler()) : nullptr;
    }
    CutPlane* Logic(const std::shared_ptr<Tool>& tool) const { return tool ? tool->GetCutPlane() : nullptr; }

    static GUIAction Action(const std::string& name, const std::string& argument = "", bool checked = false,
                            float value = 0.0f)
    {
        GUIAction action;
        action.action = name;
        action.argument = argument;
        action.checked = checked;
        action.value1 = value;
        return action;
    }

    static std::string LabelText(GUIElement* root, const char* name)
    {
        auto* label = root ? dynamic_cast<GUILabel*>(root->FindChild(name)) : nullptr;
        return label ? label->GetText() : "<none>";
    }

    static int ItemCount(GUIElement* root)
    {
        int count = 0;
        if (GUIElement* container = root ? root->FindChild("cut_list_container") : nullptr)
            container->ForEachChild([&](GUIElement*) { ++count; });
        return count;
    }

    // Five planes x = 1 .. 5 in entries 0 to 4.
    static void StorePlanes(VoxelProject& project, int count)
    {
        OctreeDriver& octree = project.GetOctree();
        octree.ResetCutplane(true);
        for (int i = 0; i < count; ++i)
        {
            octree.SetCutPlaneObject(glm::vec4(1.0f, 0.0f, 0.0f, -float(i + 1)));
            octree.NextCutplane();
        }
    }

    std::shared_ptr<Tool> m_rightTool;
    std::shared_ptr<Tool> m_leftTool;
};
} // namespace

TEST_F(CutPlaneToolGLTest, TheShippedToolHasItsComponentsAndItsRadialCommands)
{
    ASSERT_NE(m_rightTool, nullptr);
    EXPECT_NE(Logic(m_rightTool), nullptr);
    EXPECT_NE(dynamic_cast<CutPlaneToolScene*>(m_rightTool->GetScene()), nullptr);
    ASSERT_NE(Menu(m_rightTool), nullptr);
    EXPECT_NE(Menu(m_rightTool)->GetItemTemplate(), nullptr);
    RadialMenuComponent* radial = m_rightTool->GetRadialMenu();
    ASSERT_NE(radial, nullptr);
    EXPECT_EQ(radial->GetButtonText(RadialDirection::kUp), "Next Cutplane");
    EXPECT_EQ(radial->GetButtonText(RadialDirection::kLeft), "Reset Cuts");
    EXPECT_EQ(radial->GetButtonText(RadialDirection::kRight), "Use Slab Clipping");
    EXPECT_EQ(radial->GetButtonText(RadialDirection::kDown), "Show Raw Data Patch");
    Logic(m_rightTool)->ToggleSlabClipping();
    EXPECT_EQ(radial->GetButtonText(RadialDirection::kRight), "Use Plane Cuts");
}

TEST_F(CutPlaneToolGLTest, AStoredSlabWidthOutsideItsRangeIsPulledInWhenTheMenuIsRebuilt)
{
    CutPlaneToolMenuHandler* menu = Menu(m_rightTool);
    ASSERT_NE(menu, nullptr);
    std::unique_ptr<GUIElement> root(menu->LoadMenu());
    ASSERT_NE(root, nullptr);
    OpenProject();
    // Voxels of 1 and a 16-voxel cube: 1 to 0.2 x the diagonal.
    const float hi = 0.2f * glm::length(glm::vec3(float(kEdge)));
    ConfigManager::SetFloatVariable("slabWidthR", 100.0f);
    menu->RefreshMenu();
    EXPECT_FLOAT_EQ(ConfigManager::GetFloatVariable("slabWidthR"), hi);
    EXPECT_EQ(LabelText(root.get(), "slab_width_value").substr(0, 4), "5.54");
    ConfigManager::SetFloatVariable("slabWidthR", 0.01f);
    menu->RefreshMenu();
    EXPECT_FLOAT_EQ(ConfigManager::GetFloatVariable("slabWidthR"), 1.0f);
    auto* slider = dynamic_cast<GUISlider*>(root->FindChild("slab_width_slider"));
    ASSERT_NE(slider, nullptr);
    EXPECT_FLOAT_EQ(slider->GetValue(), 1.0f);
}

TEST_F(CutPlaneToolGLTest, TheSlabWidthDialStepsOneHundredthOfTheRangeAcrossTheRingEnd)
{
    CutPlaneToolMenuHandler* menu = Menu(m_rightTool);
    std::unique_ptr<GUIElement> root(menu->LoadMenu());
    OpenProject();
    const float step = (0.2f * glm::length(glm::vec3(float(kEdge))) - 1.0f) * 0.01f;
    auto* scene = dynamic_cast<CutPlaneToolScene*>(m_rightTool->GetScene());
    ASSERT_NE(scene, nullptr);
    CutPlane* logic = Logic(m_rightTool);
    ConfigManager::SetFloatVariable("slabWidthR", 2.0f);

    // 0 to 24: backward, wider.
    scene->GetDial().m_angle[0] = -0.01f;
    scene->Update(0.0f);
    ASSERT_EQ(scene->GetCurrentSlot(), 24);
    logic->Update(0.0f);
    EXPECT_NEAR(ConfigManager::GetFloatVariable("slabWidthR"), 2.0f + step, 1e-5f);
    // 24 to 0: forward, narrower.
    scene->GetDial().m_angle[0] = 0.01f;
    scene->Update(0.0f);
    ASSERT_EQ(scene->GetCurrentSlot(), 0);
    logic->Update(0.0f);
    EXPECT_NEAR(ConfigManager::GetFloatVariable("slabWidthR"), 2.0f, 1e-5f);
}

TEST_F(CutPlaneToolGLTest, DeletingAnEntryKeepsTheLaterColoursWithTheirPlanesAndTheSelectionRules)
{
    CutPlaneToolMenuHandler* menu = Menu(m_rightTool);
    std::unique_ptr<GUIElement> root(menu->LoadMenu());
    VoxelProject* project = OpenProject();
    StorePlanes(*project, 5);
    CutPlaneManager* colours = project->GetCutPlaneManager();
    const glm::vec4 colour3 = colours->GetColor(3), colour4 = colours->GetColor(4);
    ASSERT_NE(colour3, colour4);
    project->GetOctree().SelectCutplaneIndex(4);
    menu->OnGUIAction(Action("cutsTab"));
    menu->Update(0.0f);
    EXPECT_EQ(ItemCount(root.get()), 5);

    const int recorded = m_playback.keyFramesRecorded;
    menu->OnGUIAction(Action("delete_cut_item", "2"));
    const auto planes = project->GetOctree().GetCutPlaneList();
    EXPECT_EQ(planes[2], glm::vec4(1, 0, 0, -4));
    EXPECT_EQ(planes[3], glm::vec4(1, 0, 0, -5));
    EXPECT_EQ(planes[4], glm::vec4(0.0f));
    EXPECT_EQ(colours->GetColor(2), colour3);
    EXPECT_EQ(colours->GetColor(3), colour4);
    EXPECT_EQ(project->GetOctree().GetCutplaneIndex(), 4) << "on the first empty entry";
    EXPECT_EQ(m_playback.keyFramesRecorded, recorded + 1);
    EXPECT_EQ(ItemCount(root.get()), 4);

    project->GetOctree().SelectCutplaneIndex(1);
    menu->OnGUIAction(Action("delete_cut_item", "1"));
    EXPECT_EQ(project->GetOctree().GetCutplaneIndex(), 0) << "the selected entry went";
}

TEST_F(CutPlaneToolGLTest, IndexArgumentsThatAreNotAnEntryChangeNothing)
{
    CutPlaneToolMenuHandler* menu = Menu(m_rightTool);
    std::unique_ptr<GUIElement> root(menu->LoadMenu());
    VoxelProject* project = OpenProject();
    StorePlanes(*project, 3);
    project->GetOctree().SelectCutplaneIndex(1);
    menu->OnGUIAction(Action("cutsTab"));
    const auto before = project->GetOctree().GetCutPlaneList();
    for (const char* argument : {"", "x", "1x", "-1", "10", "99999999999999999999", " 2", "+2"})
    {
        SCOPED_TRACE(argument);
        menu->OnGUIAction(Action("select_cut", argument));
        menu->OnGUIAction(Action("delete_cut_item", argument));
        EXPECT_EQ(project->GetOctree().GetCutplaneIndex(), 1);
        EXPECT_EQ(project->GetOctree().GetCutPlaneList(), before);
    }
    menu->OnGUIAction(Action("select_cut", "2"));
    EXPECT_EQ(project->GetOctree().GetCutplaneIndex(), 2);
}

TEST_F(CutPlaneToolGLTest, TheAngleIsRoundedAndTheOtherHandsPageIsAskedToRebuild)
{
    CutPlaneToolMenuHandler* menu = Menu(m_rightTool);
    std::unique_ptr<GUIElement> root(menu->LoadMenu());
    VoxelProject* project = OpenProject();
    project->GetCutPlaneManager()->SetActiveHands(0);
    menu->OnGUIAction(Action("cutplane_angle_offset", "", false, 14.6f));
    EXPECT_EQ(ConfigManager::GetFloatVariable("cutplaneAngleOffset"), 15.0f);
    EXPECT_EQ(LabelText(root.get(), "cutplane_angle_offset_value"), "15");
    // The right hand's page changed it: the left hand's flag is set, its own kept.
    EXPECT_EQ(project->GetCutPlaneManager()->GetActiveHands(), std::make_pair(uint8_t(1), uint8_t(0)));
    menu->OnGUIAction(Action("cutplane_angle_offset", "", false, -14.5f));
    EXPECT_EQ(ConfigManager::GetFloatVariable("cutplaneAngleOffset"), -15.0f);
}

TEST_F(CutPlaneToolGLTest, ACutWithOneHandRebuildsBothHandsPages)
{
    CutPlaneToolMenuHandler* rightMenu = Menu(m_rightTool);
    CutPlaneToolMenuHandler* leftMenu = Menu(m_leftTool);
    std::unique_ptr<GUIElement> rightRoot(rightMenu->LoadMenu());
    std::unique_ptr<GUIElement> leftRoot(leftMenu->LoadMenu());
    VoxelProject* project = OpenProject();
    rightMenu->OnGUIAction(Action("cutsTab"));
    leftMenu->OnGUIAction(Action("cutsTab"));
    rightMenu->Update(0.0f);
    leftMenu->Update(0.0f);
    ASSERT_EQ(ItemCount(leftRoot.get()), 0);

    // The right hand aims into the cube and pulls the trigger.
    m_right->SetPose(glm::vec3(0.0f, 0.0f, 0.5f), glm::mat4(1.0f));
    m_right->SetButton(IController::Trigger, IController::kPressed);
    m_device->Queue(ScriptedVRDevice::Pressed, m_right, m_left, IController::Trigger);
    m_device->PollEvents(m_toolchain.get());
    ASSERT_TRUE(Logic(m_rightTool)->IsHeld());
    Logic(m_rightTool)->Update(0.016f);
    ASSERT_NE(project->GetOctree().GetCutPlaneList()[0], glm::vec4(0.0f));

    leftMenu->Update(0.0f);
    rightMenu->Update(0.0f);
    EXPECT_EQ(ItemCount(leftRoot.get()), 1);
    EXPECT_EQ(ItemCount(rightRoot.get()), 1);
    EXPECT_EQ(project->GetCutPlaneManager()->GetActiveHands(), std::make_pair(uint8_t(0), uint8_t(0)));
    GUIElement* item = rightRoot->FindChild("item_root_0");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(LabelText(item, "item_name"), "<b>#0</b>");
}

TEST_F(CutPlaneToolGLTest, TheBladeStandsBesideTheHandAndOtherUsersBladesFollowTheirAngles)
{
    GeometryRenderer* renderer = m_core->GetGeometryRenderer();
    ASSERT_NE(renderer, nullptr);
    renderer->Clear(false);
    Logic(m_rightTool)->DrawBlades(0.0f, glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, 1.0f), true);
    ASSERT_EQ(renderer->GetVertices().size(), 3u);
    // One item per corner, all with the blade's texture.
    ASSERT_EQ(renderer->GetAlphaPlanes().size(), 3u);
    EXPECT_NE(renderer->GetAlphaPlanes()[0].texture, nullptr) << "CutplaneBlades.pvr";
    const TQ::VRWorldTransform& world = *m_core->GetVRWorldTransform();
    const GeometryVertex& a = renderer->GetVertices()[2];
    const glm::vec3 expected = world.TransformPoint(glm::vec3(1.0f - 0.15f, 1.0f, 1.0f - 0.07f));
    EXPECT_NEAR(a.x, expected.x, 1e-5f);
    EXPECT_NEAR(a.z, expected.z, 1e-5f);

    // Another user holds the tool in hand 1: the toolchain draws that user's blade; an
    // angle that is not finite draws none.
    m_session.userId = 0;
    m_session.clientSlots = 1u << 1;
    m_session.toolNames[0] = {"", ""};
    m_session.toolNames[1] = {"", "CutplaneTool"};
    m_session.users[1].hands[1] = glm::translate(glm::mat4(1.0f), glm::vec3(0.5f, 0.0f, 0.0f));
    m_session.users[1].head = glm::translate(glm::mat4(1.0f), glm::vec3(100.0f, 0.0f, 0.0f));
    m_session.users[1].cutplaneOffset = 45.0f;
    const TQ::Camera camera;
    renderer->Clear(false);
    m_toolchain->NonGUIDraw(camera);
    EXPECT_EQ(renderer->GetAlphaPlanes().size(), 3u);
    m_session.users[1].cutplaneOffset = std::numeric_limits<float>::quiet_NaN();
    renderer->Clear(false);
    m_toolchain->NonGUIDraw(camera);
    EXPECT_TRUE(renderer->GetAlphaPlanes().empty());
}

TEST_F(CutPlaneToolGLTest, SnappedCutsNameTheirSliceAndLieOnADataAxis)
{
    VoxelProject* project = OpenProject();
    Logic(m_rightTool)->SetSnapToAxis(true);
    m_right->SetButton(IController::Trigger, IController::kPressed);
    m_device->Queue(ScriptedVRDevice::Pressed, m_right, m_left, IController::Trigger);
    m_device->PollEvents(m_toolchain.get());
    Logic(m_rightTool)->Update(0.016f);
    const glm::vec4 plane = project->GetOctree().GetCutPlaneList()[0];
    // The controller's -y, tilted, is mostly the world's -y: the plane is an XZ plane.
    EXPECT_EQ(glm::vec3(plane), glm::vec3(0.0f, -1.0f, 0.0f));
    const std::string label = Logic(m_rightTool)->GetSliceLabel();
    ASSERT_EQ(label.rfind("XZ Slice ", 0), 0u) << label;
    const int slice = std::stoi(label.substr(9));
    EXPECT_GE(slice, 0);
    EXPECT_LE(slice, kEdge);
}

TEST_F(CutPlaneToolGLTest, TheRawDataPatchIsShownBesideTheHandWhileCutting)
{
    VoxelProject* project = OpenProject();
    ConfigManager::SetBoolVariable("showPatchR", true);
    ConfigManager::SetFloatVariable("slicePatchSizeR", 0.25f);
    project->ResetDataSliceRenderer();
    m_right->SetButton(IController::Trigger, IController::kPressed);
    m_device->Queue(ScriptedVRDevice::Pressed, m_right, m_left, IController::Trigger);
    m_device->PollEvents(m_toolchain.get());
    Logic(m_rightTool)->Update(0.016f);
    const std::shared_ptr<DataSliceRenderer> slices = project->GetDataSliceRenderer();
    ASSERT_NE(slices, nullptr);
    ASSERT_EQ(slices->GetVertices().size(), 3u) << "the patch's three corners";
    EXPECT_GT(slices->GetCommittedCount(), 0);
    // The corners span a square whose side is the patch size of the data's longest side.
    const auto& v = slices->GetVertices();
    const glm::vec3 a(v[0].x, v[0].y, v[0].z), b(v[1].x, v[1].y, v[1].z), c(v[2].x, v[2].y, v[2].z);
    EXPECT_NEAR(glm::length(b - a), glm::length(c - a), 1e-4f);
    EXPECT_NEAR(glm::dot(b - a, c - a), 0.0f, 1e-4f);
    // The cut point is the patch's centre, beside the hand rather than at its reach.
    const glm::vec3 centre = 0.5f * (b + c);
    EXPECT_NEAR(glm::distance(centre, Logic(m_rightTool)->GetPlanePoint()), 0.0f, 1e-3f);
    ConfigManager::SetBoolVariable("showPatchR", false);
}

// The outline is drawn in the project's own coordinates; the other users draw shared
// geometry in the room, so the same dashes go to them in room coordinates.
TEST_F(CutPlaneToolGLTest, TheOutlineReachesTheOtherUsersInRoomCoordinates)
{
    VoxelProject* project = OpenProject();
    project->GetTransformation()->SetScale(2.0f);
    StorePlanes(*project, 1);
    ZvTest::RecordingGeometrySharing sharing;
    ToolchainServices services;
    services.playback = &m_playback;
    services.session = &m_session;
    services.geometrySharing = &sharing;
    m_toolchain->SetServices(services);

    GeometryRenderer& local = *project->GetGrFront();
    local.Clear(false);
    Logic(m_rightTool)->DrawPlaneOutline(0);
    const std::vector<GeometryVertex>& drawn = local.GetVertices();
    ASSERT_FALSE(drawn.empty());
    ASSERT_EQ(sharing.positions.size(), drawn.size());
    EXPECT_EQ(sharing.Pending("lines").size(), drawn.size() / 2) << "each dash before its commit";
    const ITransformation& t = *project->GetTransformation();
    for (size_t i = 0; i < drawn.size(); ++i)
    {
        const glm::vec3 room = t.TransformPointToWorld(glm::vec3(drawn[i].x, drawn[i].y, drawn[i].z));
        EXPECT_NEAR(glm::distance(sharing.positions[i], room), 0.0f, 1e-4f) << i;
    }
}
