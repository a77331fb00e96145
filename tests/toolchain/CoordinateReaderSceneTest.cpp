#include "toolchain/components/coordinatetool/CoordinateReaderScene.h"

#include "core/Core.h"
#include "datalibraries/LibraryFolderFixture.h"
#include "projects/ITransformation.h"
#include "projects/UserCoordinateFrameTransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "support/GlmExpect.h"
#include "toolchain/Tool.h"
#include "toolchain/ToolchainFixture.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <memory>
#include <string>

namespace
{
using TQ::VR::IController;

// A voxel project that is never initialised, so no graphics context is needed: the
// test places it and names its unit.
class UnitProject : public VoxelProject
{
public:
    UnitProject() : VoxelProject(nullptr, false)
    {
        SetTransformation(std::make_unique<UserCoordinateFrameTransformation>());
        GetTransformation()->SetScale(2.0f);
        GetTransformation()->SetTranslation(glm::vec3(0.5f, -1.0f, 0.25f));
    }
    std::string GetProjectUnit() const override { return unit; }

    std::string unit = "um";
};

class CoordinateReaderSceneTest : public ZvTest::LibraryFolderTest
{
protected:
    void SetUp() override
    {
        LibraryFolderTest::SetUp();
        m_core = std::make_unique<Core>(glm::ivec2(96, 96), false);
        m_tool = std::make_shared<Tool>(m_core.get(), "CoordinateTool");
        m_scene = m_tool->AddComponent<CoordinateReaderScene>();
        m_controller->SetPose(glm::vec3(0.25f, 1.0f, -0.5f), glm::mat4(1.0f));
        m_tool->SetController(m_controller);
    }
    void TearDown() override
    {
        m_tool.reset();
        m_core.reset();
        ZvTest::ToolchainRecord::Get().entries.clear();
        LibraryFolderTest::TearDown();
    }

    void InitScene()
    {
        pugi::xml_document document;
        document.load_string("<component class=\"CoordinateReaderScene\"/>");
        m_scene->Init(document.first_child());
    }

    UnitProject* OpenProject()
    {
        auto* project = new UnitProject();
        m_core->SetProject(project);
        return project;
    }

    glm::vec3 LocalTip() const
    {
        return m_core->GetCurrentProject()->GetTransformation()->TransformPointToLocal(WorldTip());
    }
    glm::vec3 WorldTip() const { return m_scene->GetControllerTip(m_controller); }

    bool Release(IController::Button button) { return m_scene->ButtonReleased(m_controller, nullptr, button); }

    std::unique_ptr<Core> m_core;
    std::shared_ptr<Tool> m_tool;
    CoordinateReaderScene* m_scene = nullptr;
    std::shared_ptr<ZvTest::ScriptedController> m_controller = std::make_shared<ZvTest::ScriptedController>("hand", 0);
};
} // namespace

TEST(CoordinateReaderScreen, LinesShowTheFrameAndEachCoordinateWithTwoDecimalsAndItsSign)
{
    EXPECT_EQ(CoordinateReaderScene::FrameLine("World", "m"), "CoordSys: <c#a0a010ff>World / m</c>");
    EXPECT_EQ(CoordinateReaderScene::FrameLine("Object", ""), "CoordSys: <c#a0a010ff>Object / </c>");
    const struct
    {
        glm::vec3 coordinates;
        const char* x;
        const char* y;
        const char* z;
    } cases[] = {
        {{1.0f, -2.5f, 0.126f}, "1.00", "-2.50", "0.13"},
        {{-1234.5678f, 0.004f, -0.004f}, "-1234.57", "0.00", "-0.00"},
        // The widest numbers a float gives are written whole.
        {{3.0e38f, -3.0e38f, 0.0f}, "300000000549775575777803994281145270272.00",
         "-300000000549775575777803994281145270272.00", "0.00"},
    };
    for (const auto& c : cases)
    {
        const std::string expected = std::string("<c#a0a010ff>") + c.x + "</c><n><c#a0a010ff>" + c.y +
                                     "</c><n><c#a0a010ff>" + c.z + "</c>";
        EXPECT_EQ(CoordinateReaderScene::CoordinateLine(c.coordinates), expected);
    }
}

TEST_F(CoordinateReaderSceneTest, TheTouchpadSwitchesFrameAndTheUnitFollowsFromTheNextFrame)
{
    EXPECT_EQ(m_scene->GetFrame(), "");
    InitScene();
    EXPECT_EQ(m_scene->GetFrame(), "World");
    EXPECT_EQ(m_scene->GetUnit(), "m");

    // No project: nothing is read.
    m_scene->Update(0.1f);
    ZvTest::ExpectNear(m_scene->GetCoordinates(), glm::vec3(0.0f));

    UnitProject* project = OpenProject();
    m_scene->Update(0.1f);
    EXPECT_EQ(m_scene->GetUnit(), "m");
    EXPECT_EQ(m_scene->GetProjectUnit(), "um");
    ZvTest::ExpectNear(m_scene->GetCoordinates(), WorldTip());

    EXPECT_TRUE(Release(IController::Pad));
    EXPECT_EQ(m_scene->GetFrame(), "Object");
    EXPECT_EQ(m_scene->GetUnit(), "m");
    m_scene->Update(0.1f);
    EXPECT_EQ(m_scene->GetUnit(), "um");
    ZvTest::ExpectNear(m_scene->GetCoordinates(), LocalTip());
    ASSERT_GT(glm::length(LocalTip() - WorldTip()), 0.1f) << "the frames differ";

    project->unit = "";
    m_scene->Update(0.1f);
    EXPECT_EQ(m_scene->GetUnit(), "");

    EXPECT_TRUE(Release(IController::Pad));
    EXPECT_EQ(m_scene->GetFrame(), "World");
    m_scene->Update(0.1f);
    EXPECT_EQ(m_scene->GetUnit(), "m");
    ZvTest::ExpectNear(m_scene->GetCoordinates(), WorldTip());

    // With the project gone the last reading stays.
    const glm::vec3 last = m_scene->GetCoordinates();
    m_core->CloseProjects();
    ASSERT_EQ(m_core->GetCurrentProject(), nullptr);
    m_controller->SetPose(glm::vec3(2.0f, 2.0f, 2.0f), glm::mat4(1.0f));
    m_scene->Update(0.1f);
    ZvTest::ExpectNear(m_scene->GetCoordinates(), last);
    EXPECT_FALSE(Release(IController::Trigger));
}

TEST_F(CoordinateReaderSceneTest, OnlyTheTouchpadIsConsumedSoLaterComponentsSeeTheTrigger)
{
    InitScene();
    OpenProject();
    m_scene->SetInputMode(ToolComponent::Queue);
    m_scene->SetPriority(10);
    ToolComponent* recorder = m_tool->AddComponent<ZvTest::EventRecorder>();
    recorder->SetInputMode(ToolComponent::Queue);
    m_tool->SortComponents();

    for (const IController::Button button :
         {IController::Menu, IController::Secondary, IController::Grip, IController::Pad, IController::Trigger})
        Tool::DispatchInput(m_tool, [&](const std::shared_ptr<ToolComponent>& component) {
            return component->ButtonReleased(m_controller, nullptr, button);
        });
    // The project was never initialised, so it has no crosshair to move: nothing breaks.
    EXPECT_EQ(ZvTest::ToolchainRecord::Get().Of("released 4"), std::vector<std::string>{"CoordinateTool/0"});
    EXPECT_TRUE(ZvTest::ToolchainRecord::Get().Of("released 3").empty());
    EXPECT_EQ(ZvTest::ToolchainRecord::Get().Of("released 0").size(), 1u);
    EXPECT_EQ(m_scene->GetFrame(), "Object");
}
