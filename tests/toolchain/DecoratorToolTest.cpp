#include "toolchain/components/decoratortool/DecoratorToolLogic.h"
#include "toolchain/components/decoratortool/DecoratorToolMenuHandler.h"
#include "toolchain/components/decoratortool/DecoratorToolScene.h"

#include "core/Core.h"
#include "datalibraries/LibraryFolderFixture.h"
#include "foundation/decoratortoolmanager/DecoratorToolManager.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "projects/UserCoordinateFrameTransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "support/LogCapture.h"
#include "support/ScriptedVRDevice.h"
#include "toolchain/Tool.h"
#include "toolchain/components/radialmenu/RadialMenuComponent.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
using TQ::VR::IController;
using Mode = DecoratorToolLogic::Mode;

// A voxel project that is never initialised, so no graphics context is needed.
class DecoratedProject : public VoxelProject
{
public:
    DecoratedProject() : VoxelProject(nullptr, false)
    {
        SetTransformation(std::make_unique<UserCoordinateFrameTransformation>());
    }
};

class DecoratorToolTest : public ZvTest::LibraryFolderTest
{
protected:
    void SetUp() override
    {
        LibraryFolderTest::SetUp();
        m_core = std::make_unique<Core>(glm::ivec2(96, 96), false);
        m_tool = std::make_shared<Tool>(m_core.get(), "DecoratorTool");
        m_tool->SetHandFlag(true);
        m_radial = m_tool->AddComponent<RadialMenuComponent>();
        m_scene = m_tool->AddComponent<DecoratorToolScene>();
        m_logic = m_tool->AddComponent<DecoratorToolLogic>();
        m_controller->SetIsRightHand(true);
        m_controller->SetPose(glm::vec3(0.0f, 0.0f, 0.2f), glm::mat4(1.0f));
        m_controller->SetButton(IController::Grip, 0);
        m_tool->SetController(m_controller);
        pugi::xml_document document;
        document.load_string("<component/>");
        m_scene->Init(document.first_child());
        m_logic->Init(document.first_child());
        m_project = new DecoratedProject();
        m_core->SetProject(m_project);
    }
    void TearDown() override
    {
        m_tool.reset();
        m_core.reset();
        LibraryFolderTest::TearDown();
    }

    DecoratorToolManager& Store() { return *m_project->GetDecoratorToolManager(); }
    bool Press(IController::Button button) { return m_logic->ButtonPressed(m_controller, nullptr, button); }
    bool Release(IController::Button button) { return m_logic->ButtonReleased(m_controller, nullptr, button); }
    glm::vec4 Tip() const { return glm::vec4(m_logic->GetControllerTipInProject(m_controller), 1.0f); }
    void MoveTo(float x) { m_controller->SetPose(glm::vec3(x, 0.0f, 0.2f), glm::mat4(1.0f)); }
    void Click()
    {
        Press(IController::Trigger);
        Release(IController::Trigger);
    }

    std::unique_ptr<Core> m_core;
    std::shared_ptr<Tool> m_tool;
    RadialMenuComponent* m_radial = nullptr;
    DecoratorToolScene* m_scene = nullptr;
    DecoratorToolLogic* m_logic = nullptr;
    DecoratedProject* m_project = nullptr;
    std::shared_ptr<ZvTest::ScriptedController> m_controller = std::make_shared<ZvTest::ScriptedController>("hand", 0);
};

TEST_F(DecoratorToolTest, AFirstClickStartsASecondShortClickMakesTheArrowAndAHeldOneCancels)
{
    const glm::vec4 start = Tip();
    EXPECT_TRUE(Press(IController::Trigger));
    EXPECT_EQ(m_logic->GetMode(), Mode::ArrowStarted);
    EXPECT_TRUE(m_scene->IsArrowPreview());
    Release(IController::Trigger);
    EXPECT_EQ(m_logic->GetMode(), Mode::ArrowStarted) << "the release of the first click";
    EXPECT_TRUE(Store().GetArrowContainer().empty());

    MoveTo(0.1f);
    Press(IController::Trigger);
    m_logic->Update(0.5f);
    Release(IController::Trigger);
    ASSERT_EQ(Store().GetArrowContainer().size(), 1u);
    EXPECT_EQ(Store().GetArrowContainer()[0].a, start);
    EXPECT_EQ(Store().GetArrowContainer()[0].b, Tip());
    EXPECT_EQ(m_logic->GetMode(), Mode::ArrowReady);
    EXPECT_FALSE(m_scene->IsArrowPreview());

    Click();
    Press(IController::Trigger);
    m_logic->Update(0.5f);
    m_logic->Update(0.3f);
    EXPECT_EQ(m_logic->GetMode(), Mode::ArrowReady) << "held 0.75 s";
    EXPECT_FALSE(m_scene->IsArrowPreview());
    EXPECT_EQ(m_controller->vibrations.back().strength, 2.0f);
    Release(IController::Trigger);
    EXPECT_EQ(Store().GetArrowContainer().size(), 1u);
}

TEST_F(DecoratorToolTest, TheDialsMiddleSlotAtScaleTwoGivesHalfTheThicknessInTheProject)
{
    m_project->GetTransformation()->SetScale(2.0f);
    ASSERT_FLOAT_EQ(m_scene->GetThickness(), 0.0104f);
    Click();
    MoveTo(0.1f);
    Click();
    ASSERT_EQ(Store().GetArrowContainer().size(), 1u);
    EXPECT_FLOAT_EQ(Store().GetArrowContainer()[0].bRadius, 0.0052f);

    GeometryRenderer renderer(10);
    Store().Update(&renderer, m_project, 0.016f);
    ASSERT_EQ(renderer.GetVertices().size(), 4u);
    EXPECT_FLOAT_EQ(renderer.GetVertices()[3].size, 0.0104f);
}

TEST_F(DecoratorToolTest, SwitchingTheFamilyKeepsTheStartedShapeAndItsStart)
{
    Press(IController::Trigger);
    const glm::vec4 start = m_logic->GetStartPoint();
    MoveTo(0.2f);
    m_logic->ToggleShapeFamily();
    EXPECT_EQ(m_logic->GetMode(), Mode::BoxStarted);
    EXPECT_TRUE(m_scene->IsBoxPreview());
    EXPECT_EQ(m_scene->GetStartPoint(), start);
    m_logic->ToggleShapeFamily();
    EXPECT_EQ(m_logic->GetMode(), Mode::ArrowStarted);
    m_logic->ToggleShapeFamily();
    Release(IController::Trigger);
    Click();
    ASSERT_EQ(Store().GetBoxContainer().size(), 1u);
    EXPECT_EQ(Store().GetBoxContainer()[0].min, glm::min(start, Tip()));

    m_controller->SetButton(IController::Grip, IController::kPressed);
    Press(IController::Grip);
    m_logic->ToggleShapeFamily();
    EXPECT_EQ(m_logic->GetMode(), Mode::BoxErasing) << "erasing ignores the switch";
}

TEST_F(DecoratorToolTest, TheGripDropsAStartedShapeAndItsReleaseReturnsToTheFamily)
{
    const std::vector<std::pair<bool, std::pair<int, int>>> cases = {
        {false, {Mode::ArrowErasing, Mode::ArrowReady}},
        {true, {Mode::BoxErasing, Mode::BoxReady}},
    };
    for (const auto& [box, modes] : cases)
    {
        SCOPED_TRACE(box ? "box" : "arrow");
        m_logic->SetBoxMode(box);
        Press(IController::Trigger);
        m_controller->SetButton(IController::Grip, IController::kPressed);
        EXPECT_TRUE(Press(IController::Grip));
        EXPECT_EQ(m_logic->GetMode(), modes.first);
        EXPECT_FALSE(m_scene->IsArrowPreview() || m_scene->IsBoxPreview());
        EXPECT_EQ(m_tool->GetEraser(), 1);
        m_logic->Update(0.016f);
        EXPECT_EQ(m_logic->GetMode(), modes.first) << "grip still held";
        // A release the toolchain never reported still ends erasing.
        m_controller->SetButton(IController::Grip, 0);
        m_logic->Update(0.016f);
        EXPECT_EQ(m_logic->GetMode(), modes.second);
        EXPECT_EQ(m_tool->GetEraser(), 0);
        Release(IController::Trigger);
        EXPECT_TRUE(Store().GetArrowContainer().empty());
        EXPECT_TRUE(Store().GetBoxContainer().empty());
    }
}

TEST_F(DecoratorToolTest, ShowHideSetsTheOppositeOfTheFlagReadWhenTheMenuWasRefreshed)
{
    EXPECT_EQ(m_radial->GetButtonText(2), "Box Mode");
    EXPECT_FALSE(Press(IController::Pad));
    EXPECT_EQ(m_radial->GetButtonText(0), "Hide Decorations");
    const auto toggle = m_radial->GetButtonCallback(0, 2);
    ASSERT_TRUE(toggle);
    toggle();
    EXPECT_FALSE(Store().GetIsShowingDecorations());
    toggle();
    EXPECT_FALSE(Store().GetIsShowingDecorations()) << "the value read at the refresh decides";

    m_logic->SetBoxMode(true);
    Press(IController::Pad);
    EXPECT_EQ(m_radial->GetButtonText(0), "Show Decorations");
    EXPECT_EQ(m_radial->GetButtonText(2), "Arrow Mode");
    m_radial->GetButtonCallback(0, 2)();
    EXPECT_TRUE(Store().GetIsShowingDecorations());
}

TEST_F(DecoratorToolTest, WithoutAProjectNothingHappensAndTheUpdateResets)
{
    Press(IController::Trigger);
    m_core->SetProject(nullptr);
    m_project = nullptr;
    EXPECT_FALSE(Press(IController::Trigger));
    EXPECT_FALSE(Press(IController::Grip));
    m_logic->Update(0.016f);
    EXPECT_EQ(m_logic->GetMode(), Mode::ArrowReady);
    EXPECT_FALSE(m_scene->IsArrowPreview());
}

TEST(DecoratorToolMenuHandler, OnlyWholeDecimalIntegersAreArguments)
{
    const std::vector<std::pair<std::string, std::optional<int>>> cases = {
        {"3", 3}, {"-1", -1}, {"", std::nullopt}, {"x", std::nullopt}, {"3x", std::nullopt},
        {"99999999999", std::nullopt}, {" 3", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(DecoratorToolMenuHandler::ParseInteger(text), expected) << text;
}

TEST_F(DecoratorToolTest, TheMenusColourAndEraserChoicesReachTheSceneAndTheLogic)
{
    DecoratorToolMenuHandler* menu = m_tool->AddComponent<DecoratorToolMenuHandler>();
    TQ::BasicEvents::GUIAction action;
    action.action = "select_decorator_color";
    action.argument = "5";
    menu->OnGUIAction(action);
    EXPECT_EQ(m_scene->GetColor(), glm::ivec4(0, 0, 255, 255));
    action.argument = "7";
    menu->OnGUIAction(action);
    EXPECT_EQ(m_logic->GetMode(), Mode::ArrowErasing);
    EXPECT_EQ(m_scene->GetColor(), glm::ivec4(0, 0, 255, 255));
    action.argument = "blue";
    menu->OnGUIAction(action);
    EXPECT_EQ(menu->GetRememberedColor(), 7);

    action.action = "select_decorator_mode";
    action.argument = "1";
    // The grip is up: the next update leaves the eraser the menu chose.
    m_logic->Update(0.016f);
    EXPECT_EQ(m_logic->GetMode(), Mode::ArrowReady);
    menu->OnGUIAction(action);
    EXPECT_EQ(m_logic->GetMode(), Mode::BoxReady);
}
} // namespace
