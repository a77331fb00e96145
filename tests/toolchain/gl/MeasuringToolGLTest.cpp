#include "toolchain/components/measuringtool/MeasuringToolLogic.h"
#include "toolchain/components/measuringtool/MeasuringToolMenuHandler.h"
#include "toolchain/components/measuringtool/MeasuringToolScene.h"

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "foundation/measuringtoolmanager/MeasuringToolManager.h"
#include "foundation/voxels/raster/Raster.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "foundation/voxels/raster/RasterTypes.h"
#include "menustates/MenuStateMachine.h"
#include "projectfileio/ProjectCreation.h"
#include "projects/IProjectHost.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "support/LogCapture.h"
#include "support/RecordingGeometrySharing.h"
#include "support/ScriptedVRDevice.h"
#include "support/gl/FullCoreGLTest.h"
#include "support/gl/FontResources.h"
#include "taskmanager/taskmanager.h"
#include "toolchain/RadialMenuTexts.h"
#include "toolchain/Toolchain.h"
#include "toolchain/ToolchainFixture.h"
#include "toolchain/components/radialmenu/RadialMenuComponent.h"
#include "tqframework/events/BasicEvents.h"
#include "tqframework/events/EventManager.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqshader/Shader.h"
#include "tqframework/tqshader/ShaderCache.h"
#include "tqframework/tqtextengine/TextEngine.h"
#include "vrselector/VRSelector.h"

#include "HeadsetToolchainGLTest.h"

#include <epoxy/gl.h>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <functional>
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

constexpr int kCubeEdge = 16;

// Both hands hold the shipped measuring tool of a toolchain of Core, whose controllers
// a scripted headset reports; the menu panels are loaded so that the prompt can ask.
class MeasuringToolGLTest : public ZvTest::HeadsetToolchainGLTest
{
protected:
    static void SetUpTestSuite() { ZvTest::AddFontResources(ZV_FONT_DIR); }

    void SetUp() override
    {
        HeadsetToolchainGLTest::SetUp();
        ZvTest::LogCapture quiet;
        ConfigManager::SetBoolVariable("measureLineSegments", false);
        ConfigManager::SetBoolVariable("measureWithinCutplanes", false);
        ConfigManager::SetBoolVariable("demoMode", false);
        StartCore();
        UseTextShader();
        StartToolchain(FakeServices());
        m_core->GetMenuStateMachine()->LoadPanels(m_core->GetEventManager());
        StartHeadset();
        m_rightTool = m_toolchain->SetSecondaryTool("MeasuringTool");
        m_leftTool = m_toolchain->SetPrimaryTool("MeasuringTool");
        m_right->SetPose(glm::vec3(0.0f, 0.0f, 0.4f), glm::mat4(1.0f));
        m_left->SetPose(glm::vec3(0.5f, 0.0f, 0.5f), glm::mat4(1.0f));
        TaskManager::GetInstance().RunMainThreadJobs();
    }

    void TearDown() override
    {
        TaskManager::GetInstance().RunMainThreadJobs();
        m_rightTool.reset();
        m_leftTool.reset();
        HeadsetToolchainGLTest::TearDown();
    }

    void ConvertCube() { WriteCube(kCubeEdge); }

    // The converted cube, small in the room in front of the hands.
    VoxelProject* OpenCube()
    {
        VoxelProject* project = OpenWrittenProject(m_cubeHost);
        project->GetTransformation()->SetTranslation(glm::vec3(0.0f, 0.0f, 0.4f));
        project->GetTransformation()->SetScale(0.01f);
        m_core->SetProject(project);
        return project;
    }

    static MeasuringToolLogic* Logic(const std::shared_ptr<Tool>& tool)
    {
        return tool ? tool->GetComponent<MeasuringToolLogic>() : nullptr;
    }
    static MeasuringToolMenuHandler* Menu(const std::shared_ptr<Tool>& tool)
    {
        return tool ? dynamic_cast<MeasuringToolMenuHandler*>(tool->GetMenuHandler()) : nullptr;
    }
    static MeasuringToolScene* Scene(const std::shared_ptr<Tool>& tool)
    {
        return tool ? dynamic_cast<MeasuringToolScene*>(tool->GetScene()) : nullptr;
    }

    static GUIAction Action(const std::string& name, bool checked = false)
    {
        GUIAction action;
        action.action = name;
        action.checked = checked;
        return action;
    }

    std::string PromptText(const char* name) const
    {
        GUIElement* panel = m_core->GetMenuStateMachine()->GetViewPanel(MenuStateMachine::kPromptView);
        auto* label = panel ? dynamic_cast<GUILabel*>(panel->FindChild(name)) : nullptr;
        return label ? label->GetText() : "<none>";
    }

    // A click on one of the prompt's answers, as the virtual display delivers it.
    void Answer(const char* option)
    {
        m_core->GetEventManager()->SendEvent(Action(option), MenuStateMachine::kPromptChannel);
        TaskManager::GetInstance().RunMainThreadJobs();
    }

    // A trigger click of the right hand with its tip at the room point.
    void Click(const glm::vec3& tip)
    {
        MeasuringToolLogic* logic = Logic(m_rightTool);
        m_right->SetPose(tip - logic->GetControllerTip(m_right) + m_right->GetPosition(), glm::mat4(1.0f));
        logic->Update(0.016f);
        m_device->Queue(ScriptedVRDevice::Pressed, m_right, m_left, IController::Trigger);
        m_device->Queue(ScriptedVRDevice::Released, m_right, m_left, IController::Trigger);
        m_device->PollEvents(m_toolchain.get());
    }

    // Counts the screen's pixels near a colour.
    int ScreenPixels(MeasuringToolScene& scene, const glm::ivec3& colour)
    {
        std::vector<uint8_t> pixels(MeasuringToolScene::kScreenWidth * MeasuringToolScene::kScreenHeight * 4);
        scene.GetScreen().Bind();
        glReadPixels(0, 0, MeasuringToolScene::kScreenWidth, MeasuringToolScene::kScreenHeight, GL_RGBA,
                     GL_UNSIGNED_BYTE, pixels.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        int count = 0;
        for (size_t i = 0; i < pixels.size(); i += 4)
            if (std::abs(pixels[i] - colour.r) < 60 && std::abs(pixels[i + 1] - colour.g) < 60 &&
                std::abs(pixels[i + 2] - colour.b) < 60)
                ++count;
        return count;
    }

    std::shared_ptr<Tool> m_rightTool;
    std::shared_ptr<Tool> m_leftTool;
};
} // namespace

TEST_F(MeasuringToolGLTest, TheShippedToolHasItsComponentsAndItsRadialCommandsFlipTheirTexts)
{
    ConvertCube();
    OpenCube();
    ASSERT_NE(Logic(m_rightTool), nullptr);
    ASSERT_NE(Scene(m_rightTool), nullptr);
    ASSERT_NE(Menu(m_rightTool), nullptr);
    ASSERT_NE(Menu(m_rightTool)->LoadMenu(), nullptr);
    std::unique_ptr<GUIElement> page(Menu(m_rightTool)->GetMenuRoot());
    RadialMenuComponent* radial = m_rightTool->GetRadialMenu();
    ASSERT_NE(radial, nullptr);
    EXPECT_EQ(radial->GetButtonText(RadialDirection::kUp), "Hide Measurements");
    EXPECT_EQ(radial->GetButtonText(RadialDirection::kLeft), "Angle Mode");
    EXPECT_EQ(radial->GetButtonText(RadialDirection::kRight), "Finish Measurement");

    Logic(m_rightTool)->ToggleAngleMode();
    EXPECT_EQ(radial->GetButtonText(RadialDirection::kLeft), "Distance Mode");
    EXPECT_TRUE(page->FindChild("angle_tool_checkbox")->IsChecked());
    EXPECT_EQ(Scene(m_rightTool)->GetMode(), MeasuringToolScene::kAngleMode);
    Logic(m_rightTool)->ToggleShowMeasurements();
    EXPECT_EQ(radial->GetButtonText(RadialDirection::kUp), "Show Measurements");
}

TEST_F(MeasuringToolGLTest, EveryDeletionAsksFirstAndOnlyDeleteActs)
{
    ConvertCube();
    VoxelProject* project = OpenCube();
    MeasuringToolManager& store = *project->GetMeasuringToolManager();
    MeasuringToolMenuHandler* menu = Menu(m_rightTool);
    struct Case
    {
        const char* action;
        const char* title;
        size_t measurements, angles;
    };
    const Case cases[] = {{"measuring_undo", "Delete the last measurement?", 1, 2},
                          {"measuring_clear", "Delete all measurements?", 0, 2},
                          {"angle_undo", "Delete the last angle?", 2, 1},
                          {"angle_clear", "Delete all angles?", 2, 0}};
    for (const Case& c : cases)
    {
        store.ClearDistances();
        store.ClearAngles();
        for (int i = 0; i < 2; ++i)
        {
            store.AddMeasurement({glm::vec3(float(i)), glm::vec3(float(i) + 1.0f)}, {0.0f, 1.0f});
            store.AddAngle(glm::vec3(1, 0, 0), glm::vec3(0.0f), glm::vec3(0, float(i) + 1.0f, 0));
        }
        Scene(m_rightTool)->SetTotal(3.0f);
        menu->OnGUIAction(Action(c.action));
        EXPECT_EQ(PromptText("promptTitle"), c.title);
        EXPECT_EQ(PromptText("promptLabel"), "This cannot be undone.");
        EXPECT_EQ(PromptText("option1Label"), "Cancel");
        EXPECT_EQ(PromptText("option2Label"), "Delete");
        Answer("promptOption1");
        EXPECT_EQ(store.GetMeasurements().size(), 2u) << c.action << ": Cancel changes nothing";
        EXPECT_EQ(store.GetAngles().size(), 2u) << c.action;

        menu->OnGUIAction(Action(c.action));
        Answer("promptOption2");
        EXPECT_EQ(store.GetMeasurements().size(), c.measurements) << c.action;
        EXPECT_EQ(store.GetAngles().size(), c.angles) << c.action;
        const bool distances = std::string(c.action).rfind("measuring", 0) == 0;
        EXPECT_EQ(Scene(m_rightTool)->GetTotal(), distances ? 0.0f : 3.0f) << c.action;
    }
}

TEST_F(MeasuringToolGLTest, AnOptionChangedInTheLeftHandsPageShowsInTheRightHandsOnItsNextUpdate)
{
    ConvertCube();
    OpenCube();
    std::unique_ptr<GUIElement> left(Menu(m_leftTool)->LoadMenu());
    std::unique_ptr<GUIElement> right(Menu(m_rightTool)->LoadMenu());
    ASSERT_TRUE(left && right);
    GUIElement* rightBox = right->FindChild("measure_within_cutplanes_checkbox");
    EXPECT_FALSE(rightBox->IsChecked());

    Menu(m_leftTool)->OnGUIAction(Action("measure_within_cutplanes", true));
    EXPECT_TRUE(ConfigManager::GetBoolVariable("measureWithinCutplanes"));
    Menu(m_leftTool)->Update(0.0f);
    EXPECT_FALSE(rightBox->IsChecked()) << "the left page's own update leaves the flag to the right one";
    Menu(m_rightTool)->Update(0.0f);
    EXPECT_TRUE(rightBox->IsChecked());

    Menu(m_rightTool)->OnGUIAction(Action("measure_line_segments", true));
    Menu(m_leftTool)->Update(0.0f);
    EXPECT_TRUE(left->FindChild("measure_line_segments_checkbox")->IsChecked());
}

TEST_F(MeasuringToolGLTest, TheScreenAsksForAProjectAndThenShowsTheMode)
{
    MeasuringToolScene* scene = Scene(m_rightTool);
    ASSERT_NE(scene, nullptr);
    scene->Update(0.0f);
    const glm::ivec3 red(255, 0, 0), green(0, 255, 0);
    EXPECT_GT(ScreenPixels(*scene, red), 20) << "Load Project";
    EXPECT_EQ(ScreenPixels(*scene, green), 0);

    ConvertCube();
    OpenCube();
    scene->Update(0.0f);
    EXPECT_EQ(ScreenPixels(*scene, red), 0);
    EXPECT_GT(ScreenPixels(*scene, green), 20) << "Distance Mode";
}

TEST_F(MeasuringToolGLTest, AScriptedControllerMeasuresAConvertedVolumeAndTheMeasurementReopens)
{
    ConvertCube();
    VoxelProject* project = OpenCube();
    ConfigManager::SetBoolVariable("measureLineSegments", true);
    Click(glm::vec3(0.0f, 0.0f, 0.38f));
    Click(glm::vec3(0.05f, 0.0f, 0.38f));
    const std::vector<MeasuringToolManager::Measurement> measured = project->GetMeasuringToolManager()->GetMeasurements();
    ASSERT_EQ(measured.size(), 1u);
    ASSERT_EQ(measured[0].size(), 2u);
    EXPECT_GT(measured[0][1].totalLength, 0.0f);
    EXPECT_EQ(project->GetMeasuringToolManager()->GetLabels().size(), 1u);

    m_core->SetProject(nullptr);
    project = OpenCube();
    const std::vector<MeasuringToolManager::Measurement> reopened = project->GetMeasuringToolManager()->GetMeasurements();
    ASSERT_EQ(reopened.size(), 1u);
    ASSERT_EQ(reopened[0].size(), 2u);
    for (size_t j = 0; j < 2; ++j)
        EXPECT_NEAR(glm::distance(reopened[0][j].position, measured[0][j].position), 0.0f, 1e-4f) << j;
    EXPECT_NEAR(reopened[0][1].totalLength, measured[0][1].totalLength, 1e-4f);
    EXPECT_EQ(project->GetMeasuringToolManager()->GetLabels().size(), 1u);
}

TEST_F(MeasuringToolGLTest, TheTipAndTheWorkInProgressAreDrawnButNeitherTipNorHighlightDuringACapture)
{
    ConvertCube();
    VoxelProject* project = OpenCube();
    MeasuringToolLogic* logic = Logic(m_rightTool);
    GeometryRenderer& renderer = *m_core->GetGeometryRenderer();
    Click(glm::vec3(0.0f, 0.0f, 0.38f));
    m_right->SetPose(m_right->GetPosition() + glm::vec3(0.03f, 0.0f, 0.0f), glm::mat4(1.0f));
    renderer.Clear(false);
    logic->Update(0.016f);
    // The tip, the placed point and the rubber band between them.
    EXPECT_EQ(renderer.GetPointIndices().size(), 2u);
    EXPECT_FALSE(renderer.GetLineIndices().empty());
    logic->FinishMeasurement();

    // A stored point under the tip is highlighted; while a key-frame video is
    // captured the tip is not drawn and the highlight is not looked for.
    project->GetMeasuringToolManager()->AddMeasurement(
        {logic->GetTipInProject(), logic->GetTipInProject() + glm::vec3(1.0f)}, {0.0f, 1.7f});
    renderer.Clear(false);
    logic->Update(0.016f);
    EXPECT_EQ(logic->GetHighlight().kind, 1);
    EXPECT_EQ(renderer.GetPointIndices().size(), 1u);

    m_playback.capturing = true;
    m_right->SetPose(m_right->GetPosition() + glm::vec3(0.2f, 0.0f, 0.0f), glm::mat4(1.0f));
    renderer.Clear(false);
    logic->Update(0.016f);
    EXPECT_TRUE(renderer.GetPointIndices().empty());
    EXPECT_EQ(logic->GetHighlight().kind, 1) << "the highlight is not looked for";
    m_playback.capturing = false;
    logic->Update(0.016f);
    EXPECT_EQ(logic->GetHighlight().kind, 0);

    // The grip shows the delete cursor instead of the tip.
    m_right->SetButton(IController::Grip, IController::kPressed);
    renderer.Clear(false);
    logic->Update(0.016f);
    EXPECT_TRUE(renderer.GetPointIndices().empty());
    EXPECT_EQ(renderer.GetLineIndices().size(), 6u);
}

// The other users see the tool's work as it is drawn: the rubber band's dashes and the
// tip, and with the grip the delete cursor, each group shared before its commit.
TEST_F(MeasuringToolGLTest, TheLinesTipAndDeleteCursorGoToTheOtherUsersBeforeTheirCommits)
{
    ZvTest::RecordingGeometrySharing sharing;
    ToolchainServices services;
    services.playback = &m_playback;
    services.session = &m_session;
    services.geometrySharing = &sharing;
    m_toolchain->SetServices(services);
    ConvertCube();
    OpenCube();
    MeasuringToolLogic* logic = Logic(m_rightTool);
    Click(glm::vec3(0.0f, 0.0f, 0.38f));
    m_right->SetPose(m_right->GetPosition() + glm::vec3(0.03f, 0.0f, 0.0f), glm::mat4(1.0f));
    sharing.calls.clear();
    logic->Update(0.016f);
    const std::vector<size_t> lines = sharing.Pending("lines");
    EXPECT_FALSE(lines.empty()) << "the rubber band's dashes";
    EXPECT_EQ(lines, std::vector<size_t>(lines.size(), 2u));
    EXPECT_EQ(sharing.Pending("points"), std::vector<size_t>{1}) << "the tip";
    logic->FinishMeasurement();

    m_right->SetButton(IController::Grip, IController::kPressed);
    sharing.calls.clear();
    logic->Update(0.016f);
    EXPECT_EQ(sharing.calls, (std::vector<std::pair<std::string, size_t>>(3, {"lines", 2})));
}
