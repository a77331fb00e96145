#include "TimeLapseToolFixture.h"

#include "foundation/oniontrackingmanager/OnionColorTable.h"
#include "foundation/oniontrackingmanager/OnionTrackingManager.h"
#include "toolchain/components/oniontracker/OnionTrackerToolLogic.h"
#include "toolchain/components/oniontracker/OnionTrackerToolMenuHandler.h"
#include "toolchain/components/oniontracker/OnionTrackerToolScene.h"

#include <glm/geometric.hpp>
#include <pugixml.hpp>

namespace
{
using TQ::VR::IController;
using ZvTest::FramesProject;

constexpr float kDialTurn = 6.28318531f;

class OnionTrackerToolTest : public ZvTest::TimeLapseToolTest
{
protected:
    void SetUp() override
    {
        TimeLapseToolTest::SetUp();
        m_scene = m_tool->AddComponent<OnionTrackerToolScene>();
        m_logic = m_tool->AddComponent<OnionTrackerToolLogic>();
        pugi::xml_document document;
        m_scene->Init(document);
        m_logic->Init(document);
    }

    bool Press(IController::Button button) { return m_logic->ButtonPressed(m_controller, nullptr, button); }
    bool Release(IController::Button button) { return m_logic->ButtonReleased(m_controller, nullptr, button); }
    OnionTrackingManager& Store(FramesProject& project) { return *project.GetOnionTrackingManager(); }
    // Lets the dial come to rest in the slot.
    void TurnDialTo(int slot)
    {
        m_scene->GetDial().m_angle[0] = (float(slot) + 0.5f) * kDialTurn / float(OnionTrackerToolScene::kDialSlots);
        m_scene->Update(0.016f);
    }

    OnionTrackerToolScene* m_scene = nullptr;
    OnionTrackerToolLogic* m_logic = nullptr;
};
} // namespace

TEST_F(OnionTrackerToolTest, OnlyASingleFrameVolumeRestrictsTheTool)
{
    EXPECT_FALSE(m_logic->IsRestricted());
    OpenProject(1);
    EXPECT_TRUE(m_logic->IsRestricted());
    OpenProject(3);
    EXPECT_FALSE(m_logic->IsRestricted());
}

TEST_F(OnionTrackerToolTest, TheTriggerCreatesAndDragsASeriesThatIsSharedOnRelease)
{
    FramesProject* project = OpenProject(5);
    project->Show(2);
    m_scene->SetColorIndex(kBlue);
    MoveTipTo(*project, glm::vec3(0.1f, 0.0f, 0.0f));

    EXPECT_TRUE(Press(IController::Trigger));
    ASSERT_EQ(Store(*project).GetMultiTrackingPoints().size(), 1u);
    const auto& series = Store(*project).GetMultiTrackingPoints().at(1);
    EXPECT_EQ(series.m_color, GetOnionColorValue(kBlue));
    EXPECT_TRUE(m_logic->IsMovingPoint());
    EXPECT_TRUE(series.m_grabHandle->m_grabbed);

    // The handle follows the tip; the store writes it into the current frame.
    MoveTipTo(*project, glm::vec3(0.1f, 0.2f, 0.0f));
    m_logic->Update(0.016f);
    Store(*project).Update(2, glm::vec3(0.0f), nullptr, nullptr);
    EXPECT_LT(glm::distance(series.m_framePositions.at(2), glm::vec3(0.1f, 0.2f, 0.0f)), 1e-5f);

    EXPECT_TRUE(Release(IController::Trigger));
    EXPECT_FALSE(m_logic->IsMovingPoint());
    EXPECT_FALSE(series.m_grabHandle->m_grabbed);
    EXPECT_EQ(Pulses().front(), 1.0f);
    EXPECT_EQ(Pulses().back(), 1.0f);
}

TEST_F(OnionTrackerToolTest, TheEraserOnNothingDoesNothingAndOnAPointRemovesItsFrame)
{
    FramesProject* project = OpenProject(5);
    project->Show(1);
    Store(*project).CreatePointSeries(1, glm::vec3(0.1f, 0.0f, 0.0f), GetOnionColorValue(0));
    Store(*project).CreatePointSeries(3, glm::vec3(0.1f, 0.0f, 0.0f), GetOnionColorValue(0));
    m_scene->SetColorIndex(OnionTrackerToolScene::kEraser);
    m_controller->SetButton(IController::Grip, IController::kPressed);

    MoveTipTo(*project, glm::vec3(-0.3f, 0.0f, 0.0f));
    m_logic->Update(0.016f);
    EXPECT_TRUE(Press(IController::Trigger));
    Release(IController::Trigger);
    EXPECT_EQ(Store(*project).GetMultiTrackingPoints().size(), 2u);
    EXPECT_TRUE(m_controller->vibrations.empty());

    MoveTipTo(*project, glm::vec3(0.1f, 0.0f, 0.0f));
    m_logic->Update(0.016f);
    m_controller->vibrations.clear();
    Press(IController::Trigger);
    EXPECT_EQ(Pulses(), std::vector<float>{1.0f});
    // The point of the current frame went with its series; the series of frame 3 stays.
    EXPECT_EQ(Store(*project).GetMultiTrackingPoints().size(), 1u);
}

TEST_F(OnionTrackerToolTest, ColourSeriesModeRecoloursWithoutPulseOrDrag)
{
    FramesProject* project = OpenProject(5);
    project->Show(0);
    Store(*project).CreatePointSeries(0, glm::vec3(0.1f, 0.0f, 0.0f), GetOnionColorValue(0));
    m_logic->SetColorSeriesMode(true);
    m_scene->SetColorIndex(3);
    MoveTipTo(*project, glm::vec3(0.1f, 0.0f, 0.0f));
    m_logic->Update(0.016f);
    m_controller->vibrations.clear();

    Press(IController::Trigger);
    EXPECT_EQ(Store(*project).GetMultiTrackingPoints().at(1).m_color, GetOnionColorValue(3));
    EXPECT_FALSE(m_logic->IsMovingPoint());
    EXPECT_TRUE(m_controller->vibrations.empty());
    Release(IController::Trigger);

    // On empty space the trigger still starts a series.
    MoveTipTo(*project, glm::vec3(-0.3f, 0.0f, 0.0f));
    m_logic->Update(0.016f);
    Press(IController::Trigger);
    EXPECT_EQ(Store(*project).GetMultiTrackingPoints().size(), 2u);
}

TEST_F(OnionTrackerToolTest, TheDialStepsByTheSkipWithoutWrappingAroundTime)
{
    FramesProject* project = OpenProject(12);
    project->Show(4);
    m_scene->SetFrameSkip(3);

    TurnDialTo(7);
    EXPECT_EQ(project->GetCurrentFrameId(), 7);
    project->GetPlayback().NoteLoaded();
    TurnDialTo(0);
    EXPECT_EQ(project->GetCurrentFrameId(), 4);
    project->GetPlayback().NoteLoaded();

    project->Show(11);
    TurnDialTo(7);
    EXPECT_EQ(project->GetCurrentFrameId(), 11);

    // Skip 5 at index 11: the screen counts frames from 1.
    m_scene->SetFrameSkip(5);
    EXPECT_EQ(OnionTrackerToolScene::ScreenText(project->GetCurrentFrameId() + 1, m_scene->GetFrameSkip()),
              "Frame: <c#a0a010ff>12</c><n>Frame Skip: <c#a0a010ff>5</c>");
}

TEST_F(OnionTrackerToolTest, TheGripsEraserGivesBackTheColourChosenBeforeIt)
{
    OpenProject(3);
    m_scene->SetColorIndex(kBlue);
    Press(IController::Grip);
    EXPECT_EQ(m_scene->GetColorIndex(), OnionTrackerToolScene::kEraser);
    Release(IController::Grip);
    EXPECT_EQ(m_scene->GetColorIndex(), kBlue);

    // A colour chosen in the menu while the grip is held gives way to blue again.
    auto* menu = m_tool->AddComponent<OnionTrackerToolMenuHandler>();
    Press(IController::Grip);
    menu->OnGUIAction({"select_onion_color", "3"});
    Release(IController::Grip);
    EXPECT_EQ(m_scene->GetColorIndex(), kBlue);

    // Without the grip the eraser does not outlive the next update.
    m_scene->SetColorIndex(OnionTrackerToolScene::kEraser);
    m_logic->Update(0.016f);
    EXPECT_EQ(m_scene->GetColorIndex(), kBlue);

    for (const char* argument : {"x", "7", "-1", "3.5"})
        menu->OnGUIAction({"select_onion_color", argument});
    EXPECT_EQ(m_scene->GetColorIndex(), kBlue);
}

TEST_F(OnionTrackerToolTest, ARebuiltSeriesListDropsTheDraggedTarget)
{
    FramesProject* project = OpenProject(5);
    project->Show(1);
    MoveTipTo(*project, glm::vec3(0.1f, 0.0f, 0.0f));
    Press(IController::Trigger);
    ASSERT_TRUE(m_logic->IsMovingPoint());
    const InteractiveObjectPtr dragged = m_logic->GetTarget();

    // The list is loaded again (here from an empty database): the old handle is no series'.
    Store(*project).InjectDB(ProjectIO::DBAccessor());
    m_logic->Update(0.016f);
    EXPECT_FALSE(m_logic->IsMovingPoint());
    EXPECT_FALSE(dragged->m_grabbed);
    EXPECT_NE(m_logic->GetTarget(), dragged);
    // The release after it publishes nothing and moves nothing.
    EXPECT_TRUE(Release(IController::Trigger));
    EXPECT_TRUE(Store(*project).GetMultiTrackingPoints().empty());
}
