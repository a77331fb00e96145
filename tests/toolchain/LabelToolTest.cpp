#include "toolchain/components/labeltool/LabelToolLogic.h"

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "datalibraries/LibraryFolderFixture.h"
#include "foundation/labelmanager/LabelManager.h"
#include "projectfileio/ProjectMeta.h"
#include "projects/IProjectHost.h"
#include "projects/UserCoordinateFrameTransformation.h"
#include "statesync/WorldState.h"
#include "projects/voxelproject/VoxelProject.h"
#include "support/MetadataDatabase.h"
#include "support/ScriptedVRDevice.h"
#include "support/TempDir.h"
#include "toolchain/Tool.h"
#include "toolchain/WorldStateHost.h"

#include <glm/gtc/constants.hpp>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
using TQ::VR::IController;

// A voxel project that is never initialised, so no graphics context is needed.
class LabelProject : public VoxelProject
{
public:
    explicit LabelProject(IProjectHost* host) : VoxelProject(host, false)
    {
        SetTransformation(std::make_unique<UserCoordinateFrameTransformation>());
    }
};

// The project container's label operations on the test's database.
class LabelTexts final : public ProjectMeta
{
public:
    explicit LabelTexts(const ProjectIO::DBAccessor& db) { m_dbAccessor = db; }
    std::string GetProjectName() override { return "labels"; }
};

class LabelToolTest : public ZvTest::LibraryFolderTest
{
protected:
    void SetUp() override
    {
        LibraryFolderTest::SetUp();
        ConfigManager::SetBoolVariable("demoMode", false);
        ZvTest::OpenMetadataDatabase(m_db, m_dir / "db");
        m_db.SetExperiment("default");
        m_core = std::make_unique<Core>(glm::ivec2(96, 96), false);
        m_tool = std::make_shared<Tool>(m_core.get(), "LabelTool");
        m_tool->SetHandFlag(true);
        m_logic = m_tool->AddComponent<LabelToolLogic>();
        m_controller->SetIsRightHand(true);
        m_controller->SetPose(glm::vec3(0.0f, 0.0f, 0.2f), glm::mat4(1.0f));
        m_tool->SetController(m_controller);
        pugi::xml_document document;
        document.load_string("<component class=\"LabelToolLogic\"/>");
        m_logic->Init(document.first_child());
    }
    void TearDown() override
    {
        m_tool.reset();
        m_core.reset();
        LibraryFolderTest::TearDown();
    }

    // The project with these label texts, loaded by its label store.
    LabelManager& OpenProject(const std::vector<std::string>& labels)
    {
        LabelTexts texts(m_db);
        for (const std::string& label : labels)
            EXPECT_TRUE(texts.CreateLabel("default", label));
        m_project = new LabelProject(&m_host);
        m_core->SetProject(m_project);
        m_project->GetLabelManager()->InjectDB(m_db);
        return *m_project->GetLabelManager();
    }

    glm::vec3 TipInProject() const { return m_logic->GetControllerTipInProject(m_controller); }

    void Release(IController::Button button) { m_logic->ButtonReleased(m_controller, nullptr, button); }
    void Press(IController::Button button) { m_logic->ButtonPressed(m_controller, nullptr, button); }

    // Turns the finger on the pad counter-clockwise, step radians per frame.
    void TurnDial(int frames, float step)
    {
        m_angle = 0.0f;
        m_controller->SetAxis(0, {0.9f, 0.0f});
        m_logic->ButtonTouched(m_controller, nullptr, IController::Pad);
        for (int i = 1; i <= frames; ++i)
        {
            m_angle += step;
            m_controller->SetAxis(0, 0.9f * glm::vec2(std::cos(m_angle), std::sin(m_angle)));
            m_logic->Update(0.016f);
        }
    }

    ZvTest::TempDir m_dir;
    ProjectIO::DBAccessor m_db;
    ZvTest::WorldStateHost m_host{false};
    std::unique_ptr<Core> m_core;
    std::shared_ptr<Tool> m_tool;
    LabelToolLogic* m_logic = nullptr;
    LabelProject* m_project = nullptr;
    float m_angle = 0.0f;
    std::shared_ptr<ZvTest::ScriptedController> m_controller = std::make_shared<ZvTest::ScriptedController>("hand", 0);
};

TEST_F(LabelToolTest, TheSizeStepsStopAtSevenAndZeroAndNeedAProject)
{
    m_logic->IncreaseSize();
    EXPECT_EQ(m_logic->GetSizeStep(), 3) << "without a project";

    LabelManager& store = OpenProject({"Nucleus"});
    for (int i = 0; i < 5; ++i)
        m_logic->IncreaseSize();
    EXPECT_EQ(m_logic->GetSizeStep(), 7);
    EXPECT_FLOAT_EQ(m_logic->GetLabelScale(), 0.00175f);

    for (int i = 0; i < 7; ++i)
        m_logic->DecreaseSize();
    EXPECT_EQ(m_logic->GetSizeStep(), 0);
    EXPECT_EQ(m_logic->GetLabelScale(), 0.0f);
    Release(IController::Trigger);
    ASSERT_EQ(store.GetInstances().size(), 1u);
    EXPECT_EQ(store.GetInstances()[0].value, 0.0f);
}

TEST_F(LabelToolTest, AReleasePlacesTheLabelAtTheTipSizedForTheProjectsScale)
{
    LabelManager& store = OpenProject({"Nucleus", "Membrane"});
    m_project->GetTransformation()->SetScale(2.0f);

    Release(IController::Trigger);

    ASSERT_EQ(store.GetInstances().size(), 1u);
    const LabelManager::PlacedLabelInfo placed = store.GetInstances()[0];
    EXPECT_EQ(placed.text, "Nucleus");
    EXPECT_EQ(placed.position, TipInProject());
    const ITransformation& t = *m_project->GetTransformation();
    EXPECT_FLOAT_EQ(placed.value * t.GetScale() / t.GetInverseMaxExtent(), 0.00075f);
    EXPECT_EQ(m_controller->vibrations.size(), 1u);
}

TEST_F(LabelToolTest, AGripDuringADragStoresTheMoveAndTheNextReleaseDeletesTheNearest)
{
    LabelManager& store = OpenProject({"Nucleus"});
    Release(IController::Trigger);
    m_logic->Update(0.016f);
    ASSERT_EQ(m_logic->GetHoveredIndex(), 0);
    const glm::vec3 start = store.GetInstances()[0].position;

    Press(IController::Trigger);
    ASSERT_TRUE(m_logic->IsDragging());
    m_controller->SetPose(glm::vec3(0.01f, 0.0f, 0.2f), glm::mat4(1.0f));
    m_logic->Update(0.016f);
    const glm::vec3 moved = TipInProject();
    EXPECT_EQ(store.GetInstances()[0].position, moved);

    m_controller->SetButton(IController::Grip, IController::kPressed);
    Press(IController::Grip);
    EXPECT_FALSE(m_logic->IsDragging());
    EXPECT_TRUE(m_logic->IsGripHeld());
    // Stored under its new place: a reload finds it there.
    store.InjectDB(m_db);
    ASSERT_EQ(store.GetInstances().size(), 1u);
    EXPECT_EQ(store.GetInstances()[0].position, moved);
    EXPECT_NE(moved, start);

    const size_t pulses = m_controller->vibrations.size();
    Release(IController::Trigger);
    EXPECT_TRUE(store.GetInstances().empty());
    EXPECT_EQ(m_controller->vibrations.size(), pulses + 1);
    m_logic->Update(0.016f);
    EXPECT_EQ(m_tool->GetLabelState(), 1);

    // Nothing near: the delete still pulses.
    Release(IController::Trigger);
    EXPECT_EQ(m_controller->vibrations.size(), pulses + 2);

    // The grip found up ends the delete mode.
    m_controller->SetButton(IController::Grip, 0);
    m_logic->Update(0.016f);
    EXPECT_FALSE(m_logic->IsGripHeld());
    EXPECT_EQ(m_tool->GetLabelState(), 0);
}

TEST_F(LabelToolTest, ARebuiltListEndsTheDrag)
{
    LabelManager& store = OpenProject({"Nucleus"});
    Release(IController::Trigger);
    m_logic->Update(0.016f);
    Press(IController::Trigger);
    ASSERT_TRUE(m_logic->IsDragging());

    // The list is loaded again (a reload, a shared list, the other hand's delete).
    store.InjectDB(m_db);
    m_controller->SetPose(glm::vec3(0.02f, 0.0f, 0.2f), glm::mat4(1.0f));
    m_logic->Update(0.016f);

    EXPECT_FALSE(m_logic->IsDragging());
    EXPECT_NE(store.GetInstances()[0].position, TipInProject());
    // The release places a new label rather than committing a stale one.
    Release(IController::Trigger);
    EXPECT_EQ(store.GetInstances().size(), 2u);
}

TEST_F(LabelToolTest, AListTakenFromTheWorldStateEndsTheDrag)
{
    LabelManager& store = OpenProject({"Nucleus"});
    Release(IController::Trigger);
    m_logic->Update(0.016f);
    Press(IController::Trigger);
    ASSERT_TRUE(m_logic->IsDragging());

    // A peer's list arrives: a label elsewhere takes the dragged label's place.
    LabelManager::PlacedLabelInfo peers;
    peers.position = glm::vec3(5.0f);
    peers.text = "Nucleus";
    peers.value = 0.001f;
    m_host.world.m_dynamicState.SetEntry(28, std::vector<LabelManager::PlacedLabelInfo>{peers});
    m_host.world.m_hasChanged = true;
    store.Update(m_project, nullptr, nullptr);
    m_host.world.m_hasChanged = false;
    m_controller->SetPose(glm::vec3(0.02f, 0.0f, 0.2f), glm::mat4(1.0f));
    m_logic->Update(0.016f);

    EXPECT_FALSE(m_logic->IsDragging());
    ASSERT_EQ(store.GetInstances().size(), 1u);
    EXPECT_EQ(store.GetInstances()[0].position, glm::vec3(5.0f)) << "the peer's label is not dragged";
}

TEST_F(LabelToolTest, TurningForwardFromSlotSevenToZeroStepsBackAndAPressedPadTurnsNothing)
{
    OpenProject({"a", "b", "c"});
    m_controller->SetButton(IController::Pad, IController::kPressed);
    TurnDial(3, 0.5f);
    EXPECT_EQ(m_logic->GetLabelIndex(), 0) << "pad pressed";

    m_controller->SetButton(IController::Pad, 1);
    m_logic->ButtonUntouched(m_controller, nullptr, IController::Pad);
    m_logic->Update(0.016f);
    // The first turn, still inside slot 7, counts as a step up from slot 0.
    TurnDial(1, 0.1f);
    ASSERT_EQ(m_logic->GetDial().m_currentSlot[0], 7);
    EXPECT_EQ(m_logic->GetLabelIndex(), 1);
    TurnDial(3, 0.5f);
    ASSERT_LE(m_logic->GetDial().m_currentSlot[0], 1);
    EXPECT_EQ(m_logic->GetLabelIndex(), 0) << "slot 7 to 0 is a step back";
}
} // namespace
