#include "toolchain/components/drawingtool/DrawingToolLogic.h"
#include "toolchain/components/drawingtool/DrawingToolMenuHandler.h"

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "core/CoreNarrationHost.h"
#include "foundation/drawingmanager/DrawingManager.h"
#include "foundation/voxels/raster/Raster.h"
#include "foundation/voxels/raster/RasterTypes.h"
#include "multiplayer/MultiplayerClient.h"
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
#include "tqframework/events/BasicEvents.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqgui/GUIRadioButton.h"
#include "tqframework/tqmaterials/Material.h"
#include "tqframework/tqtexture/TextureManager.h"
#include "tqframework/tqshader/Shader.h"
#include "tqframework/tqshader/ShaderCache.h"
#include "tqframework/tqtextengine/TextEngine.h"
#include "vrselector/VRSelector.h"

#include "HeadsetToolchainGLTest.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>

namespace
{
using TQ::BasicEvents::GUIAction;
using TQ::VR::IController;
using ZvTest::ScriptedController;
using ZvTest::ScriptedVRDevice;

constexpr int kEdge = 16;

// The right hand holds the shipped drawing tool of a toolchain of Core, whose
// controllers a scripted headset reports, over a converted 16-voxel cube.
class DrawingToolGLTest : public ZvTest::HeadsetToolchainGLTest
{
protected:
    void SetUp() override
    {
        HeadsetToolchainGLTest::SetUp();
        ZvTest::LogCapture quiet;
        StartCore();
        UseTextShader();
        StartToolchain(FakeServices());
        StartHeadset();
        m_tool = m_toolchain->SetSecondaryTool("DrawingTool");
        m_right->SetPose(glm::vec3(0.0f, 0.0f, 0.5f), glm::mat4(1.0f));
    }

    void TearDown() override
    {
        m_tool.reset();
        HeadsetToolchainGLTest::TearDown();
    }

    VoxelProject* OpenProject(float scale) { return OpenCube(glm::vec3(0.0f, 0.0f, 0.4f), scale, kEdge); }

    DrawingToolLogic* Logic() const { return m_tool ? m_tool->GetComponent<DrawingToolLogic>() : nullptr; }
    DrawingToolMenuHandler* Menu() const
    {
        return m_tool ? dynamic_cast<DrawingToolMenuHandler*>(m_tool->GetMenuHandler()) : nullptr;
    }
    DrawingManager& Store() const { return *m_core->GetCurrentProject()->GetDrawingManager(); }
    bool Hand() const { return m_tool->GetHandFlag(); }

    // Puts the controller's tip at a point of the project's own frame.
    void MoveTipTo(const glm::vec3& local)
    {
        const ITransformation* t = m_core->GetCurrentProject()->GetTransformation();
        const glm::vec3 room = t->TransformPointToWorld(local);
        // The identity pose points along -z; the tip lies 0.07 ahead of the position.
        m_right->SetPose(room + glm::vec3(0.0f, 0.0f, 0.07f), glm::mat4(1.0f));
    }

    glm::vec3 TipInProject() const { return Logic()->GetControllerTipInProject(m_right); }

    void Press(IController::Button button)
    {
        m_right->SetButton(button, IController::kPressed);
        Logic()->ButtonPressed(m_right, m_left, button);
    }

    void Release(IController::Button button)
    {
        m_right->SetButton(button, 0);
        Logic()->ButtonReleased(m_right, m_left, button);
    }

    void Frame() { Logic()->Update(0.016f); }

    // A stroke through the given points of the project's frame.
    void DrawStroke(const std::vector<glm::vec3>& points)
    {
        MoveTipTo(points.front());
        Press(IController::Trigger);
        for (const glm::vec3& point : points)
        {
            MoveTipTo(point);
            Frame();
        }
        Release(IController::Trigger);
    }

    // The texture on a radial button.
    TQ::TexturePtr RadialIcon(const char* name) const
    {
        const GUIElement* icon = m_tool->GetRadialMenu()->GetPanel()->FindChild(name);
        const auto instance = icon ? icon->GetProxy().GetMaterialInstance() : nullptr;
        return instance && !instance->GetTextures().empty() ? instance->GetTextures().front() : nullptr;
    }

    static GUIAction Action(const std::string& name, const std::string& argument)
    {
        GUIAction action;
        action.action = name;
        action.argument = argument;
        return action;
    }

    std::shared_ptr<Tool> m_tool;
};
} // namespace

TEST_F(DrawingToolGLTest, TheShippedToolHasItsLogicMenuAndRadialCommands)
{
    ASSERT_NE(m_tool, nullptr);
    ASSERT_NE(Logic(), nullptr);
    ASSERT_NE(Menu(), nullptr);
    RadialMenuComponent* radial = m_tool->GetRadialMenu();
    ASSERT_NE(radial, nullptr);
    EXPECT_EQ(radial->GetButtonText(RadialDirection::kUp), "Swap Brush");
    EXPECT_EQ(radial->GetButtonText(RadialDirection::kDown), "Clear");
    EXPECT_EQ(radial->GetButtonText(RadialDirection::kLeft), "Undo");
    EXPECT_EQ(radial->GetButtonText(RadialDirection::kRight), "Redo");

    // Without a project nothing is drawn or changed, and the trigger is still taken.
    EXPECT_TRUE(Logic()->ButtonPressed(m_right, m_left, IController::Trigger));
    Frame();
    EXPECT_TRUE(Logic()->GetCurrentStroke().empty());
    EXPECT_FALSE(Logic()->ButtonPressed(m_right, m_left, IController::Menu));
}

TEST_F(DrawingToolGLTest, NodesAreSpacedByMoreThanOneProjectUnitAndSizedInProjectUnits)
{
    OpenProject(0.5f);
    ASSERT_FLOAT_EQ(Logic()->GetRadius(), 0.02f);
    const glm::vec3 start(3.0f, 0.0f, 0.0f);
    MoveTipTo(start);
    Press(IController::Trigger);
    Frame();
    ASSERT_EQ(Logic()->GetCurrentStroke().size(), 1u);
    const DrawingNode& first = Logic()->GetCurrentStroke()[0];
    EXPECT_NEAR(glm::distance(first.position, start), 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(first.size, 0.04f);
    EXPECT_EQ(first.command, DrawingNode::Add);
    EXPECT_EQ(first.brushType, 1);
    EXPECT_EQ(first.color, glm::vec3(255.0f, 0.0f, 15.0f));

    // Exactly one unit from the last node is not far enough; a little more is.
    const glm::vec3 last = first.position;
    MoveTipTo(last + glm::vec3(0.0f, 1.0f, 0.0f));
    Frame();
    EXPECT_EQ(Logic()->GetCurrentStroke().size(), 1u);
    MoveTipTo(last + glm::vec3(0.0f, 1.01f, 0.0f));
    Frame();
    EXPECT_EQ(Logic()->GetCurrentStroke().size(), 2u);
    // The stroke in progress is drawn in the room: half the size there.
    ASSERT_GE(Store().GetBatchCount(), 1);
    EXPECT_NEAR(Store().GetBatches()[size_t(Store().GetBatchCount() - 1)].vertices[0].size, 0.02f, 1e-6f);

    Release(IController::Trigger);
    EXPECT_EQ(Store().GetLocalStrokes().size(), 1u);
    EXPECT_EQ(Logic()->GetStrokeCounter(), 1);

    // A click within a unit of the last node adds nothing and keeps the counter.
    Press(IController::Trigger);
    Frame();
    Release(IController::Trigger);
    EXPECT_EQ(Store().GetLocalStrokes().size(), 1u);
    EXPECT_EQ(Logic()->GetStrokeCounter(), 1);
}

TEST_F(DrawingToolGLTest, TheGripErasesTouchedStrokesAndItsReleaseRestoresTheColour)
{
    OpenProject(1.0f);
    Store().CycleColorIndex(3, Hand());
    DrawStroke({{5, 0, 0}, {5, 2, 0}});
    DrawStroke({{8, 0, 0}, {8, 2, 0}});
    DrawStroke({{8, 8, 0}, {8, 6, 0}});
    ASSERT_EQ(Store().GetLocalStrokes().size(), 3u);
    EXPECT_EQ(Store().GetLocalStrokes()[0].at(0).color, glm::vec3(0.0f, 240.0f, 15.0f));

    // A tip that touches the first two strokes takes both within two frames.
    Logic()->SetRadius(2.0f);
    Press(IController::Grip);
    EXPECT_EQ(Store().GetColorIndex(Hand()), DrawingManager::kEraserColor);
    MoveTipTo({6.5f, 1.0f, 0.0f});
    Press(IController::Trigger);
    Frame();
    Frame();
    ASSERT_EQ(Store().GetLocalStrokes().size(), 1u);
    EXPECT_NEAR(Store().GetLocalStrokes()[0].at(0).position.y, 8.0f, 1e-3f);
    Release(IController::Trigger);
    Release(IController::Grip);
    EXPECT_EQ(Store().GetColorIndex(Hand()), 3);

    // A missed grip release ends erasing at the next frame.
    Press(IController::Grip);
    m_right->SetButton(IController::Grip, 0);
    Frame();
    EXPECT_EQ(Store().GetColorIndex(Hand()), 3);
}

TEST_F(DrawingToolGLTest, RadialCommandsUndoAndSwapTheBrushAndTheMenuChoosesIt)
{
    OpenProject(1.0f);
    RadialMenuComponent* radial = m_tool->GetRadialMenu();
    DrawStroke({{0, 0, 0}, {2, 0, 0}});
    Logic()->Undo();
    EXPECT_TRUE(Store().GetLocalStrokes().empty());
    Logic()->Redo();
    EXPECT_EQ(Store().GetLocalStrokes().size(), 1u);
    Logic()->Clear();
    EXPECT_TRUE(Store().GetLocalStrokes().empty());

    std::unique_ptr<GUIElement> root(Menu()->LoadMenu());
    ASSERT_NE(root, nullptr);
    auto* brushes = dynamic_cast<GUIRadioButton*>(root->FindChild("brush_radio_button"));
    auto* colours = dynamic_cast<GUIRadioButton*>(root->FindChild("count_color_radio_button"));
    ASSERT_NE(brushes, nullptr);
    ASSERT_NE(colours, nullptr);
    EXPECT_EQ(brushes->GetItemCount(), 2);
    EXPECT_EQ(colours->GetItemCount(), 7);

    // "Plane" from the menu, then "Cube": the radial icon follows on the next frame.
    Menu()->OnGUIAction(Action("select_brush_type", "0"));
    EXPECT_EQ(Store().GetBrushType(Hand()), 0);
    Frame();
    EXPECT_EQ(RadialIcon("UpIcon"), TextureManager::GetInstance().GetTexture("stopIcon.pvr", true));
    Menu()->OnGUIAction(Action("select_brush_type", "1"));
    Frame();
    EXPECT_EQ(Store().GetBrushType(Hand()), 1);
    EXPECT_EQ(RadialIcon("UpIcon"), TextureManager::GetInstance().GetTexture("singleVolume.pvr", true));
    EXPECT_EQ(radial->GetButtonText(RadialDirection::kUp), "Swap Brush");
    Logic()->SwapBrush();
    Menu()->Update(0.0f);
    EXPECT_EQ(brushes->GetSelectedIndex(), 0);

    // A colour chosen here asks the other hand's page to show it.
    Menu()->OnGUIAction(Action("select_count_color", "5"));
    EXPECT_EQ(Store().GetColorIndex(Hand()), 5);
    EXPECT_EQ(Store().GetChosenColorIndex(Hand()), 5);
    EXPECT_EQ(Store().GetBrushState(), (std::array<uint8_t, 2>{uint8_t(!Hand()), uint8_t(Hand())}));

    // Arguments that are not decimal integers are ignored.
    for (const char* argument : {"", "x", "2x", " 2", "99999999999999999999"})
    {
        Menu()->OnGUIAction(Action("select_count_color", argument));
        Menu()->OnGUIAction(Action("select_brush_type", argument));
        EXPECT_EQ(Store().GetColorIndex(Hand()), 5) << argument;
        EXPECT_EQ(Store().GetBrushType(Hand()), 0) << argument;
    }
}

TEST_F(DrawingToolGLTest, InASessionTheSideButtonsStepTheColourAroundThePalette)
{
    OpenProject(1.0f);
    RadialMenuComponent* radial = m_tool->GetRadialMenu();
    MultiplayerClient* client = m_core->GetMultiplayerClient();
    ASSERT_NE(client, nullptr);
    client->Unpause();
    ASSERT_EQ(client->GetState(), MultiplayerClient::Connected);
    Frame();
    EXPECT_EQ(radial->GetButtonText(RadialDirection::kLeft), "Prev Color");
    EXPECT_EQ(radial->GetButtonText(RadialDirection::kRight), "Next Color");
    Logic()->PrevColor();
    EXPECT_EQ(Store().GetColorIndex(Hand()), 7);
    Logic()->NextColor();
    EXPECT_EQ(Store().GetColorIndex(Hand()), 0);
    // A step onto the eraser lasts one frame: the grip is up.
    Logic()->PrevColor();
    Frame();
    EXPECT_EQ(Store().GetColorIndex(Hand()), 0);

    client->Pause();
    Frame();
    EXPECT_EQ(radial->GetButtonText(RadialDirection::kLeft), "Undo");
    EXPECT_EQ(radial->GetButtonText(RadialDirection::kRight), "Redo");
}

TEST_F(DrawingToolGLTest, APlayingNarrationReloadsTheStoredDrawings)
{
    OpenProject(1.0f);
    DrawStroke({{5, 0, 0}, {5, 2, 0}});
    ASSERT_EQ(Store().GetLocalStrokes().size(), 1u);
    Store().ClearAllStrokes(true);
    EXPECT_TRUE(Store().GetLocalStrokes().empty());
    CoreNarrationHost(*m_core).ReloadDrawings();
    EXPECT_EQ(Store().GetLocalStrokes().size(), 1u);
}
