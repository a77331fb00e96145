#include "toolchain/components/oniontracker/OnionTrackerToolLogic.h"
#include "toolchain/components/oniontracker/OnionTrackerToolMenuHandler.h"
#include "toolchain/components/oniontracker/OnionTrackerToolScene.h"
#include "toolchain/components/pointtracer/PointTracerLogic.h"
#include "toolchain/components/pointtracer/PointTracerToolMenuHandler.h"
#include "toolchain/components/pointtracer/PointTracerToolScene.h"

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "foundation/oniontrackingmanager/OnionTrackingManager.h"
#include "foundation/voxels/raster/Raster.h"
#include "foundation/voxels/raster/RasterTypes.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "projectfileio/ProjectCreation.h"
#include "projects/IProjectHost.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "support/LogCapture.h"
#include "support/ScriptedVRDevice.h"
#include "support/gl/FullCoreGLTest.h"
#include "toolchain/RadialMenuTexts.h"
#include "toolchain/Toolchain.h"
#include "toolchain/ToolchainFixture.h"
#include "toolchain/components/radialmenu/RadialMenuComponent.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqgui/GUIRadioButton.h"
#include "tqframework/tqshader/Shader.h"
#include "tqframework/tqshader/ShaderCache.h"
#include "tqframework/tqtextengine/TextEngine.h"
#include "vrselector/VRSelector.h"

#include "HeadsetToolchainGLTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <tuple>

namespace
{
using TQ::VR::IController;
using ZvTest::ScriptedController;
using ZvTest::ScriptedVRDevice;

// The right hand holds the shipped point tracer, the left the shipped onion tracker,
// in a toolchain of Core whose controllers a scripted headset reports.
class TimeLapseToolsGLTest : public ZvTest::HeadsetToolchainGLTest
{
protected:
    void SetUp() override
    {
        HeadsetToolchainGLTest::SetUp();
        ZvTest::LogCapture quiet;
        ConfigManager::SetFloatVariable("radiusMultiplier", 1.0f);
        ConfigManager::SetBoolVariable("demoMode", false);
        StartCore();
        UseTextShader();
        StartToolchain(FakeServices());
        StartHeadset();
        m_tracer = m_toolchain->SetSecondaryTool("PointTracerTool");
        m_tracker = m_toolchain->SetPrimaryTool("OnionTrackerTool");
    }

    void TearDown() override
    {
        m_tracer.reset();
        m_tracker.reset();
        HeadsetToolchainGLTest::TearDown();
    }

    // The converted cube as the Core's project, where the project places it.
    VoxelProject* OpenProject()
    {
        WriteCube();
        VoxelProject* project = OpenWrittenProject(m_cubeHost);
        m_core->SetProject(project);
        return project;
    }

    std::shared_ptr<Tool> m_tracer;
    std::shared_ptr<Tool> m_tracker;
};
} // namespace

TEST_F(TimeLapseToolsGLTest, ThePointTracersRadialButtonSwitchesModesAndItsPageOffersThePalette)
{
    ASSERT_NE(m_tracer, nullptr);
    auto* logic = m_tracer->GetComponent<PointTracerLogic>();
    auto* scene = dynamic_cast<PointTracerToolScene*>(m_tracer->GetScene());
    auto* menu = dynamic_cast<PointTracerToolMenuHandler*>(m_tracer->GetMenuHandler());
    RadialMenuComponent* radial = m_tracer->GetRadialMenu();
    ASSERT_TRUE(logic && scene && menu && radial);
    EXPECT_EQ(radial->GetButtonText(RadialDirection::kDown), "Draw Mode");
    EXPECT_EQ(radial->GetButtonText(RadialDirection::kLeft), "Previous Frame");
    EXPECT_EQ(radial->GetButtonText(RadialDirection::kRight), "Next Frame");

    std::unique_ptr<GUIElement> root(menu->LoadMenu());
    ASSERT_NE(root, nullptr);
    auto* radio = dynamic_cast<GUIRadioButton*>(root->FindChild("tracer_color_radio_button"));
    ASSERT_NE(radio, nullptr);
    EXPECT_EQ(radio->GetItemCount(), 7);

    OpenProject();
    menu->OnGUIAction({"select_tracer_color", "5"});
    EXPECT_EQ(radio->GetSelectedIndex(), 5);
    logic->ToggleEraseMode();
    EXPECT_EQ(scene->GetColorName(), "Eraser");
    EXPECT_EQ(radial->GetButtonText(RadialDirection::kDown), "Draw Mode");
    logic->ToggleEraseMode();
    EXPECT_EQ(radial->GetButtonText(RadialDirection::kDown), "Erase Mode");
    EXPECT_EQ(scene->GetColorIndex(), 5);

    // The touchpad offers to hide the shown traces.
    EXPECT_FALSE(logic->ButtonPressed(m_right, nullptr, IController::Pad));
    EXPECT_EQ(radial->GetButtonText(RadialDirection::kUp), "Hide Points");
}

TEST_F(TimeLapseToolsGLTest, TheOnionTrackersPageAndTheProjectDrawingItsSeries)
{
    ASSERT_NE(m_tracker, nullptr);
    auto* menu = dynamic_cast<OnionTrackerToolMenuHandler*>(m_tracker->GetMenuHandler());
    RadialMenuComponent* radial = m_tracker->GetRadialMenu();
    ASSERT_TRUE(menu && radial && m_tracker->GetComponent<OnionTrackerToolLogic>());
    EXPECT_EQ(radial->GetButtonText(RadialDirection::kRight), "Next Frame");
    EXPECT_EQ(radial->GetButtonText(RadialDirection::kLeft), "Previous Frame");
    std::unique_ptr<GUIElement> root(menu->LoadMenu());
    ASSERT_NE(root, nullptr);
    auto* radio = dynamic_cast<GUIRadioButton*>(root->FindChild("onion_color_radio_button"));
    ASSERT_NE(radio, nullptr);
    EXPECT_EQ(radio->GetItemCount(), 7);

    VoxelProject* project = OpenProject();
    project->LoadFrame(0, false);
    const std::shared_ptr<OnionTrackingManager> series = project->GetOnionTrackingManager();
    series->CreatePointSeries(0, glm::vec3(0.25f, 0.0f, 0.0f), glm::ivec3(0, 0, 255));
    project->Update(0.016f);
    bool drawn = false;
    for (const GeometryVertex& vertex : project->GetGrFront()->GetVertices())
        drawn = drawn || (vertex.x == 0.25f && vertex.b == 255 && vertex.a == 255);
    EXPECT_TRUE(drawn);
    // The series reopens with the project.
    ProjectIO::DBAccessor db = project->GetProjectFile().GetDBAccessor();
    OnionTrackingManager reopened;
    reopened.InjectDB(db);
    EXPECT_EQ(reopened.GetMultiTrackingPoints().size(), 1u);

    // A display change through one hand's page asks the other hand's page to follow.
    menu->OnGUIAction({"onion_trails", "", 0, 0.0f, 0.0f, false, true});
    EXPECT_TRUE(ConfigManager::GetBoolVariable("showOnionTrails"));
    EXPECT_EQ(series->GetAreMenusDirty(), std::make_pair(false, true));
    ConfigManager::SetBoolVariable("showOnionTrails", false);
}
