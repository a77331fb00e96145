#include "TimeLapseToolFixture.h"

#include "foundation/pointtracemanager/PointTraceManager.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "toolchain/components/pointtracer/PointTracerLogic.h"
#include "toolchain/components/pointtracer/PointTracerToolMenuHandler.h"
#include "toolchain/components/pointtracer/PointTracerToolScene.h"

#include <glm/geometric.hpp>
#include <pugixml.hpp>

#include <cmath>

namespace
{
using TQ::VR::IController;
using ZvTest::FramesProject;

constexpr float kPi = 3.14159265f;

class PointTracerToolTest : public ZvTest::TimeLapseToolTest
{
protected:
    void SetUp() override
    {
        TimeLapseToolTest::SetUp();
        m_scene = m_tool->AddComponent<PointTracerToolScene>();
        m_logic = m_tool->AddComponent<PointTracerLogic>();
        pugi::xml_document document;
        m_scene->Init(document);
        m_logic->Init(document);
    }

    bool Release() { return m_logic->ButtonReleased(m_controller, nullptr, IController::Trigger); }
    const PointMap& Trace(FramesProject& project, int color)
    {
        return project.GetPointTraceManager()->GetTraces()[size_t(color)].pointMap;
    }
    // Turns the thumb on the touchpad from straight up by the angle (clockwise
    // positive) and lets the scene see it.
    void TurnClockwise(float radians, float seconds)
    {
        m_controller->SetAxis(0, glm::vec2(0.0f, 1.0f));
        m_scene->ButtonTouched(m_controller, nullptr, IController::Pad);
        m_controller->SetAxis(0, glm::vec2(std::sin(radians), std::cos(radians)));
        m_scene->Update(seconds);
        m_scene->ButtonUntouched(m_controller, nullptr, IController::Pad);
    }

    PointTracerToolScene* m_scene = nullptr;
    PointTracerLogic* m_logic = nullptr;
};
} // namespace

TEST_F(PointTracerToolTest, OnlyASingleFrameVolumeRestrictsTheTool)
{
    EXPECT_FALSE(m_logic->IsRestricted());
    OpenProject(1);
    EXPECT_TRUE(m_logic->IsRestricted());
    OpenProject(4);
    EXPECT_FALSE(m_logic->IsRestricted());
}

TEST_F(PointTracerToolTest, ReleasesAtOneFrameKeepTheLastPositionWithAPulseEach)
{
    FramesProject* project = OpenProject(5);
    project->Show(2);
    m_scene->SetColor(kBlue);

    MoveTipTo(*project, glm::vec3(0.1f, 0.0f, 0.0f));
    EXPECT_TRUE(m_logic->ButtonPressed(m_controller, nullptr, IController::Trigger));
    EXPECT_TRUE(Release());
    MoveTipTo(*project, glm::vec3(0.0f, 0.2f, 0.0f));
    EXPECT_TRUE(Release());

    ASSERT_EQ(Trace(*project, kBlue).size(), 1u);
    const glm::vec3 stored = Trace(*project, kBlue).at(2);
    EXPECT_NEAR(glm::distance(stored, glm::vec3(0.0f, 0.2f, 0.0f)), 0.0f, 1e-5f);
    EXPECT_EQ(Pulses(), (std::vector<float>{1.0f, 1.0f}));
    // Other buttons are left to the rest of the tool.
    EXPECT_FALSE(m_logic->ButtonReleased(m_controller, nullptr, IController::Grip));
}

TEST_F(PointTracerToolTest, TheEraserTakesThePointWithinACentimetreOfAnyColourAndFrame)
{
    FramesProject* project = OpenProject(5);
    project->Show(1);
    const float scale = project->GetTransformation()->GetScale();
    const glm::vec3 point(0.05f, 0.05f, 0.0f);
    project->GetPointTraceManager()->InsertPoint(3, 4, point);
    project->GetPointTraceManager()->InsertPoint(0, 0, glm::vec3(0.3f));

    m_logic->ToggleEraseMode();
    ASSERT_EQ(m_scene->GetColorIndex(), PointTracerToolScene::kEraser);
    // 1.2 cm of the room away: out of reach.
    MoveTipTo(*project, point + glm::vec3(0.012f / scale, 0.0f, 0.0f));
    EXPECT_TRUE(Release());
    EXPECT_EQ(Trace(*project, 3).size(), 1u);

    // 5 mm away: the cross marks it and the release erases it, without a pulse.
    MoveTipTo(*project, point + glm::vec3(0.005f / scale, 0.0f, 0.0f));
    GeometryRenderer room(0);
    m_logic->DrawEraserCursor(room);
    EXPECT_EQ(room.GetLineIndices().size(), 6u);
    EXPECT_TRUE(Release());
    EXPECT_TRUE(Trace(*project, 3).empty());
    EXPECT_EQ(Trace(*project, 0).size(), 1u);
    EXPECT_TRUE(m_controller->vibrations.empty());
}

TEST_F(PointTracerToolTest, BeforeTheFirstPointBothLinksEndAtIt)
{
    FramesProject* project = OpenProject(8);
    project->Show(1);
    m_scene->SetColor(kBlue);
    const glm::vec3 first(0.1f, 0.0f, 0.0f);
    project->GetPointTraceManager()->InsertPoint(kBlue, 3, first);
    project->GetPointTraceManager()->InsertPoint(kBlue, 6, glm::vec3(0.2f, 0.0f, 0.0f));

    GeometryRenderer room(0);
    auto linkStarts = [&room]() {
        std::vector<glm::vec3> starts;
        const std::vector<uint32_t>& lines = room.GetLineIndices();
        const std::vector<GeometryVertex>& v = room.GetVertices();
        for (size_t i = 0; i < lines.size(); i += 2)
            starts.push_back({v[lines[i]].x, v[lines[i]].y, v[lines[i]].z});
        return starts;
    };
    // Not pulled: the cursor alone.
    m_logic->DrawTraceCursor(room, false);
    EXPECT_TRUE(room.GetLineIndices().empty());
    EXPECT_EQ(room.GetPointIndices().size(), 1u);

    room.Clear(false);
    m_logic->DrawTraceCursor(room, true);
    const glm::vec3 firstInWorld = project->ToWorld(first);
    int fromFirst = 0;
    for (const glm::vec3& start : linkStarts())
        fromFirst += glm::distance(start, firstInWorld) < 1e-5f ? 1 : 0;
    EXPECT_EQ(fromFirst, 2);

    // At the first point's own frame only the link to the next point is drawn.
    project->Show(3);
    room.Clear(false);
    m_logic->DrawTraceCursor(room, true);
    const glm::vec3 nextInWorld = project->ToWorld(glm::vec3(0.2f, 0.0f, 0.0f));
    int fromNext = 0;
    fromFirst = 0;
    for (const glm::vec3& start : linkStarts())
    {
        fromNext += glm::distance(start, nextInWorld) < 1e-5f ? 1 : 0;
        fromFirst += glm::distance(start, firstInWorld) < 1e-5f ? 1 : 0;
    }
    EXPECT_EQ(fromNext, 1);
    EXPECT_EQ(fromFirst, 0);
}

TEST_F(PointTracerToolTest, AClockwiseEighthTurnStepsByThePlaybackRateAndWraps)
{
    struct Case
    {
        int rateIndex;
        int expected;
    };
    // Rates 3 and 20 frames per second on ten frames shown from frame 8.
    for (const Case& c : {Case{2, 1}, Case{6, 9}})
    {
        m_scene->Init(pugi::xml_document());
        FramesProject* project = OpenProject(10);
        project->Show(8);
        project->GetPlayback().SetFrameHzIndex(c.rateIndex, false);
        // The dial takes up the project's frame at its first tick.
        m_scene->Update(0.2f);
        ASSERT_EQ(m_scene->GetTargetFrame(), 8);

        // The turn stays within one 100 ms tick; the next update loads the target.
        TurnClockwise(kPi / 4.0f + 0.1f, 0.09f);
        EXPECT_EQ(m_scene->GetTargetFrame(), c.expected) << c.rateIndex;
        EXPECT_TRUE(m_scene->IsLoadPending());
        EXPECT_EQ(m_controller->vibrations.back().strength, 0.5f);
        m_scene->Update(0.02f);
        EXPECT_EQ(project->GetCurrentFrameId(), c.expected);
        EXPECT_FALSE(m_scene->IsLoadPending());
    }
}

TEST_F(PointTracerToolTest, DuringPlaybackTheTargetSnapsBackAndNothingLoads)
{
    FramesProject* project = OpenProject(10);
    project->Show(4);
    m_scene->Update(0.2f);
    project->GetPlayback().SetPlayState(true, false);

    TurnClockwise(kPi / 4.0f + 0.1f, 0.09f);
    EXPECT_NE(m_scene->GetTargetFrame(), 4);
    m_scene->Update(0.02f);
    EXPECT_EQ(m_scene->GetTargetFrame(), 4);
    EXPECT_EQ(project->GetCurrentFrameId(), 4);
}

TEST_F(PointTracerToolTest, EraseModeTogglesAndTheColourBeforeItReturns)
{
    OpenProject(4);
    m_scene->SetColor(kBlue);
    m_logic->ToggleEraseMode();
    EXPECT_EQ(m_scene->GetColorName(), "Eraser");
    EXPECT_EQ(m_scene->ScreenLines()[1].text, "<c#aa2222ff>ERASER MODE</c>");
    m_logic->ToggleEraseMode();
    EXPECT_EQ(m_scene->GetColorIndex(), kBlue);
    EXPECT_EQ(m_scene->ScreenLines()[1].text, "Color: <c#a0a010ff>Blue</c>");

    // A colour chosen in the menu leaves erase mode; arguments that are not a
    // palette index change nothing.
    auto* menu = m_tool->AddComponent<PointTracerToolMenuHandler>();
    m_logic->ToggleEraseMode();
    for (const char* argument : {"x", "7", "-1", "2a", ""})
        menu->OnGUIAction({"select_tracer_color", argument});
    EXPECT_EQ(m_scene->GetColorIndex(), PointTracerToolScene::kEraser);
    menu->OnGUIAction({"select_tracer_color", "2"});
    EXPECT_EQ(m_scene->GetColorIndex(), 2);
    m_scene->RestoreColor();
    EXPECT_EQ(m_scene->GetColorIndex(), kBlue);
}
