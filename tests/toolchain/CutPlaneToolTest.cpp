#include "toolchain/components/cutplane/CutPlane.h"
#include "toolchain/components/cutplane/CutPlaneToolMenuHandler.h"
#include "toolchain/components/cutplane/CutPlaneToolScene.h"

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "datalibraries/LibraryFolderFixture.h"
#include "foundation/voxels/octree/OctreeDriver.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "projects/ITransformation.h"
#include "projects/UserCoordinateFrameTransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "support/LogCapture.h"
#include "support/ScriptedVRDevice.h"
#include "toolchain/Tool.h"
#include "toolchain/ToolchainFixture.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using TQ::VR::IController;

// A voxel project that is never initialised, so no graphics context is needed.
class PlaneProject : public VoxelProject
{
public:
    PlaneProject() : VoxelProject(nullptr, false)
    {
        SetTransformation(std::make_unique<UserCoordinateFrameTransformation>());
    }
};

class CutPlaneToolTest : public ZvTest::LibraryFolderTest
{
protected:
    void SetUp() override
    {
        LibraryFolderTest::SetUp();
        ConfigManager::SetBoolVariable("useSlabClippingR", false);
        ConfigManager::SetBoolVariable("showPatchR", false);
        ConfigManager::SetFloatVariable("slabWidthR", 0.1f);
        ConfigManager::SetFloatVariable("cutplaneAngleOffset", 0.0f);
        ConfigManager::SetBoolVariable("showAllPlanes", false);
        ConfigManager::SetBoolVariable("snapToAxis", false);
        m_core = std::make_unique<Core>(glm::ivec2(96, 96), false);
        m_tool = std::make_shared<Tool>(m_core.get(), "CutplaneTool");
        m_tool->SetHandFlag(true);
        m_cut = m_tool->AddComponent<CutPlane>();
        m_controller->SetIsRightHand(true);
        m_controller->SetPose(glm::vec3(0.0f, 0.0f, 0.2f), glm::mat4(1.0f));
        m_tool->SetController(m_controller);
        pugi::xml_document document;
        document.load_string("<component class=\"CutPlane\"/>");
        m_cut->Init(document.first_child());
    }
    void TearDown() override
    {
        m_tool.reset();
        m_core.reset();
        ZvTest::ToolchainRecord::Get().entries.clear();
        LibraryFolderTest::TearDown();
    }

    PlaneProject* OpenProject()
    {
        auto* project = new PlaneProject();
        m_core->SetProject(project);
        return project;
    }

    // The page without its documents: enough for the flags the logic sets.
    CutPlaneToolMenuHandler* AddMenu()
    {
        ZvTest::LogCapture quiet;
        return m_tool->AddComponent<CutPlaneToolMenuHandler>();
    }

    std::array<glm::vec4, 10> Planes() const
    {
        auto list = m_core->GetCurrentProject()->GetOctree().GetCutPlaneList();
        std::array<glm::vec4, 10> planes{};
        std::copy_n(list.begin(), 10, planes.begin());
        return planes;
    }

    std::unique_ptr<Core> m_core;
    std::shared_ptr<Tool> m_tool;
    CutPlane* m_cut = nullptr;
    std::shared_ptr<ZvTest::ScriptedController> m_controller = std::make_shared<ZvTest::ScriptedController>("hand", 0);
};

TEST_F(CutPlaneToolTest, HeldTriggerWritesThePlaneIntoTheSelectedEntryAndReleaseKeepsIt)
{
    PlaneProject* project = OpenProject();
    CutPlaneToolMenuHandler* menu = AddMenu();
    project->GetOctree().SelectCutplaneIndex(3);

    EXPECT_TRUE(m_cut->ButtonPressed(m_controller, nullptr, IController::Trigger));
    EXPECT_FALSE(m_cut->ButtonPressed(m_controller, nullptr, IController::Grip));
    m_cut->Update(0.016f);
    const glm::vec4 plane = Planes()[3];
    ASSERT_NE(plane, glm::vec4(0.0f));
    EXPECT_NEAR(glm::length(glm::vec3(plane)), 1.0f, 1e-5f);
    // The cut point lies on the stored plane.
    const glm::vec3 local = project->GetTransformation()->TransformPointToLocal(m_cut->GetPlanePoint());
    EXPECT_NEAR(glm::dot(glm::vec3(plane), local) + plane.w, 0.0f, 1e-4f);
    EXPECT_TRUE(menu->GetRefreshRequested());
    menu->RequestRefresh(false);

    EXPECT_TRUE(m_cut->ButtonReleased(m_controller, nullptr, IController::Trigger));
    m_controller->SetPose(glm::vec3(0.3f, 0.1f, 0.0f), glm::mat4(1.0f));
    m_cut->Update(0.016f);
    EXPECT_EQ(Planes()[3], plane) << "released: the last plane stays";
    EXPECT_FALSE(menu->GetRefreshRequested());
}

TEST_F(CutPlaneToolTest, SlabClippingRewritesEntriesZeroAndOneEveryFrameAndKeepsTheSelectionAtZero)
{
    PlaneProject* project = OpenProject();
    ConfigManager::SetBoolVariable("useSlabClippingR", true);
    m_cut->ButtonPressed(m_controller, nullptr, IController::Trigger);
    m_cut->Update(0.016f);
    const auto first = Planes();
    ASSERT_NE(first[0], glm::vec4(0.0f));
    // The two planes face each other.
    EXPECT_NEAR(glm::dot(glm::vec3(first[0]), glm::vec3(first[1])), -1.0f, 1e-5f);
    for (size_t i = 2; i < 10; ++i)
        EXPECT_EQ(first[i], glm::vec4(0.0f)) << i;
    EXPECT_EQ(project->GetOctree().GetCutplaneIndex(), 0);

    m_controller->SetPose(glm::vec3(0.1f, -0.1f, 0.3f), glm::mat4(1.0f));
    m_cut->Update(0.016f);
    const auto second = Planes();
    EXPECT_NE(second[0], first[0]);
    EXPECT_NE(second[1], first[1]);
    EXPECT_EQ(project->GetOctree().GetCutplaneIndex(), 0);
}

TEST_F(CutPlaneToolTest, NextCutplaneWrapsFromTheLastEntryAndPulses)
{
    PlaneProject* project = OpenProject();
    project->GetOctree().SelectCutplaneIndex(9);
    m_cut->NextCutplane();
    EXPECT_EQ(project->GetOctree().GetCutplaneIndex(), 0);
    ASSERT_EQ(m_controller->vibrations.size(), 1u);
    EXPECT_EQ(m_controller->vibrations[0].strength, 2.0f);
    m_cut->NextCutplane();
    EXPECT_EQ(project->GetOctree().GetCutplaneIndex(), 1);
}

TEST_F(CutPlaneToolTest, ResetCutsEmptiesTheListAndStillPulsesWithoutAProject)
{
    CutPlaneToolMenuHandler* menu = AddMenu();
    m_cut->ResetCuts();
    EXPECT_TRUE(menu->GetRefreshRequested());
    EXPECT_EQ(m_controller->vibrations.size(), 1u);

    PlaneProject* project = OpenProject();
    m_cut->ButtonPressed(m_controller, nullptr, IController::Trigger);
    m_cut->Update(0.016f);
    ASSERT_NE(Planes()[0], glm::vec4(0.0f));
    project->SetHasOnScreenCutPlaneConfig(true);
    m_cut->ResetCuts();
    for (const glm::vec4& plane : Planes())
        EXPECT_EQ(plane, glm::vec4(0.0f));
    EXPECT_FALSE(project->HasOnScreenCutPlaneConfig());
    EXPECT_EQ(m_controller->vibrations.size(), 2u);
}

TEST_F(CutPlaneToolTest, TogglesFlipTheHandsSettings)
{
    m_cut->ToggleSlabClipping();
    EXPECT_TRUE(ConfigManager::GetBoolVariable("useSlabClippingR"));
    EXPECT_FALSE(ConfigManager::GetBoolVariable("useSlabClippingL"));
    m_cut->ToggleDataPatch();
    m_cut->ToggleDataPatch();
    EXPECT_FALSE(ConfigManager::GetBoolVariable("showPatchR"));
}

TEST(CutPlaneOutline, DashesRunAroundTheOutlineInThePlanesColour)
{
    GeometryRenderer renderer(0);
    const std::vector<glm::vec3> square = {{0.25f, 0, 0}, {0.25f, 0, 1}, {0.25f, 1, 1}, {0.25f, 1, 0}};
    CutPlane::DrawOutline(renderer, nullptr, square, 0.3f, glm::ivec4(10, 20, 30, 255));
    // Each side of 1: dashes at 0, 0.6 and a cut one at the end (0.3 long, 0.3 gap).
    EXPECT_EQ(renderer.GetLineIndices().size(), 4u * 2u * 2u);
    for (const GeometryVertex& v : renderer.GetVertices())
    {
        EXPECT_FLOAT_EQ(v.x, 0.25f);
        EXPECT_FLOAT_EQ(v.size, 0.003f);
        EXPECT_EQ(v.b, 30);
    }
    // One point or none draws nothing.
    GeometryRenderer empty(0);
    CutPlane::DrawOutline(empty, nullptr, {glm::vec3(1.0f)}, 0.3f, glm::ivec4(255));
    EXPECT_TRUE(empty.GetVertices().empty());
}

TEST_F(CutPlaneToolTest, SceneArmsTheDialOnlyWhileSlabClippingIsOn)
{
    CutPlaneToolScene* scene = m_tool->AddComponent<CutPlaneToolScene>();
    scene->SetUpDial();
    m_controller->SetAxis(0, glm::vec2(0.8f, 0.0f));
    EXPECT_FALSE(scene->ButtonTouched(m_controller, nullptr, IController::Pad));
    EXPECT_FALSE(scene->GetDial().m_touching);
    ConfigManager::SetBoolVariable("useSlabClippingR", true);
    EXPECT_TRUE(scene->ButtonTouched(m_controller, nullptr, IController::Pad));
    EXPECT_TRUE(scene->GetDial().m_touching);
    EXPECT_TRUE(scene->ButtonTouched(m_controller, nullptr, IController::Trigger)) << "consumed whatever the button";

    // Turning the finger clockwise moves back a slot: 0 to 24.
    m_controller->SetAxis(0, glm::vec2(0.8f * std::cos(-0.3f), 0.8f * std::sin(-0.3f)));
    scene->Update(0.016f);
    EXPECT_EQ(scene->GetPreviousSlot(), 0);
    EXPECT_EQ(scene->GetCurrentSlot(), 24);
    EXPECT_TRUE(scene->ButtonUntouched(m_controller, nullptr, IController::Pad));
    EXPECT_FALSE(scene->GetDial().m_touching);
}
} // namespace

namespace
{
TEST(CutPlaneToolMenuText, TheMicrometreShowsTheMicroSignInUtf8AnUnknownUnitSaysUnitsAndOtherUnitsAsStored)
{
    EXPECT_EQ(CutPlaneToolMenuHandler::DisplayUnit("\xCE\xBCm"), "\xC2\xB5m");
    for (const char* unknown : {"", "??"})
        EXPECT_EQ(CutPlaneToolMenuHandler::DisplayUnit(unknown), "units");
    for (const char* unit : {"nm", "mm", "\xCE\xBC", "\xCE\xBCm2"})
        EXPECT_EQ(CutPlaneToolMenuHandler::DisplayUnit(unit), unit);
}

TEST(CutPlaneToolMenuText, OnlyADecimalEntryNumberIsAnIndex)
{
    struct Case
    {
        const char* argument;
        int index;
    };
    const Case cases[] = {{"0", 0}, {"9", 9}, {"07", 7}, {"10", -1}, {"", -1}, {"-1", -1}, {"+1", -1},
                          {" 1", -1}, {"1x", -1}, {"999999999999", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(CutPlaneToolMenuHandler::ParseIndex(c.argument), c.index) << "\"" << c.argument << "\"";
}
} // namespace
